#pragma once
// The spell checker: nuspell with the Hunspell dictionary of a language,
// a personal word list of that language kept in a folder, and the words
// ignored while the speller lives.
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
} // namespace nuspell

namespace ravelto {

// The folders the dictionaries are looked for in, the system's first:
// /usr/share/hunspell, /usr/share/myspell, /usr/share/myspell/dicts.
std::vector<std::string> DictionaryFolders();

// The dictionary's name ("de_DE") for a BCP 47 tag: de-DE and de_DE give
// de_DE, de gives de_DE, en gives en_US, pt gives pt_PT, fr gives fr_FR,
// de-AT gives de_AT where it is there, else de_DE; a language without a
// default takes the first of its dictionaries. Nothing where folders hold
// no dictionary of the language.
std::optional<std::string> DictionaryFor(const std::string& tag,
                                         const std::vector<std::string>& folders);

// Where the personal word lists are kept: the dictionaries folder of
// Ravelto's data folder ($XDG_DATA_HOME/Ravelto/dictionaries, by default
// ~/.local/share/Ravelto/dictionaries), as the window keeps them.
std::string PersonalWordsFolder();

// The Debian package that gives the dictionary of a tag: hunspell-de-de for
// de and de-DE, hunspell-de-at for de-AT, hunspell-fr for fr and fr-CA.
std::string DictionaryPackageFor(const std::string& tag);

class Speller {
public:
    // The speller of the language tag, its personal word list in
    // personalFolder (one file per dictionary, "de_DE.txt", one word a
    // line; none is kept when the folder is empty). Throws Error "there is
    // no spelling dictionary for TAG; the Debian package PACKAGE gives it"
    // where folders hold none, and what nuspell says of one it cannot read.
    Speller(const std::string& tag, const std::string& personalFolder,
            const std::vector<std::string>& folders = DictionaryFolders());
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    const std::string& DictionaryName() const { return name_; }

    // Whether word (UTF-8) is spelt right: the dictionary's, the personal
    // list's or an ignored word. Safe from several threads, also while
    // another adds a word.
    bool Check(std::string_view word) const;
    // What the dictionary suggests instead (tens of milliseconds: not on a
    // window's thread).
    std::vector<std::string> Suggest(std::string_view word) const;

    // Adds word to the personal list and writes the list (the old file or
    // the whole new one, never a part). Throws Error where it cannot be
    // written; the word counts as spelt right all the same.
    void AddToDictionary(const std::string& word);
    // Takes word as spelt right while this speller lives.
    void Ignore(const std::string& word);

private:
    std::string name_;
    std::string personalPath_;
    std::unique_ptr<nuspell::Dictionary> dictionary_;
    mutable std::shared_mutex mutex_;
    std::set<std::string, std::less<>> personal_;
    std::set<std::string, std::less<>> ignored_;
};

} // namespace ravelto
