#pragma once

// The small tool windows that leave the main view usable (print area and the like): they stay
// on top and open 100 pixels below the top of the screen with their right edge 30 pixels from
// the screen's right edge.

class QWidget;

namespace borderlux {

/// Window flags of such a tool window: Qt::Tool and always on top.
void MakeToolWindow(QWidget& window);

/// Moves the window to its place on the screen it is on (the primary screen before it is
/// shown): top 100, left = screen width - window width - 30, in screen pixels. The window
/// width is its outer width once the window system has framed it.
void PlaceToolWindow(QWidget& window);

} // namespace borderlux
