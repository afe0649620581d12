// Takes the pictures of the manual and of docs/ from the running program: the real start-up
// sequence with a photo on the command line, the window at 1280 x 800, a frame and a stamp
// applied as the user applies them, then
//
//   welcome-screen.png  the screen at start-up: the main window under the welcome window
//   framed-photo.png    the main window with the framed photo and the stamp
//   print-area.png      the screen after "Print Area": the selection and the "Info" window
//   print-preview.png   the print dialog for the framed photo ("Print")
//
// Usage (under a display with a 1280 x 800 screen), for docs/ and for the manual's pictures in
// resources/help/:
//   xvfb-run -s "-screen 0 1280x800x24" shot_help_pictures PROGRAM_FOLDER PHOTO docs png
//   xvfb-run -s "-screen 0 1280x800x24" shot_help_pictures PROGRAM_FOLDER PHOTO resources/help jpg
// The user data folder is a fresh temporary one, so the welcome window shows. JPEG pictures are
// written at quality 88, small enough to ship with the program.

#include "app/core/startup.h"
#include "app/gui/frm_main.h"
#include "app/gui/frm_navigation.h"
#include "app/gui/main_window_factory.h"
#include "library/ui/img_m_view.h"
#include "library/ui/library_browser.h"
#include "output/print_picture.h"
#include "output/ui/print_preview_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace borderlux;

namespace {

bool applyLibraryFile(TfrmMain& w, const QString& folder, const QString& relative)
{
    const QFileInfo file(folder + relative);
    const QString category = file.dir().dirName();
    const bool stamp = relative.startsWith("stamps/");
    QComboBox* selector = stamp ? w.ComboBoxEx2() : w.ComboBoxEx1();
    selector->setCurrentIndex(selector->findText(category));
    if (stamp)
        w.Browser()->ComboBox2Change();
    else
        w.Browser()->ComboBox1Change();
    TImgMView* grid = w.ImgMViewMain();
    for (int j = 0; j < grid->imageCount(); ++j) {
        if (QFileInfo(grid->imageFileName(j)).canonicalFilePath() == file.canonicalFilePath()) {
            grid->setSelectedImage(j);
            w.Browser()->ImgMViewMainImageSelect(j);
            w.Command("acApply")->trigger();
            return true;
        }
    }
    std::fprintf(stderr, "%s is not in its category's grid\n", qPrintable(relative));
    return false;
}

QString g_extension = QStringLiteral("png");

bool save(const QPixmap& shot, QString path)
{
    path.replace(QStringLiteral(".png"), "." + g_extension);
    if (shot.save(path, nullptr, g_extension == "png" ? -1 : 88))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QPixmap screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: shot_help_pictures PROGRAM_FOLDER PHOTO OUT_DIR [png|jpg]\n");
        return 2;
    }
    if (argc > 4)
        g_extension = QString::fromLocal8Bit(argv[4]);
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith('/'))
        folder += '/';
    const QDir out(QString::fromLocal8Bit(argv[3]));
    StartupResult started = RunStartupSequence(folder,
        { QStringLiteral("borderlux"), QString::fromLocal8Bit(argv[2]) }, &CreateMainWindow);
    auto* w = qobject_cast<TfrmMain*>(started.window.get());
    if (!started.libraryOk || !w || !w->Navigation()) {
        std::fprintf(stderr, "start-up failed for %s\n", argv[1]);
        return 1;
    }
    w->setWindowState(Qt::WindowNoState);
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    w->Navigation()->raise();
    QTest::qWait(800);
    w->Command("acFitImage")->trigger();
    if (!applyLibraryFile(*w, folder, "frames/classic/a011.png")
        || !applyLibraryFile(*w, folder, "stamps/nature/s013.png"))
        return 1;
    QTest::qWait(800);
    if (!save(screen(), out.filePath("welcome-screen.png")))
        return 1;

    w->Navigation()->close();
    QTest::qWait(300);
    if (!save(w->grab(), out.filePath("framed-photo.png")))
        return 1;

    w->Command("acPrintArea")->trigger();
    QTest::qWait(800);
    if (!save(screen(), out.filePath("print-area.png")))
        return 1;
    for (QWidget* info : w->findChildren<QWidget*>("frmPrintInfo"))
        if (auto* cancel = info->findChild<QWidget*>("Button2"))
            QTest::mouseClick(cancel, Qt::LeftButton);

    TPrintPreview preview(RenderPrintPicture(w->Photo().View()), w);
    preview.Dialog().resize(1000, 720);
    preview.Dialog().move(140, 40);
    preview.Dialog().show();
    QTest::qWait(1500);
    if (!save(preview.Dialog().grab(), out.filePath("print-preview.png")))
        return 1;
    return 0;
}
