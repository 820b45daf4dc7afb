#pragma once
// The current user's shell folders and the writer of start-menu links.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class TWindowsInfo {
public:
    TWindowsInfo(); // reads the folder paths

    QString Desktop;   // 1
    QString Favorites; // 2
    QString Fonts;     // 3
    QString NetHood;   // 4
    QString Personal;  // 5
    QString Programs;  // 6
    QString Recent;    // 7
    QString SendTo;    // 8
    QString StartMenu; // 9
    QString Startup;   // 10
    QString Templates; // 11

    // The folder of a selector 1 to 11; empty for any other.
    QString Folder(std::uint8_t selector) const;
};

// Created at program start before any window.
extern TWindowsInfo* WindowsInfo;

// Writes a link to Target into the folder Folder (1 to 11), or to LinkName
// itself for any other selector, replacing an older one whole or leaving it
// as it was. Throws "Datei %s kann nicht erstellt werden", also for an empty
// Target.
void CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir,
                    const QString& LinkName, std::uint8_t Folder);

// The file CreateShortcut writes for LinkName and Folder.
QString LinkFile(const QString& LinkName, std::uint8_t Folder);

// A path of the file system as text, when its bytes are UTF-8, as a desktop
// entry must be; nothing otherwise.
std::optional<QString> Utf8Path(const QByteArray& bytes);

// The full path of the running program's file, when it is UTF-8.
std::optional<QString> ProgramPath();
