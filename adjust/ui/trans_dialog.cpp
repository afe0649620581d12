/*
 * Builds the Transparency tool window and registers the acTrans command that opens it. Each move
 * of the slider runs the operation on the host's document, with only the first parameter (the
 * position) marked as given; Ok only hides the window. Run shows a new window on every use and
 * returns false.
 */
#include "adjust/ui/trans_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace borderlux {

// false: the close box is not refused.
TfrmTrans::TfrmTrans(const OperationHost& host, const OperationDef& def)
    : TEditToolWindow(host.parent, 245, 80, false)
    , m_host(host)
    , m_def(def)
{
    setObjectName(QStringLiteral("TfrmTrans"));
    setWindowTitle(QStringLiteral("frmTrans"));
    setFont(QFont(QStringLiteral("MS Sans Serif")));

    Label1 = new QLabel(QStringLiteral("Transparency: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TrackBar2 = new QSlider(Qt::Horizontal, this);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    // The range is 0..255 and the slider starts at 255; the tooltip mirrors the position and is
    // updated again on every move.
    TrackBar2->setRange(0, 255);
    TrackBar2->setValue(255);
    TrackBar2->setToolTip(QString::number(255));
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* column = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(Label1);
    line->addWidget(TrackBar2, 1);
    column->addLayout(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addLayout(buttons);

    // Connected after the start position is set: opening the window changes no layer.
    connect(TrackBar2, &QSlider::valueChanged, this, &TfrmTrans::TrackBar2Change);
    connect(Button1, &QPushButton::clicked, this, &TfrmTrans::Button1Click);
    setFocusProxy(TrackBar2);
    TrackBar2->setFocus();
}

void TfrmTrans::TrackBar2Change(int position)
{
    TrackBar2->setToolTip(QString::number(position));
    // Without a document the slider still moves and its tooltip follows, but nothing is applied.
    if (!m_host.document)
        return;
    // Starting from the defaults on every move keeps every parameter but the first at its default
    // value.
    ParamValues values = DefaultValues(m_def);
    values[0].number = position;
    values[0].given = true;
    std::string error;
    ApplyOperation(*m_host.document, m_def, values, error);
}

void TfrmTrans::Button1Click()
{
    hide();
}

} // namespace borderlux

using namespace borderlux;

namespace {

class TransCommand : public OperationDialog {
public:
    TransCommand(const OperationHost& host, const OperationDef& def)
        : m_host(host)
        , m_def(def)
    {
    }

    // The window lives on beside the main view and acts from its slider.
    bool Run(ParamValues&) override
    {
        (new TfrmTrans(m_host, m_def))->ShowAtPlace();
        // The window holds its own copy of the host and a reference to def, not to this command
        // object.
        return false;
    }

private:
    OperationHost m_host;
    const OperationDef& m_def;
};

} // namespace

BORDERLUX_OPERATION_DIALOGS(trans_dialog)
{
    // A single entry maps acTrans to a factory that makes one TransCommand per use.
    return { { "acTrans",
        [](const OperationHost& host, const OperationDef& def) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<TransCommand>(host, def);
        } } };
}
