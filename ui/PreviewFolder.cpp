/*
 * Serves a page and the files of its real folder and below under a scheme of the program's own,
 * with a random token as the host. TPreviewFilter judges a request by its type and address through
 * TPreviewFolder::Allows, without touching the disk. TPreviewScheme answers a request by having
 * FileFor turn the address into a real path, then opens that file and checks it again. Both read
 * the folder's token and compare it with the address, so an address made for another showing's
 * token matches nothing.
 */
#include "ui/PreviewFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QByteArray TPreviewFolder::Scheme = QByteArrayLiteral("ravelto-page");

void TPreviewFolder::RegisterScheme() {
    QWebEngineUrlScheme scheme(Scheme);
    // Host syntax gives the address a host and no port or user name, so the token alone tells one
    // folder's origin from another's.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that the page is a secure context as a local page is (its
    // service worker, its modules); CORS-enabled, so that module scripts,
    // which are fetched in CORS mode, load from the page's own origin.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ServiceWorkersAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

// The real path of a path, symbolic links resolved; empty when there is none.
QString RealPath(const QString& path) {
    // With a null buffer realpath allocates the result itself, hence the free below. It fails for
    // a path that does not exist, so a result also means the file was there.
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (real == nullptr)
        return {};
    const QString result = QFile::decodeName(real);
    std::free(real);
    return result;
}

// The kinds of file a page loads, by what asks for them.
enum Kind : unsigned {
    // Each kind is one bit, so a file or a request can hold several: svg is PageKind | ImageKind,
    // 1 + 16 = 17.
    PageKind = 1,
    StyleKind = 2,
    ScriptKind = 4,
    JsonKind = 8,
    ImageKind = 16,
    FontKind = 32,
    MediaKind = 64,
};

struct TFileKind {
    const char* Suffix;
    const char* Mime;
    unsigned Kinds;
};

// Suffixes stand here in lower case, because KindOf lowers only the name's own. A suffix missing
// here gets no MIME type, and requestStarted then refuses the file.
constexpr std::array FileKinds{
    TFileKind{"html", "text/html", PageKind},
    TFileKind{"htm", "text/html", PageKind},
    TFileKind{"xhtml", "application/xhtml+xml", PageKind},
    TFileKind{"svg", "image/svg+xml", PageKind | ImageKind},
    TFileKind{"css", "text/css", StyleKind},
    TFileKind{"js", "text/javascript", ScriptKind},
    TFileKind{"mjs", "text/javascript", ScriptKind},
    TFileKind{"json", "application/json", JsonKind},
    TFileKind{"png", "image/png", ImageKind},
    TFileKind{"apng", "image/apng", ImageKind},
    TFileKind{"jpg", "image/jpeg", ImageKind},
    TFileKind{"jpeg", "image/jpeg", ImageKind},
    TFileKind{"gif", "image/gif", ImageKind},
    TFileKind{"webp", "image/webp", ImageKind},
    TFileKind{"avif", "image/avif", ImageKind},
    TFileKind{"bmp", "image/bmp", ImageKind},
    TFileKind{"ico", "image/x-icon", ImageKind},
    TFileKind{"woff", "font/woff", FontKind},
    TFileKind{"woff2", "font/woff2", FontKind},
    TFileKind{"ttf", "font/ttf", FontKind},
    TFileKind{"otf", "font/otf", FontKind},
    TFileKind{"mp3", "audio/mpeg", MediaKind},
    TFileKind{"m4a", "audio/mp4", MediaKind},
    TFileKind{"mp4", "video/mp4", MediaKind},
    TFileKind{"ogg", "audio/ogg", MediaKind},
    TFileKind{"oga", "audio/ogg", MediaKind},
    TFileKind{"ogv", "video/ogg", MediaKind},
    TFileKind{"opus", "audio/ogg", MediaKind},
    TFileKind{"wav", "audio/wav", MediaKind},
    TFileKind{"flac", "audio/flac", MediaKind},
    TFileKind{"webm", "video/webm", MediaKind},
    TFileKind{"vtt", "text/vtt", MediaKind},
};

// Only the last suffix of the last path part counts: "a.b/page.min.JS" gives "js", while
// "a.b/page" has none and gives nullptr.
const TFileKind* KindOf(const QString& path) {
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return nullptr;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const TFileKind& kind : FileKinds)
        if (suffix == QLatin1String(kind.Suffix))
            return &kind;
    return nullptr;
}

// What a request of each type may load.
unsigned KindsFor(QWebEngineUrlRequestInfo::ResourceType type) {
    // Allows ANDs this mask with the file's kinds, so 0 lets nothing through. The main frame never
    // gets here from Allows, which settles it first.
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        return PageKind;
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
        return PageKind | ImageKind;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return StyleKind;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return ScriptKind | JsonKind; // a module script imports JSON as a script
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
        return ScriptKind;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return ImageKind;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return FontKind;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        return MediaKind;
    default: // a script's own requests, prefetches, pings, reports
        return 0;
    }
}

QString NewToken() {
    // Four words of 32 bits from the system's generator, each padded to 8 hex digits (0x1f becomes
    // "0000001f"), make 32 characters. The digits are lower case, as QUrl keeps a host, so the
    // comparisons with token_ hold.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace

TPreviewFolder::TPreviewFolder(const QString& localPath) : token_(NewToken()) {
    // Links are resolved first, so the root is the folder of the file itself and not of a link to
    // it. A root that cannot be resolved stays empty, and Inside then refuses every path.
    QString page = RealPath(localPath);
    if (page.isEmpty())
        page = QFileInfo(localPath).absoluteFilePath();
    root_ = RealPath(QFileInfo(page).absolutePath());
    page_.setScheme(QString::fromLatin1(Scheme));
    page_.setHost(token_);
    page_.setPath(QLatin1Char('/') + QFileInfo(page).fileName());
}

bool TPreviewFolder::Inside(const QString& realPath) const {
    if (root_.isEmpty())
        return false;
    // The closing slash keeps a sibling out: for the root "/a/doc", "/a/doc2/x.css" does not start
    // with "/a/doc/". The root "/" already ends in one and must not get a second.
    const QString prefix = root_.endsWith(QLatin1Char('/')) ? root_ : root_ + QLatin1Char('/');
    return realPath.startsWith(prefix) && realPath.size() > prefix.size();
}

QString TPreviewFolder::FileFor(const QUrl& url) const {
    if (url.scheme() != QLatin1String(Scheme) || url.host() != token_)
        return {};
    // Decoded before the checks, so that "%2e%2e" is seen as ".." and "%2F" as a separator. A NUL
    // is refused because the C calls below would end the path there.
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.contains(QChar(0)))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return {};
    // Resolving follows links, so a link in the folder that points out of it yields an outside
    // path, which Inside refuses.
    const QString real = RealPath(root_ + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (real.isEmpty() || !Inside(real))
        return {};
    struct stat status {};
    if (::stat(QFile::encodeName(real).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return real;
}

bool TPreviewFolder::Allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url) const {
    if (url.scheme() != QLatin1String(Scheme) || url.host() != token_)
        return false;
    // The main frame may show the page alone, whatever its suffix; query and fragment are left out
    // of the comparison.
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == page_;
    const TFileKind* kind = KindOf(url.path(QUrl::FullyDecoded));
    // For "x.svg" an image request gives 17 & 16 = 16 and passes; a script request gives 17 & 12 =
    // 0 and is refused.
    return kind != nullptr && (kind->Kinds & KindsFor(type)) != 0;
}

QByteArray TPreviewFolder::MimeType(const QString& path) {
    const TFileKind* kind = KindOf(path);
    return kind != nullptr ? QByteArray(kind->Mime) : QByteArray();
}

void TPreviewScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = folder_.FileFor(job->requestUrl());
    // The type follows the resolved file's suffix, not the one in the address, which may name a
    // link. An empty path has no type either.
    const QByteArray mime = TPreviewFolder::MimeType(path);
    if (path.isEmpty() || mime.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The file opened is checked again, so that a link swapped in since the
    // path was resolved leads nowhere; a fifo does not hold the window up.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    struct stat status {};
    std::array<char, PATH_MAX + 1> opened{};
    // O_NOFOLLOW covers only the last part of the path. The descriptor's entry in /proc names the
    // file really opened, so a folder swapped for a link further up shows as a different path.
    const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    // readlink writes no terminating NUL, so the text is taken by its length.
    const ssize_t length = ::readlink(link.constData(), opened.data(), PATH_MAX);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || length <= 0 ||
        QFile::decodeName(QByteArray(opened.data(), static_cast<qsizetype>(length))) != path) {
        ::close(fd);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the file, which must outlive this call because the reply is read from it later.
    // Once open succeeds, AutoCloseHandle closes fd with the file; until then each failure has to
    // close it here.
    auto* file = new QFile(job);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    job->reply(mime, file);
}

void TPreviewFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    // A page's own data: and blob: addresses hold nothing it did not have.
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return;
    // Addresses of any other scheme, http and file included, fail the scheme test in Allows and
    // are blocked.
    info.block(!folder_.Allows(info.resourceType(), url));
}
