#pragma once

// The small dialog of "Select Scanner": a list of the scanners found, OK and Cancel.

#include <QStringList>

class QWidget;

namespace borderlux {

/// Shows the captions in a list with the item `current` selected (the first when out of range)
/// and returns the index chosen with OK or a double-click; -1 when cancelled.
int ChooseScannerDialog(QWidget* parent, const QStringList& captions, int current);

} // namespace borderlux
