/*
 * Checks the file helpers on real files inside a TempDir, so each test works in a folder of its
 * own. The first tests cover creating, deleting and copying files and the handling of path
 * strings. The SafeFile tests then check that new content reaches the target only through Commit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/filesys.h"
#include "support/temp_dir.h"

using namespace platform;

TEST(FileServices, TypeCreateAndDelete) {
    TempDir dir;
    std::string file = dir.Path("a.txt");
    EXPECT_EQ(FileType(file), FILE_NONE);
    EXPECT_EQ(FileType(dir.Path()), FILE_DIRECTORY);
    // Gives the file some content, so that the empty read below proves CreateFile truncated it.
    WriteBytes(file, {1, 2, 3});
    ASSERT_TRUE(CreateFile(file));  // truncates
    EXPECT_EQ(FileType(file), FILE_REGULAR);
    EXPECT_TRUE(ReadBytes(file).empty());
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_EQ(FileType(file), FILE_NONE);
    EXPECT_TRUE(DeleteFile(file));  // nothing there: success
    EXPECT_FALSE(DeleteFile(dir.Path()));  // a folder stays
    EXPECT_FALSE(CreateFile(dir.Path("missing/x")));
}

// The source is 8209 bytes, two runs of 4096 and a rest of 17, so a copy that handles only full
// blocks would lose the tail. The target holds old bytes that must be gone afterwards.
TEST(FileServices, CopySpansSeveralBlocks) {
    TempDir dir;
    std::vector<uint8_t> bytes(4096 * 2 + 17);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
    WriteBytes(dir.Path("src"), bytes);
    WriteBytes(dir.Path("dst"), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(CopyFile(dir.Path("src"), dir.Path("dst")), 1);
    EXPECT_EQ(ReadBytes(dir.Path("dst")), bytes);
    EXPECT_EQ(CopyFile(dir.Path("missing"), dir.Path("dst2")), 0);
    EXPECT_EQ(CopyFile(dir.Path("src"), dir.Path("missing/dst")), 0);
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_EQ(FileType(dir.Path("dst2")), FILE_NONE);
}

// Only a dot after the last slash starts an extension, and only the last such dot counts. A
// leading dot counts as well, so ".hidden" becomes empty.
TEST(FileServices, StripExtension) {
    struct Case {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"media/level.knz", "media/level"},
        {"crate", "crate"},
        {"a.b/crate", "a.b/crate"},
        {"a.b/crate.knb", "a.b/crate"},
        {"archive.tar.gz", "archive.tar"},
        {".hidden", ""},
        {"dir/", "dir/"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
}

TEST(FileServices, RealPathResolvesAgainstTheCurrentFolder) {
    char cwd[4096];
    // Relative paths resolve against the folder the process runs in, so the expected values are
    // built from it.
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(RealPath("media/level.knz"), std::string(cwd) + "/media/level.knz");
    EXPECT_EQ(RealPath("/tmp/../tmp/x"), "/tmp/x");
    EXPECT_EQ(RealPath("a/./b"), std::string(cwd) + "/a/b");
}

#include "platform/safe_file.h"

TEST(SafeFiles, ReplaceTheTargetOnlyWhenCommitted) {
    TempDir dir;
    std::string target = dir.Path("level.knz");
    WriteBytes(target, {1, 2, 3});
    {
        // The inner scope ends this SafeFile without a Commit, and its destructor then has to
        // discard what was written.
        SafeFile file(target);
        ASSERT_TRUE(file.Stream());
        WriteInt(*file.Stream(), 9);
        EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2, 3}));  // untouched until committed
    }
    // Abandoned: the old file stays and no temporary file is left.
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    SafeFile file(target);
    WriteInt(*file.Stream(), 9);
    // The target is read while file is still in scope, so Commit itself must have put all the data
    // in place. The integer 9 is stored as four bytes, lowest first, and replaces the three old
    // ones.
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{9, 0, 0, 0}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// When the parent folder is missing, Stream returns null and Commit reports false, so a caller can
// test either one.
TEST(SafeFiles, AFolderThatCannotBeWrittenFailsCleanly) {
    TempDir dir;
    SafeFile file(dir.Path("missing/level.knz"));
    EXPECT_FALSE(file.Stream());
    EXPECT_FALSE(file.Commit());
}
