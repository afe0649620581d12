// Takes pictures of the insert-text tool as the user meets it: the real start-up sequence with
// a photo on the command line, the window at 1280 x 800 fitted, the "Insert text" button
// pressed, a drag on the photo, two lines typed, the second line's first word made bold, blue
// and centred through the Text Style dialog; then the window (with the dialog) is captured and
// "Save as..." writes the photo with its text box.
//
// Usage (under a display, e.g. xvfb-run; capture the screen with `import -window root` while it
// waits, or use the window picture it writes):
//   shot_text_tool PROGRAM_FOLDER PHOTO WINDOW.png SAVED.png

#include "app/core/startup.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"
#include "text/ui/ftext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace borderlux;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: shot_text_tool PROGRAM_FOLDER PHOTO WINDOW.png SAVED.png\n");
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
    QTest::qWait(500);
    w->Command("acFitImage")->trigger();
    QTest::qWait(300);

    TImgVect* view = w->ImgView_Main();
    const TIEBitmap& photo = w->Photo().View().LayerAt(0).Bitmap;
    const int pw = photo.Width(), ph = photo.Height();
    w->Command("ToolButtonTextCuror")->trigger();
    const QPoint from = view->ImageToClient(QPointF(pw * 0.08, ph * 0.62)).toPoint();
    const QPoint to = view->ImageToClient(QPointF(pw * 0.60, ph * 0.92)).toPoint();
    test::Drag(view->viewport(), from, to, 1);
    TImgVectObjects* objects = w->ImgView_MainObjects();
    TIETextEdit* editor = objects->Editor();
    if (!editor || !objects->IsEditing()) {
        std::fprintf(stderr, "no box is being edited\n");
        return 1;
    }
    Tftext* style = w->ftext();
    style->FontSize()->setText(QStringLiteral("48"));
    QTest::keyClicks(editor, QStringLiteral("Summer by the sea"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("Greetings from all of us"));
    // The second line's first word: bold, blue, and the paragraph centred.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    style->ColorSelect()->SetColor(QColor(30, 60, 220));
    QTest::mouseClick(style->BoldButton(), Qt::LeftButton);
    QTest::mouseClick(style->CenterAlign(), Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::qWait(800);

    // The window with the dialog drawn where it floats over it.
    QPixmap shot = w->grab();
    {
        QPainter p(&shot);
        const QPoint at = w->mapFromGlobal(style->frameGeometry().topLeft());
        p.drawPixmap(at, style->grab());
        p.setPen(QColor(90, 90, 90));
        p.drawRect(QRect(at, style->size()).adjusted(-1, -1, 0, 0));
    }
    if (!shot.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }

    // "Save as..." to the second file; the box stays a box in the document.
    const QString saved = QString::fromLocal8Bit(argv[4]);
    w->SaveDialog = [saved](const QString&, const QString&, const QString&) { return saved; };
    w->Command("acSaveFile")->trigger();
    return 0;
}
