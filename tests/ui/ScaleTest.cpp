// The window on a screen of twice the pixels (run with QT_SCALE_FACTOR=2):
// every picture has its version of twice the size, and the window's icons
// and pictures are drawn from it, not blown up from the small one; the
// open dialog's columns show their texts whole.
#include "DocumentWindow.h"
#include "exchange/wizard.h"
#include "ui/OpenDialog.h"
#include "ui/TextBox.h"
#include "ui_wizard.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace {

// Every picture of the program's resources (those at the top; Qt keeps its
// own below) and its twice-the-size version.
TEST(ScaleTest, everyPictureHasItsVersionOfTwiceTheSize) {
    QStringList pictures;
    for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files);
         it.hasNext();) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral("@2x.png")))
            pictures << path;
    }
    ASSERT_GE(pictures.size(), 10);
    for (const QString& path : pictures) {
        const QString twice = path.chopped(4) + QStringLiteral("@2x.png");
        const QImage small(path);
        const QImage large(twice);
        ASSERT_FALSE(small.isNull()) << path.toStdString();
        EXPECT_FALSE(large.isNull()) << twice.toStdString() << " is missing";
        EXPECT_EQ(large.size(), small.size() * 2) << twice.toStdString();
        // Drawn anew, not the small one's pixels doubled.
        EXPECT_NE(large,
                  small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation))
            << twice.toStdString();
    }
}

class ScaledWindowTest : public DocumentWindow {};

// A pixmap as a screen of twice the pixels shows it: its own pixels for
// every one of the screen's.
void ExpectSharp(const QPixmap& pixmap, QSize logical, const char* what) {
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << what;
    EXPECT_EQ(pixmap.size(), logical * 2) << what;
}

TEST_F(ScaledWindowTest, iconsAndPicturesAreDrawnAtTwiceTheSize) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    for (int k = 0; k < 4; ++k)
        ExpectSharp(ImageListIcon(k), QSize(12, 12), "kind icon");
    ExpectSharp(ui->OkBtn->icon().pixmap(QSize(20, 20), 2.0), QSize(20, 20), "OK");
    ExpectSharp(ui->OkBtn->icon().pixmap(QSize(20, 20), 2.0, QIcon::Disabled), QSize(20, 20),
                "OK, disabled");
    ExpectSharp(ui->Image1->pixmap(), QSize(243, 196), "start picture");
    ExpectSharp(WizardDlg->ui->Image1->pixmap(), QSize(133, 200), "wizard picture");
    ExpectSharp(Form1->windowIcon().pixmap(QSize(64, 64), 2.0), QSize(64, 64), "window icon");
    // The window keeps its size in the screen's units.
    EXPECT_EQ(ui->Image1->size(), QSize(243, 196));
}

// The open dialog at the size it comes up with: the size, type and date of
// a page stand whole beside its name, all in view.
TEST(ScaleTest, openDialog_showsTheColumnsAfterTheNameWhole) {
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("sql-select.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(109366, 'x'));
    page.close();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(dir.path());
    ShowColumnsWhole(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 1; }, 5000));
    QTest::qWait(200);
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 1);
    for (int column = 1; column < 4; ++column) {
        const QModelIndex cell = list->model()->index(0, column, list->rootIndex());
        EXPECT_GE(list->header()->sectionSize(column), list->sizeHintForIndex(cell).width())
            << "column " << column << ": " << cell.data().toString().toStdString();
    }
    // All of them in view, the name too.
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    const QModelIndex name = list->model()->index(0, 0, list->rootIndex());
    EXPECT_GE(list->header()->sectionSize(0), list->sizeHintForIndex(name).width());
}

} // namespace
