// The Blur command: the Gaussian blur of blur.h with the slider's radius, in the processing
// frame, so a selection's rectangle is blurred as a picture of its own.

#include "document/operation.h"
#include "effects/blur.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(blur_op)
{
    return { {
        .command = "acBlur",
        .cliStep = "--blur",
        .help = "Blur: Gaussian blur of radius R pixels (0 changes nothing; inside the "
                "selection when there is one)",
        .undoCaption = "Blur",
        .frameCaption = [](const ParamValues& v) { return "Blur " + std::to_string(v.Int(0)); },
        // The slider's label reads the same as the preview's.
        .params
        = { { .name = "radius", .cli = "R", .min = 0, .max = 10, .def = 1, .label = "Preview:" } },
        .mode = OperationMode::ProcessingFrame,
        .accepted = { ie8g, ie24RGB },
        .call = [](TIEBitmap& bmp, const ParamValues& v) { BlurBitmap(bmp, v.Int(0)); },
        .dialog = { .className = "TfrmBlur",
            .caption = "Blur",
            .width = 338,
            .height = 352,
            .previewCaption = "Preview:",
            .previewWidth = 324,
            .previewHeight = 270 },
    } };
}
