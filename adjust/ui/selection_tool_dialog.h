#pragma once

// The tool windows of Crop (TfrmCrop) and Remove Red Eye (TfrmRemoveRedEye), and the
// selection both commands set up on the main view.
//
// The command (after the prepare step) selects the middle of the photo on the main view and
// opens its window, which stays beside the view while the user moves and sizes the selection:
// - "Ok" without a selection shows "Please select area first" ("Info") and the window stays;
//   with one it runs the operation on the selection (CropSel, or RemoveRedEyes inside it),
//   removes the selection, switches the mouse interaction off and ends the window;
// - "Cancel" removes the selection, switches the mouse interaction off, repaints the view and
//   ends the window; the photo stays as the prepare step left it;
// - the close box does nothing.
// Each use makes a new window; each window acts on the view's selection when its button is
// clicked.

#include "adjust/ui/edit_tool_window.h"
#include "adjust/ui/operation_dialog.h"

class QLabel;
class QPushButton;

namespace borderlux {

/// The selection of the crop and red-eye commands: with W x H the current raster's size,
/// (x1, y1) the view point at which pixel (Round(W / 4), Round(H / 4)) is shown, the client
/// rectangle from (x1, y1) over Round(W / 2) x Round(H / 2) view pixels (Round: halves to
/// even) becomes the selection, the mouse interaction selection alone, the selection options
/// animated, sizeable, moveable and marking the outside.
void StartAreaSelection(TImgVect& view);

class TSelectionToolWindow : public TEditToolWindow {
    Q_OBJECT
public:
    /// `firstLine` is the instruction above "Then click button [Ok]".
    TSelectionToolWindow(const OperationHost& host, const OperationDef& def,
        const QString& objectName, const QString& firstLine);

    void Button1Click();
    void Button2Click();

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    OperationHost m_host;
    const OperationDef& m_def;
};

class TfrmCrop : public TSelectionToolWindow {
    Q_OBJECT
public:
    TfrmCrop(const OperationHost& host, const OperationDef& def);
};

class TfrmRemoveRedEye : public TSelectionToolWindow {
    Q_OBJECT
public:
    TfrmRemoveRedEye(const OperationHost& host, const OperationDef& def);
};

} // namespace borderlux
