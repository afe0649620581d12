// The library catalogue: list-file entries, category folders, selector items, and the
// shipped lists and folders.

#include "library/category_list.h"
#include "tests/util/qt_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string_view>

using namespace borderlux;
using namespace borderlux::test;
using namespace std::string_view_literals;

namespace {

// One SplitListEntries case: the raw bytes of a list file and the entries they must split into.
struct SplitCase {
    std::string_view bytes;
    QStringList entries;
};

// Each row traces one splitting rule. CR, LF and CRLF each end an entry, and a final terminator
// adds no empty entry, yet "a\r\r\n" gives "a" then "" because the lone CR ends one entry and the
// CRLF ends another. A NUL byte ends the whole list, so everything after it is dropped. Spaces,
// tabs and '#' are kept as they are. Empty input gives no entries, while a lone "\n" gives one
// empty entry.
TEST(SplitListEntries, Cases)
{
    const SplitCase cases[] = {
        { "free\r\nmy favorite\r\nwood\r\n"sv, { "free", "my favorite", "wood" } },
        { "free\r\nmy favorite\r\nwood"sv, { "free", "my favorite", "wood" } },
        { "a\rb\nc\r\nd"sv, { "a", "b", "c", "d" } },
        { "a\r\n\r\nb"sv, { "a", "", "b" } },
        { "a\n\rb"sv, { "a", "", "b" } }, // LF, then a lone CR
        { "a\r\r\n"sv, { "a", "" } },
        { "a\nb\0tail\r\nnot an entry"sv, { "a", "b" } },
        { "a\n\0"
          "x"sv,
            { "a" } },
        { "\0"
          "abc"sv,
            {} },
        { ""sv, {} },
        { "\n"sv, { "" } },
        { " spaced \t\r\n#not a comment"sv, { " spaced \t", "#not a comment" } },
        { "caf\xc3\xa9"sv, { QString::fromUtf8("caf\xc3\xa9") } },
    };
    for (const SplitCase& c : cases) {
        // The array is built from pointer and size so that embedded NUL bytes are kept, since
        // QByteArray's char* constructor stops at the first NUL. The failure message is
        // percent-encoded so control bytes print readably.
        const QByteArray bytes(c.bytes.data(), qsizetype(c.bytes.size()));
        EXPECT_EQ(SplitListEntries(bytes), c.entries) << bytes.toPercentEncoding().constData();
    }
}

// Only the exact, case-sensitive name "my favorite" maps into the user data folder, under a name
// that depends on the kind. Every other name is appended to the program folder's frames/ or
// stamps/ subfolder by plain concatenation. That includes one differing only by case or by a
// trailing space, and the empty name, which gives program + "frames/". Both roots end in "/".
TEST(CategoryFolder, FavouritesOnlyForTheExactName)
{
    const QString program = "/opt/bl/", user = "/home/u/.local/share/Borderlux/";
    struct Case {
        CategoryKind kind;
        const char* name;
        QString folder;
    };
    const Case cases[] = {
        { CategoryKind::Frames, "my favorite", user + "my frame favorite" },
        { CategoryKind::Stamps, "my favorite", user + "my stamp favorite" },
        { CategoryKind::Frames, "My Favorite", program + "frames/My Favorite" },
        { CategoryKind::Frames, "my favorite ", program + "frames/my favorite " },
        { CategoryKind::Frames, "free", program + "frames/free" },
        { CategoryKind::Stamps, "fun", program + "stamps/fun" },
        { CategoryKind::Frames, "", program + "frames/" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryFolder(c.kind, c.name, program, user), c.folder) << c.name;
}

// Each item's caption is its entry and its third field is -1. Frames get image 61 and stamps 6,
// except the entry at index 1, which gets 62 for both kinds.
TEST(SelectorItems, SecondEntryGetsTheFavouritesImage)
{
    const QStringList entries = { "free", "my favorite", "wood", "" };
    const std::vector<SelectorItem> frames = SelectorItems(CategoryKind::Frames, entries);
    const std::vector<SelectorItem> stamps = SelectorItems(CategoryKind::Stamps, entries);
    const std::vector<SelectorItem> expectedFrames
        = { { "free", 61, -1 }, { "my favorite", 62, -1 }, { "wood", 61, -1 }, { "", 61, -1 } };
    const std::vector<SelectorItem> expectedStamps
        = { { "free", 6, -1 }, { "my favorite", 62, -1 }, { "wood", 6, -1 }, { "", 6, -1 } };
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_EQ(stamps, expectedStamps);
    // The image goes by position, not by name.
    EXPECT_EQ(SelectorItems(CategoryKind::Frames, { "my favorite", "x" })[1].imageIndex, 62);
    EXPECT_EQ(SelectorItems(CategoryKind::Frames, { "my favorite", "x" })[0].imageIndex, 61);
}

// The list is read from frames/f.dat under the program folder and stops at the NUL, so "seal"
// never becomes a fourth item. The absent stamp list yields an empty selector rather than a
// failure.
TEST(LoadCategoryLists, ReadsBothListsOfTheProgramFolder)
{
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    QDir().mkpath(program + "frames");
    // sizeof counts the literal's closing NUL, hence the - 1; the NUL inside the literal stays in
    // the written bytes.
    static const char list[] = "free\r\nmy favorite\r\nwood\0seal";
    ASSERT_TRUE(WriteFileBytes(program + "frames/f.dat", QByteArray(list, sizeof list - 1)));
    const CategorySelectors s = LoadCategoryLists(program);
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_EQ(s.frames[2].caption, "wood");
    EXPECT_TRUE(s.stamps.empty()) << "a missing list gives no items";
}

/// The shipped library as the catalogue and the frame rules see it.
TEST(ShippedLibrary, ListsAndFoldersFitTogether)
{
    // qEnvironmentVariable returns BL_PROGRAM_DIR when BORDERLUX_PROGRAM_DIR is unset, so the
    // build-time folder is the default and the variable overrides it.
    const QString program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR", BL_PROGRAM_DIR) + "/";
    struct Kind {
        CategoryKind kind;
        const char* folder;
        int minCategories;
        int minFiles;
    };
    // Per kind: its subfolder, the minimum number of list entries, and the minimum number of .png
    // files in each category other than the favourites. Frames need 6 and 6, stamps 4 and 8.
    for (const Kind& k : { Kind { CategoryKind::Frames, "frames/", 6, 6 },
             Kind { CategoryKind::Stamps, "stamps/", 4, 8 } }) {
        const QStringList entries = ReadCategoryList(CategoryListPath(k.kind, program));
        ASSERT_GE(entries.size(), k.minCategories) << k.folder;
        // Indexing entries[1] relies on the ASSERT_GE above, which returns from the test when the
        // list is shorter.
        EXPECT_EQ(entries[1], "my favorite");
        if (k.kind == CategoryKind::Frames) {
            EXPECT_EQ(entries[0], "free") << "start-up shows frames/free beside the first entry";
        }
        for (const QString& name : entries) {
            if (name == "my favorite") {
                EXPECT_FALSE(QDir(program + k.folder + name).exists())
                    << "the favourites live in the user data folder";
                continue;
            }
            // The user root passed here goes unused, because the favourites entry was skipped
            // before this call.
            const QStringList files = QDir(CategoryFolder(k.kind, name, program, "/unused/"))
                                          .entryList({ "*.png" }, QDir::Files);
            EXPECT_GE(files.size(), k.minFiles) << k.folder << qPrintable(name);
            // File-name rules: a stamp starts with 's' and contains no 'a' at all. A frame starts
            // with 'a', 'b' or 'c', and a 'c' frame may contain no 'a' anywhere.
            for (const QString& file : files) {
                const QChar first = file.at(0);
                if (k.kind == CategoryKind::Stamps) {
                    EXPECT_TRUE(first == 's' && !file.contains('a')) << qPrintable(file);
                } else if (first == 'c') {
                    EXPECT_FALSE(file.contains('a'))
                        << qPrintable(file) << " would also be an alpha frame";
                } else {
                    EXPECT_TRUE(first == 'a' || first == 'b') << qPrintable(file);
                }
            }
        }
    }
}

} // namespace
