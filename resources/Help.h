#pragma once
// The texts of the Help page, one per interface language.
#include <QString>
#include <vector>

class QPlainTextEdit;

namespace ravelto {

// A help page as the Help page's memo shows it, and which of its lines
// (counted from 0) are headings.
struct HelpText {
    QString text;
    std::vector<int> headings;
};

// The help page in the language "en" or "de", from the resource
// help/<language>.txt: its notes (lines that begin with "#") are left out,
// and a line underlined with "=" is a heading (the underline is left out
// too). Empty for a language that has no page.
HelpText ReadHelpPage(const QString& language);

// Fills memo with that page, its headings in bold.
void ShowHelpPage(QPlainTextEdit* memo, const QString& language);

} // namespace ravelto
