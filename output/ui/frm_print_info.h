#pragma once

// TfrmPrintInfo: the small "Info" window of "Print Area". It floats on top of the program
// while the user sizes the selection on the main view, says what to do, and offers "Ok" (print
// the selected area) and "Cancel". It refuses every request to close: the title bar's close
// box and Alt+F4 do nothing; only Cancel ends it, and what Cancel does is its creator's.
// Each "Print Area" makes another such window; the buttons act on their own window.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace borderlux {

class TfrmPrintInfo : public QWidget {
    Q_OBJECT
public:
    /// Caption "Info", a tool window on top, client area 253 x 90, background (240, 251, 255).
    explicit TfrmPrintInfo(QWidget* parent = nullptr);

    /// "Ok": runs OnOk with this window.
    void Button1Click();
    /// "Cancel": runs OnCancel with this window.
    void Button2Click();

    std::function<void(TfrmPrintInfo&)> OnOk;
    std::function<void(TfrmPrintInfo&)> OnCancel;

    QLabel* Label1() const { return m_label; }
    QPushButton* Button1() const { return m_ok; }
    QPushButton* Button2() const { return m_cancel; }

protected:
    /// FormCloseQuery: every close request is refused.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace borderlux
