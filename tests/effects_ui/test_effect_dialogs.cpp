// The effects' commands as the window runs them: their dialogs (captions, labels as the
// program has always shown them, ranges, initial values, button names), the preview on the
// preview view's own processor, OK and Cancel, the conversion error of the edit boxes, the
// shadow's colour, and the two commands that open no dialog.
//
// With BORDERLUX_DIALOG_SHOTS set to a folder, each dialog is also saved there as a PNG after a
// preview (run under xvfb-run to see real fonts).

#include "adjust/ui/operation_dialog.h"
#include "adjust/ui/parameter_form.h"
#include "app/photo/photo_document.h"
#include "effects/blur.h"
#include "effects/edge_detect.h"
#include "effects/gray.h"
#include "effects/soft_shadow.h"
#include "effects/wave.h"
#include "platform/ui/img_vect.h"
#include "tests/util/qt_dialog_util.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <random>

using namespace borderlux;

namespace {

// Two bitmaps count as the same when their size and pixel format match and the used bytes of every
// row match, so row padding is never compared.
bool same(const TIEBitmap& a, const TIEBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    // Used bytes per row round the bits up to whole bytes: the 60-pixel photo gives 60 × 24 = 1440
    // bits, or 180 bytes, while a 60-pixel 1-bit row (ie1g) gives (60 + 7) / 8 = 8 bytes.
    const int64_t used = (int64_t(a.Width()) * BitsPerPixel(a.PixelFormat()) + 7) / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.Row(y), a.Row(y) + used, b.Row(y)))
            return false;
    return true;
}

// One expected slider: its object name, a label text that must appear somewhere in the dialog, its
// range and its initial value.
struct Slider {
    const char* name;
    const char* label;
    int min, max, value;
};
// One expected edit box: its object name, a label that must appear in the dialog, and its initial
// text.
struct Edit {
    const char* name;
    const char* label;
    const char* text;
};
// Everything one command's dialog must show; shrink is compared with the preview view's
// AutoShrink, and the three button fields are the object names of the Preview, Ok and Cancel
// buttons.
struct Layout {
    const char* command;
    const char* className;
    const char* caption;
    QSize size; // empty: as the controls need
    const char* previewLabel;
    bool shrink;
    std::vector<Slider> sliders;
    std::vector<Edit> edits;
    const char* previewButton;
    const char* okButton;
    const char* cancelButton;
};

} // namespace

// Each test slot drives a command through m_host, which ties the commands to m_window, m_doc and
// the two callbacks set in init; a slot registers its dialog handler with WhenShown before calling
// run, so the handler is in place when the dialog opens.
class TestEffectDialogs : public QObject {
    Q_OBJECT

    QWidget m_window;
    PhotoDocument m_doc;
    OperationHost m_host;
    QStringList m_messages;
    std::vector<uint32_t> m_chosenColours; // what the colour dialog answers, in turn (0: cancel)

    // The bitmap the commands change, which is the first layer of the document's view; tests read
    // and restore it directly.
    TIEBitmap& photo() { return m_doc.View().LayerAt(0).Bitmap; }

    // An unknown command name stops the whole run with qFatal instead of failing a single test.
    const OperationDef& op(const char* command)
    {
        const OperationDef* def = FindOperationByCommand(command);
        if (!def)
            qFatal("no operation %s", command);
        return *def;
    }

    // Runs the command with the dialog that DialogFor gives it; the last test shows that Gray and
    // Edge Detect get none.
    void run(const char* command)
    {
        const OperationDef& def = op(command);
        RunOperationCommand(m_host, def, DialogFor(def));
    }

private slots:
    // Qt Test calls init before every test slot, so each slot starts with fresh snapshots, no
    // selection and the same 60 × 40 photo: seed 7 fills the 180 used bytes of each row (60 pixels
    // × 3).
    void init()
    {
        m_doc.StartUpConfigureProcessor();
        m_doc.Proc().DiscardAllSnapshots();
        m_doc.View().Deselect();
        std::mt19937 rng(7);
        TIEBitmap& bmp = photo();
        bmp.Allocate(60, 40, ie24RGB);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 180; ++x)
                bmp.Row(y)[x] = uint8_t(rng());
        m_messages.clear();
        m_chosenColours.clear();
        m_host.parent = &m_window;
        m_host.document = &m_doc;
        // Messages are stored as "caption: text", which is the form the tests compare with, e.g.
        // "Borderlux: '2O' is ...".
        m_host.showMessage = [this](const QString& text, const QString& caption) {
            m_messages << caption + ": " + text;
        };
        // Answers the colour dialog from m_chosenColours in turn: an empty list or a front of 0
        // means cancel, which returns false and leaves colour as it was, and a 0 is used up. With
        // { blue, 0 } the first call gives blue and returns true, and the second pops the 0 and
        // returns false.
        m_host.chooseColour = [this](uint32_t& colour) {
            if (m_chosenColours.empty() || m_chosenColours.front() == 0) {
                if (!m_chosenColours.empty())
                    m_chosenColours.erase(m_chosenColours.begin());
                return false;
            }
            colour = m_chosenColours.front();
            m_chosenColours.erase(m_chosenColours.begin());
            return true;
        };
    }

    void dialogsAreBuiltAsTheProgramShowsThem()
    {
        // The photo is 60 x 40: the lens opens twice that size around the top-left corner.
        const Layout layouts[] = {
            { "acWave", "TfrmWave", "Wave", {}, "Wave:", true,
                { { "TrackBar1", "Amplitude:", 0, 20, 5 }, { "TrackBar2", "length:", 0, 20, 5 },
                    { "TrackBar3", "phase:", 0, 360, 10 } },
                {}, "Button3", "Button1", "Button2" },
            { "acLens", "TfrmLens", "Lens", { 368, 430 }, "Preview:", false,
                { { "TrackBar1", "Refraction:", 0, 10, 2 } },
                { { "Edit1", "Left:", "0" }, { "Edit2", "Top:", "0" },
                    { "Edit3", "Length:", "120" }, { "Edit4", "Height:", "80" } },
                "Button1", "Button2", "Button3" },
            { "acBlur", "TfrmBlur", "Blur", { 338, 352 }, "Preview:", true,
                { { "TrackBar1", "Preview:", 0, 10, 1 } }, {}, "Button1", "Button2", "Button3" },
            { "acShadow", "TfrmShadow", "Shadow", { 342, 417 }, "Shadow:", true,
                { { "TrackBar1", "Radius:", 0, 20, 5 }, { "TrackBar2", "Top:", -20, 20, 4 },
                    { "TrackBar3", "Left", -20, 20, 4 } },
                {}, "Button1", "Button2", "Button3" },
            { "acRoundConer", "TfrmRoundConer", "Round Corner", { 336, 344 }, "Round Corner:",
                false, {}, { { "Edit1", "RoundWidth:", "20" }, { "Edit2", "RoundHeight:", "20" } },
                "Button1", "Button2", "Button3" },
        };
        // seen shows that the command really opened a ParameterDialog; without it, a command that
        // opened nothing would pass.
        for (const Layout& l : layouts) {
            bool seen = false;
            test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
                seen = true;
                QCOMPARE(d.objectName(), QString::fromLatin1(l.className));
                QCOMPARE(d.windowTitle(), QString::fromLatin1(l.caption));
                if (!l.size.isEmpty())
                    QCOMPARE(d.size(), l.size);
                // Every control has its room: nothing is squeezed over another.
                const QSize least = d.layout()->minimumSize();
                QVERIFY2(least.width() <= d.width() && least.height() <= d.height(), l.className);
                // Pictures are taken only when the variable names a folder; the dialog is shown
                // and previewed first, and the 50 ms wait lets it paint.
                if (const QString shots = qEnvironmentVariable("BORDERLUX_DIALOG_SHOTS");
                    !shots.isEmpty()) {
                    d.show();
                    test::ClickButton(d, l.previewButton);
                    QTest::qWait(50);
                    d.grab().save(shots + "/" + l.className + ".png");
                }
                QCOMPARE(
                    d.findChild<QLabel*>("Label1")->text(), QString::fromLatin1(l.previewLabel));
                auto* view = d.findChild<TImgVect*>("ImgView1");
                QVERIFY(view);
                QCOMPARE(view->AutoShrink(), l.shrink);
                QStringList labels;
                // Labels are gathered from the whole dialog, so each label is checked to be
                // present but not to stand next to its control.
                for (QLabel* label : d.findChildren<QLabel*>())
                    labels << label->text();
                for (const Slider& s : l.sliders) {
                    auto* slider = d.findChild<QSlider*>(s.name);
                    QVERIFY2(slider, s.name);
                    QCOMPARE(slider->minimum(), s.min);
                    QCOMPARE(slider->maximum(), s.max);
                    QCOMPARE(slider->value(), s.value);
                    QVERIFY2(labels.contains(s.label), s.label);
                }
                for (const Edit& e : l.edits) {
                    auto* edit = d.findChild<QLineEdit*>(e.name);
                    QVERIFY2(edit, e.name);
                    QCOMPARE(edit->text(), QString::fromLatin1(e.text));
                    QVERIFY2(labels.contains(e.label), e.label);
                }
                // The counts make sure the dialog holds no slider or edit box beyond those listed.
                QCOMPARE(d.findChildren<QSlider*>().size(), qsizetype(l.sliders.size()));
                QCOMPARE(d.findChildren<QLineEdit*>().size(), qsizetype(l.edits.size()));
                QCOMPARE(
                    d.findChild<QPushButton*>(l.previewButton)->text(), QStringLiteral("Preview"));
                QCOMPARE(d.findChild<QPushButton*>(l.okButton)->text(), QStringLiteral("Ok"));
                QCOMPARE(
                    d.findChild<QPushButton*>(l.cancelButton)->text(), QStringLiteral("Cancel"));
                // Cancel closes the dialog, so run returns and the next layout can start.
                test::ClickButton(d, l.cancelButton);
            });
            run(l.command);
            QVERIFY2(seen, l.command);
        }
    }

    // Only the amplitude slider moves, to 9; the other values stay at their initial 5, 10 and
    // non-reflective. Preview may change only the preview view, and Ok (Button1) then applies the
    // same values to the photo.
    void waveOkAppliesTheSliderValuesAfterPreviews()
    {
        TIEBitmap expected;
        expected.Assign(photo());
        WaveBitmap(expected, 9, 5, 10, false);
        test::WhenShown<ParameterDialog>([this](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(9);
            test::ClickButton(d, "Button3"); // Preview: the preview view only
            TIEBitmap previewed;
            previewed.Assign(photo());
            WaveBitmap(previewed, 9, 5, 10, false);
            QVERIFY(same(d.PreviewView().Bitmap(), previewed));
            // At preview time the photo itself is still unchanged.
            QVERIFY(!same(photo(), previewed));
            test::ClickButton(d, "Button1");
        });
        run("acWave");
        QVERIFY(same(photo(), expected));
        // Only one snapshot may be recorded for the whole command, so previews and the dialog add
        // none.
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1); // the prepare step's, none of the frame's
    }

    // Previews with 4 and then 2 are both compared with one blur of the original at 2, so a
    // preview never builds on an earlier one; Cancel (Button3) then leaves the photo untouched.
    void blurPreviewsStartFromThePhoto()
    {
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            slider->setValue(4);
            test::ClickButton(d, "Button1");
            slider->setValue(2);
            test::ClickButton(d, "Button1"); // only the second shows
            TIEBitmap expected;
            expected.Assign(before);
            BlurBitmap(expected, 2);
            QVERIFY(same(d.PreviewView().Bitmap(), expected));
            test::ClickButton(d, "Button3");
        });
        run("acBlur");
        QVERIFY(same(photo(), before));
    }

    // A Lens value that is no integer is reported once by Preview (Button1) and once by Ok
    // (Button2), which gives two messages, and the photo stays unchanged. For Round Corner, "2O"
    // holds a letter O, and the missing alpha plane afterwards shows nothing was applied.
    void lensAndRoundCornerEditsReportTextThatIsNoInteger()
    {
        TIEBitmap before;
        before.Assign(photo());
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QLineEdit*>("Edit3")->setText(QStringLiteral("wide"));
            test::ClickButton(d, "Button1"); // the preview reports it too and shows the photo
            test::ClickButton(d, "Button2");
        });
        run("acLens");
        QCOMPARE(m_messages,
            QStringList({ "Borderlux: 'wide' is not a valid integer value",
                "Borderlux: 'wide' is not a valid integer value" }));
        QVERIFY(same(photo(), before));

        m_messages.clear();
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QLineEdit*>("Edit2")->setText(QStringLiteral("2O"));
            test::ClickButton(d, "Button2");
        });
        run("acRoundConer");
        QCOMPARE(m_messages, QStringList { "Borderlux: '2O' is not a valid integer value" });
        QVERIFY(!photo().HasAlphaPlane());

        // Typed values go through as they are: a corner 5 wide, 3 high.
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("5"));
            d.findChild<QLineEdit*>("Edit2")->setText(QStringLiteral("3"));
            test::ClickButton(d, "Button2");
        });
        // With a corner 5 wide and 3 high, pixel (5, 0) becomes fully transparent while (6, 0) and
        // (0, 3) stay opaque.
        run("acRoundConer");
        QVERIFY(photo().HasAlphaPlane());
        QCOMPARE(int(photo().ReadAlpha(5, 0)), 0);
        QCOMPARE(int(photo().ReadAlpha(6, 0)), 255);
        QCOMPARE(int(photo().ReadAlpha(0, 3)), 255);
    }

    // The swatch's colour is read at the centre pixel of its grab. A chosen colour changes the
    // swatch, a cancelled choice keeps it, and Ok (Button2) applies the shadow with the initial
    // slider values 5, 4 and 4 in that colour, checked in both the RGB bytes and the alpha plane.
    void shadowTakesItsColourFromTheColourDialog()
    {
        TIEBitmap before;
        before.Assign(photo());
        const uint32_t blue = RGBColor(0, 0, 255);
        m_chosenColours = { blue, 0 }; // chosen, then cancelled
        test::WhenShown<ParameterDialog>([&](ParameterDialog& d) {
            auto* swatch = d.findChild<QWidget*>("Shape1");
            QVERIFY(swatch);
            const auto fill = [swatch] {
                const QImage shot = swatch->grab().toImage();
                return shot.pixelColor(shot.width() / 2, shot.height() / 2);
            };
            QCOMPARE(fill(), QColor(Qt::black));
            QCOMPARE(d.findChild<QPushButton*>("Button4")->text(), QStringLiteral("Select Color"));
            test::ClickButton(d, "Button4");
            QCOMPARE(fill(), QColor(Qt::blue));
            test::ClickButton(d, "Button4"); // cancelled: the colour stays
            QCOMPARE(fill(), QColor(Qt::blue));
            // The preview shows the shadow in the preview view's alpha plane.
            test::ClickButton(d, "Button1");
            QVERIFY(d.PreviewView().Bitmap().HasAlphaPlane());
            QVERIFY(d.PreviewView().EnableAlphaChannel());
            // The preview comes out wider than the 60-pixel photo, since the shadow adds to its
            // size.
            QCOMPARE(d.PreviewView().Bitmap().Width(), 60 + 33);
            test::ClickButton(d, "Button2");
        });
        run("acShadow");
        TIEBitmap expected;
        expected.Assign(before);
        AddSoftShadowBitmap(expected, 5, 4, 4, true, blue, 100);
        QVERIFY(same(photo(), expected));
        QVERIFY(same(*photo().ExistingAlphaPlane(), *expected.ExistingAlphaPlane()));

        // A new use starts with black again.
        test::WhenShown<ParameterDialog>(
            [](ParameterDialog& d) { test::ClickButton(d, "Button2"); });
        // The first shadow changed the photo, so the original is put back before the second run to
        // compare against a black shadow on it.
        photo().Assign(before);
        run("acShadow");
        expected.Assign(before);
        AddSoftShadowBitmap(expected, 5, 4, 4, true, 0, 100);
        QVERIFY(same(photo(), expected));
    }

    // Both commands run without a dialog. Edge Detect is checked on the gray result of the
    // previous step, and it leaves a 1-bit picture.
    void grayAndEdgeDetectOpenNoDialog()
    {
        QVERIFY(!DialogFor(op("acGray")));
        QVERIFY(!DialogFor(op("acEdgeDelect")));
        TIEBitmap expected;
        expected.Assign(photo());
        ConvertToGrayBitmap(expected);
        run("acGray");
        QVERIFY(same(photo(), expected));
        EdgeDetectBitmap(expected);
        run("acEdgeDelect");
        QCOMPARE(photo().PixelFormat(), ie1g);
        QVERIFY(same(photo(), expected));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every private slot. The class
// with Q_OBJECT is declared in this file, so the moc output must be included here.
QTEST_MAIN(TestEffectDialogs)
#include "test_effect_dialogs.moc"
