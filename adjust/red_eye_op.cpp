// Remove Red Eye: the red-eye rule on the flattened photo, inside the selection (which may have
// any shape: only its pixels change).

#include "adjust/red_eye.h"
#include "adjust/selection_area.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(red_eye_op)
{
    return { AreaOperation("acRemoveRedEye", "--redeye",
        "Remove Red Eye: darken what is clearly red in L..R x T..B of the flattened photo "
        "(photo pixels, inclusive)",
        [](TIELayerView& view) { RemoveRedEyes(view.Proc()); }) };
}
