// The export and combine commands of the File menu.
#include "exchange/ExportFiles.h"
#include "exchange/wizard.h"
#include "ui/Main.h"
#include "ui_wizard.h"

#include <QFile>

// Both commands share one wizard dialog, so IsExport is set before each exec(), and nothing is
// exported or loaded unless the dialog is accepted.
void TForm1::mExportClick() {
    WizardDlg->IsExport = true;
    if (WizardDlg->exec() == QDialog::Accepted)
        ExportFiles(OpenDialog.FileName, WizardDlg->ui->wizOutput->text());
}

void TForm1::mImportClick() {
    WizardDlg->IsExport = false;
    // Loading also needs wizLoadFile checked; otherwise OpenDialog.FileName keeps its value.
    if (WizardDlg->exec() == QDialog::Accepted && WizardDlg->ui->wizLoadFile->isChecked()) {
        OpenDialog.FileName = WizardDlg->ui->wizDestination->text();
        LoadFile();
    }
}

void TForm1::ExportFiles(const QString& documentPath, const QString& folder) {
    ravelto::ExportFiles(Doc, QFile::encodeName(documentPath).toStdString(),
                         QFile::encodeName(folder).toStdString());
}
