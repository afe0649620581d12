// The parameter dialogs of Lightness, Mosaic, Twist and Tile as the window opens them, built
// from their descriptions by the generic dialog: layout (class, caption, size, font, the
// controls in their order and inside the window, slider ranges and positions, buttons), the
// lightness dialog's live preview and its command cycle, the busy cursor of the twist preview.
//
// With BORDERLUX_DIALOG_SHOTS set to a folder, each dialog is also saved there as a PNG
// (run under xvfb-run to see real fonts).

#include "adjust/lightness.h"
#include "adjust/ui/operation_dialog.h"
#include "adjust/ui/parameter_form.h"
#include "app/photo/photo_document.h"
#include "tests/util/qt_dialog_util.h"
#include "tests/util/test_util.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>

using namespace borderlux;

namespace {

// A photo whose channels span the range.
void codedPhoto(TIEBitmap& bmp, int w, int h)
{
    // Channels are cut to 8 bits, so they wrap: red at y = 2 is 246 but at y = 3 is 269 - 256 =
    // 13, and green passes 255 from x = 34, which spreads values over the whole 0 to 255 range.
    test::MakeRaster(bmp, w, h, [](int x, int y) {
        return test::Rgb(uint8_t(y * 23 + 200), uint8_t(x * 5 + 90), uint8_t(x * 37 + y * 11));
    });
}

} // namespace

// Each test opens a dialog through RunOperationCommand with m_host, the way the window does, or
// builds a ParameterDialog directly on a changed operation description; m_window is only the
// parent the dialog centres over.
class TestEffectDialogs : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Shared by all tests; init brings it back to one layer holding the 40 x 30 coded photo with
    // no snapshots.
    PhotoDocument m_doc;
    OperationHost m_host;
    // Each message the host shows, stored as "caption: text"; cleared in init.
    QStringList m_messages;

    // The bottom layer's bitmap, read again after each command to see what the command did to the
    // photo.
    TIEBitmap& photo() { return m_doc.View().LayerAt(0).Bitmap; }

    void run(const char* command)
    {
        const OperationDef* def = FindOperationByCommand(command);
        // On an unknown command QVERIFY records the failure and returns from run only, so no
        // dialog opens.
        QVERIFY(def);
        RunOperationCommand(m_host, *def, DialogFor(*def));
    }

    // The photo lightened (p > 0) or darkened as the slider position p says.
    void expectLightness(const TIEBitmap& before, int p, const TIEBitmap& after)
    {
        // The expected picture is the untouched copy run through the same adjust functions with
        // twice the slider position, e.g. p = 6 lightens by 12 and p = -40 darkens by 80.
        TIEBitmap expected;
        expected.Assign(before);
        if (p > 0)
            LightenBitmap(expected, 2 * p);
        else
            DarkenBitmap(expected, -2 * p);
        QVERIFY(test::SamePixels(expected, after));
    }

    // The layout of the dialog shown, against the row of layout_data being run.
    void checkLayout(ParameterDialog& d)
    {
        // QFETCH works here because checkLayout is only called while layout() runs, so it reads
        // that function's current data row.
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(bool, sizeable);
        QFETCH(QString, previewCaption);
        QFETCH(QSize, previewSize);
        QFETCH(QString, sliderCaption);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(bool, previewButton);

        QCOMPARE(d.objectName(), className);
        QCOMPARE(d.windowTitle(), caption);
        // A sizeable dialog is compared by its outer frame and only has to be resizable; a fixed
        // one must have client size, minimum and maximum all equal to the row's size.
        if (sizeable) {
            QCOMPARE(d.frameGeometry().size(), size);
            QVERIFY(d.minimumSize() != d.maximumSize());
        } else {
            QCOMPARE(d.size(), size);
            QCOMPARE(d.minimumSize(), size);
            QCOMPARE(d.maximumSize(), size);
        }
        QCOMPARE(d.font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(d.font().pixelSize(), 11);

        auto* label1 = d.findChild<QLabel*>("Label1");
        auto* view = d.findChild<QWidget*>("ImgView1");
        auto* label2 = d.findChild<QLabel*>("Label2");
        auto* slider = d.findChild<QSlider*>("TrackBar1");
        auto* ok = d.findChild<QPushButton*>("Button2");
        auto* cancel = d.findChild<QPushButton*>("Button3");
        auto* preview = d.findChild<QPushButton*>("Button1");
        // The preview button is left out here because the lightness row has none; its presence is
        // compared with the row below.
        QVERIFY(label1 && view && label2 && slider && ok && cancel);
        QCOMPARE(label1->text(), previewCaption);
        QCOMPARE(label2->text(), sliderCaption);
        QCOMPARE(view->size(), previewSize);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->value(), position);
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(bool(preview), previewButton);

        // Top to bottom in this order, each whole inside the window and not squeezed, the
        // slider's caption at its left; the buttons in one row, "Preview" at the left, "Ok"
        // and "Cancel" at the right.
        const QRect inside = d.rect();
        // The slider caption must lie inside the window, end left of the slider and overlap the
        // horizontal band the slider occupies.
        QVERIFY(inside.contains(label2->geometry()));
        QVERIFY(label2->geometry().right() < slider->x());
        QVERIFY(
            label2->geometry().intersects(QRect(0, slider->y(), inside.width(), slider->height())));
        // The preview view is exempt from the size hint check because its size is fixed to
        // previewSize, which is compared above.
        QList<QWidget*> column { label1, view, slider, ok };
        for (QWidget* w : column) {
            QVERIFY2(inside.contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(
                w->height() >= w->sizeHint().height() || w == view, qPrintable(w->objectName()));
        }
        // Strict inequality: each control's bottom edge is above the next one's top, so no two
        // controls in the column overlap.
        for (qsizetype i = 1; i < column.size(); ++i)
            QVERIFY2(column[i - 1]->geometry().bottom() < column[i]->geometry().top(),
                qPrintable(column[i]->objectName()));
        QVERIFY(inside.contains(cancel->geometry()));
        // The shrinking preview shows the whole picture without scroll bars.
        auto* area = qobject_cast<QAbstractScrollArea*>(view);
        // A viewport as large as the whole view means no scroll bar takes any of its space.
        QVERIFY(area && area->viewport()->size() == previewSize);
        QCOMPARE(cancel->y(), ok->y());
        QVERIFY(ok->x() < cancel->x());
        // E.g. the lightness dialog is 340 wide, so Cancel's right edge must pass 255.
        QVERIFY(cancel->geometry().right() > inside.width() * 3 / 4);
        if (preview) {
            QCOMPARE(preview->y(), ok->y());
            QVERIFY(preview->geometry().right() < inside.width() / 2);
            QCOMPARE(preview->text(), QStringLiteral("Preview"));
        }

        // Centred over the window it opens over.
        const QPoint centre = d.frameGeometry().center();
        // A tolerance of 2 pixels allows for rounding when centring frames of odd sizes.
        const QPoint parentCentre = m_window.frameGeometry().center();
        QVERIFY(qAbs(centre.x() - parentCentre.x()) <= 2);
        QVERIFY(qAbs(centre.y() - parentCentre.y()) <= 2);
    }

private slots:
    void init()
    {
        // Discarding snapshots and deleting every layer above 0 gives each test one layer and an
        // empty undo history, which the snapshot counts below rely on.
        m_doc.StartUpConfigureProcessor();
        m_doc.Proc().DiscardAllSnapshots();
        while (m_doc.View().LayerCount() > 1)
            m_doc.View().DeleteLayer(m_doc.View().LayerCount() - 1);
        codedPhoto(photo(), 40, 30);
        m_messages.clear();
        m_window.resize(800, 600);
        m_host.parent = &m_window;
        m_host.document = &m_doc;
        // Records instead of showing a box, so a test can compare messages without a modal window
        // waiting.
        m_host.showMessage = [this](const QString& text, const QString& caption) {
            m_messages << caption + ": " + text;
        };
    }

    void layout_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sizeable");
        QTest::addColumn<QString>("previewCaption");
        QTest::addColumn<QSize>("previewSize");
        QTest::addColumn<QString>("sliderCaption");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("previewButton");

        // Lightness has no preview button: its preview follows the slider, from -200 to 200,
        // starting at 5.
        QTest::newRow("lightness")
            << "acLightDarkness"
            << "TfrmLightDarkness"
            << "Adjust Lightness" << QSize(340, 335) << false << "Preview:" << QSize(321, 241)
            << "Lightness:" << -200 << 200 << 5 << false;
        QTest::newRow("mosaic") << "acMosac"
                                << "TfrmMosaic"
                                << "Mosaic" << QSize(335, 328) << false << "Preview"
                                << QSize(321, 241) << "Mosaic:" << 0 << 20 << 5 << true;
        // The preview caption is compared as stored in the description, as UTF-8 text.
        QTest::newRow("twist") << "acTwist"
                               << "TfrmTwist"
                               << "Twist" << QSize(337, 340) << false
                               << QString::fromUtf8("旋纽效果：") << QSize(321, 241)
                               << "Twist:" << 0 << 100 << 20 << true;
        // Sizeable: the size is the window's outer size.
        QTest::newRow("tile") << "acTile"
                              << "TfrmTile"
                              << "Tile" << QSize(367, 391) << true << "Preview:" << QSize(345, 259)
                              << "Tile:" << 0 << 10 << 2 << true;
    }

    void layout()
    {
        QFETCH(QString, command);
        QFETCH(QString, className);
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            const QString shots = qEnvironmentVariable("BORDERLUX_DIALOG_SHOTS");
            // Saves what the dialog shows before checking it, so a failing layout can still be
            // looked at.
            if (!shots.isEmpty())
                d.grab().save(shots + "/" + className + ".png");
            QTest::qWait(20); // queued layout work of the view settles
            checkLayout(d);
        });
        // The window is shown first so that its frame geometry is real for the centring check.
        m_window.show();
        run(command.toLatin1().constData());
        m_window.hide();
    }

    void lightnessOpensOnTheUnchangedPhotoAndFollowsTheSlider()
    {
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            // The slider stands at 5 and its handler ran, yet the view shows the photo.
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            // The start position 5 alone would lighten by 10, yet the view must still hold the
            // unchanged photo.
            QCOMPARE(slider->value(), 5);
            QVERIFY(test::SamePixels(d.PreviewView().Bitmap(), before));
            slider->setValue(6);
            expectLightness(before, 6, d.PreviewView().Bitmap());
            slider->setValue(5);
            expectLightness(before, 5, d.PreviewView().Bitmap());
            // Previews never accumulate: each starts again from the photo.
            slider->setValue(-40);
            expectLightness(before, -40, d.PreviewView().Bitmap());
            // Button3 is Cancel.
            test::ClickButton(d, "Button3");
        });
        run("acLightDarkness");
    }

    void lightnessOkUntouchedLightensByTen()
    {
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>(
            [](ParameterDialog& d) { test::ClickButton(d, "Button2"); });
        run("acLightDarkness");
        TIEBitmap expected;
        expected.Assign(before);
        // Ok on the untouched slider applies position 5, i.e. LightenBitmap by 2 * 5 = 10, and
        // leaves one snapshot for Undo.
        LightenBitmap(expected, 10);
        QVERIFY(test::SamePixels(photo(), expected));
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1);
        QVERIFY(m_messages.isEmpty());
    }

    void lightnessOkAtTheEnds_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("colour"); // every channel, or -1: unchanged
        // At the ends the result no longer depends on the photo: every channel becomes 255 or 0,
        // while 0 leaves the pixels as they were.
        QTest::newRow("0 changes nothing") << 0 << -1;
        QTest::newRow("200 white") << 200 << 255;
        QTest::newRow("-200 black") << -200 << 0;
    }

    void lightnessOkAtTheEnds()
    {
        QFETCH(int, position);
        QFETCH(int, colour);
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>([position](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(position);
            test::ClickButton(d, "Button2");
        });
        run("acLightDarkness");
        if (colour < 0) {
            QVERIFY(test::SamePixels(photo(), before));
            return;
        }
        TIEBitmap expected;
        expected.Assign(before);
        // Filled on a copy of the photo so width, height and pixel format match the result.
        expected.Fill(RGBColor(uint8_t(colour), uint8_t(colour), uint8_t(colour)));
        QVERIFY(test::SamePixels(photo(), expected));
    }

    void cancelAfterPreviewsLeavesThePreparedPhotoWithItsSnapshot()
    {
        // A stamp above the photo: the prepare step flattens it in and records the snapshot
        // Undo returns to; Cancel of the dialog keeps exactly that.
        m_doc.View().AddLayer();
        // A second layer, 4 x 4 in one colour, that the command's prepare step has to flatten into
        // the photo.
        TIEBitmap& stamp = m_doc.View().LayerAt(1).Bitmap;
        stamp.Allocate(4, 4, ie24RGB);
        stamp.Fill(RGBColor(1, 2, 3));
        TIEBitmap prepared;
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            // Taken while the dialog shows, i.e. after preparing: the stamp is already flattened
            // and only one layer is left.
            prepared.Assign(photo());
            QCOMPARE(m_doc.View().LayerCount(), 1);
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            slider->setValue(90);
            slider->setValue(-30);
            test::ClickButton(d, "Button3");
        });
        run("acLightDarkness");
        // Cancel keeps the flattened photo, not the one from before the stamp; Undo returns to
        // that same prepared state.
        QVERIFY(test::SamePixels(photo(), prepared));
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1);
        m_doc.Undo();
        QVERIFY(test::SamePixels(photo(), prepared));
    }

    void reopeningShowsTheDefaultAgain()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(-77);
            test::ClickButton(d, "Button2");
        });
        run("acLightDarkness");
        TIEBitmap shown;
        int seen = 0;
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            // Read on the second opening, after Ok at -77, to show that the dialog does not
            // remember the last position.
            seen = d.findChild<QSlider*>("TrackBar1")->value();
            shown.Assign(d.PreviewView().Bitmap());
            test::ClickButton(d, "Button3");
        });
        run("acLightDarkness");
        QCOMPARE(seen, 5);
        QVERIFY(test::SamePixels(shown, photo()));
    }

    void previewButtonRunsOnTheUnchangedPhoto()
    {
        // Mosaic: two previews in a row show only the second; OK then computes afresh from
        // the photo.
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            // Mosaic previews only on Button1, so moving the slider alone leaves the view
            // unchanged.
            slider->setValue(7); // no preview without the button
            QVERIFY(test::SamePixels(d.PreviewView().Bitmap(), before));
            test::ClickButton(d, "Button1");
            slider->setValue(3);
            test::ClickButton(d, "Button1");
            // With blocks of 3 starting at 0, pixel (2, 2) takes block (0, 0)'s blue while (3, 3)
            // starts a new block and keeps its own; a leftover preview at 7 would look different.
            QCOMPARE(d.PreviewView().Bitmap().ReadRGB(2, 2).b, before.ReadRGB(0, 0).b);
            QCOMPARE(d.PreviewView().Bitmap().ReadRGB(3, 3).b, before.ReadRGB(3, 3).b);
            // Previews draw only in the dialog's view; the photo itself stays unchanged until Ok.
            QVERIFY(test::SamePixels(photo(), before));
            slider->setValue(2);
            test::ClickButton(d, "Button2");
        });
        run("acMosac");
        // Ok at 2 computes afresh from the photo: (1, 1) lies in block (0, 0), while (2, 2) starts
        // a block of its own.
        QCOMPARE(photo().ReadRGB(1, 1).b, before.ReadRGB(0, 0).b);
        QCOMPARE(photo().ReadRGB(2, 2).b, before.ReadRGB(2, 2).b);
    }

    void twistPreviewShowsTheBusyCursor()
    {
        // The twist description's call replaced by one that notes the cursor while it runs.
        OperationDef twist = *FindOperationByCommand("acTwist");
        QCursor* during = nullptr;
        Qt::CursorShape shape = Qt::ArrowCursor;
        // Replaces the effect with a function that only records the override cursor present while
        // it runs.
        twist.call = [&](TIEBitmap&, const ParamValues&) {
            during = QApplication::overrideCursor();
            if (during)
                shape = during->shape();
        };
        ParameterDialog d(m_host, twist);
        test::ClickButton(d, "Button1");
        QVERIFY(during);
        QCOMPARE(shape, Qt::WaitCursor);
        // The wait cursor is removed again once the preview has finished.
        QVERIFY(!QApplication::overrideCursor());

        OperationDef mosaic = *FindOperationByCommand("acMosac");
        mosaic.call = twist.call;
        during = nullptr;
        // The same recording function under the mosaic description: its preview runs with no
        // override cursor.
        ParameterDialog m(m_host, mosaic);
        test::ClickButton(m, "Button1");
        QVERIFY(!during);
    }

    void previewShortOfMemoryIsReportedAndShowsThePhoto()
    {
        OperationDef tile = *FindOperationByCommand("acTile");
        // Spoils the preview picture and then fails for lack of memory, so the view has to go back
        // to the photo.
        tile.call = [](TIEBitmap& bmp, const ParamValues&) {
            bmp.Fill(0);
            throw std::bad_alloc();
        };
        ParameterDialog d(m_host, tile);
        test::ClickButton(d, "Button1");
        QVERIFY(test::SamePixels(d.PreviewView().Bitmap(), photo()));
        // The failure reaches the user only through the host's showMessage, with the program name
        // as its caption.
        QCOMPARE(m_messages, QStringList { "Borderlux: Not enough memory to finish the command." });
    }
};

QTEST_MAIN(TestEffectDialogs)
#include "test_effect_dialogs.moc"
