#pragma once

// The "Equalization" page of the Color Adjust command's preview dialog: the histogram of the
// source with the check list "Red", "Green", "Blue", "Gray" ("Gray" ticked when the page
// starts), the "Threshold" ruler (T0, T1) and the "Equalization" ruler (E0, E1), each with two
// grips over 0..255, and the toggle button "Equalize" (up on first use). Its operation is
// EqualizeBitmap (adjust/equalize.h).
//
// Moving a grip sets its value in the ticked channels ("Red" the red byte, "Green" the green,
// "Blue" the blue, "Gray" all three). The grips of a ruler cannot pass each other: the other
// grip is pushed along. The rulers show the values of the first ticked channel (red for
// "Gray"). The histogram shows the ticked channels. The values of all three channels and the
// button are remembered on OK under "Equalization.T0.R", ... "Equalization.Equalize".

#include "adjust/equalize.h"
#include "platform/ui/previews.h"

#include <array>

class QListWidget;
class QPushButton;

namespace borderlux {

/// The histogram of a picture: how many pixels hold each value, for red, green, blue and grey.
class THistogramView : public QWidget {
    Q_OBJECT
public:
    explicit THistogramView(QWidget* parent = nullptr);
    /// Counts the picture's values (24-bit; anything else gives an empty histogram).
    void SetPicture(const TIEBitmap& picture);
    /// Which curves are drawn: red, green, blue, grey.
    void SetShown(std::array<bool, 4> shown);
    /// Count of value v in channel c (0 red, 1 green, 2 blue, 3 grey).
    int64_t Count(int c, int v) const { return m_counts[size_t(c)][size_t(v)]; }
    QSize sizeHint() const override { return { 260, 90 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::array<int64_t, 256>, 4> m_counts {};
    std::array<bool, 4> m_shown { false, false, false, true };
};

/// A ruler over 0..255 with two grips, low and high, that cannot pass each other.
class TRangeRuler : public QWidget {
    Q_OBJECT
public:
    explicit TRangeRuler(QWidget* parent = nullptr);
    int Low() const { return m_low; }
    int High() const { return m_high; }
    /// Shows the values (limited to 0..255, low at most high); no signal.
    void SetValues(int low, int high);
    /// Moves grip 0 (low) or 1 (high) to `value` as the user does: the other grip is pushed
    /// along when passed; emits moved.
    void MoveGrip(int grip, int value);
    QSize sizeHint() const override { return { 260, minimumHeight() }; }

signals:
    void moved(int low, int high);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int valueAt(double x) const;
    double xOf(int value) const;

    int m_low = 0;
    int m_high = 255;
    int m_grip = 0; ///< the grip the mouse or keyboard moves
};

class TEqualizationPage : public TPreviewsPage {
    Q_OBJECT
public:
    explicit TEqualizationPage(QWidget* parent = nullptr);

    QString Caption() const override { return QStringLiteral("Equalization"); }
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Reset() override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    void Remember(TPreviewsMemory& memory) const override;
    /// Thresholds and levels are per value; the equalisation reads neighbourhoods and counts.
    bool PreviewOnReducedCopy() const override { return !m_params.equalize; }

    const EqualizeParams& Params() const { return m_params; }
    THistogramView* Histogram() const { return m_histogram; }
    QListWidget* Channels() const { return m_channels; }
    TRangeRuler* ThresholdRuler() const { return m_threshold; }
    TRangeRuler* LevelsRuler() const { return m_levels; }
    QPushButton* EqualizeButton() const { return m_equalize; }

private:
    // Ticked channels: red, green, blue ("Gray" ticks all three).
    std::array<bool, 3> ticked() const;
    void channelsChanged();
    void showValues();
    void rulerMoved(bool threshold, int low, int high);

    THistogramView* m_histogram = nullptr;
    QListWidget* m_channels = nullptr;
    TRangeRuler* m_threshold = nullptr;
    TRangeRuler* m_levels = nullptr;
    QPushButton* m_equalize = nullptr;
    EqualizeParams m_params;
    EqualizeParams m_start;
};

} // namespace borderlux
