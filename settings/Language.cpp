// The interface languages: every language-dependent text of the three windows
// comes from the string table at LanguageBase + k.
#include "engine/Messages.h"
#include "exchange/wizard.h"
#include "settings/Strings.h"
#include "settings/options.h"
#include "ui/Codec.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/Spelling.h"
#include "ui/Suggestions.h"
#include "ui/TagMarks.h"
#include "ui/TextBox.h"
#include "ui/Warnings.h"
#include "ui_Main.h"
#include "ui_options.h"
#include "ui_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

namespace {

// Qt's own texts (the file dialog, the standard buttons, the field's menu)
// in German come from Qt's translations; English is Qt's own.
void UseQtTexts(bool german) {
    static QTranslator* qtGerman = nullptr;
    if (!german) {
        if (qtGerman != nullptr)
            QCoreApplication::removeTranslator(qtGerman);
        return;
    }
    if (qtGerman == nullptr) {
        qtGerman = new QTranslator(qApp);
        if (!qtGerman->load(QStringLiteral("qtbase_de"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qWarning("Ravelto finds no German texts of Qt in %s",
                     qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }
    if (!qtGerman->isEmpty())
        QCoreApplication::installTranslator(qtGerman);
}

// A right-aligned label that sizes itself to its text keeps its right edge:
// where a wider face stands in for its font, it grows to the left instead of
// cutting the text off. It is never narrower than its designed width.
void FitKeepingRightEdge(QLabel* label) {
    label->ensurePolished();
    const int right = label->x() + label->width();
    const int width = std::max(label->minimumWidth(), label->sizeHint().width());
    label->setGeometry(right - width, label->y(), width, label->height());
}

} // namespace

void TForm1::ApplyLanguage() {
    const auto S = [this](int k) { return ravelto::LoadStr(LanguageBase + k); };
    // What the engine and the exchange say in the error boxes, in the same language.
    ravelto::SetMessageLanguage(LanguageBase == 100 ? ravelto::MessageLanguage::German
                                                    : ravelto::MessageLanguage::English);

    // 1. The check marks and the visible help memo; another base keeps them.
    if (LanguageBase == 0 || LanguageBase == 100) {
        const bool english = LanguageBase == 0;
        ui->mEnglish->setChecked(english);
        ui->mDeutsch->setChecked(!english);
        ui->Help_US->setVisible(english);
        ui->Help_DE->setVisible(!english);
        UseQtTexts(!english);
    }
    // 2. to 6. The main window's own texts.
    TitleText = S(1);
    setWindowTitle(TitleText);
    ui->VersionLabel->setText(S(2) + QLatin1Char(' ') + ravelto::LoadStr(999));
    FitKeepingRightEdge(ui->VersionLabel);
    ui->mFile->setTitle(S(10));
    ui->mLoad->setText(S(11));
    ui->mExport->setText(S(17));
    ui->mImport->setText(S(18));
    ui->mClose->setText(S(12));
    ui->mExit->setText(S(13));
    ui->mHelp->setText(S(14));
    ui->mLanguage->setTitle(S(15));
    ui->mOptions->setText(S(16));
    ui->mEdit->setTitle(S(62));
    ui->mUndo->setText(S(63));
    ui->mRedo->setText(S(64));
    ui->mFind->setText(S(65));
    ui->mFillMemory->setText(S(8));
    if (Suggestions != nullptr)
        Suggestions->SetLanguage(LanguageBase);
    ui->mFindNext->setText(S(66));
    ui->mFindPrev->setText(S(67));
    ui->mView->setTitle(S(90));
    ui->mSecondColumn->setText(S(91));
    ui->mPreviewShown->setText(S(92));
    ui->mShowAll->setText(S(83));
    ui->mShowUnchanged->setText(S(99));
    ui->mShowChanged->setText(S(98));
    static_cast<TTextBox*>(ui->TextBox)->SetColumnTitles(S(93), S(94));
    if (FilterBox != nullptr) {
        const int filters[] = {83, 99, 98};
        for (int k = 0; k < 3; ++k)
            FilterBox->setItemText(k, QString(S(filters[k])).remove(QLatin1Char('&')));
    }
    UpdateProgress();
    ApplyWarningsLanguage(*this);
    ApplySpellingLanguage(*this);
    // The find field is named by the Find entry, without its access key.
    ui->FindEdit->setPlaceholderText(QString(S(65)).remove(QLatin1Char('&')));
    if (auto* note = ui->FindEdit->findChild<QLabel*>(QStringLiteral("FindNote")))
        note->setText(S(68));
    ui->TextLabel->setText(S(20));
    if (TagField != nullptr)
        TagField->Reformat(); // the tag key's tooltip
    OpenDialog.Filter = S(21);
    // 7. and 8. The legend.
    ui->GroupBox1->setTitle(S(27));
    ItemsFormat = S(23);
    WordsFormat = S(26);
    SetLegendText(ui->Item1, ravelto::FormatCount(ItemsFormat, Doc.ItemCount));
    SetLegendText(ui->Item3, ravelto::FormatCount(WordsFormat, CountWords()));
    // 9. The options dialog.
    OptionsDlg->setWindowTitle(S(30));
    OptionsDlg->ui->GroupBox1->setTitle(S(31));
    OptionsDlg->ui->plaintext->setText(S(32));
    OptionsDlg->ui->imgalt->setText(S(33));
    OptionsDlg->ui->content->setText(S(34));
    OptionsDlg->ui->attributes->setText(S(37));
    OptionsDlg->ui->notranslate->setText(S(38));
    OptionsDlg->ui->sentences->setText(S(81));
    OptionsDlg->ui->GroupBox2->setTitle(S(35));
    OptionsDlg->ui->CreateLinkBtn->setText(S(36));
    OptionsDlg->ui->fillidentical->setText(S(79));
    OptionsDlg->ui->TargetLabel->setText(S(28));
    OptionsDlg->ui->ThresholdLabel->setText(S(29));
    OptionsDlg->ui->TeamLabel->setText(S(76));
    OptionsDlg->BadTargetText = S(39);
    OptionsDlg->ui->CancelBtn->setText(S(54));
    // 10. The wizard; its caption is built from the title at each showing.
    WizardDlg->WizardTitle = S(41);
    WizardDlg->setWindowTitle(WizardDlg->WizardTitle);
    WizardDlg->ui->wizTextLabel->setText(S(43));
    WizardDlg->ui->wizTempLabel->setText(S(44));
    WizardDlg->ui->wizOutputLabel->setText(S(55));
    WizardDlg->ui->wizHTMLLabel->setText(S(48));
    WizardDlg->ui->wizLabel0->setText(S(42));
    WizardDlg->ui->wizLabel1->setText(S(45));
    WizardDlg->ui->wizLabel2->setText(S(46));
    WizardDlg->ui->wizLabel3->setText(S(47));
    WizardDlg->ui->wizLabel4->setText(S(49));
    WizardDlg->ui->wizLoadFile->setText(S(50));
    // 11. The wizard's button captions, put on its buttons at each showing.
    WizardDlg->NextCaption = S(51);
    WizardDlg->BackCaption = S(52);
    WizardDlg->FinishCaption = S(53);
    WizardDlg->CancelCaption = S(54);
}

void TForm1::mEnglishClick() {
    LanguageBase = 0;
    ApplyLanguage();
}

void TForm1::mDeutschClick() {
    LanguageBase = 100;
    ApplyLanguage();
}
