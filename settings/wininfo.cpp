#include "settings/wininfo.h"

#include "engine/Errors.h"
#include "settings/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <climits>
#include <unistd.h>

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

// How an Exec line names program: by its name alone when the search path
// finds this very file under that name, as the installed menu entry names
// it; otherwise by its full path.
QString ProgramWord(const QString& program) {
    const QFileInfo target(program);
    const QString found = QStandardPaths::findExecutable(target.fileName());
    const QString canonical = target.canonicalFilePath();
    if (!found.isEmpty() && !canonical.isEmpty() &&
        QFileInfo(found).canonicalFilePath() == canonical)
        return target.fileName();
    return program;
}

// The link object of this platform: the program's installed menu entry
// (names, icon, the kinds of file it opens) pointed at the target, which
// starts with its arguments and a file to open, in the working folder.
class TShellLink {
public:
    void SetPath(const QString& path) { path_ = path; }
    // The arguments as one command line, split at blanks outside quotes.
    void SetArguments(const QString& arguments) { arguments_ = arguments; }
    void SetWorkingDirectory(const QString& dir) { workingDir_ = dir; }

    // Throws when the program carries no entry to start from.
    QByteArray Contents(const QString& fileName) const {
        QFile installed(QStringLiteral(":/" RAVELTO_APP_ID ".desktop"));
        if (!installed.open(QIODevice::ReadOnly))
            ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
        const QString program = ProgramWord(path_);
        QString exec = ExecArgument(program);
        for (const QString& argument : QProcess::splitCommand(arguments_))
            exec += QLatin1Char(' ') + ExecArgument(argument);
        exec += QStringLiteral(" %f");
        QString entry;
        for (const QString& line :
             QString::fromUtf8(installed.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Exec="))) {
                entry += QStringLiteral("Exec=") + EntryString(exec) + QLatin1Char('\n');
                if (!workingDir_.isEmpty())
                    entry += QStringLiteral("Path=") + EntryString(workingDir_) + QLatin1Char('\n');
            } else if (line.startsWith(QLatin1String("TryExec="))) {
                entry += QStringLiteral("TryExec=") + EntryString(program) + QLatin1Char('\n');
            } else if (!line.isEmpty() && !line.startsWith(QLatin1String("Path="))) {
                entry += line + QLatin1Char('\n');
            }
        }
        return entry.toUtf8();
    }

    // Replaces a file of that name, or leaves it as it was and throws. A
    // program without a path the entry can name (one that is not UTF-8
    // text) writes nothing.
    void Save(const QString& fileName) const {
        if (path_.isEmpty())
            ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
        const QByteArray contents = Contents(fileName);
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()) ||
            !ravelto::ReplaceFile(fileName, contents, 0644))
            ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
    }

private:
    QString path_;
    QString arguments_;
    QString workingDir_;
};

// Desktop menus read only files ending in ".desktop". The program's own link
// takes the name of its installed entry, so that in the menu it stands in
// that entry's place instead of beside it.
QString EntryName(const QString& linkName) {
    const QString lnk = QStringLiteral(".lnk");
    if (!linkName.endsWith(lnk, Qt::CaseInsensitive))
        return linkName;
    const QString folder = linkName.left(linkName.lastIndexOf(QLatin1Char('/')) + 1);
    QString name = linkName.mid(folder.size()).chopped(lnk.size());
    if (name.compare(QLatin1String("Ravelto"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral(RAVELTO_APP_ID);
    return folder + name + QStringLiteral(".desktop");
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

QString LinkFile(const QString& LinkName, std::uint8_t Folder) {
    const QString fileName = EntryName(LinkName);
    if (Folder < 1 || Folder > 11)
        return fileName;
    const QString folder = WindowsInfo != nullptr ? WindowsInfo->Folder(Folder) : QString();
    return folder + QLatin1Char('/') + fileName;
}

void CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir,
                    const QString& LinkName, std::uint8_t Folder) {
    TShellLink link;
    link.SetPath(Target);
    link.SetArguments(Arguments);
    link.SetWorkingDirectory(WorkingDir);
    const QString fileName = LinkFile(LinkName, Folder);
    // Without a folder the link would land in the root of the file system.
    if (Folder >= 1 && Folder <= 11 &&
        (WindowsInfo == nullptr || WindowsInfo->Folder(Folder).isEmpty()))
        ravelto::ThrowCannotCreate(QFile::encodeName(fileName).toStdString());
    link.Save(fileName);
}

std::optional<QString> Utf8Path(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString path = decoder.decode(bytes);
    if (decoder.hasError() || bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    return path;
}

std::optional<QString> ProgramPath() {
    QByteArray bytes(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink("/proc/self/exe", bytes.data(), bytes.size());
    if (size <= 0 || size >= bytes.size())
        return std::nullopt;
    bytes.truncate(size);
    return Utf8Path(bytes);
}
