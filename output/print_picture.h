#pragma once

// What the two printing commands hand to the print dialog, and how a picture is laid on the
// page.
//
// "Print" prints the flat picture of the document (output/flat_picture.h), exactly the picture
// "Save as..." writes: all visible layers, the text objects on top, the background colour where
// no layer covers. "Print Area" prints the part of that same picture under the view's
// selection. Neither changes the document.
//
// Page placement: the picture is laid into the printable area of the page (device pixels of
// the printer, dotsPerInch of them to an inch). "Fit to page" scales it to the largest size
// that fits with its proportion kept, but never beyond its natural size, pixelsPerInch picture
// pixels to an inch, unless `enlarge` is set: a small picture is not blown up into visible
// blocks without the user asking for it. "Actual size" prints at the natural size, cut at the
// printable area. The alignment places the picture inside the printable area.

#include "document/ie_bitmap.h"

#include <QImage>
#include <QRectF>

class QPainter;
class QPrinter;

namespace borderlux {

class TIELayerView;

/// "Print": the flat picture of `view` as a colour image. Null when the document has no
/// picture at all.
QImage RenderPrintPicture(TIELayerView& view);

/// The rectangle of a flat picture of pictureWidth x pictureHeight that the view's selection
/// covers. The selection is kept in pixels of the current layer's raster; it is mapped through
/// that layer's offset and displayed size into picture pixels (outward to whole pixels) and cut
/// to the picture. Empty without a selection or when it lies outside the picture.
QRect SelectionInPicture(const TIELayerView& view, int pictureWidth, int pictureHeight);

/// "Print Area": the part of the flat picture under the selection. Null without a selection.
QImage RenderPrintAreaPicture(TIELayerView& view);

/// Whether the print dialog has anything to show: a picture of more than 1 x 1 pixels.
bool PrintablePicture(const QImage& picture);

struct PrintPlacement {
    enum class Size {
        FitPage, ///< as large as fits, up to the natural size unless enlarge is set
        Actual, ///< the natural size
    };
    Size size = Size::FitPage;
    bool enlarge = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    double pixelsPerInch = 96; ///< picture pixels to an inch at the natural size
};

/// The rectangle, in the coordinates of `printable`, that a picture of pictureSize pixels
/// covers on a device of dotsPerInch. An empty picture or area gives an empty rectangle.
QRectF PlacePicture(QSize pictureSize, const QRectF& printable, double dotsPerInch,
    const PrintPlacement& placement);

/// Draws the picture placed into `printable` (smooth scaling; images kept lossless where the
/// device compresses them, as in PDF output).
void PaintPicture(QPainter& painter, const QRectF& printable, double dotsPerInch,
    const QImage& picture, const PrintPlacement& placement);

/// Prints the picture on one page of `printer` (its printable area and resolution). Returns
/// false when the printer could not be started.
bool PrintPicture(QPrinter& printer, const QImage& picture, const PrintPlacement& placement);

} // namespace borderlux
