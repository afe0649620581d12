// The Round Corner command: transparent corners (round_corners.h), in the processing frame,
// so with a selection the corners are those of its rectangle. Only the alpha plane changes;
// the next prepare step merges it onto the background.

#include "document/operation.h"
#include "effects/round_corners.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(round_corners_op)
{
    return { {
        .command = "acRoundConer",
        .cliStep = "--round",
        .help = "Round Corner: transparent corners W pixels wide and H high (0 or a negative "
                "size changes nothing)",
        .undoCaption = "RoundImage",
        .params = {
            { .name = "round width", .cli = "W", .def = 20, .label = "RoundWidth:",
                .widget = ParamWidget::Edit },
            { .name = "round height", .cli = "H", .def = 20, .label = "RoundHeight:",
                .widget = ParamWidget::Edit },
        },
        .mode = OperationMode::ProcessingFrame,
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) { RoundImageBitmap(bmp, v.Int(0), v.Int(1)); },
        .dialog = { .className = "TfrmRoundConer",
            .caption = "Round Corner",
            .width = 336,
            .height = 344,
            .previewCaption = "Round Corner:",
            .previewWidth = 322,
            .previewHeight = 234,
            .previewShrink = false },
    } };
}
