#include "ui/Preview.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// What a page may load: the network never (every request whose scheme is not
// local, the handshake of a WebSocket included), and of the local files only
// what a page shows: style sheets, scripts, images, fonts, media and pages
// in its frames. A script's own requests for a file (XMLHttpRequest, fetch,
// beacons, workers) are refused, so a page reads no file of the user.
// (The web view loads a local page's style sheets and images only while
// local pages may reach other local URLs, so the refusal is made here.)
class TLocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
            scheme == QLatin1String("qrc"))
            return;
        if (scheme != QLatin1String("file")) {
            info.block(true);
            return;
        }
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return;
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame: {
            // A frame shows a page, not any file its script could then read.
            const QString path = url.path().toLower();
            if (path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".htm")) ||
                path.endsWith(QLatin1String(".xhtml")))
                return;
            break;
        }
        default:
            break;
        }
        info.block(true);
    }
};

// The document's page: it loads the document (and reloads it), its frames
// load local pages, and every other navigation is refused; it opens no
// window and shows none of the page's dialogs.
class TPreviewPage : public QWebEnginePage {
public:
    TPreviewPage(QWebEngineProfile* profile, const QUrl& document, QObject* parent)
        : QWebEnginePage(profile, parent), document_(document.adjusted(QUrl::RemoveFragment)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted ||
            type == NavigationTypeBackForward)
            return false;
        if (isMainFrame)
            return url.adjusted(QUrl::RemoveFragment) == document_;
        return url.isLocalFile();
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }

private:
    QUrl document_;
};

void Lock(QWebEngineSettings* settings) {
    // Off, the view would not even load a local page's style sheets; what a
    // page may read of the local files is decided by TLocalOnly.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
}

} // namespace

TPreview::TPreview(QWebEngineView* view) : QObject(view), view_(view) {}

TPreview::~TPreview() {
    Release();
}

// The page goes before its profile, which must outlive it.
void TPreview::Release() {
    if (page_) {
        if (view_->page() == page_)
            view_->setPage(nullptr);
        delete page_;
        page_ = nullptr;
    }
    delete profile_;
    profile_ = nullptr;
}

void TPreview::Show(const QUrl& url) {
    QWebEnginePage* const old = page_;
    QWebEngineProfile* const oldProfile = profile_;

    profile_ = new QWebEngineProfile(this); // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(new TLocalOnly(profile_));
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    Lock(profile_->settings());

    page_ = new TPreviewPage(profile_, url, this);
    Lock(page_->settings());
    QWebEnginePage* const page = page_;
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page, &QWebEnginePage::fullScreenRequested,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(page, &QWebEnginePage::registerProtocolHandlerRequested,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(page, &QWebEnginePage::fileSystemAccessRequested,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });

    document_ = url;
    view_->setPage(page_);
    page_->setUrl(url);

    // The last showing's page and profile go once the new page stands.
    delete old;
    delete oldProfile;
}
