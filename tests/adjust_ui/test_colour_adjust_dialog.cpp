// The Color Adjust command as the window runs it: the preview dialog with its eight pages on a
// Photo document shown in a TImgVect, run through the command cycle (RunOperationCommand).
// What the pages' operations compute is tested with the algorithms (tests/adjust); here: the
// pages, their controls and first values, edit boxes and sliders, what OK writes back and
// remembers, and that Cancel changes nothing.

#include "adjust/ui/colour_pages.h"
#include "adjust/ui/equalization_page.h"
#include "adjust/ui/fft_page.h"
#include "adjust/ui/operation_dialog.h"
#include "app/photo/photo_document.h"
#include "platform/ui/img_vect.h"
#include "platform/ui/previews.h"
#include "tests/util/qt_dialog_util.h"
#include "tests/util/test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace borderlux;

namespace {

// Runs `act` on the preview dialog once it is shown.
void whenShown(std::function<void(TfPreviews&)> act)
{
    // Each test arms this callback before run(), and each callback ends with OK or Cancel so the
    // dialog closes.
    test::WhenShown<TfPreviews>(std::move(act));
}

void click(QWidget& w, const char* button)
{
    test::ClickButton(w, QString::fromLatin1(button));
}

QTabWidget* tabs(TfPreviews& d)
{
    // The pages live in the tab widget named PageControl1. The result is null if the dialog has no
    // such widget.
    return d.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
}

// Shows the page captioned `caption` and returns it as P.
template <class P> P* page(TfPreviews& d, const QString& caption)
{
    // Selecting the tab is part of the lookup. The page fetched last is the active one when OK is
    // pressed, which decides what OK applies. Returns null for an unknown caption, or when
    // qobject_cast finds that the page is not a P.
    QTabWidget* t = tabs(d);
    for (int i = 0; i < t->count(); ++i)
        if (t->tabText(i) == caption) {
            t->setCurrentIndex(i);
            return qobject_cast<P*>(t->widget(i));
        }
    return nullptr;
}

QSlider* slider(QWidget* w, const char* name)
{
    return w->findChild<QSlider*>(QString::fromLatin1(name));
}

QLineEdit* edit(QWidget* w, const char* name)
{
    return w->findChild<QLineEdit*>(QString::fromLatin1(name));
}

bool isPixel(const TIEBitmap& bmp, int x, int y, int r, int g, int b)
{
    // Requires an exact match on all three channels.
    const TRGB p = bmp.ReadRGB(x, y);
    return p.r == r && p.g == g && p.b == b;
}

std::vector<std::string> keysOf(const TPreviewsMemory& m)
{
    // Keys come out in the container's iteration order, and the expected lists are written in that
    // same order.
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.values)
        keys.push_back(k);
    return keys;
}

} // namespace

class TestColourAdjustDialog : public QObject {
    Q_OBJECT

    PhotoDocument m_doc; // outlives the window: the view inside it refers to the document
    // Parent of the view. Qt deletes the TImgVect along with the window, so m_view is a non-owning
    // pointer.
    QWidget m_window;
    TImgVect* m_view = nullptr;
    // Filled in by initTestCase with the window, document and view that the command runs against.
    OperationHost m_host;

    // The bottom layer's raster, which every test edits and checks.
    TIEBitmap& photo() { return m_doc.View().LayerAt(0).Bitmap; }
    // The values the dialog remembers between uses, kept on the document's processor.
    TPreviewsMemory& memory() { return m_doc.Proc().PreviewsMemory(); }

    void run()
    {
        // Looks up Color Adjust by its command name. If it is missing, QVERIFY returns from run()
        // before any dialog opens.
        const OperationDef* def = FindOperationByCommand("acAdjustColor");
        QVERIFY(def);
        RunOperationCommand(m_host, *def, DialogFor(*def));
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests. The view shows the document's layer view inside a shown
        // window, and that window also serves as the dialogs' parent.
        m_view = new TImgVect(&m_window);
        m_view->SetLayerView(&m_doc.View());
        m_window.resize(640, 480);
        m_window.show();
        m_doc.StartUpConfigureProcessor();
        m_host.parent = &m_window;
        m_host.document = &m_doc;
        m_host.view = m_view;
    }

    void init()
    {
        // Runs before each test so every dialog opens on a known state: one layer, no selection,
        // no snapshots and nothing remembered. Every page therefore shows its first values.
        m_doc.View().DeleteUpperLayers();
        m_doc.View().Deselect();
        m_doc.Proc().DiscardAllSnapshots();
        memory() = {};
        // Red x, green y, blue 7.
        test::MakeRaster(photo(), 40, 30, test::Coded);
    }

    void pagesInOrderWithTheirFirstValues()
    {
        whenShown([](TfPreviews& d) {
            QTabWidget* t = tabs(d);
            QStringList captions;
            for (int i = 0; i < t->count(); ++i)
                captions << t->tabText(i);
            QCOMPARE(captions,
                (QStringList { "Contrast", "HSV", "HSL", "RGB", "Equalization", "FFT",
                    "Gamma Correction", "Sharpen" }));
            // The dialog opens on Contrast.
            QCOMPARE(t->currentIndex(), 0);

            struct Slider {
                const char* page;
                const char* name;
                int min, max, value;
            };
            const Slider sliders[] = {
                { "Contrast", "TrackBarContrast", -100, 100, 0 },
                { "Contrast", "TrackBarBrightness", -100, 100, 0 },
                { "HSV", "TrackBarHue", -180, 180, 0 },
                { "HSV", "TrackBarSaturation", -100, 100, 0 },
                { "HSV", "TrackBarValue", -100, 100, 0 },
                { "HSL", "TrackBarHue", -180, 180, 0 },
                { "HSL", "TrackBarLuminosity", -100, 100, 0 },
                { "RGB", "TrackBarRed", -255, 255, 0 },
                { "RGB", "TrackBarBlue", -255, 255, 0 },
                { "Gamma Correction", "TrackBarGamma", 1, 100, 10 },
                { "Sharpen", "TrackBarAmplitude", 1, 50, 1 },
            };
            for (const Slider& s : sliders) {
                QWidget* p = page<QWidget>(d, QString::fromLatin1(s.page));
                QSlider* sl = slider(p, s.name);
                QVERIFY2(sl, s.name);
                QCOMPARE(sl->minimum(), s.min);
                QCOMPARE(sl->maximum(), s.max);
                QCOMPARE(sl->value(), s.value);
            }
            auto* contrast = page<TContrastPage>(d, "Contrast");
            QCOMPARE(edit(contrast, "EditContrast")->text(), QStringLiteral("0"));
            // Means of the picture: red 0..39 -> 19, green 0..29 -> 14, blue 7.
            QCOMPARE(contrast->Means().r, 19);
            QCOMPARE(contrast->Means().g, 14);
            QCOMPARE(contrast->Means().b, 7);

            auto* gamma = page<TGammaPage>(d, "Gamma Correction");
            // Gamma's box shows the slider value over ten, so the first value 10 reads 1.0. The
            // box cannot be typed into.
            QCOMPARE(edit(gamma, "EditGamma")->text(), QStringLiteral("1.0"));
            QVERIFY(edit(gamma, "EditGamma")->isReadOnly());
            QCOMPARE(gamma->Channels(), unsigned(gcAll));

            auto* sharpen = page<TSharpenPage>(d, "Sharpen");
            QCOMPARE(sharpen->WindowBox()->minimum(), 1);
            QCOMPARE(sharpen->WindowBox()->maximum(), 64);
            QCOMPARE(sharpen->WindowSize(), 4);

            auto* eq = page<TEqualizationPage>(d, "Equalization");
            QCOMPARE(eq->Params(), EqualizeParams {});
            QVERIFY(!eq->EqualizeButton()->isChecked());
            QCOMPARE(eq->Channels()->count(), 4);
            QCOMPARE(eq->Channels()->item(3)->text(), QStringLiteral("Gray"));
            QCOMPARE(eq->Channels()->item(3)->checkState(), Qt::Checked);
            QCOMPARE(eq->Channels()->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(eq->ThresholdRuler()->Low(), 0);
            QCOMPARE(eq->ThresholdRuler()->High(), 255);
            QCOMPARE(eq->Histogram()->Count(2, 7), 40 * 30); // blue is 7 everywhere

            auto* fft = page<TFftPage>(d, "FFT");
            QVERIFY(fft->GrayScale());
            QVERIFY(!fft->Spectrum()->HasMarks());
            QCOMPARE(fft->Spectrum()->Marks().Width(), 64); // 40 x 30 in a 64 x 64 square
            click(d, "btnCancel");
        });
        run();
        // Cancel on a first use leaves nothing remembered.
        QVERIFY(memory().values.empty());
    }

    void editBoxesAndSlidersFollowEachOther_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        // Each row gives the page caption, the box name, the text typed over the box, and the
        // slider value expected after it. Text beyond the range ends at the slider's limit. Text
        // that is no number ends at 0 for brightness and at 1, the minimum, for amplitude.
        QTest::newRow("contrast") << "Contrast"
                                  << "EditContrast"
                                  << "-37" << -37;
        QTest::newRow("contrast beyond the range") << "Contrast"
                                                   << "EditContrast"
                                                   << "250" << 100;
        QTest::newRow("brightness no number") << "Contrast"
                                              << "EditBrightness"
                                              << "abc" << 0;
        QTest::newRow("amplitude no number") << "Sharpen"
                                             << "EditAmplitude"
                                             << "x" << 1;
        QTest::newRow("amplitude") << "Sharpen"
                                   << "EditAmplitude"
                                   << "33" << 33;
    }

    void editBoxesAndSlidersFollowEachOther()
    {
        QFETCH(QString, caption);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, value);
        whenShown([&](TfPreviews& d) {
            auto* p = page<TSliderPage>(d, caption);
            QLineEdit* e = p->findChild<QLineEdit*>(box);
            QVERIFY(e);
            // Brightness is the second slider on the Contrast page, and every other box here
            // belongs to the first slider.
            QSlider* s = p->SliderAt(box.endsWith("Brightness") ? 1 : 0);
            // 5 is a starting value that no row expects, so the checks below see a change.
            s->setValue(5);
            QCOMPARE(e->text(), QStringLiteral("5")); // the box follows the slider
            e->selectAll();
            QTest::keyClicks(e, typed);
            // The slider follows while the user types, but the box keeps the raw text, such as
            // 250, until Return rewrites it to the clamped value, 100.
            QCOMPARE(s->value(), value);
            QCOMPARE(e->text(), typed); // kept while typed
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(e->text(), QString::number(value));
            click(d, "btnCancel");
        });
        run();
    }

    void windowSizeTakesAnyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "9" << 9;
        // Text that is no number ends the window size at 2, and anything beyond 64 is held at the
        // maximum.
        QTest::newRow("no number") << "zz" << 2;
        QTest::newRow("beyond the range") << "99" << 64;
    }

    void windowSizeTakesAnyText()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        whenShown([&](TfPreviews& d) {
            auto* p = page<TSharpenPage>(d, "Sharpen");
            QSpinBox* box = p->WindowBox();
            // Focus and selectAll make the typed text replace the box's current 4.
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(p->WindowSize(), value);
            click(d, "btnCancel");
        });
        run();
    }

    void cancelAfterPreviewsChangesNothing()
    {
        // A remembered hue of 40 lets the test check that the HSV page opens with it and that
        // Cancel keeps it.
        memory().values["HSV.Hue"] = 40;
        const TPreviewsMemory before = memory();
        TIEBitmap original;
        original.Assign(photo());
        whenShown([](TfPreviews& d) {
            auto* contrast = page<TContrastPage>(d, "Contrast");
            contrast->SliderAt(0)->setValue(-100);
            click(d, "btnPreview");
            // Contrast −100 turns each channel into its mean, so the preview's (0, 0) is 19, 14, 7
            // while the photo keeps its own values.
            QVERIFY(isPixel(d.ResultView().Bitmap(), 0, 0, 19, 14, 7));
            auto* hsv = page<THsvPage>(d, "HSV");
            QCOMPARE(hsv->ValueAt(0), 40);
            hsv->SliderAt(0)->setValue(-90);
            // Lock Preview and the RGB change come after the last preview, and Cancel must forget
            // both.
            d.findChild<QCheckBox*>("chkLockPreview")->setChecked(true);
            page<TRgbPage>(d, "RGB")->SliderAt(0)->setValue(100);
            click(d, "btnCancel");
        });
        run();
        // Neither the photo nor the remembered keys change, and Lock Preview is not kept.
        QVERIFY(test::SamePixels(photo(), original));
        QCOMPARE(keysOf(memory()), keysOf(before));
        QCOMPARE(memory().values.at("HSV.Hue"), 40.0);
        QVERIFY(!memory().lockPreview);
    }

    void okAppliesTheActivePageAndRemembersTheShownPages()
    {
        whenShown([](TfPreviews& d) {
            // Shown but not active at OK: remembered, not applied.
            page<THsvPage>(d, "HSV")->SliderAt(0)->setValue(120);
            auto* gamma = page<TGammaPage>(d, "Gamma Correction");
            gamma->SliderAt(0)->setValue(20);
            // Gamma shows the slider value over ten, so 20 reads 2.0.
            QCOMPARE(gamma->findChild<QLineEdit*>("EditGamma")->text(), QStringLiteral("2.0"));
            gamma->ChannelList()->item(2)->setCheckState(Qt::Unchecked);
            // Contrast is fetched last, so it is the active page at OK and the only page applied.
            auto* contrast = page<TContrastPage>(d, "Contrast");
            edit(contrast, "EditContrast")->selectAll();
            QTest::keyClicks(edit(contrast, "EditContrast"), QStringLiteral("-100"));
            contrast->SliderAt(1)->setValue(20);
            click(d, "btnOK");
        });
        run();
        // Contrast -100 makes each channel its mean; brightness adds 20.
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 39, 29 }, { 17, 4 } })
            QVERIFY(isPixel(photo(), x, y, 39, 34, 27));
        QCOMPARE(m_doc.Proc().SnapshotCount(), 0); // nothing for Undo to restore
        // Every value of each page that was shown is kept, including HSV's untouched saturation
        // and value. Gamma's unticked channel is not kept.
        const std::vector<std::string> keys { "Contrast.Brightness", "Contrast.Contrast",
            "Gamma Correction.Gamma", "HSV.Hue", "HSV.Saturation", "HSV.Value" };
        QCOMPARE(keysOf(memory()), keys);

        // The next use opens with them; gamma's channels are all ticked again; HSL was not
        // shown and keeps its first values. Gamma on the red and green of 64 grey: 128.
        test::MakeSolid(photo(), 8, 8, test::Rgb(64, 64, 64));
        whenShown([](TfPreviews& d) {
            // Reopening starts on Contrast again, not on the page that was active at the last OK.
            QCOMPARE(tabs(d)->currentIndex(), 0);
            auto* contrast = page<TContrastPage>(d, "Contrast");
            QCOMPARE(contrast->ValueAt(0), -100);
            QCOMPARE(contrast->EditAt(1)->text(), QStringLiteral("20"));
            QCOMPARE(page<THsvPage>(d, "HSV")->ValueAt(0), 120);
            QCOMPARE(page<THslPage>(d, "HSL")->ValueAt(0), 0);
            auto* gamma = page<TGammaPage>(d, "Gamma Correction");
            QCOMPARE(gamma->ValueAt(0), 20);
            QCOMPARE(gamma->Channels(), unsigned(gcAll));
            gamma->ChannelList()->item(1)->setCheckState(Qt::Unchecked);
            click(d, "btnOK");
        });
        run();
        // Gamma, fetched last, is the page applied: 255 × (64 / 255)^(1/2) = 127.75, which rounds
        // to 128 on red and blue. Green, unticked as item 1, stays 64.
        QVERIFY(isPixel(photo(), 3, 3, 128, 64, 128));
    }

    void gammaRunsInTheFrameAsGammaCorrect()
    {
        // The main view takes no snapshot; a processor that does captions it with the name of
        // the gamma operation, not the page's caption.
        m_doc.Proc().SetAutoUndo(true);
        whenShown([](TfPreviews& d) {
            page<TGammaPage>(d, "Gamma Correction")->SliderAt(0)->setValue(20);
            click(d, "btnOK");
        });
        run();
        m_doc.Proc().SetAutoUndo(false);
        // Auto-undo is switched back off before the checks, so later tests see no snapshots.
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1);
        QCOMPARE(m_doc.Proc().SnapshotCaption(0), std::string("GammaCorrect"));
    }

    void resetGoesBackToTheOpeningValues()
    {
        // Reset goes back to the values the dialog opened with: the remembered −12 for green and
        // the first value 0 for blue, not to first values throughout.
        memory().values["RGB.Green"] = -12;
        whenShown([](TfPreviews& d) {
            auto* rgb = page<TRgbPage>(d, "RGB");
            rgb->SliderAt(1)->setValue(70);
            rgb->SliderAt(2)->setValue(9);
            click(d, "btnReset");
            QCOMPARE(rgb->ValueAt(1), -12);
            QCOMPARE(rgb->ValueAt(2), 0);
            click(d, "btnCancel");
        });
        run();
    }

    void equalizationGripsSetTheTickedChannels()
    {
        whenShown([](TfPreviews& d) {
            auto* eq = page<TEqualizationPage>(d, "Equalization");
            // Red alone: its lower threshold.
            eq->Channels()->item(3)->setCheckState(Qt::Unchecked);
            eq->Channels()->item(0)->setCheckState(Qt::Checked);
            eq->ThresholdRuler()->MoveGrip(0, 20);
            QCOMPARE(eq->Params().lowThreshold, (ChannelTriple { 20, 0, 0 }));
            // The high grip moved below the low one pushes it along.
            eq->ThresholdRuler()->MoveGrip(1, 10);
            QCOMPARE(eq->Params().lowThreshold, (ChannelTriple { 10, 0, 0 }));
            QCOMPARE(eq->Params().highThreshold, (ChannelTriple { 10, 255, 255 }));
            QCOMPARE(eq->ThresholdRuler()->Low(), 10);
            // Gray: all three; the rulers show red's values when it is ticked too.
            eq->Channels()->item(3)->setCheckState(Qt::Checked);
            eq->LevelsRuler()->MoveGrip(1, 200);
            QCOMPARE(eq->Params().highLevel, (ChannelTriple { 200, 200, 200 }));
            eq->ThresholdRuler()->MoveGrip(1, 255);
            eq->ThresholdRuler()->MoveGrip(0, 5);
            // With Gray ticked, a grip moves all three channels, overwriting red's earlier
            // threshold of 10.
            QCOMPARE(eq->Params().lowThreshold, (ChannelTriple { 5, 5, 5 }));
            click(d, "btnOK");
        });
        run();
        // Values up to 5 become 0, then the levels stretch 0..200 onto 0..255:
        // B(u) = Round(u / 200 x 255); red 4 -> 0, red 20 -> 26, green 10 -> 13 (12.75), blue 7
        // -> 9 (8.925).
        QVERIFY(isPixel(photo(), 4, 0, 0, 0, 9));
        QVERIFY(isPixel(photo(), 20, 10, 26, 13, 9));
        // 5 is the low threshold set on all three channels and 200 is the high level. Equalize
        // stays 0 because its button was never checked.
        QCOMPARE(memory().values.at("Equalization.T0.R"), 5.0);
        QCOMPARE(memory().values.at("Equalization.E1.B"), 200.0);
        QCOMPARE(memory().values.at("Equalization.Equalize"), 0.0);
    }

    void fftPageMarksClearsAndRemembers()
    {
        whenShown([](TfPreviews& d) {
            auto* fft = page<TFftPage>(d, "FFT");
            TSpectrumView* view = fft->Spectrum();
            QVERIFY(!d.findChild<QCheckBox*>("chkLockPreview")->isChecked());
            // The marks start with a small block in the spectrum's top-left corner.
            view->MarkRect(0, 0, 3, 3);
            QVERIFY(view->HasMarks());
            // "Clear" computes the result now, Lock Preview or not: a grey picture.
            click(*fft, "btnFFTClear");
            const TRGB p = d.ResultView().Bitmap().ReadRGB(10, 10);
            QVERIFY(p.r == p.g && p.g == p.b);
            // "Reset" removes the marks.
            click(*fft, "btnFFTReset");
            QVERIFY(!view->HasMarks());
            // This mark, columns 60..63 of rows 0..1, is the one that survives to be remembered.
            // The earlier block was reset, so (5, 5) reads 0 on the next use.
            view->MarkRect(60, 0, 63, 1);
            fft->GrayScaleBox()->setChecked(false);
            QVERIFY(view->HasMarks()); // kept across the new spectrum
            click(d, "btnOK");
        });
        run();
        QCOMPARE(memory().values.at("FFT.GrayScale"), 0.0);
        // Marks are remembered as one byte per cell of the 64 × 64 square.
        QCOMPARE(memory().data.at("FFT.Marks").size(), size_t(64 * 64));
        // Colour mode: each channel stretched on its own; blue, 7 everywhere but the black
        // border of the square, becomes nearly flat 255 - not grey.
        QVERIFY(photo().ReadRGB(20, 15).b > 200);
        QVERIFY(photo().ReadRGB(20, 15).r != photo().ReadRGB(20, 15).b);

        whenShown([](TfPreviews& d) {
            auto* fft = page<TFftPage>(d, "FFT");
            QVERIFY(!fft->GrayScale());
            const TIEBitmap& marks = fft->Spectrum()->Marks();
            QCOMPARE(int(marks.Row(0)[61]), 255);
            QCOMPARE(int(marks.Row(5)[5]), 0);
            click(d, "btnCancel");
        });
        run();
    }

    void noDialogForAOnePixelPhoto()
    {
        test::MakeRaster(photo(), 1, 1, test::Coded);
        // The zero-delay timer fires once the event loop runs and closes any modal widget it
        // finds, so a dialog that did open cannot hang the test. opened records that it did.
        bool opened = false;
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* d = QApplication::activeModalWidget()) {
                opened = true;
                d->close();
            }
        });
        closer.start(0);
        run();
        QVERIFY(!opened);
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots, calling initTestCase once and
// init before each test function.
QTEST_MAIN(TestColourAdjustDialog)
#include "test_colour_adjust_dialog.moc"
