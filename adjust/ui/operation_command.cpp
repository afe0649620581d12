/*
 * Chooses a dialog for each operation, runs the command in the order described in
 * operation_dialog.h, and binds each command's name to a handler that does both.
 */
#include "adjust/ui/command_progress.h"
#include "adjust/ui/operation_dialog.h"
#include "adjust/ui/parameter_form.h"

namespace borderlux {

OperationDialogFactory DialogFor(const OperationDef& def)
{
    // A registered dialog takes precedence over the generic one.
    if (OperationDialogFactory registered = FindOperationDialog(def.command))
        return registered;
    // A null factory means the command runs with its default values.
    if (def.dialog.className.empty())
        return nullptr;
    return
        [](const OperationHost& host, const OperationDef& d) -> std::unique_ptr<OperationDialog> {
            return std::make_unique<ParameterDialog>(host, d);
        };
}

void RunOperationCommand(
    const OperationHost& host, const OperationDef& def, const OperationDialogFactory& dialog)
{
    // With no document the command does nothing, not even the prepare step.
    if (!host.document)
        return;
    if (def.NeedsPrepareStep())
        host.document->PrepareForEffect();
    // These defaults are what the operation receives when there is no dialog.
    ParamValues values = DefaultValues(def);
    if (dialog) {
        // A new dialog for every use, gone when the command ends: nothing of a previous use
        // carries over.
        const std::unique_ptr<OperationDialog> d = dialog(host, def);
        // A factory that returns null, or a dialog that ends other than OK, ends the command after
        // the prepare step.
        if (!d || !d->Run(values))
            return;
    }
    std::string error;
    bool applied = false;
    {
        // The progress scope closes before any message box appears.
        const CommandProgress progress(host.showProgress);
        applied = ApplyOperation(*host.document, def, values, error);
    }
    // A refusal is shown only when showMessage is set.
    if (!applied && host.showMessage)
        host.showMessage(QString::fromStdString(error), QStringLiteral("Info"));
}

void WireOperationCommands(const OperationHost& host,
    const std::function<void(std::string_view command, std::function<void()> handler)>& wire,
    std::span<const OperationDef> operations)
{
    for (const OperationDef& def : operations) {
        // Operations without a command are not wired.
        if (def.command.empty())
            continue;
        // host is captured by copy, but def is captured by reference, so the operations span must
        // outlive the handlers.
        wire(def.command, [host, &def] { RunOperationCommand(host, def, DialogFor(def)); });
    }
}

QString NotAnIntegerMessage(const QString& text)
{
    // Builds the message from the text as given, for example "'abc' is not a valid integer value".
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace borderlux
