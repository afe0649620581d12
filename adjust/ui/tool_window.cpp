/*
 * A fixed-size tool window that stays on top, has a light background and shows near the top right
 * of its parent's screen. When built with refuseClose, it ignores the close box until Finish is
 * called. Finish sets the finishing mark, sets delete-on-close and closes the window.
 */
#include "adjust/ui/tool_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace borderlux {

TToolWindow::TToolWindow(QWidget* parent, int clientWidth, int clientHeight, bool refuseClose)
    : QWidget(parent,
        Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_refuseClose(refuseClose)
{
    setFixedSize(clientWidth, clientHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(colours);
    setAutoFillBackground(true);
}

void TToolWindow::ShowAtPlace()
{
    show();
    // The frame is known once the window is shown; the outer width counts.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Example: a screen at x 0 that is 1920 wide, with a 260-wide frame, puts the window at x
    // 1630, y 100.
    move(area.x() + area.width() - frameGeometry().width() - 30, area.y() + 100);
}

void TToolWindow::closeEvent(QCloseEvent* event)
{
    if (m_refuseClose && !m_finishing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TToolWindow::Finish()
{
    m_finishing = true;
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

} // namespace borderlux
