#pragma once

// The plain pages of the Color Adjust command's preview dialog (platform/ui/previews.h):
// "Contrast", "HSV", "HSL", "RGB", "Gamma Correction" and "Sharpen". Each shows its values as
// sliders (with an edit box where it has one), applies its operation of adjust/colour_adjust.h
// and remembers its values with the processor on OK under "<caption>.<value>".
//
// Controls and their values on first use:
// - "Contrast": "&Contrast:" and "&Brightness:", sliders -100..100 with edit boxes, 0 and 0.
//   The channel means are those of the source picture, computed when the page starts.
// - "HSV": "&Hue (H):" -180..180, "&Saturation (S):" and "&Value (V):" -100..100, all 0.
// - "HSL": "&Hue (H):" -180..180, "&Saturation (S):" and "&Luminosity (L):" -100..100, all 0.
// - "RGB": "&Red (R):", "&Green (G):", "&Blue (B):", each -255..255, all 0.
// - "Gamma Correction": the slider "Gamma Correction:" 1..100 (gamma = position / 10, shown in a
//   read-only box), 10; the check list "Red", "Green", "Blue", all ticked whenever the page
//   starts (the choice is not remembered).
// - "Sharpen": "Amplitude:" slider 1..50 with an edit box, 1; "Window size:" edit box with
//   up/down arrows 1..64, 4.
// An edit box and its slider follow each other; text typed into an edit box that is not a
// number counts as 0 (the amplitude 1, the window size 2); a number beyond the slider's range
// is limited to it. While the user types, the box keeps the text; it shows the slider's value
// once the typing ends.

#include "adjust/colour_adjust.h"
#include "platform/ui/previews.h"

#include <QString>

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QSpinBox;

namespace borderlux {

/// A page whose values are a few integers, each a slider (optionally with an edit box).
class TSliderPage : public TPreviewsPage {
    Q_OBJECT
public:
    struct Value {
        /// The name it is remembered under, after "<caption>."; its slider is "TrackBar<key>",
        /// its edit box "Edit<key>".
        QString key;
        QString label;
        int min, max, def;
        bool edit = false; ///< an edit box beside the slider
        int unparsable = 0; ///< what text that is no number counts as
        bool number = true; ///< without an edit box: the position shown beside the slider
    };

    TSliderPage(const QString& caption, std::vector<Value> values, QWidget* parent = nullptr);

    QString Caption() const override { return m_caption; }
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Reset() override;
    void Remember(TPreviewsMemory& memory) const override;
    bool PreviewOnReducedCopy() const override { return true; }

    /// The current value of value i.
    int ValueAt(size_t i) const;
    QSlider* SliderAt(size_t i) const { return m_rows[i].slider; }
    /// The edit box of value i (null when it has none).
    QLineEdit* EditAt(size_t i) const { return m_rows[i].edit; }

protected:
    /// The grid the rows are laid out in, for pages that add controls below them.
    QGridLayout* Grid() const { return m_grid; }
    int RowCount() const { return int(m_rows.size()); }

private:
    struct Row {
        Value value;
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* shown = nullptr;
        int start = 0;
        bool typing = false;
    };
    void typed(Row& row, const QString& text);
    void show(Row& row);

    QString m_caption;
    std::vector<Row> m_rows;
    QGridLayout* m_grid = nullptr;
};

class TContrastPage : public TSliderPage {
    Q_OBJECT
public:
    explicit TContrastPage(QWidget* parent = nullptr);
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    const ChannelMeans& Means() const { return m_means; }

private:
    ChannelMeans m_means;
};

class THsvPage : public TSliderPage {
    Q_OBJECT
public:
    explicit THsvPage(QWidget* parent = nullptr);
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
};

class THslPage : public TSliderPage {
    Q_OBJECT
public:
    explicit THslPage(QWidget* parent = nullptr);
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
};

class TRgbPage : public TSliderPage {
    Q_OBJECT
public:
    explicit TRgbPage(QWidget* parent = nullptr);
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
};

class TGammaPage : public TSliderPage {
    Q_OBJECT
public:
    explicit TGammaPage(QWidget* parent = nullptr);
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Reset() override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    QString OperationName() const override { return QStringLiteral("GammaCorrect"); }

    /// position / 10.
    double Gamma() const;
    /// The ticked channels as TGammaChannel bits.
    unsigned Channels() const;
    QListWidget* ChannelList() const { return m_channels; }

private:
    void showGamma();

    QLineEdit* m_gamma = nullptr;
    QListWidget* m_channels = nullptr;
};

class TSharpenPage : public TSliderPage {
    Q_OBJECT
public:
    explicit TSharpenPage(QWidget* parent = nullptr);
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Reset() override;
    void Remember(TPreviewsMemory& memory) const override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    /// The window reaches over pixels: a reduced copy would not show the same.
    bool PreviewOnReducedCopy() const override { return false; }

    int WindowSize() const;
    QSpinBox* WindowBox() const { return m_window; }

private:
    QSpinBox* m_window = nullptr;
    int m_windowStart = 4;
};

} // namespace borderlux
