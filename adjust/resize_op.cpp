// Resize: the flattened photo resampled to a new size with the linear filter.

#include "document/layer_view.h"
#include "document/operation.h"
#include "document/resample.h"

using namespace borderlux;

namespace {

// Larger pictures are refused before any memory is asked for: 2^28 pixels are 768 MiB of
// colour alone.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

OperationParam side(const char* name, const char* cli, const char* label)
{
    return { .name = name, .cli = cli, .label = label, .widget = ParamWidget::Edit };
}

} // namespace

BORDERLUX_OPERATIONS(resize_op)
{
    return { {
        .command = "acResize",
        .cliStep = "--resize",
        .help = "Resize: scale the flattened photo to W x H with the linear filter (0 keeps a "
                "side, -1 follows the other side's proportion, other negatives count by size)",
        .params = { side("width", "W", "Width:"), side("height", "H", "Height:") },
        .mode = OperationMode::Document,
        .prepare = true,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                TIELayerView& view = target.View();
                TIEBitmap& photo = view.Bitmap();
                if (photo.IsEmpty()) {
                    error = "Please open a photo to edit)";
                    return false;
                }
                const int w = v.Int(0), h = v.Int(1);
                int tw = 0, th = 0;
                // Both negative: nothing is resized.
                if (!ResampleTargetSize(photo.Width(), photo.Height(), w, h, tw, th))
                    return true;
                if (int64_t(tw) * th > kMaxPixels) {
                    error = std::to_string(tw) + " x " + std::to_string(th) + " is too large";
                    return false;
                }
                view.Proc().Resample(w, h, rfLinear);
                if (photo.Width() != tw || photo.Height() != th) {
                    error = "not enough memory for " + std::to_string(tw) + " x "
                        + std::to_string(th);
                    return false;
                }
                return true;
            },
        .validate =
            [](const ParamValues& v, std::string& error) {
                if (v.Int(0) < 0 && v.Int(1) < 0) {
                    error = "width and height cannot both be negative";
                    return false;
                }
                return true;
            },
    } };
}
