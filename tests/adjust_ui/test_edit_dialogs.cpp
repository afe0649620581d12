// The Edit commands as the window runs them: the Resize dialog, the preview dialog with the
// Rotate page, and the tool windows of Crop, Remove Red Eye and Transparency beside the main
// view. Each test runs the command through the command cycle (RunOperationCommand) on a Photo
// document shown in a TImgVect, as the main window does; the last tests run the real main
// window's commands.

#include "adjust/ui/operation_dialog.h"
#include "adjust/ui/resize_dialog.h"
#include "adjust/ui/rotate_dialog.h"
#include "adjust/ui/selection_tool_dialog.h"
#include "adjust/ui/trans_dialog.h"
#include "app/gui/frm_main.h"
#include "app/gui/main_window_factory.h"
#include "app/photo/photo_document.h"
#include "platform/ui/img_vect.h"
#include "platform/ui/previews.h"
#include "tests/util/qt_dialog_util.h"
#include "tests/util/test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace borderlux;

namespace {

// Scans every top-level widget and keeps the last visible one whose object name matches, cast to
// W. It is null when none is visible or the cast fails, so a hidden tool window counts as gone.
template <class W> W* shownWindow(const char* name)
{
    W* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            found = qobject_cast<W*>(w);
    return found;
}

// Pixel (x, y) holds red x, green y, blue 7 (x and y below 256 where a test reads them).
void coded(TIEBitmap& bmp, int w, int h)
{
    test::MakeRaster(bmp, w, h, test::Coded);
}

// Compares all three channels exactly, reading through ReadRGB.
bool isPixel(const TIEBitmap& bmp, int x, int y, int r, int g, int b)
{
    const TRGB p = bmp.ReadRGB(x, y);
    return p.r == r && p.g == g && p.b == b;
}

// A page of the preview dialog for the dialog's own behaviour: adds `amount` to the blue of
// every pixel; remembers it under "Tint.amount".
class TintPage : public TPreviewsPage {
public:
    // The object name matches the prefix of its memory key. The slider's 0..100 moves all go to
    // Changed, so the dialog hears every change. The dialog computes on that only while Lock
    // Preview is ticked, as the tests show.
    TintPage()
    {
        setObjectName(QStringLiteral("Tint"));
        slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 100);
        connect(slider, &QSlider::valueChanged, this, &TPreviewsPage::Changed);
    }
    // Counts its calls, so a test can prove the dialog never started. It records the source width
    // to show which part of the picture it was given. The amount comes from memory, or is 5 when
    // nothing was remembered.
    void Start(const TPreviewsMemory& memory, const TIEBitmap& source) override
    {
        ++starts;
        sourceWidth = source.Width();
        const auto it = memory.values.find("Tint.amount");
        start = it == memory.values.end() ? 5 : int(it->second);
        slider->setValue(start);
    }
    // Goes back to the value Start chose, not to zero, so Reset after a remembered 20 gives 20 and
    // with no memory gives 5.
    void Reset() override { slider->setValue(start); }
    // Adds the slider value to each blue, capped at 255. On a coded pixel with blue 7 and the
    // slider at 40, blue becomes 47. The second argument is not used.
    void Apply(TIEBitmap& bmp, uint32_t) override
    {
        ++applied;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                bmp.PixelPtr(x, y)->b
                    = uint8_t(std::min(255, bmp.PixelPtr(x, y)->b + slider->value()));
    }
    // Stores the current slider value; the tests show the dialog calls this on OK only.
    void Remember(TPreviewsMemory& memory) const override
    {
        memory.values["Tint.amount"] = slider->value();
    }

    // The counters and sourceWidth are public so the tests can read what the dialog did with the
    // page.
    QSlider* slider = nullptr;
    int start = 0, starts = 0, applied = 0, sourceWidth = 0;
};

} // namespace

// One document, window, view and host serve every test: initTestCase wires them once, and init
// puts the document back to a 64 x 48 coded photo before each test.
class TestEditDialogs : public QObject {
    Q_OBJECT

    // The document outlives the window, whose view shows it to the end.
    PhotoDocument m_doc;
    // Parent of the view, and through m_host.parent the parent of every dialog the commands open.
    QWidget m_window;
    TImgVect* m_view = nullptr;
    // The bundle RunOperationCommand works through: parent, document, view and the message
    // callback.
    OperationHost m_host;
    // Collects "caption: text" from showMessage, so the tests compare messages instead of showing
    // message boxes.
    QStringList m_messages;

    // Layer 0, the bottom layer, is the photo in every test; layers added above it stand for
    // frames or stamps.
    TIEBitmap& photo() { return m_doc.View().LayerAt(0).Bitmap; }

    // Dialog handling must be queued with WhenShown before this, because a modal dialog blocks
    // inside RunOperationCommand. QVERIFY2 returns from run at once if the command is unknown.
    void run(const char* command)
    {
        const OperationDef* def = FindOperationByCommand(command);
        QVERIFY2(def, command);
        RunOperationCommand(m_host, *def, DialogFor(*def));
    }

    // topLevelWidgets returns a list by value, so deleting inside the loop leaves it intact. This
    // keeps a tool window left by one test from being found by shownWindow in the next.
    void closeToolWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TEditToolWindow*>(w))
                delete w;
    }

private slots:
    // The window is shown so geometry, visibility and screen checks hold. The view is bound to the
    // document's layer view before the processor is configured.
    void initTestCase()
    {
        m_view = new TImgVect(&m_window);
        m_view->resize(800, 600);
        m_view->SetLayerView(&m_doc.View());
        m_window.resize(800, 600);
        m_window.show();
        m_doc.StartUpConfigureProcessor();
        m_host.parent = &m_window;
        m_host.document = &m_doc;
        m_host.view = m_view;
        // Records messages instead of showing them, so no modal box can block a test.
        m_host.showMessage = [this](const QString& text, const QString& caption) {
            m_messages << caption + ": " + text;
        };
    }

    // Clears upper layers, selection, snapshots and remembered preview values, so that
    // SnapshotCount, lockPreview and the Tint start value only reflect the current test.
    void init()
    {
        m_doc.View().DeleteUpperLayers();
        m_doc.View().Deselect();
        m_doc.Proc().DiscardAllSnapshots();
        m_doc.Proc().PreviewsMemory() = {};
        m_view->SetZoom(100);
        m_view->SetMouseInteraction(kMouseNone);
        coded(photo(), 64, 48);
        m_messages.clear();
    }

    // Runs even after a failed check, so a tool window that stayed open is still removed.
    void cleanup() { closeToolWindows(); }

    // --- Resize ---------------------------------------------------------------------------

    void resizeKeepsTheProportionFromTheLabels_data()
    {
        // w and h give the photo size; edit names the box typed into (Edit1 width, Edit2 height);
        // other is the text the other box must show.
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        // 768 / 1024 x 800 = 600; 1024 / 768 x 300 = 400; 667 / 1000 x 500 = 333.5, cut.
        QTest::newRow("width of 1024 x 768") << 1024 << 768 << "Edit1"
                                             << "800"
                                             << "600";
        QTest::newRow("height of 1024 x 768") << 1024 << 768 << "Edit2"
                                              << "300"
                                              << "400";
        QTest::newRow("width of 1000 x 667") << 1000 << 667 << "Edit1"
                                             << "500"
                                             << "333";
        // 768 / 1024 x 0 = 0, so the other box shows 0 as well.
        QTest::newRow("zero width") << 1024 << 768 << "Edit1"
                                    << "0"
                                    << "0";
    }

    // The labels show the photo's size and both boxes start empty. The other box is filled with 77
    // first, to show that it is overwritten and not used for the proportion. seen is taken inside
    // the handler because the dialog is gone before run returns.
    void resizeKeepsTheProportionFromTheLabels()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        coded(photo(), w, h);
        QString seen;
        test::WhenShown<TfrmResize>([&](TfrmResize& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Resize"));
            QCOMPARE(d.size(), QSize(371, 160));
            QCOMPARE(d.LabelW->text(), QString::number(w));
            QCOMPARE(d.LabelH->text(), QString::number(h));
            QVERIFY(d.Edit1->text().isEmpty() && d.Edit2->text().isEmpty());
            // Something in the other box is replaced; the labels, not it, give the proportion.
            QLineEdit* typedIn = edit == "Edit1" ? d.Edit1 : d.Edit2;
            QLineEdit* otherBox = edit == "Edit1" ? d.Edit2 : d.Edit1;
            otherBox->setText(QStringLiteral("77"));
            QTest::keyClicks(typedIn, typed);
            seen = otherBox->text();
            // Button2 is the cancel, so the photo keeps its width, as checked after run.
            test::ClickButton(d, "Button2");
        });
        run("acResize");
        QCOMPARE(seen, other);
        QCOMPARE(photo().Width(), w); // cancelled
    }

    // On the 64 x 48 photo, 24 typed as height gives width 64 / 48 x 24 = 32. Button1 accepts, and
    // the corner pixel keeps its coded value 0, 0, 7.
    void resizeOkResizesWithTheLinearFilter()
    {
        test::WhenShown<TfrmResize>([](TfrmResize& d) {
            QTest::keyClicks(d.Edit2, QStringLiteral("24")); // width follows: 32
            test::ClickButton(d, "Button1");
        });
        run("acResize");
        QCOMPARE(photo().Width(), 32);
        QCOMPARE(photo().Height(), 24);
        QVERIFY(isPixel(photo(), 0, 0, 0, 0, 7));
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1); // the prepare step's
        QVERIFY(m_messages.isEmpty());
    }

    // Both boxes empty ends silently; otherwise the message, captioned Borderlux, names the text
    // that failed. With "3x" and an empty height the width is the one named. 99999999999 is beyond
    // the range of a 32-bit int.
    void resizeEndsWithoutChangeOnEmptyOrBadBoxes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        QTest::newRow("height only emptied") << "30"
                                             << ""
                                             << "Borderlux: '' is not a valid integer value";
        QTest::newRow("letters") << "3x"
                                 << ""
                                 << "Borderlux: '3x' is not a valid integer value";
        QTest::newRow("beyond 32 bits") << "99999999999"
                                        << "5"
                                        << "Borderlux: '99999999999' is not a valid integer value";
    }

    // The boxes are filled with setText, not typed, so the proportion logic does not refill them
    // before OK. The photo stays 64 x 48 in every row.
    void resizeEndsWithoutChangeOnEmptyOrBadBoxes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        test::WhenShown<TfrmResize>([&](TfrmResize& d) {
            d.Edit1->setText(width);
            d.Edit2->setText(height);
            test::ClickButton(d, "Button1");
        });
        run("acResize");
        QCOMPARE(photo().Width(), 64);
        QCOMPARE(photo().Height(), 48);
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList { message });
    }

    // With a cleared photo the command gives the Info message and opens no dialog. The zero-time
    // timer would close any modal dialog, so run cannot hang if one did open.
    void resizeOfAnEmptyPhotoIsTheMessage()
    {
        photo().Clear();
        // Should a dialog open, this closes it; the timer goes with the test.
        bool dialog = false;
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* d = QApplication::activeModalWidget()) {
                dialog = true;
                d->close();
            }
        });
        closer.start(0);
        run("acResize");
        QVERIFY(!dialog);
        QCOMPARE(m_messages, QStringList { "Info: Please open a photo to edit)" });
    }

    // --- Rotate and the preview dialog ----------------------------------------------------

    void rotatePageKeepsTheAngleAsItsSliderDoes_data()
    {
        // The slider works in hundredths of a degree over -18000..18000. "200" clamps to 18000 and
        // shows 180. "12.345" cuts to 1234 and shows 12.34. 0.29 as a double times 100 is just
        // under 29 and would cut to 28, yet the slider gets 29. "abc" gives 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above the range") << "200" << 18000 << "180";
        QTest::newRow("below the range") << "-999" << -18000 << "-180";
        QTest::newRow("three decimals") << "12.345" << 1234 << "12.34";
        QTest::newRow("as typed, not its binary value") << "0.29" << 29 << "0.29";
        QTest::newRow("no number") << "abc" << 0 << "0";
    }

    // A fresh page starts at "0". Each key moves the slider while the edit keeps the typed text;
    // Return rewrites the text from the slider, and Angle is the position / 100.
    void rotatePageKeepsTheAngleAsItsSliderDoes()
    {
        QFETCH(QString, typed);
        QFETCH(int, position);
        QFETCH(QString, shown);
        TRotatePage page;
        auto* edit = page.findChild<QLineEdit*>("EditRotate");
        auto* slider = page.findChild<QSlider*>("TrackBarRotate");
        QCOMPARE(slider->minimum(), -18000);
        QCOMPARE(slider->maximum(), 18000);
        QCOMPARE(slider->tickInterval(), 500);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(slider->value(), position);
        QCOMPARE(edit->text(), typed); // the text stays while it is typed
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(page.Angle(), position / 100.0);
    }

    // The frame layer is added above and the photo made current, so only layer 0 turns. With the
    // slider at 9000 (90 degrees) the 64 x 48 photo becomes 48 x 64. New (10, 20) is old (63 - 20,
    // 10) = (43, 10), so red 43 and green 10. No snapshot is kept, and Lock Preview is remembered.
    void rotateCommandTurnsTheCurrentLayerThroughThePreviews()
    {
        // A frame layer above the photo stays as it is: the photo (current) turns alone.
        const int frame = m_doc.View().AddLayer();
        m_doc.View().LayerAt(frame).Bitmap.Fill(RGBColor(1, 2, 3));
        m_doc.View().SetCurrentLayer(0);
        test::WhenShown<TfPreviews>([](TfPreviews& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Previews"));
            const int dpi = int(d.screen()->logicalDotsPerInch());
            // The size scales from 96 dpi: at 144 dpi it is 536 x 144 / 96 = 804 wide.
            QCOMPARE(d.size(), QSize(536 * dpi / 96, 421 * dpi / 96));
            // Lock Preview ticked by the command, so no Preview button.
            QVERIFY(d.findChild<QCheckBox*>("chkLockPreview")->isChecked());
            QVERIFY(d.findChild<QPushButton*>("btnPreview")->isHidden());
            auto* page = qobject_cast<TRotatePage*>(d.ActivePage());
            QVERIFY(page);
            page->findChild<QSlider*>("TrackBarRotate")->setValue(9000);
            // The preview follows at once.
            QCOMPARE(d.ResultView().Bitmap().Width(), 48);
            test::ClickButton(d, "btnOK");
        });
        run("acRotate");
        QCOMPARE(m_doc.View().LayerCount(), 2);
        QCOMPARE(photo().Width(), 48);
        QCOMPARE(photo().Height(), 64);
        // One counter-clockwise quarter turn: new (x, y) = old (63 - y, x).
        QVERIFY(isPixel(photo(), 10, 20, 43, 10, 7));
        QVERIFY(photo().HasAlphaPlane());
        QCOMPARE(m_doc.View().LayerAt(frame).Bitmap.Width(), 64);
        QCOMPARE(m_doc.Proc().SnapshotCount(), 0);
        QVERIFY(m_doc.Proc().PreviewsMemory().lockPreview);
    }

    // With no angle the ticked box only mirrors the photo. New (0, 5) is old (63, 5), and the
    // alpha plane is fully opaque.
    void rotateWithHorizontallyAndNoAngleOnlyMirrors()
    {
        test::WhenShown<TfPreviews>([](TfPreviews& d) {
            d.ActivePage()->findChild<QCheckBox*>("CheckBox3")->setChecked(true);
            test::ClickButton(d, "btnOK");
        });
        run("acRotate");
        QCOMPARE(photo().Width(), 64);
        QVERIFY(isPixel(photo(), 0, 5, 63, 5, 7));
        QVERIFY(photo().ExistingAlphaPlane()->FullyOpaque());
    }

    // Cancel at 30 degrees leaves every pixel in place, yet the photo keeps the alpha plane the
    // command added.
    void rotateCancelLeavesThePhotoWithItsNewAlphaPlane()
    {
        test::WhenShown<TfPreviews>([](TfPreviews& d) {
            d.ActivePage()->findChild<QSlider*>("TrackBarRotate")->setValue(3000);
            test::ClickButton(d, "btnCancel");
        });
        run("acRotate");
        QCOMPARE(photo().Width(), 64);
        QVERIFY(isPixel(photo(), 10, 20, 10, 20, 7));
        QVERIFY(photo().HasAlphaPlane());
    }

    // Three runs of the dialog share proc's memory. Cancel stores nothing: no lock, no values, and
    // blue stays 7. OK with 20 and the lock ticked tints the photo to 7 + 20 = 27 and stores both.
    // The third run opens locked at 20 and previews the tinted photo: 27 + 20 = 47.
    void previewsRememberLockPreviewAndPageValuesOnOkOnly()
    {
        TImgProc& proc = m_doc.Proc();
        TintPage page;
        TPreviewsPage* pages[] = { &page };
        // Unlocked: the Preview button computes; Reset goes back to the start value.
        test::WhenShown<TfPreviews>([&](TfPreviews& d) {
            QVERIFY(!d.findChild<QCheckBox*>("chkLockPreview")->isChecked());
            auto* preview = d.findChild<QPushButton*>("btnPreview");
            QVERIFY(!preview->isHidden());
            QCOMPARE(page.slider->value(), 5);
            page.slider->setValue(40);
            QCOMPARE(page.applied, 0); // not locked: nothing computed yet
            preview->click();
            // The Preview click computes 7 + 40 = 47 from the untinted photo.
            QCOMPARE(int(d.ResultView().Bitmap().ReadRGB(0, 0).b), 47);
            test::ClickButton(d, "btnReset");
            QCOMPARE(page.slider->value(), 5);
            page.slider->setValue(20);
            d.findChild<QCheckBox*>("chkLockPreview")->setChecked(true);
            QVERIFY(preview->isHidden());
            test::ClickButton(d, "btnCancel");
        });
        QVERIFY(!DoPreviews(proc, pages, &m_window));
        QVERIFY(!proc.PreviewsMemory().lockPreview);
        QVERIFY(proc.PreviewsMemory().values.empty());
        QCOMPARE(int(photo().ReadRGB(0, 0).b), 7);

        test::WhenShown<TfPreviews>([&](TfPreviews& d) {
            page.slider->setValue(20);
            d.findChild<QCheckBox*>("chkLockPreview")->setChecked(true);
            test::ClickButton(d, "btnOK");
        });
        QVERIFY(DoPreviews(proc, pages, &m_window));
        QCOMPARE(int(photo().ReadRGB(0, 0).b), 27);
        QVERIFY(proc.PreviewsMemory().lockPreview);
        QCOMPARE(proc.PreviewsMemory().values.at("Tint.amount"), 20.0);

        // The next use opens locked, with the remembered value, its preview shown.
        test::WhenShown<TfPreviews>([&](TfPreviews& d) {
            QCOMPARE(page.slider->value(), 20);
            QCOMPARE(int(d.ResultView().Bitmap().ReadRGB(0, 0).b), 47);
            test::ClickButton(d, "btnCancel");
        });
        // Only the open state of the third run is checked, so the result of this call is ignored.
        DoPreviews(proc, pages, &m_window);
    }

    // The inclusive rectangle 10..19 by 5..14 is 10 pixels wide, and the source view starts at
    // photo (10, 5). On OK the default tint of 5 turns blue 7 into 12 inside it. (9, 5) and (20,
    // 14) lie just outside and keep 7.
    void previewsWorkOnTheSelectedRectangle()
    {
        TintPage page;
        TPreviewsPage* pages[] = { &page };
        m_doc.View().SelectRect(10, 5, 19, 14);
        test::WhenShown<TfPreviews>([&](TfPreviews& d) {
            QCOMPARE(d.SourceView().Bitmap().Width(), 10);
            QVERIFY(isPixel(d.SourceView().Bitmap(), 0, 0, 10, 5, 7));
            test::ClickButton(d, "btnOK");
        });
        QVERIFY(DoPreviews(m_doc.Proc(), pages, &m_window));
        QCOMPARE(page.sourceWidth, 10);
        QVERIFY(isPixel(photo(), 10, 5, 10, 5, 12));
        QVERIFY(isPixel(photo(), 9, 5, 9, 5, 7));
        QVERIFY(isPixel(photo(), 20, 14, 20, 14, 7));
    }

    // DoPreviews returns false on a 1 x 1 picture before Start is ever called on a page.
    void previewsDoNotOpenOnAOnePixelPicture()
    {
        coded(photo(), 1, 1);
        TintPage page;
        TPreviewsPage* pages[] = { &page };
        QVERIFY(!DoPreviews(m_doc.Proc(), pages, &m_window));
        QCOMPARE(page.starts, 0);
    }

    // --- Crop and red-eye -----------------------------------------------------------------

    void cropStartsWithTheMiddleAndOkCrops()
    {
        // The selection starts on the middle half: left 400 / 4 = 100, top 300 / 4 = 75, right 100
        // + 200 - 1 = 299, bottom 75 + 150 - 1 = 224.
        coded(photo(), 400, 300);
        const int frame = m_doc.View().AddLayer(); // flattened by the prepare step
        m_doc.View().LayerAt(frame).Visible = false;
        run("acCrop");
        QCOMPARE(m_doc.View().LayerCount(), 1);
        auto* crop = shownWindow<TfrmCrop>("TfrmCrop");
        QVERIFY(crop);
        QCOMPARE(crop->windowTitle(), QStringLiteral("Info"));
        QCOMPARE(
            crop->Label1->text(), QStringLiteral("Select area to crop,\nThen click button [Ok]"));
        QVERIFY(crop->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!crop->isModal());
        // The tool window is non-modal, stays on top, and sits 100 pixels below the screen top, 30
        // pixels in from its right edge.
        QCOMPARE(crop->size(), QSize(199, 90));
        const QRect screen = crop->screen()->geometry();
        QCOMPARE(crop->frameGeometry().top(), screen.top() + 100);
        QCOMPARE(crop->frameGeometry().right() + 1, screen.right() + 1 - 30);
        QCOMPARE(m_view->MouseInteraction(), TMouseInteraction(miSelect));
        QCOMPARE(m_view->SelectionOptions(),
            TIESelectionOptions(iesoAnimated | iesoSizeable | iesoMoveable | iesoMarkOuter));
        QVERIFY(m_doc.View().HasSelection());
        QCOMPARE(m_doc.View().SelectionRect(), (IERect { 100, 75, 299, 224 }));

        // The close box does nothing.
        crop->close();
        QVERIFY(crop->isVisible());

        // QPointer clears when the window is destroyed; QTRY_VERIFY runs the event loop until it
        // does.
        QPointer<TfrmCrop> gone(crop);
        test::ClickButton(*crop, "Button1");
        QCOMPARE(photo().Width(), 200);
        QCOMPARE(photo().Height(), 150);
        // The cropped (0, 0) is the old (100, 75).
        QVERIFY(isPixel(photo(), 0, 0, 100, 75, 7));
        QVERIFY(!m_doc.View().HasSelection());
        QCOMPARE(m_view->MouseInteraction(), kMouseNone);
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1);
    }

    // The corner is W / 4 with halves rounded to even and the extent W / 2: 10 gives 2.5 -> 2 and
    // extent 5; 14 gives 3.5 -> 4 and extent 7.
    void cropSelectionRoundsHalvesToEven_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("extent");
        QTest::newRow("W = 10: 2.5 -> 2, extent 5") << 10 << 2 << 5;
        QTest::newRow("W = 14: 3.5 -> 4, extent 7") << 14 << 4 << 7;
    }

    void cropSelectionRoundsHalvesToEven()
    {
        QFETCH(int, w);
        QFETCH(int, left);
        QFETCH(int, extent);
        // A square photo, so top follows the same rule as left.
        coded(photo(), w, w);
        run("acCrop");
        const IERect r = m_doc.View().SelectionRect();
        QCOMPARE(r.left, left);
        QCOMPARE(r.top, left);
        QCOMPARE(r.right - r.left + 1, extent);
        QCOMPARE(r.bottom - r.top + 1, extent);
    }

    // The red 4 x 4 layer is flattened into the photo before the window opens, so after cancel
    // there is one layer. It shows red at (1, 1) while (10, 10) keeps its coded value.
    void cropCancelLeavesThePhotoFlattenedAndUnselected()
    {
        const int frame = m_doc.View().AddLayer();
        TIELayer& layer = m_doc.View().LayerAt(frame);
        layer.Bitmap.Allocate(4, 4, ie24RGB);
        layer.Bitmap.Fill(RGBColor(255, 0, 0));
        run("acCrop");
        auto* crop = shownWindow<TfrmCrop>("TfrmCrop");
        QVERIFY(crop);
        test::ClickButton(*crop, "Button2");
        QCOMPARE(m_doc.View().LayerCount(), 1);
        QCOMPARE(photo().Width(), 64);
        QVERIFY(isPixel(photo(), 1, 1, 255, 0, 0)); // the layer is in the photo now
        QVERIFY(isPixel(photo(), 10, 10, 10, 10, 7));
        QVERIFY(!m_doc.View().HasSelection());
        QCOMPARE(m_view->MouseInteraction(), kMouseNone);
    }

    // OK without a selection gives the message, leaves the window open and does not crop.
    void cropOkWithoutASelectionIsTheMessage()
    {
        run("acCrop");
        auto* crop = shownWindow<TfrmCrop>("TfrmCrop");
        QVERIFY(crop);
        m_doc.View().Deselect();
        test::ClickButton(*crop, "Button1");
        QCOMPARE(m_messages, QStringList { "Info: Please select area first" });
        QVERIFY(crop->isVisible());
        QCOMPARE(photo().Width(), 64);
    }

    // The bitmap rectangle at (5, 6), 3 x 2, maps through client coordinates to the inclusive 5..7
    // by 6..7. Only pixels inside change; (8, 7) to the right and (5, 5) above keep 200, 50, 50.
    void redEyeChangesTheSelectionOnly()
    {
        photo().Fill(RGBColor(200, 50, 50));
        run("acRemoveRedEye");
        auto* window = shownWindow<TfrmRemoveRedEye>("TfrmRemoveRedEye");
        QVERIFY(window);
        QCOMPARE(window->Label1->text(),
            QStringLiteral("Select area to remove red eye,\nThen click button [Ok]"));
        // The user's own selection, made on the view.
        m_view->SelectClientRect(m_view->BitmapRectToClient(QRect(5, 6, 3, 2)).toRect());
        QCOMPARE(m_doc.View().SelectionRect(), (IERect { 5, 6, 7, 7 }));
        test::ClickButton(*window, "Button1");
        QVERIFY(isPixel(photo(), 5, 6, 0, 38, 25));
        QVERIFY(isPixel(photo(), 7, 7, 0, 38, 25));
        QVERIFY(isPixel(photo(), 8, 7, 200, 50, 50));
        QVERIFY(isPixel(photo(), 5, 5, 200, 50, 50));
        QVERIFY(!m_doc.View().HasSelection());
        QCOMPARE(m_view->MouseInteraction(), kMouseNone);
    }

    // --- Transparency ---------------------------------------------------------------------

    void transparencyActsOnTheLayerCurrentAtEachChange()
    {
        // The added layer is the current one when the window opens, so the first change goes to
        // it.
        const int stamp = m_doc.View().AddLayer();
        m_doc.View().LayerAt(stamp).Transparency = 100;
        run("acTrans");
        auto* trans = shownWindow<TfrmTrans>("TfrmTrans");
        QVERIFY(trans);
        QCOMPARE(trans->windowTitle(), QStringLiteral("frmTrans"));
        QCOMPARE(trans->size(), QSize(245, 80));
        // The slider shows 255 though the layer holds 100, and opening writes nothing back.
        QCOMPARE(trans->TrackBar2->value(), 255); // whatever the layer holds
        QCOMPARE(m_doc.View().LayerAt(stamp).Transparency, 100); // opening changes nothing

        trans->TrackBar2->setValue(0);
        QCOMPARE(m_doc.View().LayerCount(), 2); // hidden, not removed
        QCOMPARE(m_doc.View().LayerAt(stamp).Transparency, 0);
        TIEBitmap shown;
        m_doc.View().RenderLayersTo(shown);
        // At transparency 0 the stamp is kept but not drawn, so the render shows the photo's coded
        // (1, 1).
        QVERIFY(isPixel(shown, 1, 1, 1, 1, 7)); // the photo shows through

        // The window acts on whichever layer is current at each change: after this, 128 goes to
        // the photo and the stamp keeps 0.
        m_doc.View().SetCurrentLayer(0);
        trans->TrackBar2->setValue(128);
        QCOMPARE(photo().Width(), 64);
        QCOMPARE(m_doc.View().LayerAt(0).Transparency, 128);
        QCOMPARE(m_doc.View().LayerAt(stamp).Transparency, 0);

        test::ClickButton(*trans, "Button1");
        QVERIFY(trans->isHidden());
        // shownWindow looks only at visible windows, so the hidden window no longer counts.
        QVERIFY(shownWindow<TfrmTrans>("TfrmTrans") == nullptr);
    }

    // --- The main window's commands -------------------------------------------------------

    void theWindowsCommandsReachItsView()
    {
        // Builds the real main window with its own startup context and hooks instead of the test's
        // document and view.
        StartupContext context;
        context.programFolder = QCoreApplication::applicationDirPath() + "/";
        context.userDataFolder
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Borderlux/";
        context.arguments = QStringList { "borderlux" };
        TfrmMain window(context);
        WireSubsystemCommands(window);
        StartupHooks hooks = window.OwnStartupHooks();
        hooks.blankMainView();
        hooks.configureMainProcessor();
        hooks.lockPhotoLayer();
        window.show();
        // Crop's middle of 40 x 20 is left 10, top 5, right 10 + 20 - 1 = 29, bottom 5 + 10 - 1 =
        // 14, so OK leaves 20 x 10.
        coded(window.Photo().View().LayerAt(0).Bitmap, 40, 20);
        window.ImgView_Main()->SetZoom(100);

        window.Command("acCrop")->trigger();
        auto* crop = shownWindow<TfrmCrop>("TfrmCrop");
        QVERIFY(crop);
        QCOMPARE(window.ImgView_Main()->MouseInteraction(), TMouseInteraction(miSelect));
        QCOMPARE(window.Photo().View().SelectionRect(), (IERect { 10, 5, 29, 14 }));
        test::ClickButton(*crop, "Button1");
        QCOMPARE(window.Photo().View().Bitmap().Width(), 20);

        // The 20 x 10 photo turns to 10 wide. New (9, 0) holds the cropped (0, 0), which is the
        // original (10, 5).
        window.Command("acFlipRight")->trigger();
        QCOMPARE(window.Photo().View().Bitmap().Width(), 10);
        QVERIFY(isPixel(window.Photo().View().Bitmap(), 9, 0, 10, 5, 7));
        closeToolWindows();
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot in turn.
QTEST_MAIN(TestEditDialogs)
#include "test_edit_dialogs.moc"
