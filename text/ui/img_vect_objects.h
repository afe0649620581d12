#pragma once

// The object side of the main view TImgVect: the text boxes (text/text_objects.h) created and
// edited with the mouse and the keyboard on the view. It plugs into the view's hooks
// (OnObjectMouse, OnMouseInteractionOn), so the view knows nothing of text.
//
// Object interaction (a set; these values occur):
// - InsertTextBox: a left-button press ends any editing; the release makes a new box from the
//   template (spanning press and release, or, without a move, the template's size from the
//   press point) and starts editing it;
// - SelectObjects: a press ends any editing and selects the box under it (or none); a
//   double-click on an editable box starts editing it.
// The object interaction and the view's own mouse interaction exclude each other: switching
// the object interaction to another of the values above switches the mouse interaction off
// (SwitchMouseInteractionOff), and a non-empty mouse interaction switches the object
// interaction off.
//
// Editing: the editor (text_edit.h) lies over the box at the view's zoom and follows scrolling
// and zooming; it holds the box's text meanwhile. Escape or a press elsewhere on the view ends
// it: unused format records are dropped, with auto height the box's bottom follows the
// editor's height, the text goes back into the box and the view takes the focus back.

#include "platform/ui/img_vect.h"
#include "text/text_objects.h"
#include "text/ui/text_edit.h"

#include <QObject>
#include <QPoint>

#include <functional>

namespace borderlux {

using TObjectInteraction = unsigned;
constexpr TObjectInteraction kObjectsNone = 0;
constexpr TObjectInteraction InsertTextBox = 1;
constexpr TObjectInteraction SelectObjects = 2;

class TImgVectObjects : public QObject {
    Q_OBJECT
public:
    /// The objects of `view`, kept in `objects` (its list for view's model); both outlive this.
    TImgVectObjects(TImgVect& view, TIEVectObjects& objects, QObject* parent = nullptr);
    ~TImgVectObjects() override;

    TImgVect& View() { return m_view; }
    TIEVectObjects& Objects() { return m_objects; }

    TObjectInteraction ObjectInteraction() const { return m_mode; }
    /// Ends editing, clears the object selection and sets the mode (see above).
    void SetObjectInteraction(TObjectInteraction mode);

    /// The list's operations, editing ended first where the box's text is needed.
    void UnselectAllObjects();
    void RemoveAllObjects();
    void CopyObjectsToBack(bool antialias);

    bool IsEditing() const { return m_edited >= 0; }
    /// The box being edited, or -1.
    int EditedObject() const { return m_edited; }
    /// The editor (created on first use; hidden while nothing is edited).
    TIETextEdit* Editor() const { return m_editor; }
    /// Starts editing object `index` when it is an editable box (ending another edit first).
    void StartEditing(int index);
    /// Ends editing; nothing when nothing is edited.
    void EndEditing();

    /// The format at the caret of the box being edited; default values when none is.
    TIEMemoEditCharInfo GetEditCharInfo() const;
    /// Applies info to the selected characters or the caret, the alignment to the paragraph,
    /// repaints the editor and gives it the keyboard focus; nothing when no box is edited.
    void ApplyEditCharInfo(const TIEMemoEditCharInfo& info);
    /// Gives the keyboard focus to the editor when a box is edited, else to the view.
    void FocusView();

    /// Switches the view's own mouse interaction off; default: the view's SetMouseInteraction.
    std::function<void()> SwitchMouseInteractionOff;
    /// Notifications; the sender is the view.
    std::function<void(TImgVect& sender)> OnActivateTextEdit;
    std::function<void(TImgVect& sender)> OnDeactivateTextEdit;
    std::function<void(TImgVect& sender)> OnTextEditCursorMoved;
    std::function<void(TImgVect& sender, int key, Qt::KeyboardModifiers shift)> OnTextKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouse(QMouseEvent* event);
    void placeEditor();
    QPoint imagePoint(const QPointF& client) const;

    TImgVect& m_view;
    TIEVectObjects& m_objects;
    TIETextEdit* m_editor = nullptr;
    TObjectInteraction m_mode = kObjectsNone;
    int m_edited = -1;
    bool m_pressed = false;
    QPoint m_pressClient;
};

} // namespace borderlux
