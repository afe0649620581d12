// A made-up operation that exists only in test builds. It shows what adding an operation
// takes: this one description and its function, nothing else edited; the test programs that
// compile this file get it in their registry (see tests/operations/CMakeLists.txt), and with it
// the borderlux-cli step, its --help line, its range errors, the window's wiring and a generic
// dialog.

#include "document/operation.h"

#include <algorithm>

namespace {

// Adds `amount` + `offset` to the blue channel of every pixel, clamped to 0..255.
void TintBitmap(borderlux::TIEBitmap& bmp, int amount)
{
    if (bmp.PixelFormat() != borderlux::ie24RGB)
        return;
    for (int y = 0; y < bmp.Height(); ++y) {
        uint8_t* row = bmp.Row(y);
        for (int x = 0; x < bmp.Width(); ++x)
            row[3 * x] = uint8_t(std::clamp(row[3 * x] + amount, 0, 255));
    }
}

} // namespace

using namespace borderlux;

BORDERLUX_OPERATIONS(made_up_op)
{
    return { {
        .command = "acMadeUpTint",
        .cliStep = "--made-up-tint",
        .help = "add AMOUNT + OFFSET to the blue of the photo (test build only)",
        .undoCaption = "MadeUpTint",
        .params = {
            { .name = "amount", .cli = "AMOUNT", .min = 0, .max = 50, .def = 5, .label = "Amount:" },
            { .name = "offset", .cli = "OFFSET", .min = -10, .max = 10, .def = 0,
                .optional = true, .label = "Offset:", .widget = ParamWidget::Edit },
        },
        .mode = OperationMode::ProcessingFrame,
        .accepted = { ie24RGB },
        .call = [](TIEBitmap& bmp, const ParamValues& v) { TintBitmap(bmp, v.Int(0) + v.Int(1)); },
        .dialog = { .className = "TfrmMadeUpTint", .caption = "Tint", .width = 340, .height = 360,
            .previewCaption = "Preview:", .previewOnChange = true },
    } };
}
