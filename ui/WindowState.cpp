#include "ui/WindowState.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString Name = QStringLiteral("KeepMaximised");

// The window manager answers a new native window within this time; a
// state change later than that is the user's.
constexpr qint64 AnswerMs = 3000;

class TKeepMaximised : public QObject {
public:
    explicit TKeepMaximised(QWidget* window) : QObject(window), window_(window) {
        setObjectName(Name);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_)
            return false;
        if (e->type() == QEvent::WinIdChange) {
            if (window_->internalWinId() == 0) {
                // The old native window goes: whether it was maximised.
                maximised_ = window_->windowState() & Qt::WindowMaximized;
                waiting_ = false;
            } else if (maximised_) {
                // The new one stands: its first state is the manager's.
                maximised_ = false;
                waiting_ = true;
                since_.start();
            }
        } else if (e->type() == QEvent::WindowStateChange && waiting_) {
            waiting_ = false;
            if (!(window_->windowState() &
                  (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
                since_.elapsed() < AnswerMs) {
                QPointer<QWidget> window(window_);
                QTimer::singleShot(0, window_, [window] {
                    if (window && window->isVisible())
                        window->setWindowState(window->windowState() | Qt::WindowMaximized);
                });
            }
        }
        return false;
    }

private:
    QWidget* window_;
    bool maximised_ = false;
    bool waiting_ = false;
    QElapsedTimer since_;
};

} // namespace

void KeepMaximisedThroughNewWindows(QWidget* window) {
    if (window->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    window->installEventFilter(new TKeepMaximised(window));
}
