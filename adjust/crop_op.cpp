// Crop: the flattened photo cut down to the selection.

#include "adjust/crop.h"
#include "adjust/selection_area.h"

using namespace borderlux;

BORDERLUX_OPERATIONS(crop_op)
{
    return { {
        .command = "acCrop",
        .cliStep = "--crop",
        .help = "Crop: cut the flattened photo down to L..R x T..B (photo pixels, inclusive)",
        .params = AreaParams(),
        .mode = OperationMode::Document,
        .prepare = true,
        // In the window the crop window's "Ok" runs this with no rectangle, on the user's
        // selection.
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string& error) {
                TIELayerView& view = target.View();
                if (!SelectArea(view, v, error))
                    return false;
                CropSel(view);
                view.Deselect();
                return true;
            },
    } };
}
