#pragma once
// The checks a translation passes before its page goes out: each compares
// one text of the original with its translation and says what looks wrong,
// in the language of messages. Only "tags" refuses a translation; every
// other finding is a warning.
#include "checks/Words.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Glossary;
class Speller;

struct Finding {
    std::string Check;    // the check's short name: "numbers", "ends", ...
    std::string Message;  // what is wrong, in the language of messages
    bool Refuses = false; // the translation cannot be taken as it is (tags)
    bool operator==(const Finding&) const = default;
};

struct CheckOptions {
    std::string SourceLanguage = "en"; // BCP 47 tags
    std::string TargetLanguage;
    bool WholeSentences = false;       // the texts hold inline tags: "tags" runs
    bool KeepAsIs = false;             // the row is to stay as it is: no "unchanged"
    const Speller* Spelling = nullptr; // "spelling" runs where one is given
    const Glossary* Terms = nullptr;   // "terms" runs where one is given
    std::vector<std::string> Only;     // the checks to run by name; every one when empty
};

// The checks' short names, in the order their findings come.
const std::vector<std::string>& CheckNames();

// What the checks find wrong with translation as a translation of source;
// nothing for an empty translation (the text is not translated yet). Safe
// to call from several threads at once (the speller's and the glossary's
// lookups are const).
std::vector<Finding> CheckPair(std::string_view source, std::string_view translation,
                               const CheckOptions& options);

// The words of translation that the speller does not know, each place it
// stands, in order: those of WordsToCheck that are not in the dictionary,
// not an abbreviation the dictionary has with its full stop ("usw."), and
// not in source as a whole word (a name or a command kept as it is). What
// "spelling" warns of, and what the window underlines.
std::vector<Stretch> MisspeltWords(std::string_view translation, std::string_view source,
                                   const Speller& speller);

// The numbers of text as values ("1,000.5" in English and "1.000,5" in
// German both "1000.5"; "1.2.3" stays as it is), outside tags and addresses.
std::vector<std::string> NumbersIn(std::string_view text, std::string_view language);

} // namespace ravelto
