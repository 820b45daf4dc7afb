// The preview's folder rules on their own: which address names which file
// of the page's real folder, and which kind of request may load it.
#include "ui/PreviewFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Type = QWebEngineUrlRequestInfo::ResourceType;

// Each test gets a fresh tree: site holds the page and its neighbours, and outside is its sibling
// with a file that no address of the page may reach.
class PreviewFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The content does not matter, only the names do; mkpath comes first because opening a
        // file for writing does not create its parent folders.
        for (const char* name : {"site/page.html", "site/look.css", "site/sub/pic.png",
                                 "site/notes.txt", "site/a b.js", "outside/secret.css"}) {
            const QString path = dir.filePath(QLatin1String(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        // A relative link target is resolved from the folder the link lies in, so ../outside leads
        // from site to its sibling.
        ASSERT_TRUE(QFile::link(QStringLiteral("../outside/secret.css"),
                                dir.filePath(QStringLiteral("site/out.css"))));
        ASSERT_TRUE(
            QFile::link(QStringLiteral("../outside"), dir.filePath(QStringLiteral("site/out"))));
        ASSERT_TRUE(
            QFile::link(QStringLiteral("look.css"), dir.filePath(QStringLiteral("site/in.css"))));
        // The pipe and the folder below carry the .css ending, so a refusal of them must come from
        // what they are and not from their names. Opening a pipe for reading could also block
        // until somebody writes to it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("site/pipe.css"))), 0600),
                  0);
        QDir().mkpath(dir.filePath(QStringLiteral("site/folder.css")));
    }

    // Keeps the scheme and host of this showing and swaps only the path. setPath takes a decoded
    // path here, so a percent sign would stand for itself; addresses with escapes have to be
    // parsed from a string instead.
    QUrl At(const TPreviewFolder& folder, const QString& path) {
        QUrl url = folder.Page();
        url.setPath(path);
        return url;
    }

    // Removes the whole tree when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(PreviewFolderTest, anAddressNamesOnlyARegularFileOfTheRealFolder) {
    // Opened through a link to its folder, the page's folder is the real one.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("site")), dir.filePath(QStringLiteral("alias"))));
    const TPreviewFolder folder(dir.filePath(QStringLiteral("alias/page.html")));
    // The canonical path also resolves links above the temporary folder, so the comparison with
    // Root() holds where the system's temporary path is itself a link.
    const QString site = QDir(dir.filePath(QStringLiteral("site"))).canonicalPath();
    EXPECT_EQ(folder.Root(), site);
    EXPECT_EQ(folder.Page().scheme(), QStringLiteral("ravelto-page"));
    EXPECT_EQ(folder.Page().path(), QStringLiteral("/page.html"));
    EXPECT_EQ(folder.FileFor(folder.Page()), site + QStringLiteral("/page.html"));

    const struct {
        // Written as it stands in an address, with its escapes.
        const char* Path;
        const char* File; // below the real folder, or nothing
    } cases[] = {
        {"/look.css", "look.css"},
        {"/sub/pic.png", "sub/pic.png"},
        {"/a%20b.js", "a b.js"},
        {"/in.css", "look.css"},      // a link that stays inside
        {"/out.css", nullptr},        // a link that leads out
        {"/out/secret.css", nullptr}, // through a linked folder
        {"/..%2foutside%2fsecret.css", nullptr},
        {"/sub/..%2f..%2foutside%2fsecret.css", nullptr},
        {"/pipe.css", nullptr}, // no regular file
        {"/folder.css", nullptr},
        {"/", nullptr},
        {"/missing.css", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // Parsing the joined string keeps %2f as an escape within one path segment. Decoded,
        // /..%2foutside%2fsecret.css becomes ../outside/secret.css, a file that exists, so the
        // empty answer is not merely that of a missing file.
        const QUrl url = QUrl(folder.Page().toString(QUrl::RemovePath) + QLatin1String(c.Path));
        const QString file = folder.FileFor(url);
        // A link that is accepted yields its target: /in.css must give look.css below the real
        // folder.
        if (c.File)
            EXPECT_EQ(file.toStdString(),
                      (site + QLatin1Char('/') + QLatin1String(c.File)).toStdString());
        else
            EXPECT_TRUE(file.isEmpty()) << file.toStdString();
    }
    // Another showing's host, or another scheme, names nothing.
    QUrl other = folder.Page();
    // The path still names the existing page.html, so only the host can make the answer empty.
    other.setHost(QStringLiteral("0123456789abcdef"));
    EXPECT_TRUE(folder.FileFor(other).isEmpty());
    // look.css does lie in the folder; its file address is refused all the same.
    EXPECT_TRUE(folder.FileFor(QUrl::fromLocalFile(site + QStringLiteral("/look.css"))).isEmpty());
    // Every showing is an origin of its own.
    EXPECT_NE(TPreviewFolder(dir.filePath(QStringLiteral("site/page.html"))).Page().host(),
              folder.Page().host());
}

// Allows() is asked about names such as /a.js and /sw.js that SetUp never creates, so its answer
// must not depend on the file being there. A main frame may load the page itself and no other HTML
// file.
TEST_F(PreviewFolderTest, aRequestLoadsOnlyTheKindItAsksFor) {
    const TPreviewFolder folder(dir.filePath(QStringLiteral("site/page.html")));
    const struct {
        Type Request;
        const char* Path;
        bool Allowed;
    } cases[] = {
        {Type::ResourceTypeMainFrame, "/page.html", true},
        {Type::ResourceTypeMainFrame, "/other.html", false},
        {Type::ResourceTypeStylesheet, "/look.css", true},
        {Type::ResourceTypeStylesheet, "/notes.txt", false},
        {Type::ResourceTypeStylesheet, "/sub/pic.png", false},
        {Type::ResourceTypeScript, "/a.js", true},
        {Type::ResourceTypeScript, "/m.MJS", true},
        {Type::ResourceTypeScript, "/data.json", true}, // a JSON module
        {Type::ResourceTypeScript, "/notes.txt", false},
        {Type::ResourceTypeScript, "/look.css", false},
        {Type::ResourceTypeImage, "/sub/pic.png", true},
        {Type::ResourceTypeImage, "/sub/pic.svg", true},
        {Type::ResourceTypeImage, "/page.html", false},
        {Type::ResourceTypeFontResource, "/f.woff2", true},
        {Type::ResourceTypeFontResource, "/look.css", false},
        {Type::ResourceTypeMedia, "/v.webm", true},
        {Type::ResourceTypeSubFrame, "/page.html", true},
        {Type::ResourceTypeSubFrame, "/notes.txt", false},
        {Type::ResourceTypeSubFrame, "/data.json", false},
        {Type::ResourceTypeObject, "/sub/pic.png", true},
        {Type::ResourceTypeServiceWorker, "/sw.js", true},
        {Type::ResourceTypeWorker, "/data.json", false},
        // A script's own requests, prefetches and pings load nothing.
        {Type::ResourceTypeXhr, "/look.css", false},
        {Type::ResourceTypePrefetch, "/look.css", false},
        {Type::ResourceTypePing, "/page.html", false},
    };
    for (const auto& c : cases) {
        // The kind is traced as its enum number, which tells apart rows that share a path, such as
        // /look.css.
        SCOPED_TRACE(std::string(c.Path) + " as " + std::to_string(static_cast<int>(c.Request)));
        EXPECT_EQ(folder.Allows(c.Request, At(folder, QLatin1String(c.Path))), c.Allowed);
    }
    // A fitting ending and a place in the folder are not enough: the address must have the page's
    // own scheme too.
    EXPECT_FALSE(folder.Allows(Type::ResourceTypeStylesheet,
                               QUrl::fromLocalFile(folder.Root() + QStringLiteral("/look.css"))));
    // What it is served as.
    EXPECT_EQ(TPreviewFolder::MimeType(QStringLiteral("/x/look.CSS")), QByteArray("text/css"));
    EXPECT_EQ(TPreviewFolder::MimeType(QStringLiteral("/x/m.mjs")), QByteArray("text/javascript"));
    // An empty type stands for an ending that is not served, though notes.txt exists in the
    // folder.
    EXPECT_TRUE(TPreviewFolder::MimeType(QStringLiteral("/x/notes.txt")).isEmpty());
    // Only the last part of the path counts: the dot in the folder name x.css gives noext no
    // ending.
    EXPECT_TRUE(TPreviewFolder::MimeType(QStringLiteral("/x.css/noext")).isEmpty());
}

} // namespace
