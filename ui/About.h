#pragma once
// The About box: the program's name and version, a contact line, the web
// page, a few lines about the system, and OK. Its caption and the names of
// the system's lines are in the interface language; the rest is the same in
// both.
#include <QDialog>
#include <QStringList>

namespace Ui {
class TAboutDlg;
}

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    // languageBase as the main window's LanguageBase: 100 German, else English.
    explicit TAboutDlg(QWidget* parent = nullptr, int languageBase = 0);
    ~TAboutDlg() override;

    Ui::TAboutDlg* ui;
};

// "Available memory: ...", the Qt version and the operating system, named
// in the language of languageBase.
QStringList SystemInfoLines(int languageBase = 0);
