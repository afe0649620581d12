// Crop: the flattened photo cut down to the selection.

#include "adjust/crop.h"
#include "adjust/selection_area.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(crop_op)
{
    return { AreaOperation("acCrop", "--crop",
        "Crop: cut the flattened photo down to L..R x T..B (photo pixels, inclusive)",
        [](TIELayerView& view) { CropSel(view); }) };
}
