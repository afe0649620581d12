/*
 * Shows the Resize command's dialog and turns its two edits into a new width and height.
 * TfrmResize lays out fixed-size labels, edits and buttons, and watches the edits through its
 * event filter so that each key release runs keepProportion, which reads the original size back
 * from LabelW and LabelH and fills the other edit. RunResizeDialog checks for a photo, runs the
 * dialog modally and, on OK, parses both edits into values[0] and values[1]. ResizeCommand wraps
 * that call as the acResize dialog step registered at the end.
 */
#include "adjust/ui/resize_dialog.h"

#include "document/layer_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace borderlux {

TfrmResize::TfrmResize(int width, int height, QWidget* parent,
    std::function<void(const QString&, const QString&)> showMessage)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("TfrmResize"));
    setWindowTitle(QStringLiteral("Resize"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    setFont(font);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Original size"));
    LabelW = label("LabelW", QString::number(width));
    Label3 = label("Label3", QString());
    LabelH = label("LabelH", QString::number(height));
    Label5 = label("Label5", QStringLiteral("Resize to:"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Label6 = label("Label6", QStringLiteral("Width:"));
    Label7 = label("Label7", QStringLiteral("Height:"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* column = new QVBoxLayout(this);
    auto* original = new QHBoxLayout;
    original->addWidget(Label1);
    original->addSpacing(12);
    original->addWidget(LabelW);
    original->addWidget(Label3);
    original->addWidget(LabelH);
    original->addStretch(1);
    column->addLayout(original);
    column->addWidget(Label5);
    auto* grid = new QGridLayout;
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label7, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    Label3->setMinimumWidth(12);
    setFixedSize(371, 160);
    // Moves the top-left corner to the screen's centre less half the fixed size, so the dialog
    // sits centred on the parent's screen, or on the primary screen when there is no parent.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(371 / 2, 160 / 2));

    // A key release arrives after the key has changed the text, so keepProportion reads the
    // updated value. Keys that change nothing also recompute it, to the same result.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmResize::eventFilter(QObject* watched, QEvent* event)
{
    // The release of any key, whatever key it is.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == Edit1)
            Edit1KeyUp();
        else if (watched == Edit2)
            Edit2KeyUp();
    }
    // The event is never consumed here, so the edit still handles every key.
    return QDialog::eventFilter(watched, event);
}

bool TfrmResize::toInteger(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok && m_showMessage)
        m_showMessage(NotAnIntegerMessage(text), QStringLiteral("Borderlux"));
    return ok;
}

void TfrmResize::keepProportion(QLineEdit* typed, QLineEdit* other, QLabel* from, QLabel* to)
{
    // Without this check, clearing the edit would fail toInt and show the conversion error.
    if (typed->text().isEmpty())
        return;
    int a = 0, b = 0, v = 0;
    // The original size is parsed from the labels on each call. Evaluation stops at the first
    // failure, so at most one error is shown.
    if (!toInteger(from->text(), a) || !toInteger(to->text(), b) || !toInteger(typed->text(), v))
        return;
    // The quotient first, then the product, in extended precision, cut toward zero.
    const long double ratio = static_cast<long double>(b) / a;
    // Example: 3000 x 2000 with 1001 typed in Edit1 gives a ratio of 0.666..., a value of 667.33
    // and an Edit2 of 667. A negative entry is cut toward zero too: -5 x 0.75 gives -3.
    const long double value = ratio * v;
    other->setText(QString::number(static_cast<long long>(std::trunc(value))));
}

void TfrmResize::Edit1KeyUp()
{
    keepProportion(Edit1, Edit2, LabelW, LabelH);
}

void TfrmResize::Edit2KeyUp()
{
    keepProportion(Edit2, Edit1, LabelH, LabelW);
}

bool RunResizeDialog(const OperationHost& host, ParamValues& values)
{
    // Without a document there is no message; the command simply ends.
    if (!host.document)
        return false;
    const TIEBitmap& photo = host.document->View().Bitmap();
    if (photo.Width() <= 0) {
        if (host.showMessage)
            host.showMessage(
                QStringLiteral("Please open a photo to edit)"), QStringLiteral("Info"));
        return false;
    }
    TfrmResize dialog(photo.Width(), photo.Height(), host.parent, host.showMessage);
    // An empty Edit1 ends the command silently. An empty Edit2 with Edit1 filled goes on to fail
    // its parse and shows the conversion error.
    if (dialog.exec() != QDialog::Accepted || dialog.Edit1->text().isEmpty())
        return false;
    int w = 0, h = 0;
    // report always returns false, so every failed parse ends the command.
    auto report = [&](const QString& text) {
        if (host.showMessage)
            host.showMessage(NotAnIntegerMessage(text), QStringLiteral("Borderlux"));
        return false;
    };
    bool ok = false;
    // The width is parsed first, so when both edits are bad only Edit1's text is reported.
    w = dialog.Edit1->text().trimmed().toInt(&ok);
    if (!ok)
        return report(dialog.Edit1->text());
    h = dialog.Edit2->text().trimmed().toInt(&ok);
    if (!ok)
        return report(dialog.Edit2->text());
    // values is written only once both numbers have parsed, so a failure leaves it untouched.
    values[0].number = w;
    values[0].given = true;
    values[1].number = h;
    values[1].given = true;
    return true;
}

} // namespace borderlux

using namespace borderlux;

namespace {

class ResizeCommand : public OperationDialog {
public:
    explicit ResizeCommand(const OperationHost& host)
        : m_host(host)
    {
    }
    bool Run(ParamValues& values) override { return RunResizeDialog(m_host, values); }

private:
    OperationHost m_host;
};

} // namespace

// Registers the factory under "acResize". The operation definition goes unused because
// RunResizeDialog needs only the host.
BORDERLUX_OPERATION_DIALOGS(resize_dialog)
{
    return { { "acResize",
        [](const OperationHost& host, const OperationDef&) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<ResizeCommand>(host);
        } } };
}
