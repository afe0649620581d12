// Operations of the Photo document's commands: Undo, Cancel, Merge, Delete, the current layer,
// moving and sizing a layer as the mouse does, the background colour, and Apply of a frame or
// stamp file (the file playing the part of the thumbnail selected in the library and of the
// picture in the preview beside it).

#include "app/photo/photo_document.h"
#include "document/frame_apply.h"
#include "document/grip.h"
#include "platform/image_io/image_io.h"

namespace borderlux {

namespace {

using Values = ParamValues;

// Every target of these operations is the Photo document: the window's and borderlux-cli's.
PhotoDocument& photoOf(OperationTarget& target)
{
    // The cast does no check at run time, so it holds only while every caller passes a
    // PhotoDocument as the target.
    return static_cast<PhotoDocument&>(target);
}

// min and max give the accepted range of the number and default to the whole int range;
// number("grip", "G", 0, 8) narrows it to 0..8. ParamWidget::None means no dialog control is built
// for it.
OperationParam number(std::string name, std::string cli, double min = INT_MIN, double max = INT_MAX)
{
    return { .name = std::move(name),
        .cli = std::move(cli),
        .min = min,
        .max = max,
        .widget = ParamWidget::None };
}

// The mouse cannot move or size a locked layer; neither can these operations.
TIELayer* movableCurrent(TIELayerView& view, std::string& error)
{
    // The index is read once and serves both the lookup and the error text, for example "layer 2
    // is locked"; on a locked layer the caller gets null and returns false with that error.
    const int i = view.CurrentLayer();
    TIELayer& layer = view.LayerAt(i);
    if (layer.Locked) {
        error = "layer " + std::to_string(i) + " is locked";
        return nullptr;
    }
    return &layer;
}

// A command of the document that takes no parameters and cannot fail.
OperationDef documentCommand(std::string step, std::string help, void (PhotoDocument::*command)())
{
    // The parameters and the error string are ignored: the member function is called on the
    // document and the operation always reports success.
    return {
        .cliStep = std::move(step),
        .help = std::move(help),
        .mode = OperationMode::Document,
        .document =
            [command](OperationTarget& target, const Values&, std::string&) {
                (photoOf(target).*command)();
                return true;
            },
    };
}

OperationDef currentLayer()
{
    return {
        .cliStep = "--layer",
        .help = "make layer N current (a layer that is not selectable passes it on to the one "
                "below)",
        .params = { number("layer", "N") },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string& error) {
                TIELayerView& view = target.View();
                const int n = v.Int(0);
                // Layers are counted from 0, so with 3 layers only 0..2 pass; n = 3 gives "there
                // is no layer 3 (the document has 3)" and the current layer stays as it was.
                if (n < 0 || n >= view.LayerCount()) {
                    error = "there is no layer " + std::to_string(n) + " (the document has "
                        + std::to_string(view.LayerCount()) + ")";
                    return false;
                }
                view.SetCurrentLayer(n);
                return true;
            },
    };
}

OperationDef moveLayer()
{
    return {
        .cliStep = "--move-layer",
        .help = "move the current layer by DX, DY image pixels",
        .params = { number("dx", "DX"), number("dy", "DY") },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string& error) {
                TIELayer* layer = movableCurrent(target.View(), error);
                if (!layer)
                    return false;
                // The offsets are image pixels and may go negative; Changed is called once, after
                // both axes have moved.
                layer->OffsetX += v.Int(0);
                layer->OffsetY += v.Int(1);
                target.View().Changed();
                return true;
            },
    };
}

// int() truncates toward zero and the size is taken from the difference, so {10.7, 5, 110.2, 55}
// gives offset 10, 5 and size int(99.5) = 99 by 50.
void setGeometry(TIELayer& layer, const ImageRect& r)
{
    layer.OffsetX = int(r.left);
    layer.OffsetY = int(r.top);
    layer.DisplayWidth = int(r.right - r.left);
    layer.DisplayHeight = int(r.bottom - r.top);
}

OperationDef layerGeometry()
{
    return {
        .cliStep = "--layer-geometry",
        .help = "place the current layer at X, Y shown W x H image pixels (W, H at least 1)",
        .params
        = { number("x", "X"), number("y", "Y"), number("width", "W"), number("height", "H") },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string& error) {
                TIELayer* layer = movableCurrent(target.View(), error);
                if (!layer)
                    return false;
                // X, Y, W, H become the edges left, top, left + W, top + H; x = 10, y = 20, W =
                // 100, H = 50 gives {10, 20, 110, 70}, which setGeometry turns back into offset
                // 10, 20 and size 100 x 50.
                setGeometry(*layer,
                    { double(v.Int(0)), double(v.Int(1)), double(v.Int(0)) + v.Int(2),
                        double(v.Int(1)) + v.Int(3) });
                target.View().Changed();
                return true;
            },
        .validate =
            [](const Values& v, std::string& error) {
                // Only W and H are checked: any value under 1, such as W = 0, is refused with this
                // message, while X and Y may take any int.
                if (v.Int(2) < 1 || v.Int(3) < 1) {
                    error = "a layer is at least 1 x 1 pixels";
                    return false;
                }
                return true;
            },
    };
}

OperationDef dragGrip()
{
    // The flag is the fourth parameter, so the operation reads it as v.Flag(3).
    OperationParam alt {
        .name = "alt", .cli = "--alt", .kind = ParamKind::Flag, .widget = ParamWidget::None
    };
    return {
        .cliStep = "--drag-grip",
        .help = "drag grip G of the current layer (0-3 corners from top-left clockwise, 4 left, "
                "5 right, 6 top, 7 bottom, 8 centre) by DX, DY image pixels as the mouse does; "
                "--alt keeps the raster's proportion",
        .params = { number("grip", "G", 0, 8), number("dx", "DX"), number("dy", "DY"), alt },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string& error) {
                TIELayer* layer = movableCurrent(target.View(), error);
                if (!layer)
                    return false;
                // The starting rectangle uses the layer's effective size and not DisplayWidth or
                // DisplayHeight directly.
                const ImageRect start { double(layer->OffsetX), double(layer->OffsetY),
                    double(layer->OffsetX) + layer->EffectiveWidth(),
                    double(layer->OffsetY) + layer->EffectiveHeight() };
                // Without --alt the proportion passed is 0.0; with it, the proportion of the
                // layer's own raster. The result replaces the offset and the display size in one
                // step.
                setGeometry(*layer,
                    ResizeByGrip(start, TGrip(v.Int(0)), v.Int(1), v.Int(2), 1.0,
                        v.Flag(3) ? RasterProportion(layer->Bitmap) : 0.0));
                target.View().Changed();
                return true;
            },
    };
}

OperationDef background()
{
    return {
        .cliStep = "--background",
        .help = "background colour of the document (hexadecimal red, green, blue)",
        .params = { { .name = "colour",
            .cli = "RRGGBB",
            .kind = ParamKind::Colour,
            .widget = ParamWidget::None } },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string&) {
                // There is no failure path: the colour is set and the operation always returns
                // true.
                target.View().SetBackground(v.Colour(0));
                return true;
            },
    };
}

OperationDef apply()
{
    return {
        .cliStep = "--apply",
        .help = "Apply: lay the frame or stamp FILE over the photo by its name's rules (a..., "
                "b...: alpha from red; c...: colour key; s...: stamp, centred)",
        .params = { { .name = "file",
            .cli = "FILE",
            .kind = ParamKind::File,
            .widget = ParamWidget::None } },
        .mode = OperationMode::Document,
        .document =
            [](OperationTarget& target, const Values& v, std::string& error) {
                const std::string& file = v.Text(0);
                // The file name alone chooses the rules. When none of the three is set, the error
                // quotes only the name from FrameFileName, while a read failure below quotes the
                // full path.
                const FrameRules rules = FrameRulesForName(file);
                if (!rules.alphaFromRed && !rules.colourKey && !rules.stamp) {
                    error = "'" + std::string(FrameFileName(file))
                        + "' is not a frame or stamp name (it must start with a, b, c or s, or "
                          "contain an a)";
                    return false;
                }
                // In the window the preview holds the selected file at full size, so one read
                // serves both the preview picture and the alpha-from-red rule's own read.
                TIEBitmap preview;
                // The file is read before anything changes, so an unreadable file leaves the view
                // untouched.
                const ImageIOResult read = ReadImage(file, preview);
                if (!read) {
                    error = "cannot read '" + file + "': " + read.reason;
                    return false;
                }
                // The loader ignores the path it is given and copies the picture already read, so
                // the file is read from disk only once.
                ApplyFrameOrStamp(
                    target.View(), file,
                    [&preview](const std::string&, TIEBitmap& bmp) { bmp.Assign(preview); },
                    preview);
                return true;
            },
    };
}

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATIONS(document_op)
{
    // Ten operations in all: Apply, the four document commands, and the five that set the current
    // layer, move it, place it, drag a grip and set the background.
    return {
        apply(),
        documentCommand("--undo",
            "Undo: remove the newest layer, or with only the photo left restore the newest "
            "snapshot",
            &PhotoDocument::Undo),
        documentCommand("--cancel",
            "Cancel: back to the photo as read (layers removed; the undo history stays)",
            &PhotoDocument::Cancel),
        documentCommand(
            "--merge", "Merge: flatten every layer into the photo", &PhotoDocument::Merge),
        documentCommand("--delete-layer",
            "Delete: remove the current layer unless it is the photo (layer 0)",
            &PhotoDocument::DeleteLayer),
        currentLayer(),
        moveLayer(),
        layerGeometry(),
        dragGrip(),
        background(),
    };
}
