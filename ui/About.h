#pragma once
// The About box: the program's name and version, a contact line, the web
// page, a few lines about the system, and OK. Its texts are the same in both
// interface languages.
#include <QDialog>
#include <QStringList>

namespace Ui {
class TAboutDlg;
}

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* parent = nullptr);
    ~TAboutDlg() override;

    Ui::TAboutDlg* ui;
};

// "Available memory: ...", the Qt version and the operating system.
QStringList SystemInfoLines();
