#include "ui/Preview.h"
#include "ui/PreviewGuard.h"

#include <functional>

#include <QChildEvent>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

#include "ui/PreviewFolder.h"

namespace {

// The document's page: it loads the document (and reloads it), its frames
// load pages of its folder, and every other navigation is refused; it opens
// no window, shows none of the page's dialogs and chooses no file.
class TPreviewPage : public QWebEnginePage {
public:
    TPreviewPage(QWebEngineProfile* profile, const TPreviewFolder& folder, QObject* parent)
        : QWebEnginePage(profile, parent), folder_(folder) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted ||
            type == NavigationTypeBackForward)
            return false;
        if (isMainFrame)
            return url.adjusted(QUrl::RemoveFragment) == folder_.Page();
        return folder_.Allows(QWebEngineUrlRequestInfo::ResourceTypeSubFrame, url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {};
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }

private:
    TPreviewFolder folder_;
};

// What the preview's own script calls, through the web channel of the
// program's script world: the page's scripts reach neither.
class TPreviewBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(int)> OnChosen;
    std::function<void()> OnList;

public slots:
    // A click in the page chose item k.
    void choose(int k) {
        if (OnChosen)
            OnChosen(k);
    }
    // The user pressed on a list, whose choices open now.
    void opensList() {
        if (OnList)
            OnList();
    }
};

// The choosers the web view draws itself (dates and times, colours) open
// for none of the page's scripts: in every frame, before the page's own
// scripts run, showPicker() is refused, in a way they cannot undo; and the
// program's world keeps a click or key on such a field from opening one.
void RefusePickers(QWebEngineScriptCollection& scripts) {
    QWebEngineScript page;
    page.setName(QStringLiteral("ravelto-no-pickers"));
    page.setWorldId(QWebEngineScript::MainWorld);
    page.setInjectionPoint(QWebEngineScript::DocumentCreation);
    page.setRunsOnSubFrames(true);
    page.setSourceCode(QStringLiteral(R"((() => {
  const refuse = function showPicker() {
    throw new DOMException('The preview shows no chooser.', 'NotAllowedError');
  };
  Object.defineProperty(HTMLInputElement.prototype, 'showPicker',
                        {value: refuse, writable: false, configurable: false});
})();)"));
    scripts.insert(page);
    QWebEngineScript own;
    own.setName(QStringLiteral("ravelto-no-chooser-keys"));
    own.setWorldId(QWebEngineScript::ApplicationWorld);
    own.setInjectionPoint(QWebEngineScript::DocumentCreation);
    own.setRunsOnSubFrames(true);
    own.setSourceCode(QStringLiteral(R"((() => {
  const choosers = new Set(['date', 'datetime-local', 'month', 'week', 'time', 'color']);
  const chooser = (e) => e.target instanceof HTMLInputElement && choosers.has(e.target.type);
  window.addEventListener('click', (e) => { if (chooser(e)) e.preventDefault(); }, true);
  window.addEventListener('keydown', (e) => {
    if (chooser(e) && (e.key === 'F4' || e.key === ' ' || e.key === 'Enter' ||
                       (e.altKey && (e.key === 'ArrowDown' || e.key === 'ArrowUp'))))
      e.preventDefault();
  }, true);
})();)"));
    scripts.insert(own);
}

void Lock(QWebEngineSettings* settings) {
    // A page of the preview's scheme reads no file: address at all; what it
    // may load of its folder is decided by the request filter.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
}

} // namespace

TPreview::TPreview(QWebEngineView* view) : QObject(view), view_(view) {
    view_->installEventFilter(this);
}

// The web view opens a dialog of its own for some of a page's requests (a
// colour chooser): it never reaches the screen and is cancelled at once,
// which the page sees as the user's cancel. The pop-ups the page's renderer
// draws (a list's choices, a date chooser) show only for the list the user
// just pressed on; any other (a chooser a page's script opened) never
// reaches the screen and goes at once.
bool TPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::ChildPolished) {
        QObject* const child = static_cast<QChildEvent*>(event)->child();
        if (auto* dialog = qobject_cast<QDialog*>(child)) {
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        } else if (auto* popup = qobject_cast<QWidget*>(child);
                   popup != nullptr && popup->windowType() == Qt::Popup &&
                   qobject_cast<QMenu*>(popup) == nullptr && listOpening_.hasExpired()) {
            popup->setAttribute(Qt::WA_DontShowOnScreen);
            QMetaObject::invokeMethod(popup, &QWidget::close, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TPreview::RegisterScheme() {
    TPreviewFolder::RegisterScheme();
}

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

QString Resource(const QString& name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The preview's own script, a function of the texts to look for, after the
// web channel's client (which the web view carries).
const QString& MarksScript() {
    static const QString script =
        Resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n;(") +
        Resource(QStringLiteral(":/preview/PreviewMarks.js")) + QStringLiteral(")");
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
        MarksScript() + QStringLiteral("(") +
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
    // The folder, its scheme and its filter are the profile's, so a page
    // of another showing is served nothing by them.
    const TPreviewFolder folder(url.toLocalFile());
    profile_->installUrlSchemeHandler(TPreviewFolder::Scheme, new TPreviewScheme(folder, profile_));
    profile_->setUrlRequestInterceptor(new TPreviewFilter(folder, profile_));
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    Lock(profile_->settings());

    page_ = new TPreviewPage(profile_, folder, nullptr);
    Lock(page_->settings());
    RefusePickers(page_->scripts());
    QWebEnginePage* const page = page_;
    // Only the preview's own script world reaches the channel.
    auto* const channel = new QWebChannel(page);
    auto* const bridge = new TPreviewBridge(channel);
    bridge->OnChosen = [this, page](int k) {
        if (page == page_)
            emit Chosen(k);
    };
    bridge->OnList = [this, page] {
        if (page == page_)
            listOpening_.setRemainingTime(1500);
    };
    channel->registerObject(QStringLiteral("preview"), bridge);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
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
    listOpening_ = QDeadlineTimer();
    items_ = std::move(items);
    chosen_ = chosen;
    ready_ = false;
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool) {
        if (page == page_)
            Map();
    });
    WatchPreviewPage(view_, page_);
    view_->setPage(page_);
    shown_ = folder.Page();
    page_->setUrl(shown_);
}

#include "Preview.moc"
