// The Shadow command: a soft drop shadow (soft_shadow.h) on the whole photo, whatever is
// selected. The canvas grows and the shadow lives in the alpha plane, which the next prepare
// step merges onto the background (and "Save as..." renders onto it).

#include "document/operation.h"
#include "effects/soft_shadow.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(shadow_op)
{
    return { {
        .command = "acShadow",
        .cliStep = "--shadow",
        .help = "Shadow: a soft shadow of radius R shifted DX, DY pixels, in colour RRGGBB "
                "(black when not given); the canvas grows to hold it",
        .undoCaption = "AddSoftShadow",
        .params = {
            { .name = "radius", .cli = "R", .min = 0, .max = 20, .def = 5, .label = "Radius:" },
            // The labels are the dialog's own: the horizontal offset is under "Top:".
            { .name = "offset x", .cli = "DX", .min = -20, .max = 20, .def = 4,
                .label = "Top:" },
            { .name = "offset y", .cli = "DY", .min = -20, .max = 20, .def = 4, .label = "Left" },
            { .name = "colour", .cli = "RRGGBB", .kind = ParamKind::Colour, .def = 0,
                .optional = true, .label = "Color:", .widget = ParamWidget::None },
        },
        .mode = OperationMode::ProcessingFrame,
        .honourSelection = false,
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                AddSoftShadowBitmap(bmp, v.Int(0), v.Int(1), v.Int(2), true, v.Colour(3), 100);
            },
        .dialog = { .className = "TfrmShadow",
            .caption = "Shadow",
            .width = 342,
            .height = 417,
            .previewCaption = "Shadow:",
            .previewWidth = 328,
            .previewHeight = 258 },
    } };
}
