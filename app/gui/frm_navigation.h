#pragma once

// TfrmNavigation: the welcome window. At start-up, unless the user asked otherwise, it floats
// borderless over the main window with links to the product's pages and the check box "Do not
// show next time". Closing it records the check box in option.cfg (showatstart "no" when
// ticked, "yes" otherwise) and tells the main window, which sets the check mark of "Show
// Welcome Screen" to the opposite of the box. Once closed it is only hidden; it is not shown
// again until the program starts anew.

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace borderlux {

class TfrmNavigation : public QWidget {
    Q_OBJECT
public:
    /// Client area 481 x 288, no border and no title bar, always on top, centred on the
    /// desktop. programFolder locates the pages, optionFile is where the choice is written.
    TfrmNavigation(const QString& programFolder, const QString& optionFile, QWidget* parent);

    /// Opens a page; the desktop's default handler unless a test puts its own in.
    std::function<void(const QUrl&)> OpenWebPage;
    /// Runs after closing recorded the choice, with the state of "Do not show next time".
    std::function<void(bool doNotShow)> OnChoiceRecorded;

    QLabel* Banner() const { return m_banner; }
    QCheckBox* CheckBox1() const { return m_doNotShow; }
    /// The flat buttons 1..6: "Online Flash Tour", "Online Samples", "Support Center",
    /// "Tell A Friend", "Home", "Close".
    QToolButton* SpeedButton(int i) const { return m_buttons[size_t(i - 1)]; }

    /// "Close": asks the window to close (FormCloseQuery then records the choice).
    void SpeedButton6Click();

    /// The banner across the top of the window, drawn by the program.
    static QImage DrawBanner(QSize size);

protected:
    /// FormCloseQuery: never refuses; writes the choice and reports it.
    void closeEvent(QCloseEvent* event) override;
    /// A thin outline, so the borderless window stands out from what lies below it.
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_programFolder;
    QString m_optionFile;
    QLabel* m_banner = nullptr;
    QCheckBox* m_doNotShow = nullptr;
    std::array<QToolButton*, 6> m_buttons {};
};

} // namespace borderlux
