#pragma once

// TIETextEdit: the in-place editor of a text box. It lies over the box on the main view at
// the view's zoom, holds the box's text and character formats while it is open (the box keeps
// nothing meanwhile), lays them out and draws them exactly as the box is drawn everywhere else
// (text/text_draw.h), and edits them from the keyboard:
// - typed characters go in at the caret with the caret's format (replacing the selection, or
//   in overwrite mode the character at the caret unless it is a line break);
// - Enter inserts a line break (LF); Backspace and Delete remove the character before or after
//   the caret, or the selection;
// - Left and Right move by character (Ctrl: by word), Up and Down by line, Home and End to the
//   line's start and end (Ctrl: the text's); Shift with a movement extends the selection;
// - Insert toggles overwriting; Escape asks for the end of editing (escapePressed).
// Every key is reported (keyDown) before it is handled; every change of the caret or the
// selection is reported after it (cursorMoved). A press of the mouse in the editor puts the
// caret there, a drag selects.
//
// The caret's format is the format set for it by ApplyCharFormat without a selection, else the
// format of the character before the caret (the first character's at the start, the box's
// object format in an empty text or a single-format box).

#include "text/text_draw.h"
#include "text/text_objects.h"

#include <QWidget>

#include <optional>

namespace borderlux {

class TIETextEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIETextEdit(QWidget* parent = nullptr);

    /// Takes the record of a box to edit: its text, formats and indexes move here (the record
    /// keeps its other fields). The caret goes to the end of the text; overwrite is off.
    void Load(TIEVObject& box);
    /// Gives the edited record back, records no character uses dropped.
    TIEVObject Take();
    /// Places the editor: the box at `scale` in its parent's pixels. With auto height the editor
    /// is as high as its text needs, at least the box.
    void SetBox(const QRect& box, double scale);

    const TIEVObject& Record() const { return m_box; }
    const std::u32string& Text() const { return m_box.text; }
    int Caret() const { return m_caret; }
    int Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    bool Overwrite() const { return m_overwrite; }
    /// Moves the caret (clamped); with extend the anchor stays, else it follows.
    void SetCaret(int position, bool extend = false);
    const TextBoxLayout& Layout() const { return m_laid; }

    /// The format new characters get (see above); with a selection, its first character's.
    TIECharFormat CaretFormat() const;
    /// Applies face (unless empty), height, style and colour to the selected characters, or,
    /// without a selection, to the caret's format for the next typed characters; the alignment
    /// goes to the paragraphs of the caret and the selection when it differs from the caret's.
    /// A single-format box takes them as its object font, colour and alignment.
    void ApplyCharFormat(const TIEFont& font, uint8_t alignment);

    /// The editing operations the keys run (also for code that types).
    void InsertText(const std::u32string& text);
    void DeleteSelection();

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void cursorMoved();
    void escapePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void relayout();
    TIECharFormat formatAt(int index) const;
    int formatSlot(const TIECharFormat& format);
    void setCharFormat(int index, const TIECharFormat& format);
    void removeRange(int from, int to);
    int lineMaxPosition(int line) const;
    int caretX(int position) const;
    int positionOnLine(int line, int x) const;
    int positionAt(const QPoint& point) const;
    int wordLeft(int position) const;
    int wordRight(int position) const;
    QRect caretRect() const;

    TIEVObject m_box;
    double m_scale = 1.0;
    QRect m_boxRect;
    TextBoxLayout m_laid;
    int m_caret = 0;
    int m_anchor = 0;
    bool m_overwrite = false;
    std::optional<TIECharFormat> m_pending;
};

} // namespace borderlux
