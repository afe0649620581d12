#pragma once

// The layout of a text box: where each character of its text goes. Pure arithmetic on the
// characters' measured sizes, so the in-place editor, the view's painting and the copy into
// the photo place every character alike (text_draw.h measures and draws with it).
//
// Shared rules of this header:
// - Coordinates are pixels of the box's usable area at the drawing scale: the area starts one
//   pixel inside the box and is W - 2 wide and H - 2 high for a W x H box.
// - A line break is the character LF (10); the space (32) is where lines may break.
// - Characters whose code is below 31 or equal to 127 are measured as spaces by the caller.

#include <cstdint>
#include <span>
#include <vector>

namespace borderlux {

/// Paragraph alignment codes, as the character formats store them.
enum TIEAlignment : uint8_t {
    iejLeft = 0,
    iejRight = 1,
    iejCenter = 2,
    iejJustified = 3,
};

/// What the layout needs of one character.
struct LayoutChar {
    char32_t code = 0;
    int width = 0; ///< advance in its own font
    int height = 0; ///< height of its own font
    uint8_t alignment = iejLeft; ///< alignment of its paragraph
};

struct LayoutLine {
    int first = 0; ///< index of the line's first character
    int end = 0; ///< one past its last character (a line break or trailing space included)
    int top = 0; ///< top edge in the usable area
    int height = 0;
    /// Right edge of the last character, not counting trailing spaces or the line break.
    int width = 0;
    /// Added to every character's position: right, centre; 0 for left and justified lines.
    int offset = 0;
    /// The line ends a paragraph: at a line break or at the end of the text.
    bool endsParagraph = true;
    /// The line fits completely above the bottom of the usable area (and so did every line
    /// before it), or the box grows with its text.
    bool drawn = false;
};

struct TextLayout {
    /// At least one line; an empty text and a text ending in a line break end with an empty
    /// line, where the caret goes.
    std::vector<LayoutLine> lines;
    /// Left edge of each character on its line, alignment applied (stretched when justified).
    std::vector<int> x;
    /// The bottom of the last line: the height the text needs.
    int contentHeight = 0;

    /// The line holding character `index`; the last line for index >= the text's length.
    int LineOf(int index) const;
};

struct LayoutBox {
    int usableWidth = 0;
    int usableHeight = 0;
    int lineSpacing = 0; ///< extra pixels between lines
    int fixedLineHeight = 0; ///< 0: each line as high as its highest character
    bool autoHeight = false; ///< every line is drawn: the box grows downwards
    /// Height and alignment of a line without characters (an empty text, or the line after a
    /// final line break takes the break's).
    int emptyLineHeight = 0;
    uint8_t emptyAlignment = iejLeft;
};

/// Lays the characters out:
/// - characters advance left to right; a line ends after a line break, and before a character
///   that would reach the usable width (x + width + 2 >= usable width): then after the last
///   space of the line (that space ends the line and does not start the next one; a space that
///   would reach the edge ends the line itself), or, without a space, right there, so a word
///   longer than the line is cut where it reaches the edge; a line holds at least one
///   character;
/// - a line is as high as its highest character (or the fixed line height); the next one starts
///   line height + line spacing below it;
/// - each line takes the alignment of its last character: left: offset 0; right: usable width
///   - line width - 1; centre: (usable width - line width) div 2, rounded down; justified: the
///   positions are stretched by usable width / (line width + 1) and truncated, except on the
///   last line of a paragraph, which stays left-aligned;
/// - lines are drawn while they fit completely (top + height <= usable height).
TextLayout LayOutText(std::span<const LayoutChar> chars, const LayoutBox& box);

} // namespace borderlux
