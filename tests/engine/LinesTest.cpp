/*
 * Checks how bytes become lines and back, and how files are read, replaced and recognised as
 * changed. The file tests share a fixture that gives each its own empty directory, so counting the
 * entries there shows whether a write left something behind. A read or a write can fill in a
 * stamp, and that stamp is later held against the file to tell whether its contents are still the
 * same.
 */
#include "engine/Lines.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include "engine/Output.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ravelto {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// A CR directly followed by LF is one break; in the order LF CR they are two, so an empty line
// comes between. A break at the very end closes the last line and opens no further one. The NUL
// case passes its length, as the string would otherwise end at the NUL.
TEST(SplitLines, breaksAtCrLfLoneCrAndLoneLf) {
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(SplitLines(bytes), lines);
}

// No lines give no bytes, while a single empty line gives one CR LF, so the two stay distinct, as
// they do in SplitLines.
TEST(JoinLines, endsEveryLineWithCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"<p>", "Hallo", "</p>"}), "<p>\r\nHallo\r\n</p>\r\n");
}

// The directory name holds the process id and the test name, so test processes running side by
// side do not share files.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ravelto-lines-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since the tests count
        // on an empty directory.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call looks at it.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Only the target remains: no temporary file is left beside it.
    std::size_t FilesInDir() const {
        // Counts the direct entries, subdirectories and links included, without going into
        // subdirectories.
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

TEST_F(FileTest, readFileBytesKeepsBytesAndNamesAMissingFile) {
    // The length 10 takes in the NUL as the last byte, after the 3 bytes of the mark, 3 of the
    // tag, CR LF and E4. None of them may be dropped or converted.
    const std::string bytes("\xEF\xBB\xBF<p>\r\n\xE4\0x", 10);
    Write(Path("a.html"), bytes);
    EXPECT_EQ(ReadFileBytes(Path("a.html")), bytes);
    // A file whose size is not known beforehand is read to its end.
    EXPECT_NE(ReadFileBytes("/proc/self/status").find("Name:"), std::string::npos);
    // A directory is refused with the same message as a missing file.
    for (const std::string& bad : {Path("missing.html"), dir_.string()}) {
        try {
            ReadFileBytes(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot open the file " + bad);
        }
    }
}

TEST_F(FileTest, writeFileAtomicReplacesAndKeepsPermissions) {
    const std::string path = Path("page.html");
    // The old contents are longer than the new, so a tail left over from them would show in the
    // comparison.
    Write(path, "old contents that are longer");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomic(path, "new");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type from st_mode and keeps the permission bits, which must still be
    // the 0640 set before the write.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(FileTest, writeFileAtomicWritesThroughASymbolicLink) {
    const std::string target = Path("real.html");
    const std::string link = Path("link.html");
    Write(target, "old");
    fs::create_symlink(target, link);
    WriteFileAtomic(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // Two entries are the link and its target. The link must still be a link, not a regular file
    // put in its place.
    EXPECT_EQ(FilesInDir(), 2u);
}

// Fails in two ways: the parent directories do not exist, or the target is itself a directory. The
// one entry counted at the end is sub, so the missing directories were not created on the way.
TEST_F(FileTest, writeFileAtomicFailureLeavesEverythingAndNamesThePath) {
    const std::string inMissingDir = Path("no/such/dir/page.html");
    const std::string aDirectory = Path("sub");
    fs::create_directories(aDirectory);
    Write(Path("sub/keep.txt"), "kept");
    for (const std::string& bad : {inMissingDir, aDirectory}) {
        try {
            WriteFileAtomic(bad, "x");
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot create the file " + bad);
        }
    }
    EXPECT_TRUE(fs::is_directory(aDirectory));
    EXPECT_EQ(FilesInDir(), 1u);
    std::ifstream in(Path("sub/keep.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a read that
// did not refuse them would hang the test and not merely fail it.
TEST_F(FileTest, readFileBytesRefusesWhatIsNoRegularFileAtOnce) {
    const std::string fifo = Path("fifo.html");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Neither a FIFO without a writer nor an endless device holds the reading.
    for (const std::string& bad : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        try {
            ReadFileBytes(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot open the file " + bad);
        }
    }
}

// The pieces run from single bytes to one that leaves a last piece of 1 byte (199999 of 200000).
// The sizes 65536 and 65537 put the cuts at and just beside a power of two.
TEST(ByteHash, theSameBytesGiveTheSameHashHoweverTheyAreCut) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 % 251);
    ByteHash whole;
    whole.Add(bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{65536},
                                    std::size_t{65537}, std::size_t{199999}}) {
        ByteHash cut;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            cut.Add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(cut.Value(), whole.Value()) << piece;
    }
    std::string other = bytes;
    // Flips a single bit in the middle of the data, which must be enough to change the hash.
    other[123456] ^= 1;
    EXPECT_NE(StampOf(other).Hash, StampOf(bytes).Hash);
    // A NUL added at the end must count too, so that data differing only by a trailing zero byte
    // is told apart.
    EXPECT_NE(StampOf(bytes.substr(0, 65536)).Hash, StampOf(bytes.substr(0, 65536) + '\0').Hash);
}

// What a read or a write saw of a file tells a change made after it by
// another program: other bytes of the same size, another size; a file only
// touched, gone, or never read counts as unchanged.
TEST_F(FileTest, changedOnDiskTellsAnotherProgramsChange) {
    const std::string path = Path("page.html");
    Write(path, "<p>one</p>");
    FileStamp read;
    EXPECT_EQ(ReadFileBytes(path, &read), "<p>one</p>");
    EXPECT_FALSE(ChangedOnDisk(read, path));
    // A null times argument sets both file times to now. The bytes are the same, so a newer time
    // alone must not count as a change.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
    EXPECT_FALSE(ChangedOnDisk(read, path));
    // Same length as the text read, 10 bytes, so the size cannot give the change away.
    Write(path, "<p>two</p>");
    EXPECT_TRUE(ChangedOnDisk(read, path));
    Write(path, "<p>three</p>");
    EXPECT_TRUE(ChangedOnDisk(read, path));
    EXPECT_FALSE(ChangedOnDisk(FileStamp{}, path));
    fs::remove(path);
    EXPECT_FALSE(ChangedOnDisk(read, path));

    // A write's stamp is what the file then holds, renamed or written into.
    for (const bool linked : {false, true}) {
        // The first round has one name for the file, the second adds a hard link, which makes the
        // write go into the existing file.
        Write(path, "old");
        if (linked)
            fs::create_hard_link(path, Path("other.html"));
        FileStamp written;
        WriteFileAtomic(
            path, [](Output& out) { out.Append("the new contents"); }, &written);
        EXPECT_EQ(written.Hash, StampOf(std::string("the new contents")).Hash) << linked;
        EXPECT_FALSE(ChangedOnDisk(written, path)) << linked;
        // As long as the text written, 16 bytes, so only the contents differ from the stamp.
        Write(path, "the new content!");
        EXPECT_TRUE(ChangedOnDisk(written, path)) << linked;
    }
}

// A page with a second name is written into: both names show the new text,
// and no temporary file is left.
TEST_F(FileTest, writeFileAtomicKeepsHardLinks) {
    // Replacing the file by a rename would leave the second name with the old text. The new text
    // is shorter, so the file must also be cut to its new length.
    const std::string path = Path("page.html");
    Write(path, "old contents that are longer than the new");
    fs::create_hard_link(path, Path("other.html"));
    WriteFileAtomic(path, "new");
    std::ifstream in(Path("other.html"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_EQ(FilesInDir(), 2u);
}

} // namespace
} // namespace ravelto
