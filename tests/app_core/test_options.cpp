// ReadOption / WriteOption on option.cfg-style INI files.

#include "app/core/options.h"
#include "tests/util/qt_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// The first write has to create both the data and Borderlux folders below the temporary folder.
// The second write replaces the value in place instead of adding a second line, so the file still
// holds one section with one key.
TEST(WriteOption, CreatesMissingFoldersAndWritesPlainIni)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data/Borderlux/option.cfg";
    WriteOption(path, "ini", "showatstart", "yes");
    EXPECT_EQ(FileBytes(path), "[ini]\nshowatstart=yes\n");
    EXPECT_EQ(ReadOption(path, "ini", "showatstart"), "yes");

    WriteOption(path, "ini", "showatstart", "no");
    EXPECT_EQ(FileBytes(path), "[ini]\nshowatstart=no\n");
}

// The expected text traces like this. The comment line and [other] stay as they were. "new=2" goes
// to the end of [other], before its blank line. The [INI] header keeps its case, while
// "ShowAtStart = yes" is matched without regard to case and rewritten as "showatstart=no". The
// unknown section [fresh] is added at the end. CRLF endings come back as LF.
TEST(WriteOption, KeepsTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/option.cfg";
    ASSERT_TRUE(WriteFileBytes(path,
        "; kept\r\n[other]\r\nshowatstart=other\r\n\r\n[INI]\r\nShowAtStart = yes\r\nx=1\r\n"));
    WriteOption(path, "ini", "showatstart", "no");
    WriteOption(path, "other", "new", "2");
    WriteOption(path, "fresh", "k", "v");
    EXPECT_EQ(FileBytes(path),
        "; kept\n[other]\nshowatstart=other\nnew=2\n\n[INI]\nshowatstart=no\nx=1\n[fresh]\nk=v\n");
}

TEST(WriteOption, UnwritablePlaceIsSwallowed)
{
    QTemporaryDir dir;
    // A folder below a regular file can be created by nobody, not even root.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "/afile", "x"));
    // Here "afile" is used as a folder name, so creating the folders fails. WriteOption must
    // return quietly, leave no file behind, and a later read must give the empty string.
    const QString path = dir.path() + "/afile/sub/option.cfg";
    WriteOption(path, "ini", "showatstart", "no");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadOption(path, "ini", "showatstart"), "");
}

struct ReadCase {
    const char* file; ///< nullptr: no file
    const char* section;
    const char* key;
    const char* expected;
};

// The cases read as follows. A missing or empty file, a missing key, a key in another section or
// above any header, and an empty value all give "". Section and key match without regard to case.
// The value keeps its case but loses the spaces around it. Only the first '=' splits the line. The
// first matching section wins, and "ini" does not match "ini2".
TEST(ReadOption, Cases)
{
    const ReadCase cases[] = {
        { nullptr, "ini", "showatstart", "" },
        { "", "ini", "showatstart", "" },
        { "[ini]\nshowatstart=no\n", "ini", "showatstart", "no" },
        { "[INI]\r\n  ShowAtStart =  No  \r\n", "ini", "showatstart", "No" },
        { "[ini]\nother=no\n", "ini", "showatstart", "" },
        { "[misc]\nshowatstart=no\n", "ini", "showatstart", "" },
        { "showatstart=no\n[ini]\n", "ini", "showatstart", "" },
        { "[ini]\nshowatstart=\n", "ini", "showatstart", "" },
        { "[ini]\nshowatstart=a=b\n", "ini", "showatstart", "a=b" },
        { "[ini]\nshowatstart=yes\n[ini2]\nshowatstart=no\n", "ini", "showatstart", "yes" },
    };
    for (const ReadCase& c : cases) {
        // Each case gets a fresh folder, so no file carries over from the case before it.
        QTemporaryDir dir;
        const QString path = dir.path() + "/option.cfg";
        // A null file leaves the path absent, which tests "no file" apart from "empty file".
        if (c.file) {
            ASSERT_TRUE(WriteFileBytes(path, c.file));
        }
        EXPECT_EQ(ReadOption(path, c.section, c.key), QString(c.expected))
            << (c.file ? c.file : "(no file)");
    }
}

} // namespace
