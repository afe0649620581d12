/*
 * Builds the fixed-layout Info window and routes its two buttons to the OnOk and OnCancel
 * callbacks; an unset callback makes its click do nothing. Close requests and Escape are
 * swallowed, so the window goes away only through what a callback does.
 */
#include "output/ui/frm_print_info.h"

#include "platform/ui/tool_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace borderlux {

TfrmPrintInfo::TfrmPrintInfo(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrintInfo"));
    MakeToolWindow(*this);
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(253, 90);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(pal);

    m_label = new QLabel(
        QStringLiteral("Please select the area to print,\nThen click button [Ok]"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(16, 10, 225, 36);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setGeometry(40, 54, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setGeometry(138, 54, 75, 25);
    connect(m_ok, &QPushButton::clicked, this, &TfrmPrintInfo::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmPrintInfo::Button2Click);
    // "Ok" has the focus when the window opens, so Enter prints.
    setFocusProxy(m_ok);
    m_ok->setFocus();
}

void TfrmPrintInfo::Button1Click()
{
    if (OnOk)
        OnOk(*this);
}

void TfrmPrintInfo::Button2Click()
{
    if (OnCancel)
        OnCancel(*this);
}

void TfrmPrintInfo::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open for the close box, Alt+F4 and a call to close()
    // alike.
    event->ignore();
}

void TfrmPrintInfo::keyPressEvent(QKeyEvent* event)
{
    // Enter and Return press the button with the focus; Escape is no way out either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Clicking the focused button lets Enter act on whichever of Ok or Cancel the user tabbed
        // to; with the focus on anything else, Enter is consumed and nothing happens.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()))
            b->click();
        return;
    }
    // Escape is swallowed here, so it never reaches the base class.
    if (event->key() == Qt::Key_Escape)
        return;
    QWidget::keyPressEvent(event);
}

} // namespace borderlux
