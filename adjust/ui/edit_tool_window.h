#pragma once

// The small tool windows of the Edit commands that leave the main view usable (crop, red-eye,
// transparency): not modal, on top of the other windows (platform/ui/tool_window.h), a
// tool-window border with a close box only, a very light blue (240, 251, 255) background,
// opened 100 pixels below the top of the screen with their right edge 30 pixels from the
// screen's right edge.

#include <QWidget>

namespace borderlux {

class TEditToolWindow : public QWidget {
    Q_OBJECT
public:
    /// A window of the given client size over `parent` (the main window, which owns it).
    /// With refuseClose the close box and Alt+F4 do nothing: only Finish() ends the window.
    TEditToolWindow(QWidget* parent, int clientWidth, int clientHeight, bool refuseClose);

    /// Shows the window without blocking, at its place on its screen.
    void ShowAtPlace();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Closes and destroys the window.
    void Finish();

private:
    bool m_refuseClose;
    bool m_finishing = false;
};

} // namespace borderlux
