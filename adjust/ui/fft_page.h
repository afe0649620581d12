#pragma once

// The "FFT" page of the Color Adjust command's preview dialog: the check box "Gray scale"
// (ticked on first use), the spectrum view of the source on which the user marks the
// frequencies to remove, and the buttons "Clear" (computes the result preview now) and
// "Reset" (removes the marks and computes the spectrum again). Its operation is
// FftFilterBitmap (adjust/fft_filter.h) with the marks as the mask.
//
// The spectrum is computed from the whole source when the page starts, and again after
// "Reset" or a change of "Gray scale"; a square larger than kSpectrumSide is shown reduced
// (each shown pixel the brightest of the frequencies it covers), and the marks, drawn on what
// is shown, are laid over the full square by nearest-pixel resampling when the filter runs.
// Dragging a rectangle on the spectrum view adds it to the marks. "Gray scale" and the marks
// (while there are any) are remembered on OK under "FFT.GrayScale" and "FFT.Marks".

#include "platform/ui/previews.h"

#include <QImage>

class QCheckBox;
class QPushButton;

namespace borderlux {

/// The spectrum picture with the marks over it; the marks are an ie8g raster of the
/// picture's size, non-zero where marked.
class TSpectrumView : public QWidget {
    Q_OBJECT
public:
    explicit TSpectrumView(QWidget* parent = nullptr);
    /// Shows `spectrum` (24-bit); marks of another size are resampled to it (nearest pixel).
    void SetSpectrum(const TIEBitmap& spectrum);
    const TIEBitmap& Marks() const { return m_marks; }
    bool HasMarks() const;
    void SetMarks(const TIEBitmap& marks);
    void ClearMarks();
    /// Marks the rectangle left..right x top..bottom of the spectrum (inclusive, cut to it).
    void MarkRect(int left, int top, int right, int bottom);
    /// The spectrum pixel under a point of the widget (may lie outside the spectrum).
    QPoint SpectrumPixelAt(const QPointF& point) const;
    QSize sizeHint() const override { return { 200, 200 }; }

signals:
    void marksChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF pictureRect() const;

    QImage m_picture;
    TIEBitmap m_marks;
    bool m_dragging = false;
    QPointF m_from, m_to;
};

class TFftPage : public TPreviewsPage {
    Q_OBJECT
public:
    /// The largest side of the shown spectrum.
    static constexpr int kSpectrumSide = 512;

    explicit TFftPage(QWidget* parent = nullptr);

    QString Caption() const override { return QStringLiteral("FFT"); }
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override;
    void Reset() override;
    void Apply(TIEBitmap& bitmap, uint32_t background) override;
    void Remember(TPreviewsMemory& memory) const override;

    bool GrayScale() const;
    QCheckBox* GrayScaleBox() const { return m_gray; }
    TSpectrumView* Spectrum() const { return m_spectrum; }

private:
    void computeSpectrum();
    void resetMarks();

    QCheckBox* m_gray = nullptr;
    TSpectrumView* m_spectrum = nullptr;
    const TIEBitmap* m_source = nullptr; ///< the dialog's source picture, while it is open
    bool m_grayStart = true;
    TIEBitmap m_marksStart;
};

} // namespace borderlux
