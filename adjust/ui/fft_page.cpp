/*
 * Shows a frequency spectrum scaled to fit its view, with an ie8g mask raster of the spectrum's
 * own size over it, and builds the page that uses that mask to filter a picture. Dragging a
 * rectangle on the view sets the covered mask pixels to 255 and emits marksChanged. The page
 * computes the spectrum from the source with FftSpectrum and keeps the start state read from
 * memory: the "Gray scale" tick and the mask bytes. Start must compute the spectrum before
 * restoring marks, because SetMarks does nothing while the view has no mask raster. Apply passes
 * the mask to FftFilterBitmap, and Remember stores it row by row with its width and height.
 */
#include "adjust/ui/fft_page.h"

#include "adjust/fft_filter.h"
#include "document/ie_bitmap_qimage.h"
#include "document/resample.h"
#include "platform/ui/busy_cursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace borderlux {

// --- TSpectrumView ------------------------------------------------------------------------------

TSpectrumView::TSpectrumView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SpectrumView"));
    setMinimumSize(96, 96);
    setCursor(Qt::CrossCursor);
}

void TSpectrumView::SetSpectrum(const TIEBitmap& spectrum)
{
    // A null image clears the marks. A spectrum of a new size keeps the existing marks, resampled
    // to it by nearest pixel, and one of the same size leaves them as they are.
    m_picture = ToQImage(spectrum);
    if (m_picture.isNull()) {
        m_marks.Clear();
    } else if (m_marks.Width() != spectrum.Width() || m_marks.Height() != spectrum.Height()) {
        TIEBitmap marks;
        if (!m_marks.IsEmpty())
            ResampleNearest(m_marks, marks, spectrum.Width(), spectrum.Height());
        // When there were no marks to resample, a new zeroed raster is allocated. If that
        // allocation fails, the marks stay empty.
        if (marks.IsEmpty() && marks.Allocate(spectrum.Width(), spectrum.Height(), ie8g))
            marks.Fill(0);
        m_marks = std::move(marks);
    }
    update();
}

bool TSpectrumView::HasMarks() const
{
    // An empty raster has no rows, so the result is false.
    for (int y = 0; y < m_marks.Height(); ++y) {
        const uint8_t* r = m_marks.Row(y);
        if (std::any_of(r, r + m_marks.Width(), [](uint8_t v) { return v != 0; }))
            return true;
    }
    return false;
}

void TSpectrumView::SetMarks(const TIEBitmap& marks)
{
    // Marks are ignored until a spectrum has been shown, because there is no raster yet to size
    // them to.
    if (m_marks.IsEmpty() || marks.IsEmpty() || marks.PixelFormat() != ie8g)
        return;
    if (marks.Width() == m_marks.Width() && marks.Height() == m_marks.Height()) {
        m_marks.Assign(marks);
    } else {
        TIEBitmap sized;
        // Marks of another size are resampled to the shown spectrum. Unlike MarkRect, neither this
        // method nor ClearMarks emits marksChanged.
        ResampleNearest(marks, sized, m_marks.Width(), m_marks.Height());
        m_marks = std::move(sized);
    }
    update();
}

void TSpectrumView::ClearMarks()
{
    if (!m_marks.IsEmpty())
        m_marks.Fill(0);
    update();
}

void TSpectrumView::MarkRect(int left, int top, int right, int bottom)
{
    if (m_marks.IsEmpty())
        return;
    // The rectangle is clipped to the raster: -4..20 becomes 0..20. With a width of 512, 600..700
    // gives left 600 and right 511, and the rectangle is dropped.
    left = std::max(0, std::min(left, right));
    top = std::max(0, std::min(top, bottom));
    right = std::min(m_marks.Width() - 1, std::max(left, right));
    bottom = std::min(m_marks.Height() - 1, std::max(top, bottom));
    if (left > right || top > bottom)
        return;
    for (int y = top; y <= bottom; ++y)
        std::memset(m_marks.Row(y) + left, 255, size_t(right - left + 1));
    update();
    // The page forwards this signal as Changed, which asks for a new preview.
    emit marksChanged();
}

QRectF TSpectrumView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // The whole spectrum, as large as fits, centred.
    const double scale
        = std::min(double(width()) / m_picture.width(), double(height()) / m_picture.height());
    const QSizeF size(m_picture.width() * scale, m_picture.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPoint TSpectrumView::SpectrumPixelAt(const QPointF& point) const
{
    const QRectF r = pictureRect();
    if (r.isEmpty())
        return { -1, -1 };
    // floor keeps points left of or above the picture negative rather than rounding them to 0. In
    // the example above, the point (150, 100) maps to pixel (256, 256).
    return { int(std::floor((point.x() - r.left()) * m_picture.width() / r.width())),
        int(std::floor((point.y() - r.top()) * m_picture.height() / r.height())) };
}

void TSpectrumView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF r = pictureRect();
    if (r.isEmpty())
        return;
    p.drawImage(r, m_picture);
    if (!m_marks.IsEmpty()) {
        // The marks as a translucent red layer of the spectrum's size, scaled with it.
        QImage overlay(m_marks.Width(), m_marks.Height(), QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        bool any = false;
        for (int y = 0; y < m_marks.Height(); ++y) {
            const uint8_t* in = m_marks.Row(y);
            auto* out = reinterpret_cast<QRgb*>(overlay.scanLine(y));
            for (int x = 0; x < m_marks.Width(); ++x)
                if (in[x]) {
                    out[x] = qRgba(150, 0, 0, 150);
                    any = true;
                }
        }
        // Nothing is drawn when no pixel is marked.
        if (any)
            p.drawImage(r, overlay);
    }
    if (m_dragging) {
        p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        // The drag rectangle is drawn in widget coordinates over everything else.
        p.drawRect(QRectF(m_from, m_to).normalized());
    }
}

void TSpectrumView::mousePressEvent(QMouseEvent* event)
{
    // Without a spectrum there is nothing to mark, so no drag starts.
    if (event->button() != Qt::LeftButton || m_picture.isNull())
        return;
    m_dragging = true;
    m_from = m_to = event->position();
    update();
}

void TSpectrumView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_to = event->position();
    update();
}

void TSpectrumView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_to = event->position();
    // A release outside the picture still works, because MarkRect clips the converted corners.
    const QPoint a = SpectrumPixelAt(m_from), b = SpectrumPixelAt(m_to);
    MarkRect(a.x(), a.y(), b.x(), b.y());
    update();
}

// --- TFftPage -----------------------------------------------------------------------------------

TFftPage::TFftPage(QWidget* parent)
    : TPreviewsPage(parent)
{
    setObjectName(QStringLiteral("FFT"));
    auto* grid = new QGridLayout(this);
    m_gray = new QCheckBox(QStringLiteral("Gray scale"), this);
    m_gray->setObjectName(QStringLiteral("chkGrayScale"));
    // Ticked by default, matching m_grayStart's initial value.
    m_gray->setChecked(true);
    m_spectrum = new TSpectrumView(this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("btnFFTClear"));
    clear->setAutoDefault(false);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("btnFFTReset"));
    reset->setAutoDefault(false);
    grid->addWidget(m_spectrum, 0, 0, 4, 1);
    grid->addWidget(m_gray, 0, 1);
    grid->addWidget(clear, 1, 1);
    grid->addWidget(reset, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    // Changing "Gray scale" recomputes the spectrum. The marks stay, resampled only if the
    // spectrum's size changes.
    connect(m_gray, &QCheckBox::toggled, this, [this] {
        computeSpectrum();
        emit Changed();
    });
    connect(m_spectrum, &TSpectrumView::marksChanged, this, &TPreviewsPage::Changed);
    // "Clear" only asks for a new preview and leaves the marks unchanged.
    connect(clear, &QPushButton::clicked, this, &TPreviewsPage::PreviewRequested);
    // Unlike the page's Reset, this button leaves "Gray scale" as it is.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_spectrum->ClearMarks();
        computeSpectrum();
        emit Changed();
    });
}

bool TFftPage::GrayScale() const
{
    return m_gray->isChecked();
}

void TFftPage::computeSpectrum()
{
    // Before Start there is no source to compute from.
    if (!m_source)
        return;
    const BusyCursor busy;
    TIEBitmap spectrum;
    // A spectrum larger than kSpectrumSide comes back reduced to that side.
    FftSpectrum(*m_source, GrayScale(), spectrum, kSpectrumSide);
    m_spectrum->SetSpectrum(spectrum);
}

void TFftPage::Start(const TPreviewsMemory& memory, const TIEBitmap& source)
{
    // Only a pointer is kept, so the source must outlive the page's use of it.
    m_source = &source;
    const auto gray = memory.values.find("FFT.GrayScale");
    // Without a stored value the box starts ticked.
    m_grayStart = gray == memory.values.end() || gray->second != 0;
    m_marksStart.Clear();
    const auto marks = memory.data.find("FFT.Marks");
    const auto w = memory.values.find("FFT.MarksWidth"), h = memory.values.find("FFT.MarksHeight");
    // Stored marks are restored only when the bytes, width and height are all present, width ×
    // height equals the byte count, and the allocation succeeds. Otherwise the page starts with no
    // marks.
    if (marks != memory.data.end() && w != memory.values.end() && h != memory.values.end()
        && size_t(w->second) * size_t(h->second) == marks->second.size()
        && m_marksStart.Allocate(int(w->second), int(h->second), ie8g)) {
        // The bytes are copied w per row through Row(y), matching the row-major layout that
        // Remember writes.
        for (int y = 0; y < m_marksStart.Height(); ++y)
            std::memcpy(m_marksStart.Row(y), marks->second.data() + size_t(y) * size_t(w->second),
                size_t(w->second));
    }
    {
        const QSignalBlocker quiet(m_gray);
        m_gray->setChecked(m_grayStart);
    }
    computeSpectrum();
    // This runs after computeSpectrum so that the view's mask raster exists and the stored marks
    // can be resampled onto it.
    resetMarks();
}

void TFftPage::resetMarks()
{
    m_spectrum->ClearMarks();
    if (!m_marksStart.IsEmpty())
        m_spectrum->SetMarks(m_marksStart);
}

void TFftPage::Reset()
{
    // The spectrum is recomputed only when the tick actually changes, which avoids a needless
    // transform.
    if (GrayScale() != m_grayStart) {
        const QSignalBlocker quiet(m_gray);
        m_gray->setChecked(m_grayStart);
        computeSpectrum();
    }
    resetMarks();
    emit Changed();
}

void TFftPage::Apply(TIEBitmap& bitmap, uint32_t)
{
    // A null mask is passed when nothing is marked.
    FftFilterBitmap(bitmap, GrayScale(), m_spectrum->HasMarks() ? &m_spectrum->Marks() : nullptr);
}

void TFftPage::Remember(TPreviewsMemory& memory) const
{
    memory.values["FFT.GrayScale"] = GrayScale() ? 1 : 0;
    // Without marks the stored bytes are erased, so the next Start restores none.
    if (!m_spectrum->HasMarks()) {
        memory.data.erase("FFT.Marks");
        return;
    }
    const TIEBitmap& marks = m_spectrum->Marks();
    // The bytes are laid out row-major, w per row, as Start expects to read them.
    std::vector<uint8_t> bytes(size_t(marks.Width()) * size_t(marks.Height()));
    for (int y = 0; y < marks.Height(); ++y)
        std::memcpy(
            bytes.data() + size_t(y) * size_t(marks.Width()), marks.Row(y), size_t(marks.Width()));
    memory.data["FFT.Marks"] = std::move(bytes);
    memory.values["FFT.MarksWidth"] = marks.Width();
    memory.values["FFT.MarksHeight"] = marks.Height();
}

} // namespace borderlux
