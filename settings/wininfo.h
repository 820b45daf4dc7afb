#pragma once
// The current user's shell folders and the writer of start-menu links.
#include <QString>
#include <cstdint>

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
// itself for any other selector. Throws "Datei %s kann nicht erstellt werden".
void CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir,
                    const QString& LinkName, std::uint8_t Folder);
