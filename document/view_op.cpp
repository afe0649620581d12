// Operations on the view itself: the rectangle selection, resampling the photo and the
// negative.

#include "document/layer_view.h"
#include "document/operation.h"
#include "document/pixel_ops.h"
#include "document/resample.h"

#include <utility>

namespace borderlux {

namespace {

// Guards the two steps that read the raster. With an empty bitmap it sets the error message and
// returns false, so the caller stops before anything changes the view.
bool needPicture(OperationTarget& target, std::string& error)
{
    if (target.View().Bitmap().IsEmpty()) {
        error = "the document has no picture";
        return false;
    }
    return true;
}

// Builds a parameter from its name and command-line placeholder with no widget. Every other field
// keeps its default, so callers set fields such as kind afterwards.
OperationParam whole(std::string name, std::string cli)
{
    return { .name = std::move(name), .cli = std::move(cli), .widget = ParamWidget::None };
}

// The filters a step may name, in the order of the choice.
constexpr std::pair<const char*, TResampleFilter> kFilters[] = {
    { "none", rfNone },
    { "fastlinear", rfFastLinear },
    { "linear", rfLinear },
    { "triangle", rfTriangle },
    { "hermite", rfHermite },
    { "bell", rfBell },
    { "bspline", rfBSpline },
    { "lanczos3", rfLanczos3 },
    { "mitchell", rfMitchell },
    { "nearest", rfNearest },
};

OperationDef resample()
{
    OperationParam filter = whole("filter", "FILTER");
    // The choices are pushed in kFilters order, so the chosen index v.Choice(2) picks
    // kFilters[index].second directly. Reordering or inserting in the table changes which filter
    // an index means.
    filter.kind = ParamKind::Choice;
    for (const auto& f : kFilters)
        filter.choices.push_back(f.first);
    return {
        .cliStep = "--resample",
        .help = "resize the photo to W x H (-1 keeps the proportion, 0 the size) with FILTER: "
                "none, fastlinear, linear, triangle, hermite, bell, bspline, lanczos3, "
                "mitchell, nearest",
        .params = { whole("width", "W"), whole("height", "H"), filter },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                if (!needPicture(target, error))
                    return false;
                TIELayerView& view = target.View();
                // ResampleCurrentLayer works on the current layer, so layer 0 is made current
                // first, whatever layer was current before.
                view.SetCurrentLayer(0);
                return ResampleCurrentLayer(
                    view, v.Int(0), v.Int(1), kFilters[v.Choice(2)].second, error);
            },
        .validate = ValidateResampleSize,
    };
}

OperationDef select()
{
    return {
        .cliStep = "--select",
        .help = "select the rectangle of photo pixels L..R x T..B (inclusive); later steps that "
                "work in the selection (--negative) change only it",
        .params
        = { whole("left", "L"), whole("top", "T"), whole("right", "R"), whole("bottom", "B") },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                if (!needPicture(target, error))
                    return false;
                TIELayerView& view = target.View();
                view.SelectRect(v.Int(0), v.Int(1), v.Int(2), v.Int(3));
                // SelectRect may leave no selection for this rectangle. That case becomes an error
                // naming the bitmap's size, e.g. "the rectangle 900,0 - 950,10 lies outside the
                // 800 x 600 photo".
                if (!view.HasSelection()) {
                    const TIEBitmap& b = view.Bitmap();
                    error = "the rectangle " + std::to_string(v.Int(0)) + ","
                        + std::to_string(v.Int(1)) + " - " + std::to_string(v.Int(2)) + ","
                        + std::to_string(v.Int(3)) + " lies outside the "
                        + std::to_string(b.Width()) + " x " + std::to_string(b.Height()) + " photo";
                    return false;
                }
                return true;
            },
    };
}

} // namespace

bool ResampleCurrentLayer(
    TIELayerView& view, int width, int height, TResampleFilter filter, std::string& error)
{
    // 2^28 pixels are 768 MiB of colour alone.
    constexpr int64_t kMaxPixels = int64_t(1) << 28;
    TIEBitmap& photo = view.Bitmap();
    int tw = 0, th = 0;
    // ResampleTargetSize gives the final size in tw, th. A false return means the request resizes
    // nothing, which counts as success with no change.
    if (!ResampleTargetSize(photo.Width(), photo.Height(), width, height, tw, th))
        return true; // both sides negative: nothing is resized
    const std::string size = std::to_string(tw) + " x " + std::to_string(th);
    // The product is taken in 64 bits so it cannot overflow int. For example, 20000 x 20000 =
    // 400,000,000 exceeds 2^28 = 268,435,456, so the step fails before any memory is asked for.
    if (int64_t(tw) * th > kMaxPixels) {
        error = size + " is too large";
        return false;
    }
    // Resample receives the requested width and height, not tw and th. The check after it compares
    // the result with tw and th, and any mismatch is reported as a lack of memory.
    view.Proc().Resample(width, height, filter);
    if (photo.Width() != tw || photo.Height() != th) {
        error = "not enough memory for " + size;
        return false;
    }
    return true;
}

// Checks only that width and height are not both negative; other values pass through to the step.
bool ValidateResampleSize(const ParamValues& values, std::string& error)
{
    if (values.Int(0) < 0 && values.Int(1) < 0) {
        error = "width and height cannot both be negative";
        return false;
    }
    return true;
}

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATIONS(view_op)
{
    return {
        resample(),
        select(),
        {
            .cliStep = "--select-none",
            .help = "remove the selection",
            .mode = OperationMode::Document,
            .document =
                [](OperationTarget& target, const ParamValues&, std::string&) {
                    // Needs no picture check and always reports success, even when nothing was
                    // selected.
                    target.View().Deselect();
                    return true;
                },
        },
        {
            // The processing frame honours the selection; there is no prepare step, so the
            // negative works on the current raster as it is (layers stay separate).
            .cliStep = "--negative",
            .help = "invert the colours of the photo (inside the selection when there is one)",
            .undoCaption = "Negative",
            .mode = OperationMode::CurrentLayer,
            .call = [](TIEBitmap& bmp, const ParamValues&) { NegativeBitmap(bmp); },
        },
    };
}
