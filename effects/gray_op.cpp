// The Gray command: no parameters, no dialog; in the processing frame, so with a selection
// only the selection turns grey.

#include "document/operation.h"
#include "effects/gray.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(gray_op)
{
    return { {
        .command = "acGray",
        .cliStep = "--gray",
        .help = "Gray: shades of grey, (21 red + 71 green + 8 blue) / 100 (inside the selection "
                "when there is one)",
        .undoCaption = "ConvertToGray",
        .mode = OperationMode::ProcessingFrame,
        .call = [](TIEBitmap& bmp, const ParamValues&) { ConvertToGrayBitmap(bmp); },
    } };
}
