#pragma once

// The area of the commands that work on a selection of the main view (crop, red-eye): in the
// window the user's selection, on the command line a rectangle given with the step.

#include "document/layer_view.h"
#include "document/operation.h"

#include <functional>
#include <string>

namespace borderlux {

/// The four parameters L, T, R, B of such a step: photo pixels, inclusive.
inline std::vector<OperationParam> AreaParams()
{
    auto p = [](const char* name, const char* cli) {
        return OperationParam { .name = name, .cli = cli, .widget = ParamWidget::None };
    };
    return { p("left", "L"), p("top", "T"), p("right", "R"), p("bottom", "B") };
}

/// With the rectangle given (the command line), selects it; then checks that the view has a
/// selection. False with "Please select area first" when there is none, or with the reason
/// when the given rectangle misses the picture.
inline bool SelectArea(TIELayerView& view, const ParamValues& v, std::string& error)
{
    if (v.Given(0)) {
        view.SelectRect(v.Int(0), v.Int(1), v.Int(2), v.Int(3));
        if (!view.HasSelection()) {
            const TIEBitmap& b = view.Bitmap();
            error = "the rectangle " + std::to_string(v.Int(0)) + "," + std::to_string(v.Int(1))
                + " - " + std::to_string(v.Int(2)) + "," + std::to_string(v.Int(3))
                + " lies outside the " + std::to_string(b.Width()) + " x "
                + std::to_string(b.Height()) + " photo";
            return false;
        }
    }
    if (!view.HasSelection()) {
        error = "Please select area first";
        return false;
    }
    return true;
}

/// A command of the flattened photo's selection: the prepare step, then (SelectArea) `body` on
/// the view and the selection removed. In the window the tool window's "Ok" runs it with no
/// rectangle, on the user's selection.
inline OperationDef AreaOperation(std::string command, std::string step, std::string help,
    std::function<void(TIELayerView& view)> body)
{
    return {
        .command = std::move(command),
        .cliStep = std::move(step),
        .help = std::move(help),
        .params = AreaParams(),
        .mode = OperationMode::Document,
        .prepare = true,
        .document =
            [body = std::move(body)](
                OperationTarget& target, const ParamValues& v, std::string& error) {
                TIELayerView& view = target.View();
                if (!SelectArea(view, v, error))
                    return false;
                body(view);
                view.Deselect();
                return true;
            },
    };
}

} // namespace borderlux
