#pragma once

// TfrmResize ("Resize"): the Resize command's dialog. It shows the photo's size ("Original
// size", LabelW, LabelH) and two edits for the new width and height (Edit1, Edit2), empty at
// first. Releasing a key in one edit fills the other so that the photo keeps its proportion,
// always taken from the labels: Edit1KeyUp sets Edit2 to Trunc((H0 / W0) x v), Edit2KeyUp sets
// Edit1 to Trunc((W0 / H0) x v), the quotient first, both in extended precision; an empty edit
// does nothing, text that is no whole number is the conversion error.
//
// The command's dialog step (after the prepare step): a photo of width 0 gets "Please open a
// photo to edit)" ("Info") and no dialog; otherwise the dialog; Cancel, or OK with Edit1 empty,
// ends the command; OK with both edits holding whole numbers resizes the photo to them with
// the linear filter (see adjust/resize_op.cpp), and an edit that holds none is the conversion
// error, nothing resized.

#include "adjust/ui/operation_dialog.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace borderlux {

class TfrmResize : public QDialog {
    Q_OBJECT
public:
    /// showMessage reports the conversion error (text, caption).
    TfrmResize(int width, int height, QWidget* parent,
        std::function<void(const QString&, const QString&)> showMessage);

    void Edit1KeyUp();
    void Edit2KeyUp();

    QLabel* Label1 = nullptr;
    QLabel* LabelW = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LabelH = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The integer value of an edit's text; false after reporting the conversion error.
    bool toInteger(const QString& text, int& value);
    void keepProportion(QLineEdit* typed, QLineEdit* other, QLabel* from, QLabel* to);

    std::function<void(const QString&, const QString&)> m_showMessage;
};

/// The Resize command's dialog step as described above: true with the width and height in
/// values[0] and values[1] when the photo is to be resized.
bool RunResizeDialog(const OperationHost& host, ParamValues& values);

} // namespace borderlux
