// The window's maximised state: kept at the close, given back at the next
// start, and kept when the window gets a new native window under it (the
// first page shown in the preview makes one).
#include "DocumentWindow.h"
#include "settings/Settings.h"

#include <QDataStream>
#include <QScreen>
#include <QWindow>

namespace {

// Counts the native windows a widget is given.
class NewWindows : public QObject {
public:
    explicit NewWindows(QWidget* w) : w_(w) { w->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        Count += e->type() == QEvent::WinIdChange && w_->internalWinId() != 0;
        return false;
    }

private:
    QWidget* w_;
};

// Gives a shown window a new native window, as Qt does when a part of it
// first needs drawing of another kind.
struct NativeWindow : QWidget {
    static void Renew(QWidget* window) {
        const auto destroy = &NativeWindow::destroy;
        const auto create = &NativeWindow::create;
        (window->*destroy)(true, true);
        (window->*create)(0, true, true);
        window->windowHandle()->setVisible(true);
    }
};

class WindowStateTest : public DocumentWindow {
protected:
    // The window as the next start shows it.
    void Restart() {
        Form1->close();
        DestroyWindows();
        CreateWindows();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        ui = Form1->ui;
        QApplication::processEvents();
    }

    // Waits until the window is maximised or the time runs out.
    static bool BecomesMaximised(int timeoutMs = 3000) {
        return QTest::qWaitFor([] { return Form1->isMaximized(); }, timeoutMs);
    }

    // Whether the window's kept place says it was maximised: the flag that
    // QWidget::saveGeometry writes after the two rectangles and the screen.
    static bool KeptMaximised() {
        QByteArray place = ravelto::LoadWindowLayout().Place;
        QDataStream in(&place, QIODevice::ReadOnly);
        quint32 magic = 0;
        quint16 major = 0, minor = 0;
        QRect frame, normal;
        qint32 screen = 0;
        quint8 maximised = 0;
        in >> magic >> major >> minor >> frame >> normal >> screen >> maximised;
        return in.status() == QDataStream::Ok && maximised != 0;
    }
};

// Maximised at the close: the next start shows it maximised, and taking
// the maximised state away gives back the size it had before.
TEST_F(WindowStateTest, maximisedWindow_isMaximisedAtTheNextStart) {
    Form1->resize(900, 700);
    QApplication::processEvents();
    const QSize normal = Form1->size();
    Form1->showMaximized();
    ASSERT_TRUE(BecomesMaximised());
    Restart();
    EXPECT_TRUE(KeptMaximised());
    EXPECT_TRUE(BecomesMaximised());
    EXPECT_EQ(Form1->frameGeometry().size(), Form1->screen()->availableGeometry().size());
    Form1->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(Form1->isMaximized());
    EXPECT_EQ(Form1->size(), normal);
    // Left normal, the next start is normal too.
    Restart();
    EXPECT_FALSE(KeptMaximised());
    EXPECT_FALSE(Form1->isMaximized());
    EXPECT_EQ(Form1->size(), normal);
}

// The first page the preview shows gives the window a new native window,
// which a window manager shows unmaximised (seen under openbox). Here the
// window gets a new native window the way Qt gives it one, and the manager's answer is played by
// the platform window: the window is maximised again. A window the user makes normal later stays
// normal.
TEST_F(WindowStateTest, maximisedWindow_staysMaximisedWithANewNativeWindow) {
    Form1->showMaximized();
    ASSERT_TRUE(BecomesMaximised());
    NewWindows made(Form1);
    NativeWindow::Renew(Form1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    ASSERT_EQ(made.Count, 1);
    Form1->windowHandle()->setWindowStates(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_TRUE(BecomesMaximised());
    EXPECT_EQ(Form1->frameGeometry().size(), Form1->screen()->availableGeometry().size());
    Form1->showNormal();
    QTest::qWait(100);
    EXPECT_FALSE(Form1->isMaximized());
    // A window that was normal is left normal with its new native window.
    NativeWindow::Renew(Form1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    Form1->windowHandle()->setWindowStates(Qt::WindowNoState);
    QTest::qWait(100);
    EXPECT_FALSE(Form1->isMaximized());
}

} // namespace
