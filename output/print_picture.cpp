#include "output/print_picture.h"

#include "document/layer_view.h"
#include "output/flat_picture.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace borderlux {

namespace {

// A read-only QImage over a 24-bit raster's rows, for copying out of it.
QImage wrapRaster(const TIEBitmap& bmp)
{
    if (bmp.IsEmpty() || bmp.PixelFormat() != ie24RGB)
        return {};
    return QImage(
        bmp.Row(0), bmp.Width(), bmp.Height(), qsizetype(bmp.RowLength()), QImage::Format_BGR888);
}

} // namespace

QImage RenderPrintPicture(TIELayerView& view)
{
    FlatPicture flat = RenderFlatPicture(view);
    // A picture that is the photo layer itself is copied, so it never follows later changes
    // of the layer; a rendered one is handed over as it is, the image owning its raster.
    if (flat.SharesPhotoLayer() || flat.Bitmap().PixelFormat() != ie24RGB)
        return wrapRaster(flat.Bitmap()).copy();
    auto* owned = new TIEBitmap(flat.TakeBitmap());
    if (owned->IsEmpty()) {
        delete owned;
        return {};
    }
    return QImage(
        owned->Row(0), owned->Width(), owned->Height(), qsizetype(owned->RowLength()),
        QImage::Format_BGR888, [](void* raster) { delete static_cast<TIEBitmap*>(raster); }, owned);
}

QRect SelectionInPicture(const TIELayerView& view, int pictureWidth, int pictureHeight)
{
    if (!view.HasSelection())
        return {};
    const TIELayer& layer = view.LayerAt(view.CurrentLayer());
    const int bw = layer.Bitmap.Width();
    const int bh = layer.Bitmap.Height();
    if (bw < 1 || bh < 1)
        return {};
    const IERect s = view.SelectionRect();
    const double sx = double(layer.EffectiveWidth()) / bw;
    const double sy = double(layer.EffectiveHeight()) / bh;
    // Right and bottom of the selection are inclusive; the picture rectangle covers every
    // picture pixel the selected raster pixels are drawn on.
    const int left = layer.OffsetX + int(std::floor(s.left * sx));
    const int top = layer.OffsetY + int(std::floor(s.top * sy));
    const int right = layer.OffsetX + int(std::ceil((s.right + 1) * sx));
    const int bottom = layer.OffsetY + int(std::ceil((s.bottom + 1) * sy));
    const QRect inPicture = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
                                .intersected(QRect(0, 0, pictureWidth, pictureHeight));
    return inPicture.isValid() ? inPicture : QRect();
}

QImage RenderPrintAreaPicture(TIELayerView& view)
{
    if (!view.HasSelection())
        return {};
    const FlatPicture flat = RenderFlatPicture(view);
    const TIEBitmap& bmp = flat.Bitmap();
    const QRect area = SelectionInPicture(view, bmp.Width(), bmp.Height());
    if (area.isEmpty())
        return {};
    return wrapRaster(bmp).copy(area);
}

bool PrintablePicture(const QImage& picture)
{
    return !picture.isNull() && (picture.width() > 1 || picture.height() > 1);
}

QRectF PlacePicture(
    QSize pictureSize, const QRectF& printable, double dotsPerInch, const PrintPlacement& placement)
{
    if (pictureSize.isEmpty() || printable.isEmpty() || dotsPerInch <= 0
        || placement.pixelsPerInch <= 0)
        return {};
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    const double natural = dotsPerInch / placement.pixelsPerInch; // device pixels per picture pixel
    double scale = natural;
    if (placement.size == PrintPlacement::Size::FitPage) {
        const double fit = std::min(printable.width() / w, printable.height() / h);
        scale = placement.enlarge ? fit : std::min(fit, natural);
    }
    const QSizeF size(w * scale, h * scale);
    double x = printable.left() + (printable.width() - size.width()) / 2;
    double y = printable.top() + (printable.height() - size.height()) / 2;
    if (placement.alignment & Qt::AlignLeft)
        x = printable.left();
    else if (placement.alignment & Qt::AlignRight)
        x = printable.right() - size.width();
    if (placement.alignment & Qt::AlignTop)
        y = printable.top();
    else if (placement.alignment & Qt::AlignBottom)
        y = printable.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

void PaintPicture(QPainter& painter, const QRectF& printable, double dotsPerInch,
    const QImage& picture, const PrintPlacement& placement)
{
    const QRectF target = PlacePicture(picture.size(), printable, dotsPerInch, placement);
    if (target.isEmpty())
        return;
    painter.save();
    painter.setClipRect(printable);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // PDF output (and so CUPS) would otherwise store the picture as a JPEG of its own.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(target, picture);
    painter.restore();
}

bool PrintPicture(QPrinter& printer, const QImage& picture, const PrintPlacement& placement)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    // The painter's origin is the top-left corner of the printable area.
    const QRectF printable(
        QPointF(0, 0), QSizeF(printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    // Where the print system cannot make copies itself, each copy is a page of its own.
    const int pages = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        PaintPicture(painter, printable, dpi, picture, placement);
    }
    return painter.end();
}

} // namespace borderlux
