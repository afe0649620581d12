/*
 * The grip tests tell which edges each of the nine grips moves, and ResizeByGrip uses them to
 * shift those edges by the drag, keep each side at least minSide and, with a proportion, set the
 * height from the new width.
 */
#include "document/grip.h"

#include <algorithm>
#include <cmath>

namespace borderlux {

bool GripOnLeft(TGrip g)
{
    return g == gripTopLeft || g == gripBottomLeft || g == gripLeft;
}

bool GripOnRight(TGrip g)
{
    return g == gripTopRight || g == gripBottomRight || g == gripRight;
}

bool GripOnTop(TGrip g)
{
    return g == gripTopLeft || g == gripTopRight || g == gripTop;
}

bool GripOnBottom(TGrip g)
{
    return g == gripBottomRight || g == gripBottomLeft || g == gripBottom;
}

ImageRect ResizeByGrip(
    const ImageRect& start, TGrip grip, double dx, double dy, double minSide, double proportion)
{
    ImageRect r = start;
    if (grip == gripCentre)
        return r;
    // Each moving edge is clamped against its opposite edge, so dragging past it stops minSide
    // away.
    if (GripOnLeft(grip))
        r.left = std::min(r.left + dx, r.right - minSide);
    if (GripOnRight(grip))
        r.right = std::max(r.right + dx, r.left + minSide);
    if (GripOnTop(grip))
        r.top = std::min(r.top + dy, r.bottom - minSide);
    if (GripOnBottom(grip))
        r.bottom = std::max(r.bottom + dy, r.top + minSide);
    if (proportion > 0) {
        // With proportion 0.75 and width 101, the height is trunc(75.75) = 75; side grips also
        // reset the height.
        const double h = std::max(1.0, std::trunc(proportion * (r.right - r.left)));
        if (GripOnTop(grip))
            r.top = r.bottom - h;
        else
            r.bottom = r.top + h;
    }
    return r;
}

double RasterProportion(const TIEBitmap& raster)
{
    return raster.IsEmpty() ? 0.0 : double(raster.Height()) / raster.Width();
}

} // namespace borderlux
