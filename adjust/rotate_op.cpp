// Rotate-Right, Rotate-Left and Rotate: turning the current layer (the photo unless a frame or
// stamp layer is current) without the prepare step and without an undo snapshot, so the other
// layers stay as they are.

#include "adjust/rotate.h"
#include "document/layer_view.h"
#include "document/operation.h"

using namespace borderlux;

namespace {

OperationParam flag(const char* name, const char* cli)
{
    return { .name = name, .cli = cli, .kind = ParamKind::Flag, .widget = ParamWidget::None };
}

// Rotate by -90 or -270 degrees: one quarter turn, an exact copy of pixels. The whole layer
// turns, whatever is selected.
OperationDef quarterTurn(const char* command, const char* step, const char* help, bool clockwise)
{
    return {
        .command = command,
        .cliStep = step,
        .help = help,
        .undoCaption = "Rotate",
        .mode = OperationMode::CurrentLayer,
        .accepted = { ie24RGB },
        .honourSelection = false,
        .call = [clockwise](TIEBitmap& bmp, const ParamValues&) { TurnQuarter(bmp, clockwise); },
    };
}

} // namespace

BORDERLUX_OPERATIONS(rotate_op)
{
    return {
        quarterTurn("acFlipRight", "--rotate-right",
            "Rotate-Right: turn the current layer a quarter turn clockwise", true),
        quarterTurn("acFlipLeft", "--rotate-left",
            "Rotate-Left: turn the current layer a quarter turn counter-clockwise", false),
        {
            // What the Rotate page of the preview dialog applies on OK, the angle kept as its
            // slider keeps it: hundredths of a degree, cut toward zero, -180..180.
            .command = "acRotate",
            .cliStep = "--rotate",
            .help = "Rotate: turn the current layer by ANGLE degrees counter-clockwise "
                    "(-180..180, two decimals), mirrored first with --flip-h / --flip-v; the "
                    "background colour fills the corners, transparent in the layer's alpha",
            .params = { { .name = "angle",
                            .cli = "ANGLE",
                            .kind = ParamKind::Real,
                            .min = -180,
                            .max = 180,
                            .decimals = 2,
                            .widget = ParamWidget::None },
                flag("flip horizontally", "--flip-h"), flag("flip vertically", "--flip-v") },
            .mode = OperationMode::Document,
            .document =
                [](OperationTarget& target, const ParamValues& v, std::string&) {
                    RotateCurrentLayer(target.View(), v.Real(0), v.Flag(1), v.Flag(2));
                    return true;
                },
        },
    };
}
