/*
 * Counts the channel values of a 24-bit picture and draws them, provides a two-grip 0..255 ruler,
 * and builds the page that binds a channel check list, two rulers and a toggle button to
 * EqualizeParams. The page's Start reads the remembered values into m_start, ticks "Gray" without
 * signals, runs channelsChanged once and then Reset, which copies m_start into m_params and shows
 * it. A ruler's moved signal writes low and high into every ticked channel of m_params and emits
 * Changed. Apply hands m_params to EqualizeBitmap, and Remember writes them back under the same
 * keys that Start reads.
 */
#include "adjust/ui/equalization_page.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace borderlux {

// --- THistogramView -----------------------------------------------------------------------------

THistogramView::THistogramView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Histogram"));
    setMinimumSize(130, 60);
}

void THistogramView::SetPicture(const TIEBitmap& picture)
{
    // All four channels are zeroed first, so an empty or non-24-bit picture leaves an empty
    // histogram and no counts from the previous picture.
    for (auto& c : m_counts)
        c.fill(0);
    if (!picture.IsEmpty() && picture.PixelFormat() == ie24RGB) {
        for (int y = 0; y < picture.Height(); ++y) {
            const uint8_t* p = picture.Row(y);
            for (int x = 0; x < picture.Width(); ++x, p += 3) {
                // The code reads each pixel's bytes in the order blue, green, red, so p[2] goes to
                // channel 0 (red) and p[0] to channel 2 (blue).
                ++m_counts[0][p[2]];
                ++m_counts[1][p[1]];
                ++m_counts[2][p[0]];
                // The grey value indexes the 256-entry array directly, so GreyOf's result must lie
                // in 0..255.
                ++m_counts[3][size_t(GreyOf(p[2], p[1], p[0]))];
            }
        }
    }
    update();
}

void THistogramView::SetShown(std::array<bool, 4> shown)
{
    m_shown = shown;
    update();
}

void THistogramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::white);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area);
    // Starting at 1 keeps sqrt(top) above zero when every shown count is zero or nothing is shown;
    // all points then lie on the bottom edge.
    int64_t top = 1;
    for (int c = 0; c < 4; ++c)
        if (m_shown[size_t(c)])
            top = std::max(
                top, *std::max_element(m_counts[size_t(c)].begin(), m_counts[size_t(c)].end()));
    static const QColor colours[4]
        = { QColor(220, 0, 0), QColor(0, 160, 0), QColor(0, 0, 220), QColor(80, 80, 80) };
    p.setRenderHint(QPainter::Antialiasing);
    // Square roots keep the small counts visible beside a tall peak.
    const double scale = area.height() / std::sqrt(double(top));
    for (int c = 0; c < 4; ++c) {
        if (!m_shown[size_t(c)])
            continue;
        QPainterPath path;
        for (int v = 0; v < 256; ++v) {
            // Each value is drawn at the centre of its 1/256 slot, so value 0 sits half a slot in
            // from the left. For a peak count of 10000, scale is height/100, and a count of 2500
            // rises to half the height.
            const QPointF pt(area.left() + area.width() * (v + 0.5) / 256,
                area.bottom() - std::sqrt(double(m_counts[size_t(c)][size_t(v)])) * scale);
            if (v == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(colours[c], 1.2));
        p.drawPath(path);
    }
}

// --- TRangeRuler --------------------------------------------------------------------------------

namespace {

constexpr double kMargin = 8; // room for half a grip at either end
constexpr int kTrack = 6; // the middle of the scale, from the top

} // namespace

TRangeRuler::TRangeRuler(QWidget* parent)
    : QWidget(parent)
{
    // Strong focus lets the ruler take focus by click or Tab, which keyPressEvent and the
    // focused-grip highlight in paintEvent both depend on.
    setFocusPolicy(Qt::StrongFocus);
    // The scale and grips above, the values as text below them.
    setMinimumSize(130, kTrack + 17 + fontMetrics().height());
}

// Maps 0..255 linearly between the two margins: at width 271, value 0 lies at x 8 and value 255 at
// x 263.
double TRangeRuler::xOf(int value) const
{
    return kMargin + (width() - 2 * kMargin) * value / 255.0;
}

int TRangeRuler::valueAt(double x) const
{
    // This is the inverse of xOf, rounded to the nearest value. The max with 1.0 keeps the
    // division positive when the widget is 16 pixels wide or less, and the clamp turns points
    // beyond the margins into 0 or 255.
    return std::clamp(
        int(std::lround((x - kMargin) * 255.0 / std::max(1.0, width() - 2 * kMargin))), 0, 255);
}

void TRangeRuler::SetValues(int low, int high)
{
    m_low = std::clamp(low, 0, 255);
    // High is clamped to at least low, so low ≤ high always holds: SetValues(200, 100) shows
    // 200..200. No signal is emitted, so the page can set values without looping back into
    // rulerMoved.
    m_high = std::clamp(high, m_low, 255);
    update();
}

void TRangeRuler::MoveGrip(int grip, int value)
{
    value = std::clamp(value, 0, 255);
    // The grip is remembered so that later mouse drags and arrow keys move the same one.
    m_grip = grip;
    if (grip == 0) {
        m_low = value;
        // Passing pushes the other grip along: with 10..50, moving grip 0 to 80 gives 80..80.
        m_high = std::max(m_high, value);
    } else {
        m_high = value;
        m_low = std::min(m_low, value);
    }
    update();
    // The signal is emitted on every call, even when the value has not changed.
    emit moved(m_low, m_high);
}

void TRangeRuler::mousePressEvent(QMouseEvent* event)
{
    const int v = valueAt(event->position().x());
    // The nearer grip; where they meet, the one on the side the press lies.
    const int dl = std::abs(v - m_low), dh = std::abs(v - m_high);
    // On a tie the side of the press decides: with both grips at 100, a press at 90 gives grip 0
    // (low becomes 90) and a press at 110 gives grip 1.
    m_grip = dl < dh ? 0 : dh < dl ? 1 : (v < m_low ? 0 : 1);
    MoveGrip(m_grip, v);
}

void TRangeRuler::mouseMoveEvent(QMouseEvent* event)
{
    // A drag keeps moving the grip chosen on the press.
    if (event->buttons() & Qt::LeftButton)
        MoveGrip(m_grip, valueAt(event->position().x()));
}

void TRangeRuler::keyPressEvent(QKeyEvent* event)
{
    // Shift moves by 16. MoveGrip's clamp stops stepping at 0 and 255.
    const int step = event->modifiers() & Qt::ShiftModifier ? 16 : 1;
    const int value = m_grip == 0 ? m_low : m_high;
    switch (event->key()) {
    case Qt::Key_Left:
        MoveGrip(m_grip, value - step);
        break;
    case Qt::Key_Right:
        MoveGrip(m_grip, value + step);
        break;
    case Qt::Key_Space:
        // Space switches the grip the arrows move.
        m_grip = 1 - m_grip;
        // Only the highlighted grip changes, so a repaint is enough and no signal is emitted.
        update();
        break;
    default:
        // Other keys go to the base class, which ignores them so they propagate to the parent.
        QWidget::keyPressEvent(event);
    }
}

void TRangeRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double track = kTrack;
    const QColor mid = palette().color(QPalette::Mid);
    // A grey-to-white scale between the grips' ends, ticks every 32.
    QLinearGradient scale(xOf(0), 0, xOf(255), 0);
    scale.setColorAt(0, Qt::black);
    scale.setColorAt(1, Qt::white);
    p.fillRect(QRectF(xOf(0), track - 4, xOf(255) - xOf(0), 8), scale);
    p.setPen(mid);
    p.drawRect(QRectF(xOf(0), track - 4, xOf(255) - xOf(0), 8));
    // The loop runs to 256 so that the last tick, clamped to 255, falls on the scale's end: 0, 32,
    // …, 224, 255.
    for (int v = 0; v <= 256; v += 32)
        p.drawLine(
            QPointF(xOf(std::min(v, 255)), track + 4), QPointF(xOf(std::min(v, 255)), track + 7));
    // The span between the grips.
    p.fillRect(QRectF(xOf(m_low), track - 1, xOf(m_high) - xOf(m_low), 2),
        palette().color(QPalette::Highlight));
    for (int g = 0; g < 2; ++g) {
        const double x = xOf(g == 0 ? m_low : m_high);
        QPolygonF grip;
        grip << QPointF(x, track + 5) << QPointF(x - 6, track + 16) << QPointF(x + 6, track + 16);
        p.setPen(palette().color(QPalette::WindowText));
        // The active grip is filled with the highlight colour only while the ruler has focus.
        p.setBrush(hasFocus() && g == m_grip ? palette().color(QPalette::Highlight)
                                             : palette().color(QPalette::Button));
        p.drawPolygon(grip);
    }
    p.setPen(palette().color(QPalette::WindowText));
    const QString text = QStringLiteral("%1 .. %2").arg(m_low).arg(m_high);
    // The "low .. high" text goes in the strip below the grips, which the minimum height set in
    // the constructor reserves.
    p.drawText(QRectF(0, track + 16, width(), height() - track - 16),
        Qt::AlignHCenter | Qt::AlignTop, text);
}

// --- TEqualizationPage --------------------------------------------------------------------------

namespace {

constexpr const char* kChannelNames[] = { "Red", "Green", "Blue", "Gray" };

// Maps 0, 1 and 2 to r, g and b. Any other index falls through to b, so callers pass only 0..2 and
// never the "Gray" row.
int& channelOf(ChannelTriple& t, int c)
{
    return c == 0 ? t.r : c == 1 ? t.g : t.b;
}

// Builds the memory key, for example key("T0", 1) gives "Equalization.T0.G". c must be 0..2 to
// index letters.
std::string key(const char* value, int c)
{
    static constexpr const char* letters[] = { "R", "G", "B" };
    return std::string("Equalization.") + value + "." + letters[c];
}

} // namespace

TEqualizationPage::TEqualizationPage(QWidget* parent)
    : TPreviewsPage(parent)
{
    setObjectName(QStringLiteral("Equalization"));
    auto* grid = new QGridLayout(this);
    m_histogram = new THistogramView(this);
    m_channels = new QListWidget(this);
    m_channels->setObjectName(QStringLiteral("CheckListChannels"));
    for (const char* name : kChannelNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // "Gray" starts ticked, matching the histogram's default of showing only the grey curve.
    m_channels->item(3)->setCheckState(Qt::Checked);
    m_channels->setFixedWidth(90);
    // The list is made just tall enough for its four rows plus the frame.
    m_channels->setMaximumHeight(
        m_channels->sizeHintForRow(0) * 4 + 2 * m_channels->frameWidth() + 4);
    m_threshold = new TRangeRuler(this);
    m_threshold->setObjectName(QStringLiteral("RulerThreshold"));
    m_levels = new TRangeRuler(this);
    m_levels->setObjectName(QStringLiteral("RulerEqualization"));
    auto* thresholdLabel = new QLabel(QStringLiteral("Threshold"), this);
    auto* levelsLabel = new QLabel(QStringLiteral("Equalization"), this);
    m_equalize = new QPushButton(QStringLiteral("Equalize"), this);
    m_equalize->setObjectName(QStringLiteral("btnEqualize"));
    m_equalize->setCheckable(true);
    // With auto-default off, the button does not become the dialog's default button when it has
    // focus.
    m_equalize->setAutoDefault(false);

    grid->addWidget(m_histogram, 0, 0, 1, 2);
    grid->addWidget(m_channels, 0, 2, Qt::AlignTop);
    grid->addWidget(thresholdLabel, 1, 0);
    grid->addWidget(m_threshold, 1, 1);
    grid->addWidget(levelsLabel, 2, 0);
    grid->addWidget(m_levels, 2, 1);
    grid->addWidget(m_equalize, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    // itemChanged also fires on check-state changes, so each tick updates both the curves and the
    // rulers.
    connect(m_channels, &QListWidget::itemChanged, this, &TEqualizationPage::channelsChanged);
    connect(m_threshold, &TRangeRuler::moved, this,
        [this](int low, int high) { rulerMoved(true, low, high); });
    connect(m_levels, &TRangeRuler::moved, this,
        [this](int low, int high) { rulerMoved(false, low, high); });
    // The toggle writes straight into m_params and asks for a new preview.
    connect(m_equalize, &QPushButton::toggled, this, [this](bool down) {
        m_params.equalize = down;
        emit Changed();
    });
    // The rulers start showing the default EqualizeParams until Start supplies the real values.
    showValues();
}

std::array<bool, 3> TEqualizationPage::ticked() const
{
    // A ticked "Gray" counts as all three colour channels, whatever their own boxes say.
    const bool grey = m_channels->item(3)->checkState() == Qt::Checked;
    std::array<bool, 3> t {};
    for (int c = 0; c < 3; ++c)
        t[size_t(c)] = grey || m_channels->item(c)->checkState() == Qt::Checked;
    return t;
}

void TEqualizationPage::channelsChanged()
{
    std::array<bool, 4> shown {};
    for (int c = 0; c < 4; ++c)
        shown[size_t(c)] = m_channels->item(c)->checkState() == Qt::Checked;
    m_histogram->SetShown(shown);
    showValues();
}

void TEqualizationPage::showValues()
{
    const std::array<bool, 3> t = ticked();
    int c = 0;
    // Picks the first ticked channel: with only "Green" ticked, c becomes 1. The loop stops at 2,
    // so with nothing ticked the rulers show blue's values.
    while (c < 2 && !t[size_t(c)])
        ++c;
    m_threshold->SetValues(
        channelOf(m_params.lowThreshold, c), channelOf(m_params.highThreshold, c));
    m_levels->SetValues(channelOf(m_params.lowLevel, c), channelOf(m_params.highLevel, c));
}

void TEqualizationPage::rulerMoved(bool threshold, int low, int high)
{
    const std::array<bool, 3> t = ticked();
    // Every ticked channel receives the same pair. With nothing ticked, m_params is unchanged but
    // Changed is still emitted.
    for (int c = 0; c < 3; ++c) {
        if (!t[size_t(c)])
            continue;
        channelOf(threshold ? m_params.lowThreshold : m_params.lowLevel, c) = low;
        channelOf(threshold ? m_params.highThreshold : m_params.highLevel, c) = high;
    }
    emit Changed();
}

void TEqualizationPage::Start(const TPreviewsMemory& memory, const TIEBitmap& source)
{
    // The histogram is recounted from the whole source on each start.
    m_histogram->SetPicture(source);
    // A stored value is clamped to 0..255, and a missing key gives the fallback.
    auto value = [&](const char* name, int c, int fallback) {
        const auto it = memory.values.find(key(name, c));
        return it == memory.values.end() ? fallback : std::clamp(int(it->second), 0, 255);
    };
    EqualizeParams p;
    for (int c = 0; c < 3; ++c) {
        // Without stored values, thresholds and levels span the full 0..255 range.
        channelOf(p.lowThreshold, c) = value("T0", c, 0);
        channelOf(p.highThreshold, c) = value("T1", c, 255);
        channelOf(p.lowLevel, c) = value("E0", c, 0);
        channelOf(p.highLevel, c) = value("E1", c, 255);
    }
    // A missing entry leaves the button up, and any non-zero value presses it.
    const auto it = memory.values.find("Equalization.Equalize");
    p.equalize = it != memory.values.end() && it->second != 0;
    // These values are kept so that Reset can always return to what the page started with.
    m_start = p;
    {
        const QSignalBlocker quiet(m_channels);
        for (int c = 0; c < 4; ++c)
            m_channels->item(c)->setCheckState(c == 3 ? Qt::Checked : Qt::Unchecked);
    }
    channelsChanged();
    // Reset copies m_start into m_params, sets the button and the rulers, and emits Changed.
    Reset();
}

void TEqualizationPage::Reset()
{
    m_params = m_start;
    {
        const QSignalBlocker quiet(m_equalize);
        m_equalize->setChecked(m_params.equalize);
    }
    showValues();
    emit Changed();
}

void TEqualizationPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    // The background colour is not used by this operation.
    EqualizeBitmap(bitmap, m_params);
}

void TEqualizationPage::Remember(TPreviewsMemory& memory) const
{
    // A copy is needed because channelOf takes a non-const reference and this method is const.
    EqualizeParams p = m_params;
    for (int c = 0; c < 3; ++c) {
        memory.values[key("T0", c)] = channelOf(p.lowThreshold, c);
        memory.values[key("T1", c)] = channelOf(p.highThreshold, c);
        memory.values[key("E0", c)] = channelOf(p.lowLevel, c);
        memory.values[key("E1", c)] = channelOf(p.highLevel, c);
    }
    // Stored as 1 or 0, which Start reads back as non-zero for a pressed button.
    memory.values["Equalization.Equalize"] = p.equalize ? 1 : 0;
}

} // namespace borderlux
