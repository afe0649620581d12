#include "app/gui/main_window_factory.h"

#include "adjust/ui/operation_dialog.h"
#include "app/gui/frm_main.h"

#include <QApplication>
#include <QIcon>

namespace borderlux {

void WireSubsystemCommands(TfrmMain& window)
{
    TfrmMain* w = &window;
    w->WireCommand("acApply", [w] { w->acApplyExecute(); });
    w->WireCommand("acSaveFile", [w] { w->acSaveFileExecute(); });
    w->WireCommand("acSaveAs", [w] { w->acSaveAsExecute(); });
    w->WireCommand("acSharePhoto", [w] { w->acSharePhotoExecute(); });
    w->WireCommand("acPrint", [w] { w->acPrintExecute(); });
    w->WireCommand("acPrintArea", [w] { w->acPrintAreaExecute(); });
    w->WireCommand("acSelectScanner", [w] { w->acSelectScannerExecute(); });
    w->WireCommand("acAcquire", [w] { w->acAcquireExecute(); });
    w->WireCommand("acShowNavigation", [w] { w->acShowNavigationExecute(); });
    w->WireTextTool();

    // Every operation with a command: its dialog and its run come from its description.
    OperationHost host;
    host.parent = w;
    host.document = &w->Photo();
    host.view = w->ImgView_Main();
    host.showMessage
        = [w](const QString& text, const QString& caption) { w->ShowMessageBox(text, caption); };
    host.showProgress = [w](int percent) { w->ShowCommandProgress(percent); };
    WireOperationCommands(
        host,
        [w](std::string_view command, std::function<void()> handler) {
            w->WireCommand(command, std::move(handler));
        },
        Operations());
}

MainWindowStartup CreateMainWindow(const StartupContext& context)
{
    // The desktop matches the windows to the desktop entry borderlux.desktop (its name and
    // icon in task bars and docks); the title bars show the same icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("borderlux"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/borderlux.svg")));
    auto window = std::make_unique<TfrmMain>(context);
    WireSubsystemCommands(*window);
    MainWindowStartup started;
    started.hooks = window->OwnStartupHooks();
    TfrmMain* w = window.get();
    started.hooks.showWelcomeScreen = [w] { w->ShowWelcomeScreen(); };
    started.window = std::move(window);
    return started;
}

} // namespace borderlux
