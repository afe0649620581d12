// Transparency: the uniform opacity of the current layer, set live from the transparency
// window's slider.

#include "document/layer_view.h"
#include "document/operation.h"

using namespace borderlux;

// Registers one Document-mode operation that sets the current layer's opacity in place.
BORDERLUX_OPERATIONS(transparency_op)
{
    return { {
        .command = "acTrans",
        .cliStep = "--transparency",
        .help = "Transparency: the current layer's opacity P, 0 (invisible) to 255 (opaque); the "
                "layer stays",
        .params = { { .name = "transparency",
            .cli = "P",
            .min = 0,
            .max = 255,
            .def = 255,
            .label = "Transparency: " } },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const ParamValues& v, std::string&) {
                TIELayerView& view = target.View();
                // The opacity (0..255, 255 when not given) is written directly into the current
                // layer; no layer is created, and no pixels change.
                view.LayerAt(view.CurrentLayer()).Transparency = v.Int(0);
                // Changed() comes after the write, so the view is told the layer's opacity is new.
                view.Changed();
                // There is no failing case: the error string is left untouched.
                return true;
            },
    } };
}
