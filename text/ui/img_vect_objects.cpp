/*
 * Connects the view to its text boxes. The view's mouse hook is routed to mouse(), which, by
 * interaction mode, selects boxes, creates new ones or starts editing. One lazily created
 * TIETextEdit, a child of the viewport, holds the edited box's text. m_edited is the shared state:
 * StartEditing sets it after loading the box into the editor, EndEditing clears it first and
 * writes the text back, and the editing calls return early while it is -1. placeEditor keeps the
 * editor over the box on zoom, scroll, viewport paint and resize, and after format changes.
 */
#include "text/ui/img_vect_objects.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace borderlux {

TImgVectObjects::TImgVectObjects(TImgVect& view, TIEVectObjects& objects, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_objects(objects)
{
    // The default switch-off goes straight to the view; callers may replace it.
    SwitchMouseInteractionOff = [this] { m_view.SetMouseInteraction(kMouseNone); };
    m_view.OnObjectMouse = [this](QMouseEvent* event) { return mouse(event); };
    // Switching the view's own mouse interaction on clears the object mode, which also ends
    // editing.
    m_view.OnMouseInteractionOn = [this] { SetObjectInteraction(kObjectsNone); };
    // The editor follows the box when the view scrolls, zooms or re-centres its picture.
    m_view.viewport()->installEventFilter(this);
    connect(&m_view, &TImgVect::zoomChanged, this, [this] { placeEditor(); });
    connect(
        m_view.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
}

TImgVectObjects::~TImgVectObjects()
{
    // The view outlives this object, so its hooks and the event filter are removed to stop it
    // calling back into a destroyed object.
    m_view.viewport()->removeEventFilter(this);
    m_view.OnObjectMouse = nullptr;
    m_view.OnMouseInteractionOn = nullptr;
    delete m_editor;
}

void TImgVectObjects::SetObjectInteraction(TObjectInteraction mode)
{
    // Editing ends before the selection is cleared, so the editor's text is back in its box first.
    EndEditing();
    m_pressed = false;
    m_objects.UnselectAllObjects();
    // The view's mouse interaction is switched off only on a change to a different non-empty mode;
    // setting kObjectsNone, or the same mode again, leaves it alone.
    if (mode != m_mode && mode != kObjectsNone && SwitchMouseInteractionOff)
        SwitchMouseInteractionOff();
    m_mode = mode;
    m_view.viewport()->setCursor(mode & InsertTextBox ? Qt::IBeamCursor : Qt::ArrowCursor);
    // unsetCursor replaces the arrow set just above, restoring the cursor the viewport would
    // otherwise inherit.
    if (mode == kObjectsNone)
        m_view.viewport()->unsetCursor();
}

void TImgVectObjects::UnselectAllObjects()
{
    m_objects.UnselectAllObjects();
}

void TImgVectObjects::RemoveAllObjects()
{
    EndEditing();
    m_objects.RemoveAllObjects();
}

void TImgVectObjects::CopyObjectsToBack(bool antialias)
{
    m_objects.CopyObjectsToBack(antialias);
}

QPoint TImgVectObjects::imagePoint(const QPointF& client) const
{
    const QPointF p = m_view.ClientToImage(client);
    // Floors rather than truncating, so client points left of or above the image map to negative
    // pixels: -0.5 becomes -1, not 0.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

bool TImgVectObjects::mouse(QMouseEvent* event)
{
    // Returning false hands the event back to the view; in any object mode every mouse event is
    // consumed, including ones not handled here.
    if (m_mode == kObjectsNone)
        return false;
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        EndEditing();
        m_pressed = true;
        m_pressClient = pos;
        if (m_mode & SelectObjects) {
            const QPointF p = m_view.ClientToImage(event->position());
            const int hit = m_objects.ObjectAt(p.x(), p.y());
            if (hit >= 0)
                m_objects.SelectObject(hit);
            else
                m_objects.UnselectAllObjects();
        }
        return true;
    case QEvent::MouseButtonDblClick:
        if (m_mode & SelectObjects) {
            const QPointF p = m_view.ClientToImage(event->position());
            const int hit = m_objects.ObjectAt(p.x(), p.y());
            if (hit >= 0)
                StartEditing(hit);
        } else {
            // The second press of a double-click makes a box of its own.
            EndEditing();
            m_pressed = true;
            m_pressClient = pos;
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_pressed && (m_mode & InsertTextBox)) {
            m_pressed = false;
            const QPoint a = imagePoint(QPointF(m_pressClient));
            // A release at the press point passes the same corner twice to CreateObject.
            const QPoint b = pos == m_pressClient ? a : imagePoint(event->position());
            // The new index goes straight to StartEditing, which ignores an index outside the
            // list.
            StartEditing(m_objects.CreateObject(a.x(), a.y(), b.x(), b.y()));
        }
        m_pressed = false;
        return true;
    default:
        return true;
    }
}

void TImgVectObjects::placeEditor()
{
    if (!m_editor || m_edited < 0 || !m_view.LayerView())
        return;
    const TIELayerView& model = *m_view.LayerView();
    // Zoom is a percentage: 200 gives z = 2. The view origin is divided by z before ObjectBoxAt
    // scales the box.
    const double z = model.Zoom() / 100.0;
    const TIEVObject& box = m_objects.Object(m_edited);
    m_editor->SetBox(ObjectBoxAt(box, z, model.ViewOriginX() / z, model.ViewOriginY() / z), z);
}

void TImgVectObjects::StartEditing(int index)
{
    // A bad index is rejected before the current edit is ended, so editing stays as it is.
    if (index < 0 || index >= m_objects.ObjectCount())
        return;
    // EndEditing writes the previous box back before this one is read.
    EndEditing();
    TIEVObject& box = m_objects.Object(index);
    if (box.kind != iekTextBox || !box.editable)
        return;
    if (!m_editor) {
        // Created once with the viewport as parent, so its geometry is in viewport coordinates;
        // its signals are connected only at creation.
        m_editor = new TIETextEdit(m_view.viewport());
        connect(m_editor, &TIETextEdit::escapePressed, this, [this] { EndEditing(); });
        connect(m_editor, &TIETextEdit::cursorMoved, this, [this] {
            placeEditor();
            if (OnTextEditCursorMoved)
                OnTextEditCursorMoved(m_view);
        });
        connect(
            m_editor, &TIETextEdit::keyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
                if (OnTextKeyDown)
                    OnTextKeyDown(m_view, key, shift);
            });
    }
    m_edited = index;
    // Load moves the box's text into the editor; the box itself stays empty until EndEditing.
    m_editor->Load(box);
    placeEditor();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_view.viewport()->update();
    if (OnActivateTextEdit)
        OnActivateTextEdit(m_view);
}

void TImgVectObjects::EndEditing()
{
    if (m_edited < 0)
        return;
    const int index = m_edited;
    // Cleared before anything else, so a call re-entering EndEditing through the focus change or
    // the callback returns at once.
    m_edited = -1;
    TIEVObject& box = m_objects.Object(index);
    // Take returns a whole object, so the corners kept in the list are saved here and put back
    // over the editor's copy.
    const int x1 = box.x1, y1 = box.y1, x2 = box.x2;
    int y2 = box.y2;
    if (box.autoHeight && m_view.LayerView()) {
        const double z = m_view.LayerView()->Zoom() / 100.0;
        // With auto height the bottom only grows, to the editor's height in image pixels. At z =
        // 2, an editor 61 pixels high gives lround(30.5) = 31, so with y1 = 10 the bottom becomes
        // at least 40.
        y2 = std::max(y2, y1 + int(std::lround(m_editor->height() / z)) - 1);
    }
    box = m_editor->Take();
    box.x1 = x1;
    box.y1 = y1;
    box.x2 = x2;
    box.y2 = y2;
    m_editor->hide();
    if (TIELayerView* model = m_view.LayerView())
        model->Changed();
    if (OnDeactivateTextEdit)
        OnDeactivateTextEdit(m_view);
    m_view.setFocus(Qt::OtherFocusReason);
}

TIEMemoEditCharInfo TImgVectObjects::GetEditCharInfo() const
{
    TIEMemoEditCharInfo info;
    // With nothing edited, the info keeps its default values.
    if (m_edited < 0)
        return info;
    const TIECharFormat f = m_editor->CaretFormat();
    info.font.name = f.faceName;
    info.font.height = f.height;
    info.font.style = f.style;
    info.font.colour = f.colour;
    info.alignment = f.alignment;
    return info;
}

void TImgVectObjects::ApplyEditCharInfo(const TIEMemoEditCharInfo& info)
{
    if (m_edited < 0)
        return;
    m_editor->ApplyCharFormat(info.font, info.alignment);
    // A format change can change the editor's height, so it is placed again.
    placeEditor();
    FocusView();
}

void TImgVectObjects::FocusView()
{
    // activateWindow is needed because the focus is often in another top-level window, such as the
    // Text Style tool window.
    QWidget* target = m_edited >= 0 ? static_cast<QWidget*>(m_editor) : &m_view;
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

bool TImgVectObjects::eventFilter(QObject* watched, QEvent* event)
{
    // The editor is re-placed on every viewport paint and resize while editing; the event itself
    // is passed on, not consumed.
    if (m_edited >= 0 && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
        placeEditor();
    return QObject::eventFilter(watched, event);
}

} // namespace borderlux
