// Remove Red Eye: the red-eye rule on the flattened photo, inside the selection.

#include "adjust/red_eye.h"
#include "adjust/selection_area.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(red_eye_op)
{
    return { {
        .command = "acRemoveRedEye",
        .cliStep = "--redeye",
        .help = "Remove Red Eye: darken what is clearly red in L..R x T..B of the flattened photo "
                "(photo pixels, inclusive)",
        .params = AreaParams(),
        .mode = OperationMode::Document,
        .prepare = true,
        // In the window the red-eye window's "Ok" runs this with no rectangle, on the user's
        // selection (which may have any shape: only its pixels change).
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                TIELayerView& view = target.View();
                if (!SelectArea(view, v, error))
                    return false;
                RemoveRedEyes(view.Proc());
                view.Deselect();
                return true;
            },
    } };
}
