#pragma once
// The options dialog: which kinds of text the scanner extracts, the
// translation memory's target language and threshold, and the button that
// adds the program to the user's Start menu.
#include <QDialog>
#include <cstdint>
#include <functional>

namespace Ui {
class TOptionsDlg;
}

class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // tagMask is the main window's TagMask, read at each showing and written by OK.
    explicit TOptionsDlg(std::uint8_t& tagMask, QWidget* parent = nullptr);
    // fillIdentical likewise, the main window's FillIdentical; without it
    // the dialog keeps a switch of its own.
    TOptionsDlg(std::uint8_t& tagMask, bool& fillIdentical, QWidget* parent = nullptr);
    ~TOptionsDlg() override;

    Ui::TOptionsDlg* ui;

    // The modal results of the dialog.
    enum Result { ResultOK = 1, ResultCancel = 2 };

    // Asked by OK when the kinds of text change, with the new mask: false
    // keeps the dialog open and the mask as it was.
    std::function<bool(std::uint8_t)> ConfirmKinds;

    // The error box's text for a target language that is no language tag,
    // in the window's language.
    QString BadTargetText = QStringLiteral(
        "The target language must be a language tag such as de or pt-BR: 2 to 35 letters, "
        "digits and hyphens.");

public slots:
    void FormActivate();
    void OKBtnClick();
    void CreateLinkBtnClick();
    // Cancel, Esc and the close box: closes with ResultCancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::uint8_t& tagMask_;
    bool ownFillIdentical_ = true;
    bool& fillIdentical_;
};

extern TOptionsDlg* OptionsDlg;
