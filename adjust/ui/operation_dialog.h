#pragma once

// The window's side of the operations (document/operation.h): their parameter dialogs and the
// command that runs them.
//
// The command of an operation, as every parameterised effect and adjustment runs it:
// 1. the prepare-for-effect step, when the operation's mode asks for it;
// 2. a new dialog for this use: the one registered for the command (a *_dialog.cpp file of a
//    ui/ folder, see BORDERLUX_OPERATION_DIALOGS), else the generic parameter dialog when the
//    description has a dialog layout, else none (the defaults are used);
// 3. a dialog that ends with anything but OK ends the command: the photo stays as step 1
//    left it;
// 4. the operation on the document with the values read from the dialog, under the busy
//    cursor and with its progress shown (command_progress.h); a refusal is shown in a
//    message box.

#include "document/operation.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace borderlux {

class TImgVect;

/// What a command's dialog works with.
struct OperationHost {
    /// The window the dialogs open over (centred).
    QWidget* parent = nullptr;
    /// The document: its current raster is the photo a dialog previews.
    OperationTarget* document = nullptr;
    /// The main view showing the document (null where there is none): the tool windows set
    /// its mouse interaction and its selection.
    TImgVect* view = nullptr;
    /// A message box with one OK button and the caption given.
    std::function<void(const QString& text, const QString& caption)> showMessage;
    /// The colour dialog, opened on `colour` (0x00BBGGRR): true with the chosen colour in it,
    /// false when cancelled. Empty: the platform's colour dialog.
    std::function<bool(uint32_t& colour)> chooseColour;
    /// The window's progress display (see command_progress.h): told when the command starts
    /// and ends, and 0..100 in between. Null: the busy cursor only.
    std::function<void(int percent)> showProgress;
};

/// A parameter dialog for one use.
class OperationDialog {
public:
    virtual ~OperationDialog() = default;
    /// Shows the dialog modally. True when it ended with OK and `values` holds what its
    /// controls say; false, values untouched, on any other end (including a control whose
    /// text could not be read, which the dialog has reported), and when the dialog carries out
    /// the operation itself: a dialog that writes its result back on OK (the preview dialog),
    /// or a tool window that stays open beside the main view and runs it from its own button.
    virtual bool Run(ParamValues& values) = 0;
};

using OperationDialogFactory = std::function<std::unique_ptr<OperationDialog>(
    const OperationHost& host, const OperationDef& def)>;

struct OperationDialogEntry {
    std::string command;
    OperationDialogFactory factory;
};

/// The dialog registered for a command, or null. Defined by the generated registry of the
/// window's program.
OperationDialogFactory FindOperationDialog(std::string_view command);

/// The dialog step 2 above chooses for `def`; null when the command has no dialog.
OperationDialogFactory DialogFor(const OperationDef& def);

/// Runs the command of `def` (steps 1 to 4 above) with the dialog `dialog` (null: none).
void RunOperationCommand(
    const OperationHost& host, const OperationDef& def, const OperationDialogFactory& dialog);

/// Calls wire(command, handler) for every operation of `operations` that has a command, the
/// handler running RunOperationCommand with DialogFor.
void WireOperationCommands(const OperationHost& host,
    const std::function<void(std::string_view command, std::function<void()> handler)>& wire,
    std::span<const OperationDef> operations);

/// The toolkit's conversion error for text that is not a whole number.
QString NotAnIntegerMessage(const QString& text);

} // namespace borderlux

/// Defines the dialogs of a *_dialog.cpp file; `file` is the file's base name (twist_dialog).
#define BORDERLUX_OPERATION_DIALOGS(file)                                                          \
    std::vector<::borderlux::OperationDialogEntry> BorderluxOperationDialogs_##file()
