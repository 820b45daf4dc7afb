#include "settings/wininfo.h"

#include "engine/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

TWindowsInfo* WindowsInfo = nullptr;

namespace {

QString Location(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

// One argument of an Exec line: quoted when it holds a character the line
// reserves, with the four characters that stay special inside quotes escaped;
// a percent sign is doubled so that it is not read as a field code.
QString ExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escaped = QStringLiteral("\"`$\\");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString result;
    if (quote)
        result += QLatin1Char('"');
    for (const QChar c : argument) {
        if (quote && escaped.contains(c))
            result += QLatin1Char('\\');
        result += c;
    }
    if (quote)
        result += QLatin1Char('"');
    return result.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// A value of the string type, with the backslash and the control characters
// escaped as desktop entries escape them.
QString EntryString(const QString& value) {
    QString result;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            result += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    if (result.startsWith(QLatin1Char(' ')))
        result.replace(0, 1, QStringLiteral("\\s"));
    return result;
}

// The link object of this platform: a desktop entry that starts the target
// with its arguments in the working folder.
class TShellLink {
public:
    void SetPath(const QString& path) { path_ = path; }
    // The arguments as one command line, split at blanks outside quotes.
    void SetArguments(const QString& arguments) { arguments_ = arguments; }
    void SetWorkingDirectory(const QString& dir) { workingDir_ = dir; }

    QByteArray Contents() const {
        QString exec = ExecArgument(path_);
        for (const QString& argument : QProcess::splitCommand(arguments_))
            exec += QLatin1Char(' ') + ExecArgument(argument);
        QString entry = QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Ravelto\n");
        entry += QStringLiteral("Exec=") + EntryString(exec) + QLatin1Char('\n');
        if (!workingDir_.isEmpty())
            entry += QStringLiteral("Path=") + EntryString(workingDir_) + QLatin1Char('\n');
        entry += QStringLiteral("Terminal=false\n"
                                "Icon=ravelto\n"
                                "Categories=Office;Translation;\n");
        return entry.toUtf8();
    }

    // Replaces a file of that name, or leaves it as it was and throws.
    void Save(const QString& fileName) const {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(Contents()) < 0 || !file.commit())
            ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
    }

private:
    QString path_;
    QString arguments_;
    QString workingDir_;
};

// Desktop menus read only files ending in ".desktop".
QString EntryName(const QString& linkName) {
    const QString lnk = QStringLiteral(".lnk");
    if (!linkName.endsWith(lnk, Qt::CaseInsensitive))
        return linkName;
    return linkName.chopped(lnk.size()) + QStringLiteral(".desktop");
}

} // namespace

TWindowsInfo::TWindowsInfo()
    : Desktop(Location(QStandardPaths::DesktopLocation)),
      Fonts(Location(QStandardPaths::GenericDataLocation) + QStringLiteral("/fonts")),
      Personal(Location(QStandardPaths::DocumentsLocation)),
      Programs(Location(QStandardPaths::ApplicationsLocation)), StartMenu(Programs),
      Startup(Location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")),
      Templates(Location(QStandardPaths::TemplatesLocation)) {}

QString TWindowsInfo::Folder(std::uint8_t selector) const {
    switch (selector) {
    case 1:
        return Desktop;
    case 2:
        return Favorites;
    case 3:
        return Fonts;
    case 4:
        return NetHood;
    case 5:
        return Personal;
    case 6:
        return Programs;
    case 7:
        return Recent;
    case 8:
        return SendTo;
    case 9:
        return StartMenu;
    case 10:
        return Startup;
    case 11:
        return Templates;
    default:
        return QString();
    }
}

void CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir,
                    const QString& LinkName, std::uint8_t Folder) {
    TShellLink link;
    link.SetPath(Target);
    link.SetArguments(Arguments);
    link.SetWorkingDirectory(WorkingDir);
    QString fileName = EntryName(LinkName);
    if (Folder >= 1 && Folder <= 11) {
        const QString folder = WindowsInfo != nullptr ? WindowsInfo->Folder(Folder) : QString();
        fileName = folder + QLatin1Char('/') + fileName;
        // Without a folder the link would land in the root of the file system.
        if (folder.isEmpty())
            ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
    }
    link.Save(fileName);
}
