// The Lens command: an elliptical lens (lens.h), in the processing frame. The dialog's boxes
// "Left:" and "Top:" hold the lens's centre; it opens with the lens twice the photo's size
// around its top-left corner, which covers the whole photo.

#include "document/operation.h"
#include "effects/lens.h"

using namespace borderlux;

namespace {

OperationParam box(std::string name, std::string cli, std::string label)
{
    return { .name = std::move(name),
        .cli = std::move(cli),
        .label = std::move(label),
        .widget = ParamWidget::Edit };
}

} // namespace

BORDERLUX_OPERATIONS(lens_op)
{
    return { {
        .command = "acLens",
        .cliStep = "--lens",
        .help = "Lens: a lens centred at X, Y, W x H pixels large, refraction N (1 changes "
                "nothing; a negative size neither; inside the selection when there is one)",
        .undoCaption = "Lens",
        .params = {
            box("x", "X", "Left:"),
            box("y", "Y", "Top:"),
            box("width", "W", "Length:"),
            box("height", "H", "Height:"),
            { .name = "refraction", .cli = "N", .min = 0, .max = 10, .def = 2,
                .label = "Refraction:" },
        },
        .mode = OperationMode::ProcessingFrame,
        .accepted = { ie24RGB },
        .call =
            [](TIEBitmap& bmp, const ParamValues& v) {
                LensBitmap(bmp, v.Int(0), v.Int(1), v.Int(2), v.Int(3), v.Real(4));
            },
        .dialog = { .className = "TfrmLens",
            .caption = "Lens",
            .width = 368,
            .height = 430,
            .previewCaption = "Preview:",
            .previewWidth = 354,
            .previewHeight = 244,
            .previewShrink = false,
            .initialValues =
                [](const TIEBitmap& photo, ParamValues& v) {
                    v[2].number = 2.0 * photo.Width();
                    v[3].number = 2.0 * photo.Height();
                } },
    } };
}
