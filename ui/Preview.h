#pragma once
// The preview: the open document shown in the web view, as a sandbox. The
// page's own scripts run, and the files of its real folder and below load,
// each as the kind its request asks for (TPreviewFolder), but it reads no
// other file of the user, reaches no network, opens no window, dialog or
// chooser, navigates nowhere else, asks for no permission, starts no
// download and keeps nothing (cookies, storage, cache) beyond one showing:
// every showing gets a page, an off-the-record profile and an origin of its
// own. A page's alert, confirm and prompt dialogs are not shown.
//
// The preview also shows where the user is: it finds the document's texts
// in the page it shows (by a script of its own, in a world apart from the
// page's scripts), lights the chosen one up, changes an accepted text in
// place, and tells which text a click in the page chose, through a web
// channel that only its own world reaches. None of this reaches the file.
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;

// One of the document's texts as the preview looks for it.
struct TPreviewItem {
    // Hidden: a content value; Sentence: a text with its inline tags as
    // "<c1>...</c1>", found across the page's inline elements.
    enum Kind { Text = 0, Image = 1, Hidden = 2, Sentence = 3 };
    Kind Type = Text;
    QString Shown;
};

class TPreview : public QObject {
    Q_OBJECT
public:
    explicit TPreview(QWebEngineView* view);
    ~TPreview() override;

    // Shows the file at url afresh (a new page, nothing of the last kept),
    // its texts items, item `chosen` lit up once the page stands.
    void Show(const QUrl& url, std::vector<TPreviewItem> items = {}, int chosen = -1);
    QUrl Document() const { return document_; }
    // The address the view shows it at: a scheme of the program's own.
    QUrl Shown() const { return shown_; }

    // The preview's scheme; call before the application object exists.
    static void RegisterScheme();

    // Lights item k up (none for -1) and scrolls it into view, at once.
    void Mark(int k);
    // Item k now reads text: changed in what the view shows, or the page
    // shown afresh where it cannot be changed in place.
    void ChangeText(int k, const QString& text);
    // Whether the page stands and its texts were looked for.
    bool Ready() const { return ready_; }

signals:
    // A click in the page chose item k.
    void Chosen(int k);
    // The texts were looked for in a page that now stands.
    void Mapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();
    void Retire();
    void DropRetired();
    void Map();

    QWebEngineView* view_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QUrl document_;
    QUrl shown_;
    // Pages of earlier showings with their profiles, to go page first.
    std::vector<std::pair<QWebEnginePage*, QWebEngineProfile*>> retired_;
    std::vector<TPreviewItem> items_;
    int chosen_ = -1;
    bool ready_ = false;
    // Until when a pop-up of the page's is the list the user pressed on.
    QDeadlineTimer listOpening_;
};
