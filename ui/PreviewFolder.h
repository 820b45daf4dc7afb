#pragma once
// The folder a showing of the preview may read: the real folder of the page
// (symbolic links resolved) and what lies below it, and nothing else. The
// page is shown through a scheme of the program's own, with a host made up
// afresh for every showing, so that each showing is an origin of its own:
// `ravelto-page://<token>/<path below the folder>`. The scheme handler serves
// a regular file of the folder whose kind it knows by its name, and the
// request filter lets a request through only when the file's kind is what
// the request asks for (a style sheet for a style sheet, a picture for an
// image, ...).
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class TPreviewFolder {
public:
    // The scheme; register it with RegisterScheme() before the application
    // object exists.
    static const QByteArray Scheme;
    static void RegisterScheme();

    // The folder of the page at localPath, under a new random host.
    explicit TPreviewFolder(const QString& localPath);

    // The page's address in the scheme.
    QUrl Page() const { return page_; }
    // The real path of the file url names when it is a regular file of the
    // folder, else an empty text.
    QString FileFor(const QUrl& url) const;
    // The folder itself, real.
    QString Root() const { return root_; }

    // What a request of the given type may load of url.
    bool Allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url) const;

    // The media type of a file by its name; empty for a kind no page loads.
    static QByteArray MimeType(const QString& path);

private:
    bool Inside(const QString& realPath) const;

    QString root_;
    QString token_;
    QUrl page_;
};

// Serves the files of one showing's folder.
class TPreviewScheme : public QWebEngineUrlSchemeHandler {
public:
    TPreviewScheme(const TPreviewFolder& folder, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), folder_(folder) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    TPreviewFolder folder_;
};

// The request filter of one showing: the folder's files as the kind their
// request asks for, data: and blob: addresses, nothing else (no network by
// any scheme, no file: address).
class TPreviewFilter : public QWebEngineUrlRequestInterceptor {
public:
    TPreviewFilter(const TPreviewFolder& folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), folder_(folder) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    TPreviewFolder folder_;
};
