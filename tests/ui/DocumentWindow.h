#pragma once
// The main window as the program starts it, for the document tests: the
// three windows created and shown, the error box read through its hook,
// files in a folder of the test's own, and commands run from the event loop
// so that an error they raise reaches the application's error box.
#include "engine/Writer.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui_Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class DocumentWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ErrorBoxHook = [this](const QString& message) { Errors << message; };
        CreateWindows();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        ui = Form1->ui;
    }

    void TearDown() override {
        DestroyWindows();
        ErrorBoxHook = nullptr;
    }

    // A file of the test's folder with these bytes; its full path.
    QString WriteFile(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    static std::string ReadFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // Runs f as a handler does, from the event loop, where an exception it
    // throws goes to the application's error box.
    template <class F> void Command(F f) {
        auto done = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            Form1,
            [done, f] {
                *done = true;
                f();
            },
            Qt::QueuedConnection);
        while (!*done)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The Open command with the dialog answered by path (Ctrl+O).
    void Open(const QString& path) {
        Form1->OpenDialog.Answer = [path](const QString&) { return path; };
        Command([] { Form1->ui->mLoad->trigger(); });
    }

    QListView* List() const { return ui->TextBox; }
    int Rows() const { return List()->model()->rowCount(); }
    QString Row(int row) const {
        return List()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
    int SelectedRow() const {
        const QModelIndexList rows = List()->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Chooses a row with the mouse, as a person does.
    void ClickRow(int row) {
        const QModelIndex index = List()->model()->index(row, 0);
        List()->scrollTo(index);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualRect(index).center());
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(ui->Edit1, static_cast<Qt::Key>(key), modifiers);
    }

    // Types text into the edit field, a key per character, any character.
    void Type(const QString& text) {
        for (char32_t c : text.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            QTest::sendKeyEvent(QTest::Click, ui->Edit1, Qt::Key_unknown, character,
                                Qt::NoModifier);
        }
    }

    // Types text into the emptied edit field and accepts it with Enter.
    void Accept(const QString& text) {
        ui->Edit1->clear();
        Type(text);
        Key(Qt::Key_Return);
    }

    // The text of the page the preview shows, once it holds needle (or what
    // it held when the time ran out).
    QString PreviewText(const QString& needle, int timeoutMs = 30000) {
        auto text = std::make_shared<QString>();
        auto pending = std::make_shared<bool>(false);
        (void)QTest::qWaitFor(
            [&] {
                if (*pending)
                    return false;
                if (text->contains(needle))
                    return true;
                *pending = true;
                ui->Browser->page()->toPlainText([text, pending](const QString& t) {
                    *text = t;
                    *pending = false;
                });
                return false;
            },
            timeoutMs);
        return *text;
    }

    QTemporaryDir dir;
    QStringList Errors;
    Ui::TForm1* ui = nullptr;
};
