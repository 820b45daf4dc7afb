// The options dialog: the extraction switches of TagMask, the memory's
// target language and threshold, and the button that adds the program to the
// user's Start menu.
#include "settings/options.h"

#include "engine/Document.h"
#include "engine/Errors.h"
#include "engine/Messages.h"
#include "memory/Team.h"
#include "settings/ReplaceFile.h"
#include "settings/Settings.h"
#include "settings/wininfo.h"
#include "ui/Application.h"
#include "ui_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>

TOptionsDlg* OptionsDlg = nullptr;

namespace {

// Ticks box when bit is set in mask.
void ShowBit(QCheckBox* box, std::uint8_t mask, std::uint8_t bit) {
    box->setChecked((mask & bit) != 0);
}

// Sets or clears bit in mask as box is ticked or not.
void TakeBit(const QCheckBox* box, std::uint8_t& mask, std::uint8_t bit) {
    if (box->isChecked())
        mask = static_cast<std::uint8_t>(mask | bit);
    else
        mask = static_cast<std::uint8_t>(mask & ~bit);
}

// A caption wider than its box is shown in a smaller font, down to 9 pixels.
void FitCaption(QCheckBox* box) {
    QFont font = box->parentWidget()->font();
    box->setFont(font);
    while (box->sizeHint().width() > box->width() && font.pixelSize() > 9) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
}

// A language tag as the memory takes it, loosely: 2 to 35 letters, digits
// and hyphens ("de", "pt-BR", "zh-Hant-TW").
bool IsLanguageTag(const QString& text) {
    static const QRegularExpression tag(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9-]{2,35}")));
    return tag.match(text).hasMatch();
}

// What is wrong with a team memory's address for the settings file, in the
// window's language; empty where it may be stored (none, or one without a
// password).
QString TeamServerFault(const QString& address) {
    if (address.isEmpty())
        return {};
    const std::string text = address.toStdString();
    if (!ravelto::memory::IsServerAddress(text))
        return QString::fromStdString(ravelto::Say(
            "the team memory's server is an address such as postgresql://host/database, not %s",
            {text}));
    if (ravelto::memory::ShownAddress(text) != text)
        return QString::fromStdString(
            ravelto::Say("the address %s holds a password, which Ravelto does not keep in its "
                         "settings: put the password in ~/.pgpass or PGPASSWORD and the address "
                         "without it here",
                         {ravelto::memory::ShownAddress(text)}));
    return {};
}

} // namespace

TOptionsDlg::TOptionsDlg(std::uint8_t& tagMask, QWidget* parent)
    : TOptionsDlg(tagMask, ownFillIdentical_, parent) {}

TOptionsDlg::TOptionsDlg(std::uint8_t& tagMask, bool& fillIdentical, QWidget* parent)
    : QDialog(parent), ui(new Ui::TOptionsDlg), tagMask_(tagMask), fillIdentical_(fillIdentical) {
    ui->setupUi(this);
    // A fixed dialog frame whose only box is the close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TOptionsDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TOptionsDlg::reject);
    connect(ui->CreateLinkBtn, &QPushButton::clicked, this, &TOptionsDlg::CreateLinkBtnClick);
    // The field takes only the characters of a tag; its length is checked by OK.
    ui->TargetEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9-]{0,35}")), ui->TargetEdit));
}

TOptionsDlg::~TOptionsDlg() {
    delete ui;
}

void TOptionsDlg::FormActivate() {
    ShowBit(ui->plaintext, tagMask_, ravelto::TagPlainText);
    ShowBit(ui->imgalt, tagMask_, ravelto::TagImageAlt);
    ShowBit(ui->content, tagMask_, ravelto::TagContent);
    ui->fillidentical->setChecked(fillIdentical_);
    FitCaption(ui->fillidentical);
    ShowBit(ui->attributes, tagMask_, ravelto::TagAttributes);
    ShowBit(ui->notranslate, tagMask_, ravelto::TagSkipMarked);
    ShowBit(ui->sentences, tagMask_, ravelto::TagSentences);
    const ravelto::MemorySettings memory = ravelto::LoadMemorySettings();
    ui->TargetEdit->setText(memory.TargetLanguage);
    ui->ThresholdSpin->setValue(memory.Threshold);
    ui->TeamEdit->setText(memory.TeamServer);
    ui->TeamEdit->setToolTip(QString::fromStdString(ravelto::Say(
        "The PostgreSQL server of the team's memory, such as "
        "postgresql://host/database?sslmode=require; empty for none. Its password goes in "
        "~/.pgpass or PGPASSWORD, never here. Where RAVELTO_MEMORY is set, that memory is used "
        "instead.")));
}

// A target language that is no tag, or a team memory's address that is none
// or holds a password, keeps the dialog open with the error box and changes
// nothing; otherwise the memory's target, threshold and server are stored
// beside the kinds of text.
void TOptionsDlg::OKBtnClick() {
    const QString target = ui->TargetEdit->text().trimmed();
    if (!IsLanguageTag(target)) {
        ShowErrorBox(BadTargetText);
        ui->TargetEdit->setFocus();
        ui->TargetEdit->selectAll();
        return;
    }
    const QString team = ui->TeamEdit->text().trimmed();
    if (const QString fault = TeamServerFault(team); !fault.isEmpty()) {
        ShowErrorBox(fault);
        ui->TeamEdit->setFocus();
        return;
    }
    std::uint8_t mask = tagMask_;
    TakeBit(ui->plaintext, mask, ravelto::TagPlainText);
    TakeBit(ui->imgalt, mask, ravelto::TagImageAlt);
    TakeBit(ui->content, mask, ravelto::TagContent);
    TakeBit(ui->attributes, mask, ravelto::TagAttributes);
    TakeBit(ui->notranslate, mask, ravelto::TagSkipMarked);
    TakeBit(ui->sentences, mask, ravelto::TagSentences);
    if (mask != tagMask_ && ConfirmKinds && !ConfirmKinds(mask))
        return;
    tagMask_ = mask;
    fillIdentical_ = ui->fillidentical->isChecked();
    ravelto::MemorySettings memory = ravelto::LoadMemorySettings();
    memory.TargetLanguage = target;
    memory.Threshold = ui->ThresholdSpin->value();
    memory.TeamServer = team;
    ravelto::SaveMemorySettings(memory);
    done(ResultOK);
}

namespace {

// The entry names its icon by the program's id; an installed program has it
// in the system's icon theme, one run from its build folder finds it in the
// user's. The icon is replaced whole or left as it was; a failure stops the
// command before the entry is written.
void InstallIcon() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/icons/hicolor/64x64/apps");
    const QString icon = folder + QStringLiteral("/" RAVELTO_APP_ID ".png");
    QFile picture(QStringLiteral(":/ravelto.png"));
    if (!picture.open(QIODevice::ReadOnly) || !QDir().mkpath(folder) ||
        !ravelto::ReplaceFile(icon, picture.readAll(), 0644))
        ravelto::ThrowCannotCreate(QFile::encodeName(icon).toStdString());
}

} // namespace

// A program whose path is not UTF-8 cannot be named by an entry: nothing is
// written, and the error names the entry.
void TOptionsDlg::CreateLinkBtnClick() {
    const QString linkName = QStringLiteral("Ravelto.lnk");
    const std::optional<QString> target = ProgramPath();
    if (!target)
        ravelto::ThrowCannotCreate(QFile::encodeName(LinkFile(linkName, 6)).toStdString());
    InstallIcon();
    const QString folder = QFileInfo(*target).absolutePath() + QLatin1Char('/');
    CreateShortcut(*target, QString(), folder, linkName, 6);
}

// Cancel, Esc and the close box all end here, with the result Cancel.
void TOptionsDlg::reject() {
    done(ResultCancel);
}

void TOptionsDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}
