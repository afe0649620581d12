#pragma once

// Measuring and drawing a text box with the toolkit's fonts and painter. The in-place editor,
// the view's painting, the copy into the photo and every rendering of the document use these,
// so a box looks the same wherever it is drawn.
//
// A box W x H image pixels is drawn at a scale (the view's zoom; 1 in the photo) as a box of
// round(W x scale) x round(H x scale) pixels, with each font's height scaled alike, and laid out
// at that size (text_layout.h). Drawing:
// 1. the box is filled with the brush colour when its fill style is solid, then outlined with a
//    1-pixel line of the border colour when its border style is solid;
// 2. line by line, while the lines fit, each character's cell (its width x its font's height,
//    top at the line's top) is painted with its background colour when its background style is
//    solid, then the character is drawn in its font and colour with its cell's top at the
//    line's top. Line breaks and control characters are not drawn;
// 3. everything is clipped to the box.

#include "text/text_layout.h"
#include "text/text_objects.h"

#include <QFont>
#include <QRect>

#include <vector>

class QPainter;

namespace borderlux {

/// The font of a character format at a scale: face, pixel size from the height (negative:
/// character height; positive: cell height; 0: 11 pixels), style bits; antialiased or not.
QFont FontOfFormat(const TIECharFormat& format, double scale, bool antialias);

/// A box laid out at a scale.
struct TextBoxLayout {
    /// The box in target pixels.
    QRect box;
    double scale = 1.0;
    /// The format table the characters index: the object's records, or the object format alone
    /// in single-format mode.
    std::vector<TIECharFormat> formats;
    std::vector<QFont> fonts; ///< one per format
    std::vector<int> ascents; ///< one per format
    std::vector<int> slot; ///< per character: its index into formats
    std::vector<LayoutChar> chars;
    TextLayout layout;

    /// Top-left of the usable area in target pixels.
    QPoint Origin() const { return box.topLeft() + QPoint(1, 1); }
};

/// Lays out `object` in `box` (target pixels) at `scale`. `emptyFormat` gives the height and
/// alignment of a line without characters (an empty text); null: the object format.
TextBoxLayout LayOutTextBox(const TIEVObject& object, const QRect& box, double scale,
    bool antialias = true, const TIECharFormat* emptyFormat = nullptr);

/// Draws a box laid out by LayOutTextBox.
void DrawTextBox(
    QPainter& painter, const TIEVObject& object, const TextBoxLayout& laid, bool antialias);

/// The box of an object in target pixels when target pixel (tx, ty) shows image point
/// (originX + tx / scale, originY + ty / scale).
QRect ObjectBoxAt(const TIEVObject& object, double scale, double originX, double originY);

} // namespace borderlux
