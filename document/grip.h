#pragma once

// Resizing a rectangle by one of its nine grips, as the mouse does it on the main view for the
// current layer and for the rectangle selection.
//
// Rectangles are in image pixels with right and bottom exclusive. The edges opposite the grip
// stay put; corner grips move two edges, side grips one, the centre grip none.

#include "document/ie_bitmap.h"

namespace borderlux {

/// The grips in the order the view reports them.
enum TGrip : int {
    gripTopLeft = 0,
    gripTopRight = 1,
    gripBottomRight = 2,
    gripBottomLeft = 3,
    gripLeft = 4,
    gripRight = 5,
    gripTop = 6,
    gripBottom = 7,
    gripCentre = 8,
};

struct ImageRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const ImageRect&) const = default;
};

bool GripOnLeft(TGrip grip);
bool GripOnRight(TGrip grip);
bool GripOnTop(TGrip grip);
bool GripOnBottom(TGrip grip);

/// `start` resized by dragging `grip` by (dx, dy). No side becomes smaller than minSide (the
/// moving edge stops minSide away from the opposite one). With proportion > 0 (height per
/// width, the Alt key) the height then follows the new width for every grip:
/// height = max(1, Trunc(proportion x width)), the edge opposite a top grip staying put and
/// otherwise the top edge.
ImageRect ResizeByGrip(const ImageRect& start, TGrip grip, double dx, double dy, double minSide,
    double proportion = 0.0);

/// Height per width of a raster, for ResizeByGrip; 0 for an empty raster.
double RasterProportion(const TIEBitmap& raster);

} // namespace borderlux
