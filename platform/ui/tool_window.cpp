#include "platform/ui/tool_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace borderlux {

void MakeToolWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // A tool window left open never keeps the program running once the main window is closed.
    window.setAttribute(Qt::WA_QuitOnClose, false);
}

void PlaceToolWindow(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const int width = window.frameGeometry().width();
    window.move(s.left() + s.width() - width - 30, s.top() + 100);
}

} // namespace borderlux
