#pragma once

// Driving the program's modal dialogs from Qt Test programs: a dialog's exec() runs its own
// event loop, so the test queues what the user does before opening it.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace borderlux::test {

/// Runs act on the modal dialog of type D once it is shown. A dialog that act left open (a
/// check failed on the way) is cancelled, so a failing test ends instead of waiting.
template <class D> void WhenShown(std::function<void(D&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the expected dialog is not shown");
        act(*d);
        if (d->isVisible())
            d->reject();
    });
}

/// Clicks the push button of that object name inside w.
inline void ClickButton(QWidget& w, const QString& button)
{
    auto* b = w.findChild<QPushButton*>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

} // namespace borderlux::test
