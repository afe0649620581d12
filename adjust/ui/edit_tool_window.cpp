/*
 * Sets up the Edit tool windows. The constructor makes a fixed-size tool window with a light blue
 * filled background. ShowAtPlace shows the window first, then places it. closeEvent refuses to
 * close when asked to, until Finish sets m_finishing.
 */
#include "adjust/ui/edit_tool_window.h"

#include "platform/ui/tool_window.h"

#include <QCloseEvent>

namespace borderlux {

TEditToolWindow::TEditToolWindow(
    QWidget* parent, int clientWidth, int clientHeight, bool refuseClose)
    : QWidget(parent)
    , m_refuseClose(refuseClose)
{
    MakeToolWindow(*this);
    setFixedSize(clientWidth, clientHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(colours);
    setAutoFillBackground(true);
}

void TEditToolWindow::ShowAtPlace()
{
    // The frame, whose outer width counts, is known once the window is shown.
    show();
    PlaceToolWindow(*this);
}

void TEditToolWindow::closeEvent(QCloseEvent* event)
{
    if (m_refuseClose && !m_finishing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TEditToolWindow::Finish()
{
    m_finishing = true;
    // Deletion on close is enabled only here, so only Finish destroys the window; a plain close
    // just hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

} // namespace borderlux
