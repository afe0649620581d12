// "Tile": the photo replaced by n x n reduced copies of itself, n the slider position.

#include "document/operation.h"
#include "effects/tile.h"

#include <new>

using namespace borderlux;

BORDERLUX_OPERATIONS(tile_op)
{
    return { {
        .command = "acTile",
        .cliStep = "--tile",
        .help = "replace the photo by P x P reduced copies of itself (P from 0 to 10 as the Tile "
                "slider; 0, or tiles under 5 pixels, change nothing)",
        .undoCaption = "Tile",
        .params
        = { { .name = "tile count", .cli = "P", .min = 0, .max = 10, .def = 2, .label = "Tile:" } },
        .mode = OperationMode::WorkingBitmap,
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                // In place: the reduced copy is made before any tile is written, and a
                // shortage of memory for it leaves the photo as it was.
                if (!TileBitmap(bmp, bmp, v.Int(0)))
                    throw std::bad_alloc();
            },
        .dialog = { .className = "TfrmTile",
            .caption = "Tile",
            .width = 367,
            .height = 391,
            .sizeable = true,
            .previewCaption = "Preview:",
            .previewWidth = 345,
            .previewHeight = 259 },
    } };
}
