#pragma once
// The program's messages in the user's language. Every message is written in
// the code in English, as a format with %s and %d where its arguments go;
// Say() gives it in the language chosen for messages, from the German table
// where German is chosen and the table has the format, else in English.
//
// The command line chooses from its environment (LC_ALL, LC_MESSAGES, LANG,
// as a program of the system would), the window from its interface language.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

enum class MessageLanguage { English, German };

// The language messages are said in from now on (English at the start).
void SetMessageLanguage(MessageLanguage language);
MessageLanguage CurrentMessageLanguage();

// German where the first set of LC_ALL, LC_MESSAGES and LANG names a German
// locale ("de", "de_DE.UTF-8", "de_AT@euro", ...), else English.
MessageLanguage MessageLanguageFromEnvironment();

// format in the current language, each %s or %d replaced by the next of args.
std::string Say(const char* englishFormat, std::initializer_list<std::string> args = {});
std::string Say(const char* englishFormat, const std::vector<std::string>& args);

// The German of an English format, or nullptr where the table has none.
const char* GermanFormat(std::string_view englishFormat);
// Whether the German table has two entries for one format (the second would
// never be said).
bool GermanTableListsAFormatTwice();

} // namespace ravelto
