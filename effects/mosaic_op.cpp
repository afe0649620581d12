// "Mosaic": blocks of the slider's size, each of its top-left pixel's colour.

#include "document/operation.h"
#include "effects/mosaic.h"

using namespace borderlux;

// Registers one operation, Mosaic, that runs MosaicBitmap on the working bitmap with a single
// block-size parameter (0 to 20, default 5), along with its command name, command-line step, help
// text, undo caption and dialog layout.
BORDERLUX_OPERATIONS(mosaic_op)
{
    // The returned list holds a single entry, and its call reads index 0, the only entry of
    // params.
    return { {
        .command = "acMosac",
        .cliStep = "--mosaic",
        .help = "turn the photo into blocks of P x P pixels, each of the colour of its top-left "
                "pixel (P from 0 to 20 as the Mosaic slider; 0 and 1 change nothing)",
        .undoCaption = "Mosaic",
        .params = { { .name = "block size",
            .cli = "P",
            .min = 0,
            .max = 20,
            .def = 5,
            .label = "Mosaic:" } },
        .mode = OperationMode::WorkingBitmap,
        .call = [](TIEBitmap& bmp, const ParamValues& v) { MosaicBitmap(bmp, v.Int(0)); },
        .dialog = { .className = "TfrmMosaic",
            .caption = "Mosaic",
            .width = 335,
            .height = 328,
            .previewCaption = "Preview" },
    } };
}
