// The start-up sequence as a process: bl_startup_probe runs the real program entry with a
// main window that prints the steps it is asked to run. Each case runs the probe from a
// private program folder (a copy of the probe and of the shipped list files) through a
// symlink, the way an installed program is started from bin/.

#include "app/core/options.h"
#include "app/core/startup.h"
#include "tests/util/qt_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// status is -1 when the probe did not finish within 30 seconds, -2 when it did not exit normally,
// and otherwise its exit code. out holds the non-empty stdout lines, one per step. err keeps only
// the program's own stderr lines.
struct ProbeRun {
    int status = -1;
    QStringList out;
    QStringList err;
};

class StartupTest : public ::testing::Test {
protected:
    // The probe is copied into lib/borderlux/ next to the two list files, and bin/probe is a
    // symlink to that copy. The probe therefore has to find its program folder through the link.
    // m_program is canonical so that it equals the path the probe prints, even if the temporary
    // folder itself lies behind a link.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The environment variable, when set, takes the place of the build-time BL_PROGRAM_DIR as
        // the source of the shipped list files.
        const QString shipped = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR", BL_PROGRAM_DIR) + "/";
        m_program = QDir(m_dir.path()).canonicalPath() + "/lib/borderlux/";
        QDir().mkpath(m_program + "frames");
        QDir().mkpath(m_program + "stamps");
        QDir().mkpath(m_dir.path() + "/bin");
        ASSERT_TRUE(QFile::copy(shipped + "frames/f.dat", m_program + "frames/f.dat"));
        ASSERT_TRUE(QFile::copy(shipped + "stamps/s.dat", m_program + "stamps/s.dat"));
        ASSERT_TRUE(QFile::copy(BL_STARTUP_PROBE, m_program + "bl_startup_probe"));
        ASSERT_TRUE(QFile::link(m_program + "bl_startup_probe", m_dir.path() + "/bin/probe"));
        // This is where XDG_DATA_HOME, set in run(), sends the program's user data folder.
        m_userData = m_dir.path() + "/data/Borderlux/";
    }

    // Starts the symlink, not the copy. XDG_DATA_HOME keeps user data inside the temporary folder,
    // and the offscreen platform lets the probe run without a display.
    ProbeRun run(const QStringList& arguments = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(m_dir.path() + "/bin/probe", arguments);
        ProbeRun r;
        if (!process.waitForFinished(30000))
            return r;
        // A crash or kill is reported as -2, so it can never pass for exit code 0 or 1.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        r.out = QString::fromLocal8Bit(process.readAllStandardOutput())
                    .split('\n', Qt::SkipEmptyParts);
        // Qt may add its own warnings on stderr (no runtime folder and the like); the program's
        // own lines start with "borderlux:".
        for (const QString& line :
            QString::fromLocal8Bit(process.readAllStandardError()).split('\n'))
            if (line.startsWith("borderlux"))
                r.err << line;
        return r;
    }

    // Reads, changes and writes back one file. An empty or missing file fails at once, so a damage
    // case cannot pass without damaging anything.
    void corrupt(const QString& path, const std::function<void(QByteArray&)>& change)
    {
        QByteArray bytes = FileBytes(path);
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(path);
        change(bytes);
        ASSERT_TRUE(WriteFileBytes(path, bytes));
    }

    QTemporaryDir m_dir;
    QString m_program;
    QString m_userData;
};

// With no option.cfg the welcome step runs. Naming a photo adds the "open" step just before it.
// The factory line shows the program folder and the user data folder the probe resolved.
TEST_F(StartupTest, RunsEveryStepInOrderWithTheProgramFolderBehindTheSymlink)
{
    const ProbeRun r = run({ "/photos/lake.jpg" });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err.join('\n'));
    const QStringList expected = {
        "factory " + m_program + " " + m_userData,
        "grid",
        "fill frames/free",
        "blank",
        "processor",
        "lock",
        "selectors | free:61 my favorite:62 classic:61 holiday:61 fun:61 mats:61"
        " | fun:6 my favorite:62 nature:6 party:6",
        "font Arial Black 20 #ff0000",
        "pristine",
        "open /photos/lake.jpg",
        "welcome",
    };
    EXPECT_EQ(r.out, expected);
    // Start-up itself writes nothing into the user data folder.
    EXPECT_FALSE(QDir(m_userData).exists());
}

TEST_F(StartupTest, WelcomeScreenAndPhotoStepsFollowTheirConditions)
{
    struct Case {
        const char* showAtStart; ///< nullptr: no option.cfg
        bool welcome;
    };
    // Only the exact value "no" hides the welcome screen. "No" still shows it, because ReadOption
    // keeps the value's case. An empty value and a missing file both count as showing it.
    for (const Case c : { Case { "no", false }, Case { "No", true }, Case { "yes", true },
             Case { "", true }, Case { nullptr, true } }) {
        // Removing the file first keeps the cases independent; the null case needs no file at all.
        QFile::remove(m_userData + "option.cfg");
        if (c.showAtStart)
            WriteOption(m_userData + "option.cfg", "ini", "showatstart", c.showAtStart);
        const ProbeRun r = run();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.contains("welcome"), c.welcome)
            << (c.showAtStart ? c.showAtStart : "(none)");
        EXPECT_FALSE(r.out.join('\n').contains("open ")) << "no photo was named";
    }
}

// Each kind of damage (one flipped bit in f.dat, an extra line break in s.dat, or s.dat removed)
// must end with exit status 1 and no stdout step lines, so no main window was created. It must
// also give exactly one message naming the program folder, and that message speaks of the frame
// library even when the stamps list is the damaged file.
TEST_F(StartupTest, DamagedLibraryEndsWithOneLineAndNoWindow)
{
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const QString frames = m_program + "frames/f.dat";
    const QString stamps = m_program + "stamps/s.dat";
    const Case cases[] = {
        { "f.dat byte changed",
            [&] { corrupt(frames, [](QByteArray& b) { b[0] = char(b[0] ^ 1); }); } },
        { "s.dat line break added", [&] { corrupt(stamps, [](QByteArray& b) { b += "\r\n"; }); } },
        { "s.dat missing", [&] { QFile::remove(stamps); } },
    };
    // Backups are taken before any damage so that every case starts from intact lists. s.dat is
    // copied as a file because one case deletes it.
    const QByteArray framesBackup = FileBytes(frames);
    const QString stampsCopy = m_dir.path() + "/s.dat";
    ASSERT_TRUE(QFile::copy(stamps, stampsCopy));
    for (const Case& c : cases) {
        c.damage();
        const ProbeRun r = run({ "/photos/lake.jpg" });
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name << ": the main window was created";
        ASSERT_EQ(r.err.size(), 1) << c.name;
        EXPECT_EQ(r.err[0],
            "borderlux: the frame library in " + m_program
                + " is damaged or missing (digest check failed)")
            << c.name;
        // restore both lists for the next case
        ASSERT_TRUE(WriteFileBytes(frames, framesBackup));
        QFile::remove(stamps);
        ASSERT_TRUE(QFile::copy(stampsCopy, stamps));
    }
}

TEST_F(StartupTest, EmptyHooksAreSkipped)
{
    // In process: a main window that wires none of the steps still starts.
    int created = 0;
    StartupResult r = RunStartupSequence(
        m_program, { "borderlux", "/photos/lake.jpg" }, [&](const StartupContext& context) {
            ++created;
            EXPECT_EQ(context.programFolder, m_program);
            return MainWindowStartup {};
        });
    EXPECT_TRUE(r.libraryOk);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(r.window, nullptr);

    QFile::remove(m_program + "frames/f.dat");
    r = RunStartupSequence(m_program, {}, [&](const StartupContext&) {
        ++created;
        return MainWindowStartup {};
    });
    EXPECT_FALSE(r.libraryOk);
    EXPECT_EQ(created, 1) << "no window for a damaged library";
}

} // namespace
