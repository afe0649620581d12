/*
 * Builds the Color Adjust preview pages on one base class. TSliderPage lays out one grid row per
 * value: a label, a slider, and then either an edit box or a label showing the position. It keeps
 * the slider and the text in step, and it loads, resets and stores the positions in the previews
 * memory under "<caption>.<key>". Start runs before Reset, because Reset returns to the positions
 * Start loaded. Each page's Apply reads the current values and runs its bitmap operation. Contrast
 * also uses the source's channel means, Gamma adds a channel check list and a read-only gamma box,
 * and Sharpen adds a window-size spin box remembered under its own key.
 */
#include "adjust/ui/colour_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace borderlux {

namespace {

// A spin box that takes any text: what is no number counts as `unparsable`, a number beyond
// the range is limited to it.
class LenientSpinBox : public QSpinBox {
public:
    LenientSpinBox(int unparsable, QWidget* parent)
        : QSpinBox(parent)
        , m_unparsable(unparsable)
    {
    }

protected:
    // Every text is accepted while typing, so the box never blocks input; valueFromText then
    // decides the number.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& text) const override
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        // Example with the Sharpen window box (range 1..64, unparsable 2): "100" gives 64, "abc"
        // gives 2, and " 7 " gives 7 after trimming.
        return ok ? std::clamp(v, minimum(), maximum()) : m_unparsable;
    }

private:
    int m_unparsable;
};

// The stored value is cast to int; fallback is used when the key was never remembered.
int remembered(const TPreviewsMemory& memory, const QString& key, int fallback)
{
    const auto it = memory.values.find(key.toStdString());
    return it == memory.values.end() ? fallback : int(it->second);
}

} // namespace

// --- TSliderPage --------------------------------------------------------------------------------

TSliderPage::TSliderPage(const QString& caption, std::vector<Value> values, QWidget* parent)
    : TPreviewsPage(parent)
    , m_caption(caption)
{
    setObjectName(caption);
    m_grid = new QGridLayout(this);
    m_rows.reserve(values.size());
    for (Value& v : values) {
        Row& row = m_rows.emplace_back();
        row.value = std::move(v);
        // The start stays at the default until Start loads a remembered value, so Reset before
        // Start returns to the defaults.
        row.start = row.value.def;
        const int r = int(m_rows.size()) - 1;
        auto* label = new QLabel(row.value.label, this);
        row.slider = new QSlider(Qt::Horizontal, this);
        row.slider->setObjectName(QStringLiteral("TrackBar") + row.value.key);
        row.slider->setRange(row.value.min, row.value.max);
        row.slider->setValue(row.value.def);
        // The page step is a twentieth of the range, at least 1: Contrast (-100..100) gives 10,
        // and the Sharpen amplitude (1..50) gives 49 / 20 = 2.
        row.slider->setPageStep(std::max(1, (row.value.max - row.value.min) / 20));
        label->setBuddy(row.slider);
        m_grid->addWidget(label, r, 0);
        m_grid->addWidget(row.slider, r, 1);
        if (row.value.edit) {
            row.edit = new QLineEdit(QString::number(row.value.def), this);
            row.edit->setObjectName(QStringLiteral("Edit") + row.value.key);
            row.edit->setMaximumWidth(60);
            // The buddy moves from the slider to the edit box, so the label's mnemonic focuses the
            // box when there is one.
            label->setBuddy(row.edit);
            m_grid->addWidget(row.edit, r, 2);
        } else if (row.value.number) {
            // The position as a number beside the slider.
            row.shown = new QLabel(QString::number(row.value.def), this);
            row.shown->setMinimumWidth(32);
            row.shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->addWidget(row.shown, r, 2);
        }
    }
    m_grid->setColumnStretch(1, 1);
    // The connections come after every row exists, because the lambdas keep references to elements
    // of m_rows; these stay valid only while the vector is never resized.
    for (Row& row : m_rows) {
        connect(row.slider, &QSlider::valueChanged, this, [this, &row] {
            // While typed() moves the slider, typing is set, so the box keeps the user's text; any
            // other move rewrites the box or the shown label. Changed is emitted either way.
            if (!row.typing)
                show(row);
            emit Changed();
        });
        if (row.edit) {
            connect(row.edit, &QLineEdit::textEdited, this,
                [this, &row](const QString& text) { typed(row, text); });
            // When editing ends, the box shows the slider's limited value: "500" typed into
            // Contrast reads 100 afterwards.
            connect(row.edit, &QLineEdit::editingFinished, this, [this, &row] { show(row); });
        }
    }
}

void TSliderPage::typed(Row& row, const QString& text)
{
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    if (!ok)
        v = row.value.unparsable;
    // The box keeps the text while it is typed; the slider limits the number.
    row.typing = true;
    // Example: "-300" on the RGB Red slider (-255..255) sets -255, while the box still reads -300.
    row.slider->setValue(std::clamp(v, row.slider->minimum(), row.slider->maximum()));
    row.typing = false;
}

void TSliderPage::show(Row& row)
{
    const QString text = QString::number(row.slider->value());
    if (row.edit)
        row.edit->setText(text);
    if (row.shown)
        row.shown->setText(text);
}

// Each position comes from memory, or the default when none is stored, and is kept as the row's
// start for Reset; moving the slider emits Changed through the constructor's connection.
void TSliderPage::Start(const TPreviewsMemory& memory, const TIEBitmap&)
{
    for (Row& row : m_rows) {
        row.start = remembered(memory, m_caption + '.' + row.value.key, row.value.def);
        row.slider->setValue(row.start);
        show(row);
    }
}

void TSliderPage::Reset()
{
    for (Row& row : m_rows) {
        row.slider->setValue(row.start);
        show(row);
    }
}

void TSliderPage::Remember(TPreviewsMemory& memory) const
{
    // The keys match those Start reads, so the next Start restores these positions.
    for (const Row& row : m_rows)
        memory.values[(m_caption + '.' + row.value.key).toStdString()] = row.slider->value();
}

int TSliderPage::ValueAt(size_t i) const
{
    // There is no bounds check, so i must be below RowCount().
    return m_rows[i].slider->value();
}

// --- The pages ----------------------------------------------------------------------------------

TContrastPage::TContrastPage(QWidget* parent)
    : TSliderPage(QStringLiteral("Contrast"),
        { { "Contrast", "&Contrast:", -100, 100, 0, true, 0 },
            { "Brightness", "&Brightness:", -100, 100, 0, true, 0 } },
        parent)
{
    // Stretching the row after the last slider row keeps the rows at the top of the page.
    Grid()->setRowStretch(RowCount(), 1);
}

void TContrastPage::Start(const TPreviewsMemory& memory, const TIEBitmap& source)
{
    // The means of the whole source, so that a preview of a reduced copy means the same.
    m_means = ChannelMeansOf(source);
    // The means are set before the base Start moves the sliders, so any Changed emitted then
    // already sees them.
    TSliderPage::Start(memory, source);
}

void TContrastPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    ContrastBitmap(bitmap, ValueAt(0), ValueAt(1), m_means);
}

THsvPage::THsvPage(QWidget* parent)
    : TSliderPage(QStringLiteral("HSV"),
        { { "Hue", "&Hue (H):", -180, 180, 0 }, { "Saturation", "&Saturation (S):", -100, 100, 0 },
            { "Value", "&Value (V):", -100, 100, 0 } },
        parent)
{
    Grid()->setRowStretch(RowCount(), 1);
}

void THsvPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    HsvShiftBitmap(bitmap, ValueAt(0), ValueAt(1), ValueAt(2));
}

THslPage::THslPage(QWidget* parent)
    : TSliderPage(QStringLiteral("HSL"),
        { { "Hue", "&Hue (H):", -180, 180, 0 }, { "Saturation", "&Saturation (S):", -100, 100, 0 },
            { "Luminosity", "&Luminosity (L):", -100, 100, 0 } },
        parent)
{
    Grid()->setRowStretch(RowCount(), 1);
}

void THslPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    HslShiftBitmap(bitmap, ValueAt(0), ValueAt(1), ValueAt(2));
}

TRgbPage::TRgbPage(QWidget* parent)
    : TSliderPage(QStringLiteral("RGB"),
        { { "Red", "&Red (R):", -255, 255, 0 }, { "Green", "&Green (G):", -255, 255, 0 },
            { "Blue", "&Blue (B):", -255, 255, 0 } },
        parent)
{
    Grid()->setRowStretch(RowCount(), 1);
}

void TRgbPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    RgbOffsetBitmap(bitmap, ValueAt(0), ValueAt(1), ValueAt(2));
}

// --- Gamma --------------------------------------------------------------------------------------

TGammaPage::TGammaPage(QWidget* parent)
    : TSliderPage(QStringLiteral("Gamma Correction"),
        { { "Gamma", "Gamma Correction:", 1, 100, 10, false, 0, false } }, parent)
{
    // The read-only box shows gamma in place of the position.
    m_gamma = new QLineEdit(this);
    m_gamma->setObjectName(QStringLiteral("EditGamma"));
    m_gamma->setReadOnly(true);
    m_gamma->setMaximumWidth(60);
    // Column 2 of row 0 is free because the gamma value has neither an edit box nor a shown
    // position (edit and number are both false).
    Grid()->addWidget(m_gamma, 0, 2);
    m_channels = new QListWidget(this);
    m_channels->setObjectName(QStringLiteral("CheckListChannels"));
    for (const char* name : { "Red", "Green", "Blue" }) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // The list is sized to show exactly its three rows, plus its frame and a small margin.
    m_channels->setMaximumHeight(
        m_channels->sizeHintForRow(0) * 3 + 2 * m_channels->frameWidth() + 4);
    Grid()->addWidget(m_channels, 1, 1);
    Grid()->setRowStretch(2, 1);
    // Only the gamma box is updated here; Changed already comes from the base class's slider
    // connection.
    connect(SliderAt(0), &QSlider::valueChanged, this, &TGammaPage::showGamma);
    connect(m_channels, &QListWidget::itemChanged, this, &TPreviewsPage::Changed);
    showGamma();
}

void TGammaPage::Start(const TPreviewsMemory& memory, const TIEBitmap& source)
{
    TSliderPage::Start(memory, source);
    // Reset runs after the base Start: the sliders stay at the positions just loaded, and all
    // channels are ticked again.
    Reset();
}

void TGammaPage::Reset()
{
    TSliderPage::Reset();
    // All three channels whenever the page starts: the choice is never remembered.
    {
        // The blocker stops itemChanged for each item, so a single Changed is emitted below
        // instead of up to three.
        const QSignalBlocker quiet(m_channels);
        for (int i = 0; i < m_channels->count(); ++i)
            m_channels->item(i)->setCheckState(Qt::Checked);
    }
    showGamma();
    emit Changed();
}

double TGammaPage::Gamma() const
{
    // Example: position 10 gives 1.0 and 25 gives 2.5; the slider's range of 1..100 gives
    // 0.1..10.0.
    return ValueAt(0) / 10.0;
}

unsigned TGammaPage::Channels() const
{
    // The bits follow the list order Red, Green, Blue; with nothing ticked the result is 0.
    static constexpr unsigned bits[] = { gcRed, gcGreen, gcBlue };
    unsigned channels = 0;
    for (int i = 0; i < 3; ++i)
        if (m_channels->item(i)->checkState() == Qt::Checked)
            channels |= bits[i];
    return channels;
}

void TGammaPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    GammaCorrectBitmap(bitmap, Gamma(), Channels());
}

void TGammaPage::showGamma()
{
    // Gamma is shown with one decimal, e.g. "2.5".
    m_gamma->setText(QString::number(Gamma(), 'f', 1));
}

// --- Sharpen ------------------------------------------------------------------------------------

TSharpenPage::TSharpenPage(QWidget* parent)
    : TSliderPage(
        QStringLiteral("Sharpen"), { { "Amplitude", "Amplitude:", 1, 50, 1, true, 1 } }, parent)
{
    auto* label = new QLabel(QStringLiteral("Window size:"), this);
    // Text in the window box that is no number counts as 2.
    m_window = new LenientSpinBox(2, this);
    m_window->setObjectName(QStringLiteral("EditWindowSize"));
    m_window->setRange(1, 64);
    m_window->setValue(4);
    label->setBuddy(m_window);
    Grid()->addWidget(label, 1, 0);
    Grid()->addWidget(m_window, 1, 1, Qt::AlignLeft);
    Grid()->setRowStretch(2, 1);
    // The spin box is connected straight to Changed; it needs no show(), since it displays its own
    // value.
    connect(m_window, &QSpinBox::valueChanged, this, &TPreviewsPage::Changed);
}

void TSharpenPage::Start(const TPreviewsMemory& memory, const TIEBitmap& source)
{
    TSliderPage::Start(memory, source);
    // The window size is kept under its own key with the default 4, and it is kept as the start
    // for Reset.
    m_windowStart = remembered(memory, QStringLiteral("Sharpen.WindowSize"), 4);
    m_window->setValue(m_windowStart);
}

void TSharpenPage::Reset()
{
    TSliderPage::Reset();
    m_window->setValue(m_windowStart);
}

void TSharpenPage::Remember(TPreviewsMemory& memory) const
{
    TSliderPage::Remember(memory);
    // This is the same key Start reads back.
    memory.values["Sharpen.WindowSize"] = m_window->value();
}

int TSharpenPage::WindowSize() const
{
    return m_window->value();
}

void TSharpenPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    // The amplitude and the window size go to SharpenBitmap together on the full-size image, since
    // this page opts out of reduced-copy previews.
    SharpenBitmap(bitmap, ValueAt(0), WindowSize());
}

} // namespace borderlux
