#pragma once
// The error box shown when the open page was changed by another program
// since the window read or wrote it: open it again, or write anyway.
#include <QString>

class QWidget;

enum class TChangedAnswer { Reload, WriteAnyway, Cancel };

// Shows the box modally over parent in the language of languageBase. Its
// buttons are ReloadBtn, WriteAnywayBtn and CancelBtn (also Escape).
TChangedAnswer AskChangedElsewhere(QWidget* parent, const QString& path, int languageBase);
