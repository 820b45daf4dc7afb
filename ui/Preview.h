#pragma once
// The preview: the open document shown in the web view, as a sandbox. The
// page's own scripts run, and its style sheets, images and scripts beside it
// load, but it reads no other file of the user, reaches no network, opens no
// window, navigates nowhere else, asks for no permission, starts no download
// and keeps nothing (cookies, storage, cache) beyond one showing: every
// showing gets a page and an off-the-record profile of its own. A page's
// alert, confirm and prompt dialogs are not shown.
#include <QObject>
#include <QUrl>

class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;

class TPreview : public QObject {
    Q_OBJECT
public:
    explicit TPreview(QWebEngineView* view);
    ~TPreview() override;

    // Shows the file at url afresh (a new page, nothing of the last kept).
    void Show(const QUrl& url);
    QUrl Document() const { return document_; }

private:
    void Release();

    QWebEngineView* view_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QUrl document_;
};
