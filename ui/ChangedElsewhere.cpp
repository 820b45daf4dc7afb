/*
 * Asks what to do about a page that changed on disk, and turns the button pressed into a
 * TChangedAnswer; the caller carries out the answer.
 */
#include "ui/ChangedElsewhere.h"

#include "settings/Strings.h"

#include <QMessageBox>
#include <QPushButton>

TChangedAnswer AskChangedElsewhere(QWidget* parent, const QString& path, int languageBase) {
    // The base is added as it is: with 100, text 87 is string 187.
    const auto S = [languageBase](int k) { return ravelto::LoadStr(languageBase + k); };
    // The text holds the path where "%s" stands.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ravelto"),
                    S(87).replace(QStringLiteral("%s"), path), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ChangedBox"));
    QPushButton* reload = box.addButton(S(88), QMessageBox::AcceptRole);
    reload->setObjectName(QStringLiteral("ReloadBtn"));
    QPushButton* write = box.addButton(S(89), QMessageBox::DestructiveRole);
    write->setObjectName(QStringLiteral("WriteAnywayBtn"));
    QPushButton* cancel = box.addButton(S(54), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Enter reloads, the choice that doesn't overwrite the other program's work.
    box.setDefaultButton(reload);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are compared by pointer, as the result of exec() is no standard button here.
    // Whatever is neither of these two counts as Cancel.
    if (box.clickedButton() == reload)
        return TChangedAnswer::Reload;
    if (box.clickedButton() == write)
        return TChangedAnswer::WriteAnyway;
    return TChangedAnswer::Cancel;
}
