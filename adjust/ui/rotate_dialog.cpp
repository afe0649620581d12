#include "adjust/ui/rotate_dialog.h"

#include "adjust/rotate.h"
#include "adjust/ui/operation_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cmath>

namespace borderlux {

TRotatePage::TRotatePage(QWidget* parent)
    : TPreviewsPage(parent)
{
    setObjectName(QStringLiteral("Rotate"));
    auto* grid = new QGridLayout(this);
    LabelRotate = new QLabel(QStringLiteral("&Rotate:"), this);
    LabelRotate->setObjectName(QStringLiteral("LabelRotate"));
    EditRotate = new QLineEdit(QStringLiteral("0"), this);
    EditRotate->setObjectName(QStringLiteral("EditRotate"));
    EditRotate->setMaximumWidth(80);
    LabelRotate->setBuddy(EditRotate);
    TrackBarRotate = new QSlider(Qt::Horizontal, this);
    TrackBarRotate->setObjectName(QStringLiteral("TrackBarRotate"));
    TrackBarRotate->setRange(-18000, 18000);
    TrackBarRotate->setTickInterval(500);
    TrackBarRotate->setTickPosition(QSlider::TicksBelow);
    TrackBarRotate->setSingleStep(1);
    TrackBarRotate->setPageStep(500);
    Label46 = new QLabel(QStringLiteral("Flip:"), this);
    Label46->setObjectName(QStringLiteral("Label46"));
    CheckBox3 = new QCheckBox(QStringLiteral("Horizontally"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(QStringLiteral("Vertically"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));

    grid->addWidget(LabelRotate, 0, 0);
    grid->addWidget(EditRotate, 0, 1);
    grid->addWidget(TrackBarRotate, 1, 0, 1, 3);
    grid->addWidget(Label46, 2, 0);
    grid->addWidget(CheckBox3, 2, 1);
    grid->addWidget(CheckBox4, 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);

    connect(EditRotate, &QLineEdit::textEdited, this, &TRotatePage::editRotateChange);
    connect(EditRotate, &QLineEdit::editingFinished, this, &TRotatePage::showAngle);
    connect(TrackBarRotate, &QSlider::valueChanged, this, [this] {
        if (!m_typing)
            showAngle();
        emit Changed();
    });
    connect(CheckBox3, &QCheckBox::toggled, this, &TPreviewsPage::Changed);
    connect(CheckBox4, &QCheckBox::toggled, this, &TPreviewsPage::Changed);
}

QString TRotatePage::Caption() const
{
    return QStringLiteral("Rotate");
}

void TRotatePage::Reset()
{
    TrackBarRotate->setValue(0);
    CheckBox3->setChecked(false);
    CheckBox4->setChecked(false);
    showAngle();
}

double TRotatePage::Angle() const
{
    return TrackBarRotate->value() / 100.0;
}

bool TRotatePage::FlipHorizontally() const
{
    return CheckBox3->isChecked();
}

bool TRotatePage::FlipVertically() const
{
    return CheckBox4->isChecked();
}

void TRotatePage::Apply(TIEBitmap& bitmap, uint32_t background)
{
    RotateAndFlip(bitmap, Angle(), FlipHorizontally(), FlipVertically(), background);
}

void TRotatePage::editRotateChange(const QString& text)
{
    bool ok = false;
    double degrees = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(degrees))
        degrees = 0;
    // Hundredths cut toward zero as the typed decimal reads (its binary value may lie just
    // below: 0.29 x 100 is 28.999...), then limited to the slider's range.
    const double hundredths = std::trunc(degrees * 100 + (degrees < 0 ? -1e-9 : 1e-9));
    const double limited = std::clamp(
        hundredths, double(TrackBarRotate->minimum()), double(TrackBarRotate->maximum()));
    // While the user types, the edit keeps the text; it shows the slider's angle once the
    // typing ends.
    m_typing = true;
    TrackBarRotate->setValue(int(limited));
    m_typing = false;
}

void TRotatePage::showAngle()
{
    EditRotate->setText(QString::number(Angle()));
}

namespace {

// The command's dialog step: the preview dialog with the Rotate page; it writes the turned
// layer back itself on OK.
class RotateCommand : public OperationDialog {
public:
    explicit RotateCommand(const OperationHost& host)
        : m_host(host)
    {
    }

    bool Run(ParamValues&) override
    {
        TIELayerView& view = m_host.document->View();
        // The layer is turned with an alpha plane, so the corners it uncovers are transparent;
        // it keeps the plane also when the dialog is cancelled.
        if (!view.Bitmap().IsEmpty())
            view.Bitmap().AlphaPlane();
        view.Proc().PreviewsMemory().lockPreview = true;
        TRotatePage page;
        TPreviewsPage* pages[] = { &page };
        DoPreviews(view.Proc(), pages, m_host.parent);
        return false;
    }

private:
    OperationHost m_host;
};

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATION_DIALOGS(rotate_dialog)
{
    return { { "acRotate",
        [](const OperationHost& host, const OperationDef&) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<RotateCommand>(host);
        } } };
}
