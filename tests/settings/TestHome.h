/*
 * Points three environment variables into a temporary folder before each test and puts the old
 * values back afterwards. The environment belongs to the whole process, so a derived fixture calls
 * this SetUp before using the paths and this TearDown after its own clean-up.
 */
#pragma once
// A home, configuration and data folder of its own for one test, so that the
// tests of one process never see each other's store or links.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <gtest/gtest.h>
#include <optional>

class TestHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (std::size_t i = 0; i < kVariables.size(); ++i)
            saved_[i] = qEnvironmentVariableIsSet(kVariables[i])
                            ? std::optional<QByteArray>(qgetenv(kVariables[i]))
                            : std::nullopt;
        qputenv("HOME", QFile::encodeName(Home()));
        SetConfigHome(Home() + QStringLiteral("/.config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
    }
    void TearDown() override {
        // A variable that was unset is unset again, since an empty value is not the same as none.
        for (std::size_t i = 0; i < kVariables.size(); ++i)
            if (saved_[i])
                qputenv(kVariables[i], *saved_[i]);
            else
                qunsetenv(kVariables[i]);
    }

    QString Home() const { return dir_.path(); }
    QString ConfigHome() const { return configHome_; }
    QString DataHome() const { return Home() + QStringLiteral("/.local/share"); }
    QString StoreFile() const { return ConfigHome() + QStringLiteral("/Ravelto/registry.json"); }

    // Changes field and variable together, so that StoreFile() follows the folder the program is
    // told to use.
    void SetConfigHome(const QString& path) {
        configHome_ = path;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }

    // Writes bytes to a file, creating its folder.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        // A failed ASSERT leaves only this function; the calling test runs on, marked as failed.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, just like an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // saved_ is matched to these names by index, so both arrays must keep the same length.
    static constexpr std::array<const char*, 3> kVariables{"HOME", "XDG_CONFIG_HOME",
                                                           "XDG_DATA_HOME"};
    QTemporaryDir dir_;
    QString configHome_;
    std::array<std::optional<QByteArray>, 3> saved_;
};
