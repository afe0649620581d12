// "Lightness Adjust": the slider position p lightens by 2p (p > 0) or darkens by -2p, the
// preview following the slider.

#include "adjust/lightness.h"
#include "document/operation.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(lightness_op)
{
    return { {
        .command = "acLightDarkness",
        .cliStep = "--lightness",
        .help = "lighten (P > 0) or darken (P <= 0) the photo by 2 x |P| / 255 of the way to "
                "white or black, P as the Lightness slider (-200 to 200)",
        .undoCaption = "Lightness",
        .params = { { .name = "lightness",
            .cli = "P",
            .min = -200,
            .max = 200,
            .def = 5,
            .label = "Lightness:" } },
        .mode = OperationMode::WorkingBitmap,
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                // The slider value is parameter 0, limited to -200..200, so the amounts passed run
                // from 0 to 400; values of 255 and more push every channel fully to white or
                // black.
                const int p = v.Int(0);
                // P = 0 goes to DarkenBitmap with amount 0, which may convert the bitmap to 24-bit
                // but changes no channel. With P = 50 the lighten amount is 100, so a channel of 0
                // becomes 0 + 100 x 255 / 255 = 100.
                if (p > 0)
                    LightenBitmap(bmp, 2 * p);
                else
                    DarkenBitmap(bmp, -2 * p);
            },
        .dialog = { .className = "TfrmLightDarkness",
            .caption = "Adjust Lightness",
            .width = 340,
            .height = 335,
            .previewCaption = "Preview:",
            .previewOnChange = true },
    } };
}
