#pragma once

// TfrmTrans ("frmTrans"): the Transparency command's tool window, a live control rather than a
// dialog. Its slider (0..255) starts at 255 whatever the layer holds, and changes nothing until
// it moves; every position it takes becomes the Transparency of the main view's layer that is
// current at that moment, and the view repaints. "Ok" and the close box hide the window; it
// stays until the program ends, and each use of the command makes another one.

#include "adjust/ui/edit_tool_window.h"
#include "adjust/ui/operation_dialog.h"

class QLabel;
class QPushButton;
class QSlider;

namespace borderlux {

class TfrmTrans : public TEditToolWindow {
    Q_OBJECT
public:
    TfrmTrans(const OperationHost& host, const OperationDef& def);

    void TrackBar2Change(int position);
    void Button1Click();

    QLabel* Label1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    OperationHost m_host;
    const OperationDef& m_def;
};

} // namespace borderlux
