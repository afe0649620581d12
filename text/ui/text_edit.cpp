/*
 * Implements the in-place editor for one text box. Load copies in a box whose text is a UTF-32
 * string with, per character, an index into a table of format records that carry use counts. Every
 * edit keeps text, formatIndex and the counts in step, and Take drops unused records and hands the
 * box back. After each change relayout lays the box out into m_laid, which paintEvent draws and
 * the position helpers read to map between caret positions, x offsets and lines. Caret and anchor
 * bound the selection; m_pending holds a format chosen without a selection, used by the next
 * typing until the caret moves.
 */
#include "text/ui/text_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace borderlux {

namespace {

// Line feed, the only character here that ends a paragraph.
constexpr char32_t kLineBreak = 10;
constexpr size_t kFormatFace = 255;

bool isBlank(char32_t c)
{
    // Blanks separate words for Ctrl+Left and Ctrl+Right.
    return c == U' ' || c == kLineBreak || c == U'\t';
}

bool typeable(char32_t c)
{
    // Keeps tab and every code from space up except DEL; other control codes from keys or input
    // methods are dropped.
    return c == U'\t' || (c >= 32 && c != 127);
}

} // namespace

TIETextEdit::TIETextEdit(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TIETextEdit"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    // Starts hidden; TImgVectObjects shows it when editing starts.
    hide();
}

void TIETextEdit::Load(TIEVObject& box)
{
    // The copy keeps the text while the caller's box is emptied, so the text lives only in the
    // editor until Take.
    m_box = box;
    box.text.clear();
    box.formats.clear();
    box.formatIndex.clear();
    m_box.EnsureFormats();
    // The caret starts at the end of the text with no selection.
    m_caret = m_anchor = int(m_box.text.size());
    m_overwrite = false;
    m_pending.reset();
    relayout();
}

TIEVObject TIETextEdit::Take()
{
    // Records whose use count fell to zero are dropped only here, so format indices stay valid
    // throughout editing.
    m_box.DropUnusedFormats();
    TIEVObject out = std::move(m_box);
    m_box = TIEVObject();
    m_caret = m_anchor = 0;
    m_pending.reset();
    return out;
}

void TIETextEdit::SetBox(const QRect& box, double scale)
{
    // Only a size or scale change needs a new layout; a pure move, such as from scrolling, just
    // moves the widget.
    const bool relay = box.size() != m_boxRect.size() || scale != m_scale;
    m_boxRect = box;
    m_scale = scale;
    if (relay)
        relayout();
    QRect g = box;
    if (m_box.autoHeight)
        g.setHeight(std::max(box.height(), m_laid.layout.contentHeight + 2));
    if (g != geometry())
        setGeometry(g);
}

void TIETextEdit::relayout()
{
    // Laid out in widget coordinates, with the origin at the widget's top-left; the caret format
    // is passed as the last argument.
    const TIECharFormat empty = CaretFormat();
    m_laid = LayOutTextBox(m_box, QRect(QPoint(0, 0), m_boxRect.size()), m_scale, true, &empty);
    if (m_box.autoHeight) {
        const int h = std::max(m_boxRect.height(), m_laid.layout.contentHeight + 2);
        if (h != height())
            resize(width(), h);
    }
    update();
}

// --- Formats ----------------------------------------------------------------------------------

TIECharFormat TIETextEdit::formatAt(int index) const
{
    // Precondition: index is a valid character position. Single-format boxes and boxes without
    // records use the object's own format.
    if (m_box.singleFormat || m_box.formats.empty())
        return m_box.ObjectFormat();
    const int32_t k = m_box.formatIndex[size_t(index)];
    return m_box.formats[size_t(k)];
}

TIECharFormat TIETextEdit::CaretFormat() const
{
    // Order of preference: object format for single-format boxes, then the pending format, the
    // first selected character, the character before the caret, the first character, and finally
    // the object format. With text "ab" and the caret at 0, the format of "a" is used.
    if (m_box.singleFormat)
        return m_box.ObjectFormat();
    if (m_pending)
        return *m_pending;
    const int n = int(m_box.text.size());
    if (HasSelection())
        return formatAt(std::min(m_caret, m_anchor));
    if (m_caret > 0)
        return formatAt(m_caret - 1);
    if (n > 0)
        return formatAt(0);
    return m_box.ObjectFormat();
}

int TIETextEdit::formatSlot(const TIECharFormat& format)
{
    // Linear search with SameFormat, so equal formats share one slot; a new record starts at
    // useCount 0 and the caller increments it.
    for (size_t k = 0; k < m_box.formats.size(); ++k)
        if (m_box.formats[k].SameFormat(format))
            return int(k);
    m_box.formats.push_back(format);
    m_box.formats.back().useCount = 0;
    return int(m_box.formats.size()) - 1;
}

void TIETextEdit::setCharFormat(int index, const TIECharFormat& format)
{
    const int k = formatSlot(format);
    int32_t& slot = m_box.formatIndex[size_t(index)];
    // Same slot: counts unchanged. Otherwise the old record's count drops, possibly to zero, and
    // the record stays in the table until Take.
    if (slot == k)
        return;
    --m_box.formats[size_t(slot)].useCount;
    ++m_box.formats[size_t(k)].useCount;
    slot = k;
}

void TIETextEdit::ApplyCharFormat(const TIEFont& font, uint8_t alignment)
{
    // A single-format box keeps one font for the whole object, so the settings go to the object
    // and the selection is not consulted; an empty face name keeps the current face.
    if (m_box.singleFormat) {
        if (!font.name.empty())
            m_box.font.faceName = font.name.substr(0, 31);
        m_box.font.height = font.height;
        m_box.font.weight = (font.style & fsBold) ? 700 : 400;
        m_box.font.italic = font.style & fsItalic;
        m_box.font.underline = font.style & fsUnderline;
        m_box.font.strikeOut = font.style & fsStrikeOut;
        m_box.fontColour = font.colour;
        m_box.alignment = alignment;
        relayout();
        return;
    }
    // Replaces the face (when given), height, style and colour, but keeps the record's alignment.
    auto patched = [&font](TIECharFormat f) {
        if (!font.name.empty())
            f.faceName = font.name.substr(0, kFormatFace);
        f.height = font.height;
        f.style = font.style;
        f.colour = font.colour;
        return f;
    };
    // Read before any pending format is set, so the comparison below is against the alignment in
    // force.
    const uint8_t current = CaretFormat().alignment;
    const int lo = std::min(m_caret, m_anchor);
    const int hi = std::max(m_caret, m_anchor);
    if (HasSelection()) {
        for (int i = lo; i < hi; ++i)
            setCharFormat(i, patched(formatAt(i)));
    } else {
        m_pending = patched(CaretFormat());
    }
    if (alignment != current) {
        const int n = int(m_box.text.size());
        // Alignment covers whole paragraphs: the range grows back to just after the previous line
        // break and forward through the next one. In "ab\ncd", caret 1 gives from = 0 and to = 3
        // (a, b and the break); caret 4 gives from = 3 and to = 5.
        int from = lo;
        while (from > 0 && m_box.text[size_t(from - 1)] != kLineBreak)
            --from;
        int to = hi;
        while (to < n && m_box.text[size_t(to)] != kLineBreak)
            ++to;
        if (to < n)
            ++to;
        for (int i = from; i < to; ++i) {
            TIECharFormat f = formatAt(i);
            if (f.alignment != alignment) {
                f.alignment = alignment;
                setCharFormat(i, f);
            }
        }
        // The pending format takes the alignment too, so typed text keeps it.
        if (m_pending)
            m_pending->alignment = alignment;
    }
    relayout();
}

// --- Editing ----------------------------------------------------------------------------------

void TIETextEdit::removeRange(int from, int to)
{
    // Clamped to the text, so out-of-range or reversed bounds shrink to an empty range and return.
    from = std::clamp(from, 0, int(m_box.text.size()));
    to = std::clamp(to, from, int(m_box.text.size()));
    if (from == to)
        return;
    // Counts are decremented before the indices are erased, since the erased entries name the
    // records.
    for (int i = from; i < to; ++i)
        --m_box.formats[size_t(m_box.formatIndex[size_t(i)])].useCount;
    m_box.text.erase(size_t(from), size_t(to - from));
    m_box.formatIndex.erase(m_box.formatIndex.begin() + from, m_box.formatIndex.begin() + to);
    m_caret = m_anchor = from;
}

void TIETextEdit::InsertText(const std::u32string& text)
{
    if (text.empty())
        return;
    // Typing over a selection takes the format of its first character.
    const TIECharFormat format = CaretFormat();
    if (HasSelection())
        removeRange(std::min(m_caret, m_anchor), std::max(m_caret, m_anchor));
    for (char32_t c : text) {
        // Carriage returns are skipped, so a CR LF pair becomes a single line break.
        if (c == U'\r')
            continue;
        // Overwrite replaces the character under the caret but never a line break, so at a line's
        // end it inserts.
        if (m_overwrite && m_caret < int(m_box.text.size())
            && m_box.text[size_t(m_caret)] != kLineBreak)
            removeRange(m_caret, m_caret + 1);
        // After the first character the captured format already has a record, so this returns the
        // same slot each time.
        const int k = formatSlot(format);
        m_box.text.insert(m_box.text.begin() + m_caret, c);
        m_box.formatIndex.insert(m_box.formatIndex.begin() + m_caret, k);
        ++m_box.formats[size_t(k)].useCount;
        ++m_caret;
    }
    m_anchor = m_caret;
    // The pending format is now carried by the inserted characters.
    m_pending.reset();
    relayout();
    emit cursorMoved();
}

void TIETextEdit::DeleteSelection()
{
    if (!HasSelection())
        return;
    removeRange(std::min(m_caret, m_anchor), std::max(m_caret, m_anchor));
    m_pending.reset();
    relayout();
    emit cursorMoved();
}

void TIETextEdit::SetCaret(int position, bool extend)
{
    position = std::clamp(position, 0, int(m_box.text.size()));
    // Dropping a pending format also counts as a move, so listeners see the caret format change
    // back.
    const bool moved = position != m_caret || (!extend && m_anchor != position) || m_pending;
    m_caret = position;
    if (!extend)
        m_anchor = position;
    m_pending.reset();
    if (moved) {
        update();
        emit cursorMoved();
    }
}

// --- Positions --------------------------------------------------------------------------------

int TIETextEdit::lineMaxPosition(int line) const
{
    const LayoutLine& l = m_laid.layout.lines[size_t(line)];
    const bool last = line + 1 == int(m_laid.layout.lines.size());
    // On every line but the last, the caret stops before the line's final character, its break or
    // wrap point, so End and Up/Down never land after it; an empty line returns its first
    // position.
    return last ? l.end : std::max(l.first, l.end - 1);
}

int TIETextEdit::caretX(int position) const
{
    const TextLayout& layout = m_laid.layout;
    const LayoutLine& line = layout.lines[size_t(layout.LineOf(position))];
    // Inside the line the caret sits at the character's left edge; at the line's end, at the right
    // edge of the last character; on an empty line, at the line's offset.
    if (position < line.end)
        return layout.x[size_t(position)];
    if (line.first < line.end) {
        const int last = line.end - 1;
        return layout.x[size_t(last)] + m_laid.chars[size_t(last)].width;
    }
    return line.offset;
}

int TIETextEdit::positionOnLine(int line, int x) const
{
    const LayoutLine& l = m_laid.layout.lines[size_t(line)];
    int best = l.first;
    int bestDistance = INT32_MAX;
    // The nearest caret x wins; the strict comparison gives ties to the leftmost position.
    for (int p = l.first; p <= lineMaxPosition(line); ++p) {
        const int d = std::abs(caretX(p) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

int TIETextEdit::positionAt(const QPoint& point) const
{
    const QPoint origin = m_laid.Origin();
    const int y = point.y() - origin.y();
    const auto& lines = m_laid.layout.lines;
    int line = int(lines.size()) - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (y < lines[i].top + lines[i].height) {
            line = int(i);
            break;
        }
    }
    return positionOnLine(line, point.x() - origin.x());
}

int TIETextEdit::wordLeft(int p) const
{
    // Skips blanks, then the word before them: in "ab  cd", 6 goes to 4 and 4 goes to 0.
    while (p > 0 && isBlank(m_box.text[size_t(p - 1)]))
        --p;
    while (p > 0 && !isBlank(m_box.text[size_t(p - 1)]))
        --p;
    return p;
}

int TIETextEdit::wordRight(int p) const
{
    const int n = int(m_box.text.size());
    // Skips the word, then the blanks after it: from 0 in "ab  cd", past "ab" to 2, then to 4.
    while (p < n && !isBlank(m_box.text[size_t(p)]))
        ++p;
    while (p < n && isBlank(m_box.text[size_t(p)]))
        ++p;
    return p;
}

QRect TIETextEdit::caretRect() const
{
    const TextLayout& layout = m_laid.layout;
    const LayoutLine& line = layout.lines[size_t(layout.LineOf(m_caret))];
    const QPoint origin = m_laid.Origin();
    return QRect(
        origin.x() + caretX(m_caret), origin.y() + line.top, m_overwrite ? 2 : 1, line.height);
}

// --- Events -----------------------------------------------------------------------------------

void TIETextEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Emitted for every key before it is handled, including keys ignored below.
    emit keyDown(key, mods);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int n = int(m_box.text.size());
    const int line = m_laid.layout.LineOf(m_caret);
    const int lineCount = int(m_laid.layout.lines.size());
    switch (key) {
    case Qt::Key_Escape:
        emit escapePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through InsertText, so Enter replaces a selection and takes the caret format like
        // typed text.
        InsertText(U"\n");
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (HasSelection()) {
            DeleteSelection();
        } else if (key == Qt::Key_Backspace ? m_caret > 0 : m_caret < n) {
            const int at = key == Qt::Key_Backspace ? m_caret - 1 : m_caret;
            removeRange(at, at + 1);
            m_pending.reset();
            relayout();
            emit cursorMoved();
        }
        return;
    case Qt::Key_Left:
        SetCaret(ctrl ? wordLeft(m_caret) : m_caret - 1, shift);
        return;
    case Qt::Key_Right:
        SetCaret(ctrl ? wordRight(m_caret) : m_caret + 1, shift);
        return;
    case Qt::Key_Up:
        if (line > 0)
            SetCaret(positionOnLine(line - 1, caretX(m_caret)), shift);
        return;
    case Qt::Key_Down:
        if (line + 1 < lineCount)
            SetCaret(positionOnLine(line + 1, caretX(m_caret)), shift);
        return;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End go to the ends of the text; plain Home and End go to the ends of
        // the caret's line.
        SetCaret(ctrl ? 0 : m_laid.layout.lines[size_t(line)].first, shift);
        return;
    case Qt::Key_End:
        SetCaret(ctrl ? n : lineMaxPosition(line), shift);
        return;
    case Qt::Key_Insert:
        // Toggles overwrite; the repaint changes the caret's width.
        m_overwrite = !m_overwrite;
        update();
        return;
    default:
        break;
    }
    // Keys with Ctrl or Meta never insert text; anything not consumed is ignored so it can reach
    // the parent.
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        std::u32string typed;
        for (char32_t c : event->text().toStdU32String())
            if (typeable(c))
                typed += c;
        if (!typed.empty()) {
            InsertText(typed);
            return;
        }
    }
    event->ignore();
}

void TIETextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    std::u32string typed;
    // Only the committed string is inserted, with the same filter as typed keys; an empty result
    // does nothing in InsertText.
    for (char32_t c : event->commitString().toStdU32String())
        if (typeable(c))
            typed += c;
    InsertText(typed);
    event->accept();
}

bool TIETextEdit::focusNextPrevChild(bool)
{
    // Tab is a character of the text, not a move to the next control.
    return false;
}

void TIETextEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so the caret, drawn only with focus, appears or disappears.
    update();
}

void TIETextEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TIETextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Shift+click extends the selection from the anchor; a plain click collapses it.
    setFocus(Qt::MouseFocusReason);
    SetCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TIETextEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the left button extends the selection from the anchor.
    if (event->buttons() & Qt::LeftButton)
        SetCaret(positionAt(event->position().toPoint()), true);
}

void TIETextEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawTextBox(p, m_box, m_laid, true);

    const QPoint origin = m_laid.Origin();
    if (HasSelection()) {
        const int lo = std::min(m_caret, m_anchor);
        const int hi = std::max(m_caret, m_anchor);
        const QColor highlight(51, 153, 255, 110);
        for (const LayoutLine& line : m_laid.layout.lines) {
            // Stops at the first line whose drawn flag is false; later lines get no highlight.
            if (!line.drawn)
                break;
            // Each selected character gets its own rectangle, at least 1 pixel wide, so zero-width
            // characters still show as selected.
            for (int i = std::max(lo, line.first); i < std::min(hi, line.end); ++i)
                p.fillRect(QRect(origin.x() + m_laid.layout.x[size_t(i)], origin.y() + line.top,
                               std::max(1, m_laid.chars[size_t(i)].width), line.height),
                    highlight);
        }
    }
    // The editing frame shows where the box is even when it has no border of its own.
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        // Difference with white inverts the pixels below, so the caret stays visible on any
        // colour.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(caretRect(), Qt::white);
    }
}

} // namespace borderlux
