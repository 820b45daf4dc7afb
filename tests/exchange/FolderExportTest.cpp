// The export of a folder, whose pages are read and written on several
// threads: its files must be those of one thread doing the pages in turn
// (and those of the libraries' writers), and its error that of the first
// failing page in page order.
#include "engine/Errors.h"
#include "engine/Scanner.h"
#include "exchange/Po.h"
#include "exchange/PoWriter.h"
#include "exchange/ReaderText.h"
#include "exchange/Site.h"
#include "exchange/Xliff.h"

#include "engine/Output.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ravelto;
namespace fs = std::filesystem;

namespace {

// RAVELTO_WORKERS set for the life of the object.
class Workers {
public:
    explicit Workers(int n) { ::setenv("RAVELTO_WORKERS", std::to_string(n).c_str(), 1); }
    ~Workers() { ::unsetenv("RAVELTO_WORKERS"); }
};

// A page of the folder: texts it shares with the others ("#", "Home", a
// long line that the PO file wraps), texts of its own, an image's alt
// text, a meta description, preformatted text, a sentence with inline
// tags, entities and characters beyond ASCII.
std::string SmallPage(int n) {
    const std::string own = "Page " + std::to_string(n);
    return "<html><head><title>" + own + "</title><meta name=\"description\" content=\"About " +
           own +
           "\"></head><body>\n<p>#</p><p>Home</p><p>.</p>\n"
           "<p>A line of text long enough that the PO file has to break it over two lines or "
           "more, the same on every page</p>\n<p>" +
           own + " &amp; its &lt;own&gt; text, Gr\xC3\xBC\xC3\x9F" + "e \xE6\x96\x87</p>\n" +
           "<img src=\"x.png\" alt=\"Picture of " + (n % 3 == 0 ? std::string("home") : own) +
           "\">\n<pre>  kept   as\tit is " + std::to_string(n % 4) + "</pre>\n" +
           "<p>Click <b>here</b> or <a href=\"#\">there</a> on " + own + "</p>\n" +
           (n % 5 == 0 ? "" : "<p>Only some pages: " + std::to_string(n % 7) + "</p>\n") +
           "</body></html>\n";
}

// A page with more texts than one thread takes at a time, many of them
// repeated on it and on the small pages.
std::string LargePage() {
    std::string page = "<html><body>\n";
    for (int i = 0; i < 12000; ++i)
        page += i % 3 == 0 ? "<p>#</p>\n"
                           : "<p>Text " + std::to_string(i % 997) + " of the large page</p>\n";
    return page + "</body></html>\n";
}

// The folder: 40 pages, the large one among them.
std::string MakeFolder(const TempDir& dir) {
    const std::string site = dir / "site";
    fs::create_directories(site + "/sub");
    for (int n = 0; n < 40; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s/p%02d.html", n % 4 == 3 ? "sub" : ".", n);
        WriteBytes(site + "/" + name, n == 9 ? LargePage() : SmallPage(n));
    }
    return site;
}

// Every file below a folder, by its path below it.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path().string());
    return files;
}

SiteOptions OptionsFor(ExchangeFormat format) {
    SiteOptions options;
    options.Format = format;
    options.TargetLanguage = "de";
    options.TagMask = 7;
    return options;
}

// The error of exporting, empty when there is none.
std::string ExportError(const std::string& site, const std::string& out,
                        const SiteOptions& options) {
    try {
        ExportSite({site}, out, options);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

const ExchangeFormat AllFormats[] = {ExchangeFormat::Po, ExchangeFormat::Xliff,
                                     ExchangeFormat::Txt};

} // namespace

TEST(FolderExportTest, manyWorkers_sameFilesAsOne) {
    TempDir dir;
    const std::string site = MakeFolder(dir);
    for (const ExchangeFormat format : AllFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string one = dir / ("one" + std::to_string(static_cast<int>(format)));
        const std::string many = dir / ("many" + std::to_string(static_cast<int>(format)));
        {
            const Workers workers(1);
            ExportSite({site}, one, OptionsFor(format));
        }
        {
            const Workers workers(8);
            ExportSite({site}, many, OptionsFor(format));
        }
        const auto expected = FilesBelow(one);
        // 40 templates, and the exchange file or 40 text files.
        EXPECT_EQ(expected.size(), format == ExchangeFormat::Txt ? 80u : 41u);
        const auto found = FilesBelow(many);
        ASSERT_EQ(found.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            const auto other = found.find(name);
            ASSERT_NE(other, found.end()) << name;
            EXPECT_TRUE(other->second == bytes) << name << " differs";
        }
    }
}

TEST(FolderExportTest, exchangeFiles_sameBytesAsTheLibraries) {
    TempDir dir;
    const std::string site = MakeFolder(dir);
    // The pages as the export reads them, written by libgettextpo and pugixml.
    std::vector<ExchangePage> pages;
    for (const FoundFile& found : FindFiles({site}, {".htm", ".html"})) {
        Document doc;
        doc.TagMask = 7;
        LoadDocument(doc, found.Path);
        ExchangePage page{found.Path, {}};
        for (const TTextItem& item : doc.TextItems)
            page.Items.push_back({item.Index + 1, ReaderText(doc, item.Index), item.IsImage,
                                  item.IsContent, item.IsPreformatted, item.IsSentence});
        pages.push_back(std::move(page));
    }
    ASSERT_EQ(pages.size(), 40u);
    ASSERT_TRUE(std::any_of(pages.begin(), pages.end(),
                            [](const ExchangePage& page) { return page.Items.size() >= 12000; }));
    const std::string library = dir / "library.po";
    ASSERT_TRUE(WritePoFileByLibrary(pages, "de", library, 7));
    std::string xliff;
    {
        StringOutput out(xliff);
        WriteXliffByLibrary(pages, "en", "de", out, 7);
    }

    const Workers workers(8);
    ExportSite({site}, dir / "po", OptionsFor(ExchangeFormat::Po));
    ExportSite({site}, dir / "xliff", OptionsFor(ExchangeFormat::Xliff));
    EXPECT_TRUE(ReadBytes(dir / "po/ravelto.po") == ReadBytes(library)) << "the PO files differ";
    EXPECT_TRUE(ReadBytes(dir / "xliff/ravelto.xlf") == xliff) << "the XLIFF files differ";
}

TEST(FolderExportTest, po_pagesNamedTwiceOnManyWorkers_sameBytesAsTheLibrary) {
    // A page named twice gives each of its texts its references once.
    TempDir dir;
    std::vector<ExchangePage> pages;
    for (int n = 0; n < 12; ++n) {
        ExchangePage page{n % 5 == 4 ? "a.html" : "p" + std::to_string(n) + ".html", {}};
        for (std::size_t k = 1; k <= 300; ++k)
            page.Items.push_back({k, "Text " + std::to_string((k * (n + 1)) % 37), k % 50 == 0,
                                  k % 70 == 0, false, false});
        pages.push_back(std::move(page));
    }
    std::vector<ExchangeTexts> texts;
    for (const ExchangePage& page : pages)
        texts.push_back(ExchangeTexts::Of(page));
    const std::string library = dir / "library.po";
    ASSERT_TRUE(WritePoFileByLibrary(pages, "de", library, 3));
    for (const std::size_t workers : {1, 2, 5, 16}) {
        const std::string direct = dir / ("direct" + std::to_string(workers) + ".po");
        ASSERT_TRUE(WritePoFile(texts, "de", direct, 3, workers));
        EXPECT_TRUE(ReadBytes(direct) == ReadBytes(library)) << workers << " workers differ";
    }
}

TEST(FolderExportTest, unreadablePages_firstInPageOrderAndNothingWritten) {
    TempDir dir;
    const std::string site = MakeFolder(dir);
    // Files that open but cannot be read: the process's own memory at 0.
    fs::remove(site + "/p05.html");
    fs::create_symlink("/proc/self/mem", site + "/p05.html");
    fs::remove(site + "/p30.html");
    fs::create_symlink("/proc/self/mem", site + "/p30.html");
    for (const ExchangeFormat format : AllFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string out = dir / "out";
        std::string one;
        {
            const Workers workers(1);
            one = ExportError(site, out, OptionsFor(format));
        }
        EXPECT_NE(one.find("p05.html"), std::string::npos) << one;
        EXPECT_EQ(one.find("p30.html"), std::string::npos) << one;
        EXPECT_TRUE(FilesBelow(out).empty());
        for (int round = 0; round < 3; ++round) {
            const Workers workers(8);
            EXPECT_EQ(ExportError(site, out, OptionsFor(format)), one);
            EXPECT_TRUE(FilesBelow(out).empty());
        }
    }
}
