#pragma once

// What the main window keeps for its text tool: the main view's text boxes, their in-place
// editing on the view and the Text Style dialog. Declared apart from frm_main.h so that only
// the window's own files see the text subsystem's types.

#include "app/gui/frm_main.h"
#include "text/text_objects.h"
#include "text/ui/ftext.h"
#include "text/ui/img_vect_objects.h"

#include <memory>

namespace borderlux {

struct TfrmMain::TextTool {
    TextTool(TIELayerView& model, TImgVect& view, QWidget* window)
        : objects(model)
        , interaction(view, objects)
        , dialog(std::make_unique<Tftext>(interaction, window))
    {
    }

    TIEVectObjects objects;
    TImgVectObjects interaction;
    // Destroyed first: it works on the two above.
    std::unique_ptr<Tftext> dialog;
};

} // namespace borderlux
