// What showing progress costs a long command in the main window. Runs one operation on a
// 6000 x 4000 photo in the real main window, round after round, three ways in turn:
//   plain:  the operation alone (its progress reports find nobody listening);
//   cursor: inside the command's progress scope with the busy cursor only;
//   bar:    as the window runs it, the progress bar shown after half a second and repainted
//           from the reports (at most every 100 ms).
// and prints the median wall time and process CPU time of each, the bar's cost in percent, and
// the bound that other work on the machine cannot blur: the median CPU time of one repaint of
// the bar times the most repaints a second.
//
// Usage (under a display for the real repaints, e.g. xvfb-run, or offscreen):
//   command_progress_probe [COMMAND [ROUNDS]]
// COMMAND is a registered command (acBlur, acTwist, ...) run with its default values; without
// one, or when the build has no such command, a stand-in runs: 60 passes of a [1 2 1]
// smoothing over the rows, reporting every 16 rows as the effects do.

#include "adjust/ui/command_progress.h"
#include "adjust/ui/operation_dialog.h"
#include "app/gui/frm_main.h"
#include "document/progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

using namespace borderlux;

namespace {

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kPasses = 60;

void smoothRows(TIEBitmap& bmp, const ParamValues&)
{
    const int w = bmp.Width();
    const int h = bmp.Height();
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bmp.Row(y);
            std::memcpy(row.data(), p, row.size());
            for (int x = 3; x < 3 * w - 3; ++x)
                p[x] = uint8_t((row[x - 3] + 2 * row[x] + row[x + 3] + 2) >> 2);
            if ((y & 15) == 15)
                ReportProgress(int64_t(pass) * h + y + 1, int64_t(kPasses) * h);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    OperationDef standIn;
    standIn.command = "acStandIn";
    standIn.undoCaption = "Smooth";
    standIn.mode = OperationMode::CurrentLayer;
    standIn.call = &smoothRows;
    const OperationDef* def = command.empty() ? nullptr : FindOperationByCommand(command);
    if (!command.empty() && !def)
        std::printf("no command %s in this build; the stand-in runs\n", command.c_str());
    if (!def)
        def = &standIn;

    StartupContext context;
    context.programFolder = QCoreApplication::applicationDirPath() + "/";
    context.userDataFolder = QDir::tempPath() + "/borderlux-progress-probe/";
    context.arguments = QStringList { "borderlux" };
    TfrmMain window(context);
    StartupHooks hooks = window.OwnStartupHooks();
    hooks.blankMainView();
    hooks.configureMainProcessor();
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(0, 0, 1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    TIEBitmap original;
    original.Allocate(6000, 4000, ie24RGB);
    for (int y = 0; y < original.Height(); ++y) {
        uint8_t* p = original.Row(y);
        for (int x = 0; x < 3 * original.Width(); ++x)
            p[x] = uint8_t(x * 7 + y * 3 + (x * y >> 5));
    }
    PhotoDocument& doc = window.Photo();
    const ParamValues values = DefaultValues(*def);
    int shows = 0;
    std::vector<double> repaintMs; // each repaint of a bar already shown
    auto runOnce = [&](int mode) {
        doc.View().LayerAt(0).Bitmap.Assign(original);
        doc.View().Changed();
        if (def->NeedsPrepareStep())
            doc.PrepareForEffect();
        QApplication::processEvents();
        std::string error;
        QElapsedTimer clock;
        const double cpu0 = cpuSeconds();
        clock.start();
        if (mode == 0) {
            ApplyOperation(doc, *def, values, error);
        } else {
            auto show = [&](int p) {
                shows += p >= 0 ? 1 : 0;
                const bool moving = p >= 0 && window.CommandProgressBar()
                    && window.CommandProgressBar()->isVisible();
                // Thread CPU time: the work of the repaint itself, however busy the machine.
                const double before = threadCpuMs();
                window.ShowCommandProgress(p);
                if (moving)
                    repaintMs.push_back(threadCpuMs() - before);
            };
            const CommandProgress progress(
                mode == 2 ? std::function<void(int)>(show) : std::function<void(int)>());
            ApplyOperation(doc, *def, values, error);
        }
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        return std::make_pair(wall, cpuSeconds() - cpu0);
    };

    std::vector<double> wall[3], cpu[3];
    runOnce(0); // warm-up
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int mode = (r + k) % 3; // each mode in every position in turn
            const auto [w, c] = runOnce(mode);
            wall[mode].push_back(w);
            cpu[mode].push_back(c);
        }
    }
    const char* names[3] = { "plain", "cursor", "bar" };
    std::printf("%s on 6000 x 4000, %d rounds, %s platform; median seconds:\n",
        def->command.c_str(), rounds, qPrintable(QGuiApplication::platformName()));
    std::printf("%-8s %10s %10s\n", "", "wall", "cpu");
    for (int m = 0; m < 3; ++m)
        std::printf("%-8s %10.4f %10.4f\n", names[m], median(wall[m]), median(cpu[m]));
    std::printf("bar against plain: wall %+.2f %%, cpu %+.2f %%; %.1f repaints per run\n",
        (median(wall[2]) / median(wall[0]) - 1) * 100, (median(cpu[2]) / median(cpu[0]) - 1) * 100,
        double(shows) / rounds);
    // The bound that holds whatever else the machine does: the repaints a second at most,
    // times what one costs.
    const double perRepaint = median(repaintMs);
    std::printf("one repaint of the bar: median %.3f ms of CPU; at most %d a second: at most "
                "%.2f %% of a command's time\n",
        perRepaint, 1000 / kProgressRepaintMs, perRepaint * (1000.0 / kProgressRepaintMs) / 10.0);
    return 0;
}
