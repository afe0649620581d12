// The insert-text tool in the main window, driven as the user drives it: the "Insert text"
// button and the "Add Text" menu item with their different fonts, typing into a box, the Text
// Style dialog following the caret and applying its controls (also after a cancelled colour
// dialog), Merge and the tool's switching off, and "Save as..." of a photo with a text box.

#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "platform/image_io/image_io.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"
#include "text/ui/ftext.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace borderlux;

namespace {

void click(QWidget* w, QPoint at)
{
    test::Drag(w, at, at, 0);
}

} // namespace

class TestTextTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    TfrmMain* m_w = nullptr;

    PhotoDocument& photo() const { return m_w->Photo(); }
    TIELayerView& view() const { return m_w->Photo().View(); }
    QAction* cmd(const char* name) const { return m_w->Command(name); }
    TImgVectObjects& objects() const { return *m_w->ImgView_MainObjects(); }
    Tftext& dialog() const { return *m_w->ftext(); }
    TIETextEdit* editor() const { return objects().Editor(); }
    QPoint client(double x, double y) const
    {
        return m_w->ImgView_Main()->ImageToClient(QPointF(x, y)).toPoint();
    }

    // The window as the program starts it, with a 300 x 200 white photo in layer 0.
    void makeWindow()
    {
        StartupContext context;
        context.programFolder = QCoreApplication::applicationDirPath() + "/";
        context.userDataFolder
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Borderlux/";
        context.arguments = QStringList { "borderlux" };
        m_w = new TfrmMain(context);
        WireSubsystemCommands(*m_w);
        StartupHooks hooks = m_w->OwnStartupHooks();
        hooks.blankMainView();
        hooks.configureMainProcessor();
        hooks.lockPhotoLayer();
        hooks.setDefaultTextFont(DefaultTextFont {});
        hooks.createPristineCopy();
        test::MakeSolid(view().LayerAt(0).Bitmap, 300, 200, test::Rgb(255, 255, 255));
        view().Changed();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    // A click on the photo at (20, 20) with the tool on, then `text` typed and the edit ended.
    void typeBox(const QString& text)
    {
        click(m_w->ImgView_Main()->viewport(), client(20, 20));
        QVERIFY(objects().IsEditing());
        QVERIFY(dialog().isVisible());
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(!dialog().isVisible());
    }

    const TIEVObject& box(int i) const { return objects().Objects().Object(i); }

private slots:
    void initTestCase() { QVERIFY(m_files.isValid()); }
    void init() { makeWindow(); }
    void cleanup()
    {
        delete m_w;
        m_w = nullptr;
    }

    void startsUnpressedWithTheDefaultFont()
    {
        QVERIFY(cmd("ToolButtonTextCuror")->isEnabled());
        QVERIFY(!cmd("ToolButtonTextCuror")->isChecked());
        QCOMPARE(m_w->TextFont().face, QString("Arial Black"));
        QCOMPARE(m_w->TextFont().pointSize, 20);
        QCOMPARE(m_w->TextFont().color, QColor(255, 0, 0));
        QVERIFY(!dialog().isVisible());
        QCOMPARE(dialog().windowTitle(), QString("Text Style"));
        QCOMPARE(dialog().size(), QSize(501, 38));
        QCOMPARE(dialog().FontSize()->text(), QString("0"));
        QVERIFY(dialog().FontName()->count() > 0);
        QCOMPARE(dialog().FontName()->maxVisibleItems(), 10);
        // The font list is sorted.
        for (int i = 1; i < dialog().FontName()->count(); ++i)
            QVERIFY(QString::compare(dialog().FontName()->itemText(i - 1),
                        dialog().FontName()->itemText(i), Qt::CaseInsensitive)
                <= 0);
        QCOMPARE(dialog().FontName()->toolTip(), QString("Font Name"));
        QCOMPARE(dialog().FontName()->statusTip(), QString("Select font name"));
        QCOMPARE(dialog().ColorSelect()->toolTip(), QString("Select char color"));
        QCOMPARE(dialog().CenterAlign()->toolTip(), QString("Center"));
    }

    void onAndOffWithoutABoxOnlyFlattens()
    {
        // A stamp layer over the photo: the prepare step flattens it and takes one snapshot.
        const int stamp = view().AddLayer();
        test::MakeSolid(view().LayerAt(stamp).Bitmap, 40, 30, test::Rgb(0, 0, 255));
        view().LayerAt(stamp).OffsetX = 10;
        photo().SetMouseInteraction(kMouseMoveResize);
        TIEBitmap flat;
        view().RenderLayersTo(flat);

        cmd("ToolButtonTextCuror")->trigger();
        QVERIFY(cmd("ToolButtonTextCuror")->isChecked());
        QVERIFY(cmd("AddText1")->isChecked());
        QCOMPARE(view().LayerCount(), 1);
        QCOMPARE(photo().Proc().SnapshotCount(), 1);
        QCOMPARE(photo().MouseInteraction(), kMouseNone);
        QCOMPARE(objects().ObjectInteraction(), InsertTextBox);

        cmd("ToolButtonTextCuror")->trigger();
        QVERIFY(!cmd("ToolButtonTextCuror")->isChecked());
        QVERIFY(!cmd("AddText1")->isChecked());
        QCOMPARE(objects().ObjectInteraction(), SelectObjects);
        QCOMPARE(photo().Proc().SnapshotCount(), 1);
        QVERIFY(test::SamePixels(view().LayerAt(0).Bitmap, flat));
    }

    void theButtonsFontIsRedArial14WithoutBackground()
    {
        cmd("ToolButtonTextCuror")->trigger();
        typeBox("Hi");
        const TIEVObject& b = box(0);
        QVERIFY(b.text == U"Hi");
        QVERIFY(!b.singleFormat);
        QCOMPARE(b.borderStyle, psClear);
        QCOMPARE(b.formats.size(), size_t(1));
        const TIECharFormat& f = b.formats[0];
        QCOMPARE(f.faceName, std::string("Arial"));
        QCOMPARE(f.height, -19); // 14 points
        QCOMPARE(f.colour, RGBColor(255, 0, 0));
        QCOMPARE(f.backStyle, bsClear);
    }

    void theMenusFontIsRedArialBlack20OnWhiteUntilTheButtonWasUsed()
    {
        cmd("AddText1")->trigger();
        QVERIFY(cmd("ToolButtonTextCuror")->isChecked());
        typeBox("Hi");
        TIECharFormat f = box(0).formats.at(0);
        QCOMPARE(f.faceName, std::string("Arial Black"));
        QCOMPARE(f.height, -27); // 20 points
        QCOMPARE(f.colour, RGBColor(255, 0, 0));
        QCOMPARE(f.backStyle, bsSolid);
        QCOMPARE(f.backColour, RGBColor(255, 255, 255));
        // The menu item switches the tool off as the button does: the box goes into the photo.
        cmd("AddText1")->trigger();
        QVERIFY(!cmd("ToolButtonTextCuror")->isChecked());
        QCOMPARE(objects().Objects().ObjectCount(), 0);

        // Once the button has switched the tool on, the menu's boxes keep a clear background.
        cmd("ToolButtonTextCuror")->trigger();
        cmd("ToolButtonTextCuror")->trigger();
        cmd("AddText1")->trigger();
        typeBox("Yo");
        f = box(0).formats.at(0);
        QCOMPARE(f.faceName, std::string("Arial Black"));
        QCOMPARE(f.backStyle, bsClear);
    }

    void theDialogFollowsTheCaretWithoutChangingTheText()
    {
        cmd("ToolButtonTextCuror")->trigger();
        click(m_w->ImgView_Main()->viewport(), client(20, 20));
        QTest::keyClicks(editor(), "abCD");
        // "CD" bold and blue, through the dialog's own controls on a selection.
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        dialog().ColorSelect()->SetColor(QColor(0, 0, 255));
        QTest::mouseClick(dialog().BoldButton(), Qt::LeftButton);
        const TIEVObject before = editor()->Record();
        QCOMPARE(before.formats.size(), size_t(2));

        QTest::keyClick(editor(), Qt::Key_Home);
        QVERIFY(!dialog().BoldButton()->isChecked());
        QCOMPARE(dialog().ColorSelect()->Color(), QColor(255, 0, 0));
        QCOMPARE(dialog().FontSize()->text(), QString("14"));
        QVERIFY(dialog().LeftAlign()->isChecked());

        QTest::keyClick(editor(), Qt::Key_End);
        QVERIFY(dialog().BoldButton()->isChecked());
        QCOMPARE(dialog().ColorSelect()->Color(), QColor(0, 0, 255));
        QVERIFY(!dialog().ItalicButton()->isChecked());
        const TIEVObject& after = editor()->Record();
        QVERIFY(after.text == before.text);
        QCOMPARE(after.formatIndex, before.formatIndex);
        QCOMPARE(after.formats.size(), before.formats.size());
        for (size_t k = 0; k < after.formats.size(); ++k)
            QVERIFY(after.formats[k].SameFormat(before.formats[k]));
    }

    void controlsApplyTheirValues()
    {
        cmd("ToolButtonTextCuror")->trigger();
        click(m_w->ImgView_Main()->viewport(), client(20, 20));
        QTest::keyClicks(editor(), "ab");
        QTest::keyClick(editor(), Qt::Key_Home, Qt::ShiftModifier);
        // A size that is no number applies 8 points; the alignment goes to the paragraph.
        dialog().FontSize()->setText("x");
        QCOMPARE(
            editor()->Record().formats.at(size_t(editor()->Record().formatIndex[0])).height, -11);
        QTest::mouseClick(dialog().RightAlign(), Qt::LeftButton);
        QVERIFY(!dialog().LeftAlign()->isChecked());
        const TIEVObject& r = editor()->Record();
        QCOMPARE(r.formats.at(size_t(r.formatIndex[1])).alignment, uint8_t(iejRight));
        // The up-down arrow steps the size in the edit, which applies it.
        dialog().FontSize()->setText("12");
        dialog().UpDown1()->Step(1);
        QCOMPARE(dialog().FontSize()->text(), QString("13"));
        QCOMPARE(r.formats.at(size_t(r.formatIndex[0])).height, -17);
        // Arial is no family of the list: no item is selected and the face stays.
        QCOMPARE(dialog().FontName()->currentIndex(), -1);
        QCOMPARE(r.formats.at(size_t(r.formatIndex[0])).faceName, std::string("Arial"));
    }

    void cancelInTheColourDialogStillAppliesTheControls()
    {
        cmd("ToolButtonTextCuror")->trigger();
        click(m_w->ImgView_Main()->viewport(), client(20, 20));
        QTest::keyClicks(editor(), "ab");
        QTest::keyClick(editor(), Qt::Key_Home, Qt::ShiftModifier);
        // Set without a click, so nothing is applied yet.
        dialog().BoldButton()->setChecked(true);
        QCOMPARE(editor()->Record().formats.at(0).style, uint8_t(0));
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            seen = d != nullptr;
            if (d)
                d->reject();
        });
        dialog().ColorSelectClick();
        QVERIFY(seen);
        QCOMPARE(dialog().ColorSelect()->Color(), QColor(255, 0, 0));
        const TIEVObject& r = editor()->Record();
        for (int k : r.formatIndex)
            QCOMPARE(r.formats[size_t(k)].style, uint8_t(fsBold));
        QCOMPARE(m_w->focusWidget(), static_cast<QWidget*>(editor()));
    }

    void mergeThenSwitchingTheToolDrawsTheBoxesAgain()
    {
        cmd("ToolButtonTextCuror")->trigger();
        typeBox("Hi");
        cmd("acMerge")->trigger();
        // The button is up, the boxes and the insert mode stay; the text is in the photo.
        QVERIFY(!cmd("ToolButtonTextCuror")->isChecked());
        QCOMPARE(objects().ObjectInteraction(), InsertTextBox);
        QCOMPARE(objects().Objects().ObjectCount(), 1);
        TIEBitmap merged;
        merged.Assign(view().LayerAt(0).Bitmap);
        int red = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                red += merged.ReadRGB(x, y).g < 128;
        QVERIFY(red > 10);

        // On (its prepare step draws the boxes again) and off (once more, then removes them):
        // the antialiased edges of the red text darken, nothing else changes.
        cmd("ToolButtonTextCuror")->trigger();
        cmd("ToolButtonTextCuror")->trigger();
        QCOMPARE(objects().Objects().ObjectCount(), 0);
        const TIEBitmap& again = view().LayerAt(0).Bitmap;
        int darker = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const TRGB a = merged.ReadRGB(x, y), b = again.ReadRGB(x, y);
                QVERIFY(b.g <= a.g);
                QCOMPARE(b.r, a.r);
                darker += b.g < a.g;
            }
        QVERIFY(darker > 5);
    }

    void saveAsWritesTheText()
    {
        const QString photoPath = m_files.filePath("white.png");
        const TIEBitmap white = test::MakeSolid(300, 200, test::Rgb(255, 255, 255));
        QVERIFY(WriteImage(photoPath.toStdString(), white));
        m_w->OpenDialog = [photoPath] { return photoPath; };
        cmd("acOpenFile")->trigger();
        cmd("ToolButtonTextCuror")->trigger();
        // Saved while the box is still being edited: saving ends the edit first, so the text
        // the user sees is in the file.
        click(m_w->ImgView_Main()->viewport(), client(20, 20));
        QTest::keyClicks(editor(), "Saved");

        const QString out = m_files.filePath("framed-white.png");
        m_w->SaveDialog = [out](const QString&, const QString&, const QString&) { return out; };
        cmd("acSaveFile")->trigger();
        const TIEBitmap saved = test::ReadPicture(out);
        QVERIFY(!saved.IsEmpty());
        // Red ink inside the box (from (20, 20), 63 x 63), white everywhere else.
        int ink = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const TRGB p = saved.ReadRGB(x, y);
                const bool inBox = x >= 20 && x <= 83 && y >= 20 && y <= 83;
                if (!inBox)
                    QVERIFY2(p.r == 255 && p.g == 255 && p.b == 255, "ink outside the box");
                ink += inBox && p.r > 200 && p.g < 100 && p.b < 100;
            }
        QVERIFY(ink > 20);
        QVERIFY(!objects().IsEditing());
        // Saving leaves the document as it was: the box is still a box over a white photo.
        QCOMPARE(objects().Objects().ObjectCount(), 1);
        QVERIFY(test::SamePixels(view().LayerAt(0).Bitmap, white));
    }
};

QTEST_MAIN(TestTextTool)
#include "test_text_tool.moc"
