#pragma once

// Text boxes over the photo: the object list of the main view, its records and the operations
// the window, the document and borderlux-cli call on it. The in-place editing with the mouse
// and keyboard is text/ui's (img_vect_objects.h); this part holds no widgets.
//
// Shared rules of this header:
// - Colours are 0x00BBGGRR (RGBColor); rectangles are image pixels with x2, y2 inclusive.
// - Text is kept one char32_t per character; line breaks are LF only: CR characters are removed
//   whenever text is set.
// - Operations that take an object index accept -1 for the new-object template, which every
//   box created with the mouse starts as a copy of. Other indexes out of range are ignored.
// - The view (TIELayerView) draws the boxes through its OnDrawObjects hook, which the list sets
//   while it holds any box and clears when it is emptied, so a document without text is still
//   written as a plain copy of its photo.

#include "document/ie_layer.h"
#include "document/layer_view.h"
#include "text/text_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace borderlux {

/// How an area is filled.
enum TIEBrushStyle : uint8_t { bsSolid, bsClear };
/// How an outline is drawn.
enum TIEPenStyle : uint8_t { psSolid, psClear };
/// The kinds of vector objects; this system creates text boxes only.
enum TIEVObjectKind : uint8_t { iekTextBox };

/// Font style bits.
enum TIEFontStyle : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

/// Pixels per inch of the sizes in points: fonts are measured as on a 96-dpi screen.
constexpr int kFontDpi = 96;

/// The platform's logical-font record: the object-level font of a box.
struct TIELogFont {
    std::string faceName = "Arial"; ///< at most 31 characters
    int32_t height = -11; ///< negative: character height in pixels; positive: cell height
    int32_t weight = 400; ///< 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

/// A font object as the toolkit's dialogs handle it: face, height, style bits and colour.
struct TIEFont {
    std::string name = "Arial";
    int32_t height = -11;
    uint8_t style = 0; ///< TIEFontStyle bits
    uint32_t colour = 0;

    /// Size in points: -height x 72 / 96, rounded half away from zero (negative for a positive
    /// height).
    int Size() const;
    /// height = -(points x 96 / 72), rounded half away from zero.
    void SetSize(int points);
};

/// One distinct character format, shared by every character that uses it.
struct TIECharFormat {
    int32_t useCount = 0; ///< characters using it; unused records are dropped when editing ends
    std::string faceName; ///< at most 255 characters
    int32_t height = -11;
    uint8_t style = 0; ///< TIEFontStyle bits
    uint32_t colour = 0;
    uint32_t backColour = 0x00FFFFFF;
    TIEBrushStyle backStyle = bsSolid;
    uint8_t alignment = iejLeft; ///< of the paragraph the character belongs to

    /// Equal in everything but the use count.
    bool SameFormat(const TIECharFormat& other) const;
};

/// The format at the editing caret as the Text Style dialog exchanges it.
struct TIEMemoEditCharInfo {
    TIEFont font;
    uint8_t alignment = iejLeft;
};

/// One object record. The defaults are the new-object template's.
struct TIEVObject {
    int x1 = 0, y1 = 0, x2 = 63, y2 = 63;
    TIEVObjectKind kind = iekTextBox;
    int32_t transparency = 255; ///< 255 draws straight onto the target
    uint32_t fontColour = 0x00FFFFFF;
    uint32_t brushColour = 0x00FFFFFF; ///< behind characters and filling the box
    TIEBrushStyle boxFillStyle = bsClear;
    TIEBrushStyle charBackgroundStyle = bsSolid;
    uint32_t borderColour = 0x00FFFFFF;
    TIEPenStyle borderStyle = psSolid;
    std::u32string text;
    TIELogFont font;
    bool singleFormat = true; ///< the whole text in the object-level font, colours, alignment
    uint8_t alignment = iejLeft; ///< used in single-format mode
    bool autoHeight = false;
    int32_t lineSpacing = 0;
    int32_t fixedLineHeight = 0;
    bool editable = true;
    std::vector<TIECharFormat> formats;
    std::vector<int32_t> formatIndex; ///< one per character of text

    int Width() const { return x2 - x1 + 1; }
    int Height() const { return y2 - y1 + 1; }
    /// The format made from the object-level font and colours, the brush colour, the character
    /// background style and the object alignment (use count 0).
    TIECharFormat ObjectFormat() const;
    /// A box with text but no format records yet gets one record, made from the object format
    /// and used by every character; the index list is made to match the text's length.
    void EnsureFormats();
    /// Drops records no character uses and renumbers the indexes.
    void DropUnusedFormats();
};

/// Removes every CR (13) from text.
std::u32string WithoutCR(std::u32string text);
/// The text of a command-line argument: UTF-8, where "\n" is a line break and "\\" a backslash.
std::u32string DecodeStepText(const std::string& text);

/// The view's object list: the objects in drawing order, the selection and the template.
class TIEVectObjects {
public:
    /// The list of `view`'s objects; the view must outlive it.
    explicit TIEVectObjects(TIELayerView& view);
    ~TIEVectObjects();
    TIEVectObjects(const TIEVectObjects&) = delete;
    TIEVectObjects& operator=(const TIEVectObjects&) = delete;

    TIELayerView& View() { return m_view; }
    int ObjectCount() const { return int(m_objects.size()); }
    /// Object `index`, or the template for -1 (index not checked otherwise).
    TIEVObject& Object(int index);
    const TIEVObject& Object(int index) const;
    TIEVObject& Template() { return m_template; }

    /// Appends a copy of the template whose rectangle is x1, y1, x2, y2 (put in order), writes
    /// that rectangle into the template and clears the selection. Returns the new index.
    int AddObject(int x1, int y1, int x2, int y2);
    /// The box the mouse makes, pressed at (px, py) and released at (rx, ry) (image pixels): it
    /// spans the two points, or, released where it was pressed, starts there with the
    /// template's size (the last box's). AddObject then. Returns the new index.
    int CreateObject(int px, int py, int rx, int ry);
    /// Sets an object's text (CR removed); its format records are made to match.
    void SetText(int index, std::u32string text);

    /// The setters of the template (-1) or of an object, which the view then repaints.
    void SetBorderStyle(int index, TIEPenStyle style);
    void SetCharBackgroundStyle(int index, TIEBrushStyle style);
    void SetSingleFormat(int index, bool single);
    /// Copies the font's face, height and style into the object's font and its colour into the
    /// font colour.
    void SetObjectFont(int index, const TIEFont& font);

    const std::vector<int>& SelectedObjects() const { return m_selected; }
    void SelectObject(int index);
    /// Empties the selection, raises OnObjectSelect and repaints.
    void UnselectAllObjects();
    /// Frees every object with its text and formats and empties the selection; the template
    /// stays. Repaints.
    void RemoveAllObjects();
    /// The topmost object whose rectangle holds image point (x, y), or -1.
    int ObjectAt(double x, double y) const;

    /// Draws every object in list order onto the current layer's raster at image scale (a
    /// raster of another format than ie24RGB is drawn on as a 24-bit copy and converted back),
    /// then repaints. The objects stay: copying twice draws them twice.
    void CopyObjectsToBack(bool antialias);
    /// Draws every object onto target as the context says (OnDrawObjects).
    void DrawObjects(TIEBitmap& target, const ObjectDrawContext& context) const;

    /// The object selection changed.
    std::function<void()> OnObjectSelect;

    /// Sets or clears the view's OnDrawObjects hook as the list holds objects; call after
    /// adding objects by other means.
    void UpdateViewHook();

private:
    void changed(int index);

    TIELayerView& m_view;
    std::vector<TIEVObject> m_objects;
    TIEVObject m_template;
    std::vector<int> m_selected;
    bool m_hooked = false;
};

} // namespace borderlux
