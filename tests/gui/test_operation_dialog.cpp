// The command cycle of a described operation in the window, driven through the made-up
// operation of the test builds (tests/operations/made_up_op.cpp: blue + amount + offset, a
// slider with a live preview and an edit box): the generic dialog built from its description,
// the prepare step before it, the preview that always starts from the unchanged photo, OK and
// Cancel, the conversion error, and the wiring of every described command.

#include "adjust/ui/operation_dialog.h"
#include "adjust/ui/parameter_form.h"
#include "app/gui/command_table.h"
#include "app/photo/photo_document.h"
#include "tests/util/qt_dialog_util.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

using namespace borderlux;

namespace {

constexpr uint8_t kBlue = 30;

int blueOf(const TIEBitmap& bmp)
{
    return bmp.ReadRGB(1, 1).b;
}

} // namespace

class TestOperationDialog : public QObject {
    Q_OBJECT

    QWidget m_window;
    PhotoDocument m_doc;
    OperationHost m_host;
    QStringList m_messages;
    const OperationDef* m_tint = nullptr;

    TIEBitmap& photo() { return m_doc.View().LayerAt(0).Bitmap; }

    void run() { RunOperationCommand(m_host, *m_tint, DialogFor(*m_tint)); }

private slots:
    void init()
    {
        m_tint = FindOperationByCommand("acMadeUpTint");
        QVERIFY(m_tint);
        m_doc.StartUpConfigureProcessor();
        m_doc.Proc().DiscardAllSnapshots();
        TIEBitmap& bmp = photo();
        bmp.Allocate(6, 4, ie24RGB);
        bmp.Fill(RGBColor(10, 20, kBlue));
        m_messages.clear();
        m_host.parent = &m_window;
        m_host.document = &m_doc;
        m_host.showMessage = [this](const QString& text, const QString& caption) {
            m_messages << caption + ": " + text;
        };
    }

    void dialogIsBuiltFromTheDescription()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("TfrmMadeUpTint"));
            QCOMPARE(d.windowTitle(), QStringLiteral("Tint"));
            QCOMPARE(d.size(), QSize(340, 360));
            QCOMPARE(d.font().family(), QStringLiteral("Times New Roman"));
            QCOMPARE(d.findChild<QLabel*>("Label1")->text(), QStringLiteral("Preview:"));
            QCOMPARE(d.findChild<QLabel*>("Label2")->text(), QStringLiteral("Amount:"));
            QCOMPARE(d.findChild<QLabel*>("Label3")->text(), QStringLiteral("Offset:"));
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            QCOMPARE(slider->minimum(), 0);
            QCOMPARE(slider->maximum(), 50);
            QCOMPARE(slider->value(), 5);
            QCOMPARE(d.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("0"));
            QVERIFY(d.findChild<QWidget*>("ImgView1"));
            // The preview follows the slider: there is no Preview button.
            QVERIFY(!d.findChild<QPushButton*>("Button1"));
            QCOMPARE(d.findChild<QPushButton*>("Button2")->text(), QStringLiteral("Ok"));
            QCOMPARE(d.findChild<QPushButton*>("Button3")->text(), QStringLiteral("Cancel"));
            test::ClickButton(d, "Button3");
        });
        run();
    }

    void opensOnTheUnchangedPhotoAndPreviewsStartFromIt()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            // Setting the slider to 5 computed a preview; the dialog still shows the photo.
            QCOMPARE(blueOf(d.PreviewView().Bitmap()), int(kBlue));
            auto* slider = d.findChild<QSlider*>("TrackBar1");
            slider->setValue(12);
            QCOMPARE(blueOf(d.PreviewView().Bitmap()), kBlue + 12);
            slider->setValue(3); // only the second shows
            QCOMPARE(blueOf(d.PreviewView().Bitmap()), kBlue + 3);
            test::ClickButton(d, "Button3");
        });
        run();
        QCOMPARE(blueOf(photo()), int(kBlue));
    }

    void okUntouchedAppliesTheDefaultsAfterThePrepareStep()
    {
        m_doc.View().AddLayer(); // flattened away by the prepare step
        m_doc.View().LayerAt(1).Visible = false;
        test::WhenShown<ParameterDialog>(
            [](ParameterDialog& d) { test::ClickButton(d, "Button2"); });
        run();
        QCOMPARE(m_doc.View().LayerCount(), 1);
        QCOMPARE(blueOf(photo()), kBlue + 5);
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1);
        QVERIFY(m_messages.isEmpty());
    }

    void okReadsEveryControl()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(20);
            d.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral(" -4"));
            test::ClickButton(d, "Button2");
        });
        run();
        QCOMPARE(blueOf(photo()), kBlue + 16);
    }

    void cancelAfterPreviewsLeavesThePreparedPhoto()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(40);
            test::ClickButton(d, "Button3");
        });
        run();
        QCOMPARE(blueOf(photo()), int(kBlue));
        QCOMPARE(m_doc.Proc().SnapshotCount(), 1); // the prepare step's snapshot stays
    }

    void textThatIsNoIntegerIsTheConversionError()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("abc"));
            test::ClickButton(d, "Button2");
        });
        run();
        QCOMPARE(m_messages, QStringList { "Borderlux: 'abc' is not a valid integer value" });
        QCOMPARE(blueOf(photo()), int(kBlue));
    }

    void reopeningShowsTheDefaultsAgain()
    {
        test::WhenShown<ParameterDialog>([](ParameterDialog& d) {
            d.findChild<QSlider*>("TrackBar1")->setValue(33);
            test::ClickButton(d, "Button2");
        });
        run();
        int seen = -1;
        test::WhenShown<ParameterDialog>([&seen](ParameterDialog& d) {
            seen = d.findChild<QSlider*>("TrackBar1")->value();
            test::ClickButton(d, "Button3");
        });
        run();
        QCOMPARE(seen, 5);
    }

    void everyDescribedCommandIsWiredToItsAction()
    {
        // The window wires by name: every command of a description must be one of the command
        // table (the made-up one exists only in test builds).
        for (const OperationDef& def : Operations())
            if (!def.command.empty() && def.command != "acMadeUpTint")
                QVERIFY2(FindCommand(def.command), def.command.c_str());

        std::map<std::string, std::function<void()>, std::less<>> wired;
        WireOperationCommands(
            m_host,
            [&](std::string_view command, std::function<void()> handler) {
                wired[std::string(command)] = std::move(handler);
            },
            Operations());
        QVERIFY(wired.count("acMadeUpTint"));
        test::WhenShown<ParameterDialog>(
            [](ParameterDialog& d) { test::ClickButton(d, "Button2"); });
        wired["acMadeUpTint"]();
        QCOMPARE(blueOf(photo()), kBlue + 5);
    }
};

QTEST_MAIN(TestOperationDialog)
#include "test_operation_dialog.moc"
