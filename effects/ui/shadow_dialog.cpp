// TfrmShadow: the generic dialog of the Shadow command (preview, the sliders for radius and
// the two offsets) plus the shadow colour: a swatch, Shape1, filled with it, and "Select
// Color", which opens the colour dialog. The colour lives in this dialog only, so every use
// of the command starts with black.

#include "adjust/ui/parameter_form.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace borderlux {

namespace {

// Shape1: a rounded rectangle filled with the shadow colour.
class ColourSwatch : public QWidget {
public:
    explicit ColourSwatch(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Shape1"));
        setFixedSize(65, 25);
    }

    uint32_t Colour() const { return m_colour; }
    void SetColour(uint32_t colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(QColor(RedOf(m_colour), GreenOf(m_colour), BlueOf(m_colour)));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    uint32_t m_colour = 0;
};

class ShadowDialog : public ParameterDialog {
public:
    ShadowDialog(const OperationHost& host, const OperationDef& def)
        : ParameterDialog(host, def)
        , m_colourParam(def.Param("colour"))
    {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString::fromStdString(def.params[m_colourParam].label), row);
        label->setObjectName(QStringLiteral("Label5"));
        m_swatch = new ColourSwatch(row);
        m_swatch->SetColour(uint32_t(def.params[m_colourParam].def));
        auto* choose = new QPushButton(QStringLiteral("Select Color"), row);
        choose->setObjectName(QStringLiteral("Button4"));
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, this, [this] { selectColour(); });
        line->addWidget(label);
        line->addWidget(m_swatch);
        line->addWidget(choose);
        line->addStretch(1);
        AddControlRow(row);
    }

    bool ReadControls(ParamValues& values) override
    {
        if (!ParameterDialog::ReadControls(values))
            return false;
        values[m_colourParam].number = m_swatch->Colour();
        values[m_colourParam].given = true;
        return true;
    }

private:
    // Button4Click: the colour dialog; cancelling it keeps the colour.
    void selectColour()
    {
        uint32_t colour = m_swatch->Colour();
        if (Host().chooseColour) {
            if (!Host().chooseColour(colour))
                return;
        } else {
            const QColor chosen = QColorDialog::getColor(
                QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)), this);
            if (!chosen.isValid())
                return;
            colour
                = RGBColor(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
        }
        m_swatch->SetColour(colour);
    }

    size_t m_colourParam;
    ColourSwatch* m_swatch = nullptr;
};

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATION_DIALOGS(shadow_dialog)
{
    return { { "acShadow",
        [](const OperationHost& host, const OperationDef& def) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<ShadowDialog>(host, def);
        } } };
}
