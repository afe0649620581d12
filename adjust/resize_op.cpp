// Resize: the flattened photo resampled to a new size with the linear filter.

#include "document/operation.h"

using namespace borderlux;

namespace {

// Width and height parameters are built alike, setting only the name, command-line letter, label
// and an edit box.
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
                // Width and height pass here as given, with the linear filter;
                // ValidateResampleSize is the operation's validate hook. Failure is reported
                // through the returned value and the error text.
                return ResampleCurrentLayer(target.View(), v.Int(0), v.Int(1), rfLinear, error);
            },
        .validate = ValidateResampleSize,
    } };
}
