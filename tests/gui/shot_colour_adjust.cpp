// Takes pictures of the Color Adjust dialog as the user meets it: the real start-up sequence
// with a photo on the command line, the window at 1280 x 800 fitted, the window's command
// "Color Adjust" triggered; then, for each page named, the page is shown, given a few values
// (below), previewed and captured as OUT_PREFIX-<n>.png (the window with the dialog over it).
// The dialog is cancelled at the end.
//
// Values set before a page's picture: Contrast 40 / 10, HSV hue 120, Equalization "Equalize"
// down, FFT a band of the spectrum marked, Sharpen amplitude 30 with window 8; the other
// pages keep their first values.
//
// Usage (under a display, e.g. xvfb-run):
//   shot_colour_adjust PROGRAM_FOLDER PHOTO OUT_PREFIX PAGE...
// e.g. shot_colour_adjust build/program sample.jpg /tmp/colour Contrast HSV Equalization FFT

#include "adjust/ui/colour_pages.h"
#include "adjust/ui/equalization_page.h"
#include "adjust/ui/fft_page.h"
#include "app/core/startup.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "platform/ui/previews.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace borderlux;

namespace {

void setValues(QWidget* page)
{
    if (auto* p = qobject_cast<TContrastPage*>(page)) {
        p->SliderAt(0)->setValue(40);
        p->SliderAt(1)->setValue(10);
    } else if (auto* p = qobject_cast<THsvPage*>(page)) {
        p->SliderAt(0)->setValue(120);
    } else if (auto* p = qobject_cast<TEqualizationPage*>(page)) {
        p->EqualizeButton()->setChecked(true);
    } else if (auto* p = qobject_cast<TFftPage*>(page)) {
        const int side = p->Spectrum()->Marks().Width();
        p->Spectrum()->MarkRect(
            0, side / 2 - side / 64, side / 2 - side / 16, side / 2 + side / 64);
        p->Spectrum()->MarkRect(
            side / 2 + side / 16, side / 2 - side / 64, side - 1, side / 2 + side / 64);
    } else if (auto* p = qobject_cast<TSharpenPage*>(page)) {
        p->SliderAt(0)->setValue(30);
        p->WindowBox()->setValue(8);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: shot_colour_adjust PROGRAM_FOLDER PHOTO OUT_PREFIX PAGE...\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith('/'))
        folder += '/';
    StartupResult started = RunStartupSequence(folder,
        { QStringLiteral("borderlux"), QString::fromLocal8Bit(argv[2]) }, &CreateMainWindow);
    auto* w = qobject_cast<TfrmMain*>(started.window.get());
    if (!started.libraryOk || !w) {
        std::fprintf(stderr, "start-up failed for %s\n", argv[1]);
        return 1;
    }
    w->setWindowState(Qt::WindowNoState);
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    QTest::qWait(800);
    w->Command("acFitImage")->trigger();

    const QString prefix = QString::fromLocal8Bit(argv[3]);
    QStringList pages;
    for (int i = 4; i < argc; ++i)
        pages << QString::fromLocal8Bit(argv[i]);
    int status = 1;
    QTimer::singleShot(500, [&] {
        auto* d = qobject_cast<TfPreviews*>(QApplication::activeModalWidget());
        if (!d) {
            std::fprintf(stderr, "Color Adjust opened no preview dialog\n");
            QApplication::exit(1);
            return;
        }
        auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        status = 0;
        for (int n = 0; n < pages.size(); ++n) {
            int index = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == pages[n])
                    index = i;
            if (index < 0) {
                std::fprintf(stderr, "no page %s\n", qPrintable(pages[n]));
                status = 1;
                continue;
            }
            tabs->setCurrentIndex(index);
            QTest::qWait(200);
            setValues(tabs->widget(index));
            d->ShowPreview();
            QTest::qWait(300);
            // The window with the dialog drawn where it stands on the screen.
            QPixmap shot = w->grab();
            {
                QPainter painter(&shot);
                painter.drawPixmap(d->geometry().topLeft() - w->geometry().topLeft(), d->grab());
            }
            const QString out = QStringLiteral("%1-%2.png").arg(prefix).arg(n + 1);
            if (!shot.save(out)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
                status = 1;
            }
        }
        d->reject();
    });
    w->Command("acAdjustColor")->trigger();
    return status;
}
