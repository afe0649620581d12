// The welcome screen: the start-up decision on showatstart, what closing the window writes,
// "Show Welcome Screen", and the window itself. Each case starts the program's window through
// the real start-up sequence in a user data folder of the test's own.

#include "app/core/app_paths.h"
#include "app/core/options.h"
#include "app/core/web_links.h"
#include "app/gui/frm_main.h"
#include "app/gui/frm_navigation.h"
#include "app/gui/main_window_factory.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace borderlux;

class TestWelcomeScreen : public QObject {
    Q_OBJECT

    QString m_programFolder;
    QString m_userData;
    QString m_optionFile;
    std::unique_ptr<QWidget> m_window;
    TfrmMain* m_w = nullptr;
    QList<QUrl> m_opened;

    // A new run of the program.
    void start()
    {
        m_window.reset();
        StartupResult started
            = RunStartupSequence(m_programFolder, { "borderlux" }, &CreateMainWindow);
        QVERIFY(started.libraryOk);
        m_window = std::move(started.window);
        m_w = qobject_cast<TfrmMain*>(m_window.get());
        QVERIFY(m_w);
        m_w->OpenWebPage = [this](const QUrl& url) { m_opened << url; };
        m_w->show();
    }

    QString showAtStart() const
    {
        return ReadOption(m_optionFile, kOptionSection, kShowAtStartKey);
    }
    bool commandChecked() const { return m_w->Command("acShowNavigation")->isChecked(); }

    void closeWelcome(bool doNotShow)
    {
        TfrmNavigation* n = m_w->Navigation();
        QVERIFY(n && n->isVisible());
        n->CheckBox1()->setChecked(doNotShow);
        QTest::mouseClick(n->SpeedButton(6), Qt::LeftButton);
        QVERIFY(!n->isVisible());
    }

private slots:
    void initTestCase()
    {
        const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        QVERIFY2(!program.isEmpty(), "BORDERLUX_PROGRAM_DIR is not set");
        m_programFolder = program + "/";
        m_userData = UserDataFolder(GetAppDataFolder());
        m_optionFile = OptionFilePath(m_userData);
    }

    void init()
    {
        m_opened.clear();
        QDir(m_userData).removeRecursively();
    }

    void cleanup()
    {
        m_window.reset();
        m_w = nullptr;
    }

    void firstStartShowsItAndClosingWritesYes()
    {
        QVERIFY(!QFile::exists(m_optionFile));
        start();
        QVERIFY(m_w->Navigation());
        QVERIFY(m_w->Navigation()->isVisible());
        QVERIFY(commandChecked());
        QVERIFY(!QDir(m_userData).exists()); // nothing is written before the window closes
        closeWelcome(false);
        QCOMPARE(showAtStart(), QString("yes"));
        QVERIFY(commandChecked());
        // Closed is closed: nothing brings it back during this run.
        m_w->Command("acShowNavigation")->trigger();
        m_w->Command("acShowNavigation")->trigger();
        QVERIFY(!m_w->Navigation()->isVisible());
    }

    void tickedWritesNoAndTheNextStartShowsNothing()
    {
        start();
        closeWelcome(true);
        QCOMPARE(showAtStart(), QString("no"));
        QVERIFY(!commandChecked());

        start();
        QVERIFY(!m_w->Navigation());
        QVERIFY(!commandChecked());
        // The command writes "yes" and checks itself, without opening anything ...
        m_w->Command("acShowNavigation")->trigger();
        QCOMPARE(showAtStart(), QString("yes"));
        QVERIFY(commandChecked());
        QVERIFY(!m_w->Navigation());
        // ... so the start after that shows the window again.
        start();
        QVERIFY(m_w->Navigation() && m_w->Navigation()->isVisible());
    }

    void onlyLowerCaseNoSuppressesIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no") << "no" << false;
        QTest::newRow("No") << "No" << true;
        QTest::newRow("NO") << "NO" << true;
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("empty") << "" << true;
    }

    void onlyLowerCaseNoSuppressesIt()
    {
        QFETCH(QString, value);
        QFETCH(bool, shown);
        WriteOption(m_optionFile, kOptionSection, kShowAtStartKey, value);
        start();
        QCOMPARE(m_w->Navigation() != nullptr, shown);
        QCOMPARE(commandChecked(), shown);
    }

    void lastWriteWins()
    {
        start();
        // Unchecked while the window is still open: "no" ...
        m_w->Command("acShowNavigation")->trigger();
        QVERIFY(!commandChecked());
        QCOMPARE(showAtStart(), QString("no"));
        // ... then the window closed with the box unticked: "yes" again, and checked.
        closeWelcome(false);
        QCOMPARE(showAtStart(), QString("yes"));
        QVERIFY(commandChecked());
    }

    void theWindowAndItsLinks()
    {
        start();
        TfrmNavigation* n = m_w->Navigation();
        QVERIFY(n);
        QCOMPARE(n->windowTitle(), QString("Welcome"));
        QVERIFY(n->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(n->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(n->size(), QSize(481, 288));
        QCOMPARE(n->geometry().center(), n->screen()->geometry().center());
        QCOMPARE(n->Banner()->geometry(), QRect(0, 0, 481, 81));
        QCOMPARE(n->Banner()->pixmap().size(), QSize(481, 81));
        QCOMPARE(n->CheckBox1()->text(), QString("Do not show next time"));
        QCOMPARE(n->CheckBox1()->geometry(), QRect(16, 258, 225, 19));
        QVERIFY(!n->CheckBox1()->isChecked());

        struct Button {
            const char* caption;
            QRect geometry;
            WebPage page;
        } buttons[] = {
            { "Online Flash Tour", { 72, 104, 145, 33 }, WebPage::Tour },
            { "Online Samples", { 256, 104, 145, 33 }, WebPage::Samples },
            { "Support Center", { 72, 152, 145, 33 }, WebPage::Support },
            { "Tell A Friend", { 256, 152, 145, 33 }, WebPage::TellAFriend },
            { "Home", { 256, 200, 145, 33 }, WebPage::Home },
        };
        for (int i = 0; i < 5; ++i) {
            QToolButton* b = n->SpeedButton(i + 1);
            QCOMPARE(b->text(), QString(buttons[i].caption));
            QCOMPARE(b->geometry(), buttons[i].geometry);
            QVERIFY(b->autoRaise());
            QVERIFY(!b->icon().isNull());
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(m_opened.size(), i + 1);
            const QUrl url = m_opened.back();
            QCOMPARE(url, WebPageUrl(buttons[i].page, m_programFolder));
            // Every page is shipped, so no link of the window is dead.
            QVERIFY2(QFile::exists(url.toLocalFile()), qPrintable(url.toLocalFile()));
            QVERIFY(n->isVisible());
        }
        QCOMPARE(n->SpeedButton(6)->text(), QString("Close"));
        QCOMPARE(n->SpeedButton(6)->geometry(), QRect(376, 240, 89, 33));

        // The window system's close (Alt+F4) records the choice as the button does.
        QVERIFY(n->close());
        QCOMPARE(showAtStart(), QString("yes"));
    }

    void unwritableOptionFileIsSilentAndTheNextStartShowsItAgain()
    {
        // The user data folder cannot be made: a file stands where it should be.
        QDir().mkpath(QFileInfo(m_userData.chopped(1)).path());
        QFile blocker(m_userData.chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        start();
        closeWelcome(true);
        QVERIFY(!commandChecked());
        start();
        QVERIFY(m_w->Navigation());
        QFile::remove(m_userData.chopped(1));
    }
};

QTEST_MAIN(TestWelcomeScreen)
#include "test_welcome_screen.moc"
