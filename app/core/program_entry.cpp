#include "app/core/program_entry.h"

#include "app/core/app_paths.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace borderlux {

namespace {

int g_quitPipe[2] = { -1, -1 };

void onQuitSignal(int)
{
    const char byte = 1;
    (void)!::write(g_quitPipe[1], &byte, 1);
}

// SIGTERM (the desktop session ending, `kill`) and SIGINT (Ctrl+C in the terminal that started
// the program) close the windows as "Exit" does, so the window settings are kept. The signal
// only writes a byte; the message loop does the closing when it next runs.
void quitOnSignals(QApplication& app)
{
    if (::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(g_quitPipe[0], bytes, sizeof bytes) > 0) { }
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int ProgramEntry(int argc, char** argv, const MainWindowFactory& createMainWindow)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    quitOnSignals(app);

    const QString programFolder = ProgramFolder();
    StartupResult started
        = RunStartupSequence(programFolder, QApplication::arguments(), createMainWindow);
    if (!started.libraryOk) {
        // The program ends without a window; one line says why, so a broken installation is
        // not a mystery when started from a terminal.
        std::fprintf(stderr,
            "borderlux: the frame library in %s is damaged or missing (digest check failed)\n",
            qPrintable(programFolder));
        return 1;
    }
    if (started.window)
        started.window->show();
    const int status = QApplication::exec();
    // The window and its children go before the application object they need.
    started.window.reset();
    return status;
}

} // namespace borderlux
