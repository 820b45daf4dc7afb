#pragma once
#include <QString>

#include <exception>

namespace ravelto {

// The interface text with this number: English at 0 to 89, German at 100 to
// 189, the version number at 999. A number without text gives an empty text.
QString LoadStr(int number);

// The text an error box shows for an error: the program's own messages in
// the language of languageBase (0 English, 100 German), with what they name
// put in; every other error's own text (the class library's file and list
// errors are German in both languages).
QString ErrorText(const std::exception& error, int languageBase);

} // namespace ravelto
