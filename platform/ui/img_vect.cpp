/*
 * A scroll-area widget that shows a TIELayerView and lets the mouse zoom, scroll, move and resize
 * layers, and draw a rectangular selection. The view's OnChange hook calls modelChanged, which
 * refits, maps the scroll bars onto the view origin in updateGeometry and repaints; methods that
 * change zoom or origin themselves unhook OnChange meanwhile. Three spaces meet here: viewport
 * client pixels, image units and the current layer's raster pixels. A press picks a Drag mode,
 * moves update the layer or m_selImage, and a release commits the selection; On... callbacks hand
 * events, drops and box drawing to the owner.
 */
#include "platform/ui/img_vect.h"

#include "document/grip.h"
#include "document/ie_bitmap_qimage.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace borderlux {

namespace {

constexpr int kGripReach = 5; // a grip reaches this far to each side of its point
// Outline and grips are drawn up to 7 pixels outside a layer's screen rectangle (grip
// reach, the disc's extra pixel, the pen); the repaint after a drag covers this margin.
constexpr int kDecorationMargin = 9;
constexpr int kHintGap = 16;
// Room for the hint next to the pointer, repainted as the pointer moves.
constexpr QSize kHintArea(220, 60);

// Grips 0 to 3 are the corners clockwise from top left, 4 and 5 the middles of left and right, and
// 6 and 7 the middles of top and bottom. Any other value is the centre. For (0, 0, 10, 20), grip 5
// is (10, 10).
QPoint gripPoint(const IERect& r, int grip)
{
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    switch (grip) {
    case 0:
        return { r.left, r.top };
    case 1:
        return { r.right, r.top };
    case 2:
        return { r.right, r.bottom };
    case 3:
        return { r.left, r.bottom };
    case 4:
        return { r.left, cy };
    case 5:
        return { r.right, cy };
    case 6:
        return { cx, r.top };
    case 7:
        return { cx, r.bottom };
    default:
        return { cx, cy };
    }
}

// Opposite corners share one diagonal cursor. The centre and unknown grips get the arrow.
Qt::CursorShape gripCursor(int grip)
{
    switch (grip) {
    case 0:
    case 2:
        return Qt::SizeFDiagCursor;
    case 1:
    case 3:
        return Qt::SizeBDiagCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    case 6:
    case 7:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

IERect toIERect(const QRect& r)
{
    // QRect's right() and bottom() are inclusive, while IERect's ends are exclusive. QRect(0, 0,
    // 10, 10) becomes (0, 0, 10, 10), not an end at 9.
    return { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
}

} // namespace

TImgVect::TImgVect(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    // The whole viewport is painted from the rendered rows; Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetPlatformBitmapStorage(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    m_antsTimer.setInterval(120);
    // The offset runs 0 to 7, one period of the 4-on, 4-off dash pattern. Only a ring from 2
    // pixels outside to 3 pixels inside the selection's edge is repainted.
    connect(&m_antsTimer, &QTimer::timeout, this, [this] {
        m_antsOffset = (m_antsOffset + 1) % 8;
        const QRect r = selectionClientRect().toAlignedRect();
        if (!r.isEmpty())
            viewport()->update(
                QRegion(r.adjusted(-2, -2, 2, 2)) - QRegion(r.adjusted(3, 3, -3, -3)));
    });
}

TImgVect::~TImgVect()
{
    // Unhooked so the view never calls back into this destroyed widget.
    if (m_view)
        m_view->OnChange = nullptr;
}

void TImgVect::SetLayerView(TIELayerView* view)
{
    // The old view is unhooked before the new one is taken, so only the current view calls
    // modelChanged.
    if (m_view)
        m_view->OnChange = nullptr;
    m_view = view;
    if (m_view)
        m_view->OnChange = [this] { modelChanged(); };
    modelChanged();
}

void TImgVect::modelChanged()
{
    // Layers may have come or gone, so a layer drag in progress may refer to a layer that no
    // longer exists.
    if (m_view && m_drag != Drag::None && m_drag != Drag::NewSelection
        && m_drag != Drag::MoveSelection && m_drag != Drag::SizeSelection) {
        // Selection drags survive a model change because they work on m_selImage. Layer drags,
        // Inert included, are dropped along with their hint.
        m_drag = Drag::None;
        m_hint.clear();
    }
    // Only shrink-to-fit follows model changes here. Auto-fit is applied by SetAutoFit and on
    // resize.
    if (m_autoShrink)
        refitQuietly();
    updateGeometry();
    viewport()->update();
}

// Sets the fitting zoom (capped at 100 % when shrinking only) without coming back through the
// model's change hook.
void TImgVect::refitQuietly()
{
    if (!m_view)
        return;
    const double fit = FitZoom();
    // When shrinking only, a picture that fits at 250 % stays at 100 %, while one that fits at 40
    // % goes to 40 %.
    const double z = m_autoShrink ? std::min(fit, 100.0) : fit;
    if (z != m_view->Zoom()) {
        // OnChange is moved out while SetZoom runs, so modelChanged, which calls this method, is
        // not entered again. Callers update geometry and repaint afterwards.
        auto hook = std::move(m_view->OnChange);
        m_view->SetZoom(z);
        m_view->OnChange = std::move(hook);
        emit zoomChanged(z);
    }
}

// --- Zoom -----------------------------------------------------------------------------------

double TImgVect::Zoom() const
{
    return m_view ? m_view->Zoom() : 100.0;
}

void TImgVect::SetZoom(double percent)
{
    // Keep the image point at the viewport's centre where it is.
    ZoomAt(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TImgVect::ZoomAt(double percent, const QPointF& client)
{
    // !(percent > 0) also turns away NaN, which percent <= 0 would let through.
    if (!m_view || !(percent > 0))
        return;
    const QPointF anchor = ClientToImage(client);
    m_view->SetZoom(percent);
    updateGeometry();
    const double z = m_view->Zoom() / 100.0;
    // The new scroll value is anchor x zoom - client: image x 200 at 150 % under client x 100
    // gives 200. The first updateGeometry sets the new ranges so the value is not clamped to the
    // old ones; the second turns the final values into the view origin.
    horizontalScrollBar()->setValue(int(std::lround(anchor.x() * z - client.x())));
    verticalScrollBar()->setValue(int(std::lround(anchor.y() * z - client.y())));
    updateGeometry();
    viewport()->update();
    emit zoomChanged(m_view->Zoom());
}

void TImgVect::SetAutoFit(bool on)
{
    m_autoFit = on;
    if (on)
        Fit();
}

void TImgVect::SetAutoShrink(bool on)
{
    m_autoShrink = on;
    if (on) {
        refitQuietly();
        updateGeometry();
        viewport()->update();
    }
}

double TImgVect::FitZoom() const
{
    if (!m_view)
        return 100.0;
    int w = 0;
    int h = 0;
    m_view->ImageExtent(w, h);
    if (w < 1 || h < 1)
        return 100.0;
    // Scroll bars are not needed at the fitting zoom, so the whole area counts.
    const QSize area = maximumViewportSize();
    // A 2000 x 1000 picture in an 800 x 600 area gives min(0.4, 0.6) x 100 = 40 %. A zero area
    // falls back to 100 %.
    const double z = std::min(double(area.width()) / w, double(area.height()) / h) * 100.0;
    return z > 0 ? z : 100.0;
}

void TImgVect::Fit()
{
    SetZoom(FitZoom());
}

// --- Geometry -------------------------------------------------------------------------------

void TImgVect::updateGeometry()
{
    if (!m_view)
        return;
    // Setting the scroll ranges can move the scroll bars, which comes back here.
    if (m_updatingGeometry)
        return;
    m_updatingGeometry = true;
    int ew = 0;
    int eh = 0;
    m_view->ViewExtent(ew, eh);
    const QSize vp = viewport()->size();
    QScrollBar* hs = horizontalScrollBar();
    QScrollBar* vs = verticalScrollBar();
    // Each range ends where the last pixel reaches the viewport's edge, so a picture narrower than
    // the viewport gets range 0.
    hs->setRange(0, std::max(0, ew - vp.width()));
    hs->setPageStep(std::max(1, vp.width()));
    vs->setRange(0, std::max(0, eh - vp.height()));
    vs->setPageStep(std::max(1, vp.height()));
    // A picture smaller than the viewport is centred: the origin becomes negative.
    const int ox = ew < vp.width() ? -((vp.width() - ew) / 2) : hs->value();
    // An extent 300 wide in a 500-wide viewport gives an origin of -100, a margin of 100 pixels on
    // each side. Otherwise the origin is the scroll bar's value.
    const int oy = eh < vp.height() ? -((vp.height() - eh) / 2) : vs->value();
    if (ox != m_view->ViewOriginX() || oy != m_view->ViewOriginY()) {
        // Unhooked as in refitQuietly, so moving the origin does not re-enter modelChanged.
        auto hook = std::move(m_view->OnChange);
        m_view->SetViewOrigin(ox, oy);
        m_view->OnChange = std::move(hook);
    }
    m_updatingGeometry = false;
}

void TImgVect::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both auto-fit and shrink refit on resize, before the scroll ranges are rebuilt for the new
    // size.
    if (m_autoFit || m_autoShrink)
        refitQuietly();
    updateGeometry();
    viewport()->update();
}

// The deltas are ignored: updateGeometry reads the scroll bars' values and turns them into the
// view origin.
void TImgVect::scrollContentsBy(int, int)
{
    updateGeometry();
    viewport()->update();
}

QPointF TImgVect::ClientToImage(const QPointF& client) const
{
    if (!m_view)
        return client;
    return { m_view->ClientToImageX(client.x()), m_view->ClientToImageY(client.y()) };
}

QPointF TImgVect::ImageToClient(const QPointF& image) const
{
    if (!m_view)
        return image;
    const double z = m_view->Zoom() / 100.0;
    // The inverse of the view's ClientToImage: scale by zoom, then subtract the origin. Image x 50
    // at 200 % with origin 30 gives client x 70.
    return { image.x() * z - m_view->ViewOriginX(), image.y() * z - m_view->ViewOriginY() };
}

QRect TImgVect::ClientRectToBitmap(const QRect& client) const
{
    if (!m_view)
        return {};
    const TIELayer& layer = m_view->LayerAt(m_view->CurrentLayer());
    const int bw = layer.Bitmap.Width();
    const int bh = layer.Bitmap.Height();
    const int ew = layer.EffectiveWidth();
    const int eh = layer.EffectiveHeight();
    if (bw < 1 || bh < 1 || ew < 1 || eh < 1)
        return {};
    const QPointF a = ClientToImage(QPointF(client.left(), client.top()));
    const QPointF b
        = ClientToImage(QPointF(client.left() + client.width(), client.top() + client.height()));
    // sx and sy turn image units into raster pixels: a 200-pixel raster shown 400 wide gives 0.5.
    // Floor and ceil take in every raster pixel the client rectangle touches. The result is
    // clamped to the raster and returned with inclusive ends.
    const double sx = double(bw) / ew;
    const double sy = double(bh) / eh;
    const int left = std::max(0, int(std::floor((a.x() - layer.OffsetX) * sx)));
    const int top = std::max(0, int(std::floor((a.y() - layer.OffsetY) * sy)));
    const int right = std::min(bw, int(std::ceil((b.x() - layer.OffsetX) * sx)));
    const int bottom = std::min(bh, int(std::ceil((b.y() - layer.OffsetY) * sy)));
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRectF TImgVect::BitmapRectToClient(const QRect& r) const
{
    if (!m_view)
        return {};
    const TIELayer& layer = m_view->LayerAt(m_view->CurrentLayer());
    // A width and height of at least 1 avoid a division by zero. right() + 1 and bottom() + 1 turn
    // inclusive raster ends into the far edge of the last pixel.
    const int bw = std::max(1, layer.Bitmap.Width());
    const int bh = std::max(1, layer.Bitmap.Height());
    const double sx = double(layer.EffectiveWidth()) / bw;
    const double sy = double(layer.EffectiveHeight()) / bh;
    const QPointF a
        = ImageToClient(QPointF(layer.OffsetX + r.left() * sx, layer.OffsetY + r.top() * sy));
    const QPointF b = ImageToClient(
        QPointF(layer.OffsetX + (r.right() + 1) * sx, layer.OffsetY + (r.bottom() + 1) * sy));
    return QRectF(a, b);
}

// --- Interaction ----------------------------------------------------------------------------

void TImgVect::SetMouseInteraction(TMouseInteraction interaction)
{
    // The owner hears of every non-empty interaction being set, even one equal to the current.
    // Only a real change resets the drag, hint, cursor and ants timer.
    if (interaction != kMouseNone && OnMouseInteractionOn)
        OnMouseInteractionOn();
    if (interaction == m_interaction)
        return;
    m_interaction = interaction;
    m_drag = Drag::None;
    m_hint.clear();
    viewport()->unsetCursor();
    // Ants run only in select mode with the animated option; SetSelectionOptions tests the same
    // pair.
    const bool ants = (m_interaction & miSelect) && (m_selectionOptions & iesoAnimated);
    if (ants)
        m_antsTimer.start();
    else
        m_antsTimer.stop();
    viewport()->update();
}

void TImgVect::SetSelectionOptions(TIESelectionOptions options)
{
    m_selectionOptions = options;
    const bool ants = (m_interaction & miSelect) && (m_selectionOptions & iesoAnimated);
    if (ants)
        m_antsTimer.start();
    else
        m_antsTimer.stop();
    viewport()->update();
}

void TImgVect::SelectClientRect(const QRect& client)
{
    if (!m_view)
        return;
    // Normalised first, so a rectangle given with negative width or height still maps. One that
    // covers no raster pixel clears the selection.
    const QRect b = ClientRectToBitmap(client.normalized());
    if (b.isEmpty())
        m_view->Deselect();
    else
        m_view->SelectRect(b.left(), b.top(), b.right(), b.bottom());
}

QRect TImgVect::GripRect(const IERect& screenRect, int grip)
{
    const QPoint p = gripPoint(screenRect, grip);
    // An 11 x 11 box centred on the grip's point.
    return QRect(p.x() - kGripReach, p.y() - kGripReach, 2 * kGripReach + 1, 2 * kGripReach + 1);
}

bool TImgVect::outlineShown() const
{
    return m_interaction & (miMoveLayers | miResizeLayers);
}

bool TImgVect::gripsShown() const
{
    if (!m_view || !(m_interaction & miResizeLayers))
        return false;
    const TIELayer& layer = m_view->LayerAt(m_view->CurrentLayer());
    return layer.ShowBox && !layer.Locked;
}

int TImgVect::GripAt(const QPoint& client) const
{
    if (!gripsShown())
        return -1;
    const IERect r = m_view->LayerClientRect(m_view->CurrentLayer());
    // The sides' grips win over the centre, which on a small layer overlaps them.
    for (int g = 0; g < 9; ++g) {
        if (GripRect(r, g).contains(client))
            return g;
    }
    return -1;
}

QRect TImgVect::layerDecorationRect(int layer) const
{
    const IERect r = m_view->LayerClientRect(layer);
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom))
        .adjusted(-kDecorationMargin, -kDecorationMargin, kDecorationMargin, kDecorationMargin);
}

void TImgVect::updateCursor(const QPoint& client)
{
    if (!m_view || !(m_interaction & (miMoveLayers | miResizeLayers))) {
        // In select mode the cursor is left as it stands; otherwise it returns to the default.
        if (!(m_interaction & miSelect))
            viewport()->unsetCursor();
        return;
    }
    const int g = GripAt(client);
    if (g >= 0) {
        viewport()->setCursor(gripCursor(g));
        return;
    }
    if (m_interaction & miMoveLayers) {
        m_view->UpdateScreenRects();
        const int i = m_view->LayerAtPoint(client.x(), client.y(), true);
        // A locked layer under the pointer shows no move cursor, since a press on it starts no
        // move.
        if (i >= 0 && !m_view->LayerAt(i).Locked) {
            viewport()->setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    viewport()->unsetCursor();
}

bool TImgVect::objectMouse(QMouseEvent* event)
{
    // The owner's handler sees left-button presses and double clicks, every move and left release
    // first. When it returns true, the view does nothing more with the event.
    return m_view && OnObjectMouse && OnObjectMouse(event);
}

void TImgVect::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && objectMouse(event))
        return;
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TImgVect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && objectMouse(event))
        return;
    if (!m_view || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pointer = pos;
    // Every drag delta is measured from this press point, kept in image units.
    m_pressImage = ClientToImage(event->position());
    m_drag = Drag::None;

    if (m_interaction & miSelect) {
        // The order is: a selection grip when sizeable, then the inside of the selection when
        // moveable, else a new selection that starts as a zero-size rectangle at the press point.
        const int g = (m_selectionOptions & iesoSizeable) ? selectionGripAt(pos) : -1;
        const QRectF sel = selectionClientRect();
        if (g >= 0) {
            m_drag = Drag::SizeSelection;
            m_dragGrip = g;
        } else if ((m_selectionOptions & iesoMoveable) && !sel.isEmpty()
            && sel.contains(event->position())) {
            m_drag = Drag::MoveSelection;
        } else {
            m_drag = Drag::NewSelection;
            m_view->Deselect();
            m_selImage = QRectF(m_pressImage, m_pressImage);
        }
        if (m_drag != Drag::NewSelection) {
            const QRectF c = selectionClientRect();
            // For a move or resize, the current selection's client rectangle is turned back into
            // image units. m_selStart keeps it so each move applies its total delta to the
            // rectangle as it was at the press.
            m_selImage = QRectF(ClientToImage(c.topLeft()), ClientToImage(c.bottomRight()));
        }
        m_selStart = m_selImage;
        viewport()->update();
        return;
    }

    if (!(m_interaction & (miMoveLayers | miResizeLayers)))
        return;
    // Hit testing goes by ScreenRect; bring it up to date with what the next paint shows.
    m_view->UpdateScreenRects();
    const int g = GripAt(pos);
    // Grip 8 is the centre. A press there starts an Inert drag, which moves nothing and keeps the
    // press from picking another layer.
    if (g == 8) {
        m_drag = Drag::Inert;
    } else if (g >= 0) {
        m_drag = Drag::ResizeLayer;
        m_dragGrip = g;
    } else if (m_interaction & miMoveLayers) {
        const int i = m_view->LayerAtPoint(pos.x(), pos.y(), true);
        if (i >= 0) {
            // A click on another layer makes it current even when it is locked; only an unlocked
            // layer starts a move.
            if (i != m_view->CurrentLayer()) {
                m_view->SetCurrentLayer(i);
                emit currentLayerChanged(m_view->CurrentLayer());
            }
            if (!m_view->LayerAt(m_view->CurrentLayer()).Locked)
                m_drag = Drag::MoveLayer;
        }
    }
    if (m_drag == Drag::MoveLayer || m_drag == Drag::ResizeLayer) {
        const TIELayer& layer = m_view->LayerAt(m_view->CurrentLayer());
        // The start geometry uses exclusive right and bottom. Every move of the drag is applied to
        // it, not to the last position.
        m_startGeometry = { layer.OffsetX, layer.OffsetY, layer.OffsetX + layer.EffectiveWidth(),
            layer.OffsetY + layer.EffectiveHeight() };
    }
}

void TImgVect::dragLayer(const QPointF& client, bool keepProportion)
{
    const int current = m_view->CurrentLayer();
    TIELayer& layer = m_view->LayerAt(current);
    const QRect before = layerDecorationRect(current);
    // The delta is rounded to whole image units: a pointer 2.6 units right of the press moves the
    // layer by 3.
    const QPointF d = ClientToImage(client) - m_pressImage;
    const int dx = int(std::lround(d.x()));
    const int dy = int(std::lround(d.y()));
    IERect r = m_startGeometry;
    if (m_drag == Drag::MoveLayer) {
        layer.OffsetX = r.left + dx;
        layer.OffsetY = r.top + dy;
        m_hint = QStringLiteral("X=%1 Y=%2").arg(layer.OffsetX).arg(layer.OffsetY);
    } else {
        // With Alt held, the raster's proportion is passed on; otherwise 0.0.
        const ImageRect resized = ResizeByGrip(
            { double(r.left), double(r.top), double(r.right), double(r.bottom) }, TGrip(m_dragGrip),
            dx, dy, 1.0, keepProportion ? RasterProportion(layer.Bitmap) : 0.0);
        // The resized rectangle is cut to whole units with int(), and the display size is taken
        // from it.
        r = { int(resized.left), int(resized.top), int(resized.right), int(resized.bottom) };
        layer.OffsetX = r.left;
        layer.OffsetY = r.top;
        layer.DisplayWidth = r.right - r.left;
        layer.DisplayHeight = r.bottom - r.top;
        m_hint = QStringLiteral("%1 x %2").arg(layer.DisplayWidth).arg(layer.DisplayHeight);
    }
    // Only what the layer covered before and covers now needs painting, not the whole view.
    updateGeometry();
    viewport()->update(before | layerDecorationRect(current));
    emit layerGeometryChanged(current);
}

void TImgVect::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_view || objectMouse(event))
        return;
    const QPoint pos = event->position().toPoint();
    // The old hint area is taken before m_pointer moves, so the hint at its old place gets
    // repainted away.
    const QRect oldHint = m_hint.isEmpty() ? QRect() : QRect(m_pointer, kHintArea);
    m_pointer = pos;
    // Without the left button, or with no drag under way, a move only updates the cursor.
    if (!(event->buttons() & Qt::LeftButton) || m_drag == Drag::None) {
        updateCursor(pos);
        return;
    }
    switch (m_drag) {
    case Drag::MoveLayer:
    case Drag::ResizeLayer: {
        // The extent may grow while a layer is dragged out of it: the scroll range follows.
        int ew0 = 0;
        int eh0 = 0;
        m_view->ViewExtent(ew0, eh0);
        dragLayer(event->position(), event->modifiers() & Qt::AltModifier);
        int ew1 = 0;
        int eh1 = 0;
        m_view->ViewExtent(ew1, eh1);
        // Dragging a layer past the picture changes the extent, and with it possibly the centring
        // origin, so the whole viewport is repainted.
        if (ew0 != ew1 || eh0 != eh1)
            viewport()->update();
        break;
    }
    case Drag::NewSelection:
    case Drag::MoveSelection:
    case Drag::SizeSelection:
        dragSelection(event->position());
        break;
    default:
        break;
    }
    if (!oldHint.isNull())
        viewport()->update(oldHint);
    if (!m_hint.isEmpty())
        viewport()->update(QRect(m_pointer, kHintArea));
}

void TImgVect::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_view || event->button() != Qt::LeftButton || objectMouse(event))
        return;
    const Drag drag = m_drag;
    // The drag mode is cleared before the commit, so from then on selectionClientRect reads the
    // model's new selection.
    m_drag = Drag::None;
    if (!m_hint.isEmpty()) {
        m_hint.clear();
        viewport()->update();
    }
    if (drag == Drag::NewSelection || drag == Drag::MoveSelection || drag == Drag::SizeSelection) {
        commitSelection();
        emit selectionChanged();
    }
    updateCursor(event->position().toPoint());
}

// --- Selection ------------------------------------------------------------------------------

QRectF TImgVect::selectionClientRect() const
{
    if (!m_view)
        return {};
    // During a selection drag, the edited rectangle in image units is shown. Otherwise the model's
    // selection is shown, whose ends are inclusive raster pixels.
    if (m_drag == Drag::NewSelection || m_drag == Drag::MoveSelection
        || m_drag == Drag::SizeSelection)
        return QRectF(ImageToClient(m_selImage.topLeft()), ImageToClient(m_selImage.bottomRight()));
    if (!m_view->HasSelection())
        return {};
    const IERect r = m_view->SelectionRect();
    return BitmapRectToClient(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
}

int TImgVect::selectionGripAt(const QPoint& client) const
{
    const QRectF r = selectionClientRect();
    if (r.isEmpty())
        return -1;
    const IERect ir = toIERect(r.toAlignedRect());
    // Only the eight side and corner grips are tested; a selection has no centre grip.
    for (int g = 0; g < 8; ++g) {
        if (GripRect(ir, g).contains(client))
            return g;
    }
    return -1;
}

void TImgVect::dragSelection(const QPointF& client)
{
    const QRect before = selectionClientRect().toAlignedRect();
    const QPointF p = ClientToImage(client);
    const QPointF d = p - m_pressImage;
    if (m_drag == Drag::NewSelection) {
        m_selImage = QRectF(m_pressImage, p).normalized();
    } else if (m_drag == Drag::MoveSelection) {
        // Moves and resizes work from m_selStart plus the total delta, so rounding does not add up
        // over many moves.
        m_selImage = m_selStart.translated(d);
    } else {
        const ImageRect resized = ResizeByGrip(
            { m_selStart.left(), m_selStart.top(), m_selStart.right(), m_selStart.bottom() },
            TGrip(m_dragGrip), d.x(), d.y(), 1.0);
        const QRectF r(QPointF(resized.left, resized.top), QPointF(resized.right, resized.bottom));
        m_selImage = r;
    }
    // With the outer area shaded, every pixel outside changes and the whole view is repainted.
    // Otherwise only the old and new rectangles are repainted, 8 pixels wider for grips and
    // outline.
    if (m_selectionOptions & iesoMarkOuter)
        viewport()->update();
    else
        viewport()->update((before | selectionClientRect().toAlignedRect()).adjusted(-8, -8, 8, 8));
}

void TImgVect::commitSelection()
{
    const QRectF c(ImageToClient(m_selImage.topLeft()), ImageToClient(m_selImage.bottomRight()));
    // Less than one client pixel in either direction counts as a click and clears the selection.
    if (c.width() < 1 || c.height() < 1) {
        m_view->Deselect();
    } else {
        // The rectangle is kept in image pixels while edited; the selection itself is in pixels
        // of the current raster.
        const TIELayer& layer = m_view->LayerAt(m_view->CurrentLayer());
        const int bw = layer.Bitmap.Width();
        const int bh = layer.Bitmap.Height();
        const double sx = double(bw) / std::max(1, layer.EffectiveWidth());
        const double sy = double(bh) / std::max(1, layer.EffectiveHeight());
        // Image to raster is (x - offset) x scale, rounded: left 140 at offset 100 with scale 0.5
        // gives 20. Right and bottom stay exclusive until SelectRect receives them minus 1.
        const int left = std::max(0, int(std::lround((m_selImage.left() - layer.OffsetX) * sx)));
        const int top = std::max(0, int(std::lround((m_selImage.top() - layer.OffsetY) * sy)));
        const int right = std::min(bw, int(std::lround((m_selImage.right() - layer.OffsetX) * sx)));
        const int bottom
            = std::min(bh, int(std::lround((m_selImage.bottom() - layer.OffsetY) * sy)));
        if (right > left && bottom > top)
            m_view->SelectRect(left, top, right - 1, bottom - 1);
        else
            m_view->Deselect();
    }
    viewport()->update();
}

void TImgVect::paintSelection(QPainter& p)
{
    const QRectF r = selectionClientRect();
    if (r.isEmpty())
        return;
    const QRect vr = viewport()->rect();
    const QRect s = r.toAlignedRect();
    if (m_selectionOptions & iesoMarkOuter) {
        const QColor shade(0, 0, 0, 110);
        // The shade covers the viewport minus the selection, part by part.
        QRegion outside = QRegion(vr) - QRegion(s);
        for (const QRect& part : outside)
            p.fillRect(part, shade);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // A white solid line under a black dashed one keeps the edge visible on any background, and
    // the timer's dash offset makes it move. Both are drawn one pixel in at right and bottom, so
    // they stay inside s.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(s.adjusted(0, 0, -1, -1));
    QPen dash(Qt::black, 1, Qt::CustomDashLine);
    dash.setDashPattern({ 4, 4 });
    dash.setDashOffset(m_antsOffset);
    p.setPen(dash);
    p.drawRect(s.adjusted(0, 0, -1, -1));
    if ((m_interaction & miSelect) && (m_selectionOptions & iesoSizeable)) {
        const IERect ir = toIERect(s);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (int g = 0; g < 8; ++g) {
            // Handles are 6 x 6 squares around each grip's centre, drawn only when the selection
            // can be resized.
            const QPoint c = GripRect(ir, g).center();
            p.drawRect(QRect(c.x() - 3, c.y() - 3, 6, 6));
        }
    }
}

void TImgVect::paintHint(QPainter& p)
{
    if (m_hint.isEmpty())
        return;
    const QFontMetrics fm(font());
    QRect box = fm.boundingRect(m_hint).adjusted(-4, -2, 4, 2);
    // The box sits 16 pixels right of and below the pointer. mouseMoveEvent repaints a 220 x 60
    // area there for it.
    box.moveTopLeft(m_pointer + QPoint(kHintGap, kHintGap));
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 225));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, m_hint);
}

// --- Paint ----------------------------------------------------------------------------------

void TImgVect::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    if (!m_view) {
        p.fillRect(event->rect(), palette().base());
        return;
    }
    // Screen rectangles are updated before the layer box and grips are drawn from ScreenRect.
    m_view->UpdateScreenRects();
    // One render of the exposed bounding rectangle: the model's cost follows the area.
    const QRect r = event->rect() & viewport()->rect();
    if (!r.isEmpty()) {
        m_view->RenderView(m_frame, r.x(), r.y(), r.width(), r.height());
        const QImage image = PlatformBitmap(m_frame);
        if (!image.isNull())
            p.drawImage(r.topLeft(), image);
    }
    // The clip keeps box, grips, selection and hint inside the exposed rectangle, the only area
    // rendered this time.
    p.setClipRect(r);

    const int current = m_view->CurrentLayer();
    const TIELayer& layer = m_view->LayerAt(current);
    // Box and grips are drawn only through the owner's callbacks, and only for the current layer
    // with ShowBox set.
    if (layer.ShowBox) {
        if (outlineShown() && OnDrawLayerBox)
            OnDrawLayerBox(*this, p, current);
        if (gripsShown() && OnDrawLayerGrip) {
            for (int g = 0; g < 9; ++g)
                OnDrawLayerGrip(*this, p, current, g, GripRect(layer.ScreenRect, g));
        }
    }
    paintSelection(p);
    paintHint(p);
}

// --- Context menu, drag and drop ------------------------------------------------------------

void TImgVect::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a callback, the event is left unaccepted.
    if (OnContextPopup) {
        OnContextPopup(event->globalPos());
        event->accept();
    }
}

namespace {

// The one local file a drag from another program carries; empty for anything else.
QString droppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    // Exactly one URL naming a local file gives a path. Several files or a non-local URL give an
    // empty string.
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

} // namespace

// What a drag over the view would do: a drag the view's owner takes (a thumbnail of the
// grid), a file from another program, or nothing.
TImgVect::DropKind TImgVect::dropKind(QDropEvent* event) const
{
    if (OnDragOver && OnDragOver(event->source(), event->position().toPoint()))
        return DropKind::Owner;
    // A drag with no source widget comes from another program; only such a drag is tried as a
    // file.
    if (!event->source() && OnFileDragOver) {
        const QString path = droppedFile(event->mimeData());
        if (!path.isEmpty() && OnFileDragOver(path))
            return DropKind::File;
    }
    return DropKind::None;
}

void TImgVect::acceptDrag(QDropEvent* event, DropKind kind)
{
    if (kind == DropKind::None) {
        event->ignore();
    } else if (kind == DropKind::File) {
        // A file manager deletes the file it offered for moving once the move is accepted.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // The owner's drags take whatever action Qt proposes.
        event->acceptProposedAction();
    }
}

void TImgVect::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDrag(event, dropKind(event));
}

void TImgVect::dragMoveEvent(QDragMoveEvent* event)
{
    acceptDrag(event, dropKind(event));
}

void TImgVect::dropEvent(QDropEvent* event)
{
    // The kind is worked out again at the drop with the same tests as during the drag, and the
    // matching callback gets the source or the path.
    const DropKind kind = dropKind(event);
    acceptDrag(event, kind);
    if (kind == DropKind::Owner && OnDragDrop)
        OnDragDrop(event->source(), event->position().toPoint());
    else if (kind == DropKind::File && OnFileDrop)
        OnFileDrop(droppedFile(event->mimeData()));
}

// --- Wheel ----------------------------------------------------------------------------------

void TImgVect::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || m_wheelZoomStep <= 0 || !m_view) {
        // The accumulator resets whenever Ctrl is up, so a leftover part of a notch never adds to
        // a later zoom.
        m_wheelAngle = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // A notch is 120 eighths of a degree; touchpads send it in small parts, which add up.
    m_wheelAngle += event->angleDelta().y();
    // Division truncates toward zero: two touchpad parts of 60 make one notch, 200 gives one notch
    // with 80 kept, and -60 gives none yet. Each notch adds m_wheelZoomStep percent, anchored at
    // the pointer.
    const int notches = m_wheelAngle / 120;
    if (notches == 0)
        return;
    m_wheelAngle -= notches * 120;
    ZoomAt(Zoom() + notches * m_wheelZoomStep, event->position());
}

} // namespace borderlux
