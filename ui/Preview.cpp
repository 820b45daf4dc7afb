#include "ui/Preview.h"
#include "ui/PreviewGuard.h"

#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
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

    // Called with k when the preview's script tells that a click chose item k.
    std::function<void(int)> OnChosen;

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
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        static const QString choose = QStringLiteral("ravelto:choose:");
        bool number = false;
        const int k = message.startsWith(choose) ? message.mid(choose.size()).toInt(&number) : -1;
        if (number && OnChosen)
            OnChosen(k);
    }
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

// A page goes before its profile, which must outlive it.
void TPreview::Release() {
    if (page_ && view_->page() == page_)
        view_->setPage(nullptr);
    Retire();
    DropRetired();
}

void TPreview::Retire() {
    if (page_)
        retired_.push_back({page_, profile_});
    page_ = nullptr;
    profile_ = nullptr;
}

void TPreview::DropRetired() {
    for (const auto& [page, profile] : retired_) {
        delete page;
        delete profile;
    }
    retired_.clear();
}

namespace {

// The preview's own script, a function of the texts to look for.
const QString& MarksScript() {
    static const QString script = [] {
        QFile file(QStringLiteral(":/preview/PreviewMarks.js"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}

QString Json(const QJsonValue& value) {
    QJsonArray wrap{value};
    const QByteArray text = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace

void TPreview::Map() {
    QJsonArray items;
    for (const TPreviewItem& item : items_)
        items.append(QJsonArray{static_cast<int>(item.Type),
                                item.Type == TPreviewItem::Hidden ? QString() : item.Shown});
    QWebEnginePage* const page = page_;
    page_->runJavaScript(
        QStringLiteral("(") + MarksScript() + QStringLiteral(")(") +
            QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)) +
            QStringLiteral(")"),
        QWebEngineScript::ApplicationWorld, [this, page](const QVariant&) {
            if (page != page_)
                return; // a later showing took its place
            ready_ = true;
            Mark(chosen_);
            emit Mapped();
        });
}

void TPreview::Mark(int k) {
    chosen_ = k;
    if (!ready_)
        return;
    page_->runJavaScript(QStringLiteral("window.__ravelto && __ravelto.mark(%1)").arg(k),
                         QWebEngineScript::ApplicationWorld);
}

void TPreview::ChangeText(int k, const QString& text) {
    if (k < 0 || static_cast<std::size_t>(k) >= items_.size())
        return;
    items_[static_cast<std::size_t>(k)].Shown = text;
    if (!ready_) {
        Show(document_, items_, chosen_);
        return;
    }
    QWebEnginePage* const page = page_;
    page_->runJavaScript(
        QStringLiteral("window.__ravelto && __ravelto.setText(%1, %2)").arg(k).arg(Json(text)),
        QWebEngineScript::ApplicationWorld, [this, page](const QVariant& done) {
            if (page == page_ && !done.toBool())
                Show(document_, items_, chosen_);
        });
}

void TPreview::Show(const QUrl& url, std::vector<TPreviewItem> items, int chosen) {
    // The last showing's page and profile go once the new page stands, from
    // the event loop (this may run within one of the old page's calls).
    Retire();
    QTimer::singleShot(0, this, [this] {
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (it->first == page_) {
                ++it;
                continue;
            }
            delete it->first;
            delete it->second;
            it = retired_.erase(it);
        }
    });

    profile_ = new QWebEngineProfile; // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(new TLocalOnly(profile_));
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    Lock(profile_->settings());

    auto* const preview = new TPreviewPage(profile_, url, nullptr);
    preview->OnChosen = [this](int k) { emit Chosen(k); };
    page_ = preview;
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
    items_ = std::move(items);
    chosen_ = chosen;
    ready_ = false;
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) {
        if (page == page_)
            Map();
    });
    WatchPreviewPage(view_, page_);
    view_->setPage(page_);
    page_->setUrl(url);
}
