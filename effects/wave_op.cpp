// The Wave command: concentric ripples (wave.h), in the processing frame, so a selection's
// rectangle is rippled as a picture of its own.

#include "document/operation.h"
#include "effects/wave.h"

using namespace borderlux;

// Defines the Wave command with its three sliders, whose order is the order v.Int reads them in.
BORDERLUX_OPERATIONS(wave_op)
{
    return { {
        .command = "acWave",
        .cliStep = "--wave",
        .help = "Wave: ripples from the centre, AMP pixels high, 2 x LEN pixels apart, PHASE "
                "degrees (inside the selection when there is one)",
        .undoCaption = "Wave",
        .params = {
            { .name = "amplitude", .cli = "AMP", .min = 0, .max = 20, .def = 5,
                .label = "Amplitude:" },
            { .name = "length", .cli = "LEN", .min = 0, .max = 20, .def = 5, .label = "length:" },
            { .name = "phase", .cli = "PHASE", .min = 0, .max = 360, .def = 10,
                .label = "phase:" },
        },
        .mode = OperationMode::ProcessingFrame,
        .accepted = { ie24RGB },
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                // Amplitude, length and phase go to WaveBitmap as they stand, always
                // non-reflective. A slider at 0 for amplitude or length leaves the raster
                // unchanged. The ripple period is twice the length: the default 5 gives crests 10
                // pixels apart, each shifting pixels by up to 5.
                WaveBitmap(bmp, v.Int(0), v.Int(1), v.Int(2), false);
            },
        .dialog = { .className = "TfrmWave",
            .caption = "Wave",
            .previewCaption = "Wave:",
            .previewButton = "Button3",
            .okButton = "Button1",
            .cancelButton = "Button2" },
    } };
}
