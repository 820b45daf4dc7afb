#include "engine/Lines.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ravelto {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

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

TEST(JoinLines, endsEveryLineWithCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"<p>", "Hallo", "</p>"}), "<p>\r\nHallo\r\n</p>\r\n");
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ravelto-lines-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Only the target remains: no temporary file is left beside it.
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

TEST_F(FileTest, readFileBytesKeepsBytesAndNamesAMissingFile) {
    const std::string bytes("\xEF\xBB\xBF<p>\r\n\xE4\0x", 10);
    Write(Path("a.html"), bytes);
    EXPECT_EQ(ReadFileBytes(Path("a.html")), bytes);
    // A file whose size is not known beforehand is read to its end.
    EXPECT_NE(ReadFileBytes("/proc/self/status").find("Name:"), std::string::npos);
    for (const std::string& bad : {Path("missing.html"), dir_.string()}) {
        try {
            ReadFileBytes(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Datei " + bad +
                                                 " kann nicht ge\xC3\xB6"
                                                 "ffnet werden");
        }
    }
}

TEST_F(FileTest, writeFileAtomicReplacesAndKeepsPermissions) {
    const std::string path = Path("page.html");
    Write(path, "old contents that are longer");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomic(path, "new");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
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
    EXPECT_EQ(FilesInDir(), 2u);
}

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
            EXPECT_EQ(std::string(e.what()), "Datei " + bad + " kann nicht erstellt werden");
        }
    }
    EXPECT_TRUE(fs::is_directory(aDirectory));
    EXPECT_EQ(FilesInDir(), 1u);
    std::ifstream in(Path("sub/keep.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

} // namespace
} // namespace ravelto
