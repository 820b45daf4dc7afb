#pragma once
// The export and combine wizard.
#include <QDialog>

namespace Ui {
class TWizardDlg;
}

class TWizardDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWizardDlg(QWidget* parent = nullptr);
    ~TWizardDlg() override;

    Ui::TWizardDlg* ui;

    bool IsExport = false;
    QString NextCaption;
    QString BackCaption;
    QString FinishCaption;
    QString CancelCaption;
    // Text 41 of the current language; the caption is built from it at each showing.
    QString WizardTitle;

    // Combines the files named by wizTemplate and wizText into wizDestination.
    void Combine();

public slots:
    void FormActivate();
    void FinishBtnClick();
    void BackBtnClick();
    void wizOutputChange();
    void wizTextChange();
    void wizTemplateChange();
    void wizDestinationChange();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Gives the focus to the first control of the page shown.
    void FocusPage();
};

extern TWizardDlg* WizardDlg;
