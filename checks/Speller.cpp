/*
 * Finds an installed Hunspell dictionary for a language tag, loads it into nuspell and checks
 * words against it and two word sets. The constructor picks the dictionary name, loads the files
 * and then reads the personal list named after that dictionary. A check asks the personal and
 * ignored words first and the dictionary last. The mutex guards just those two sets; the
 * dictionary is loaded once and only read afterwards.
 */
#include "checks/Speller.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nuspell/dictionary.hxx>
#include <unistd.h>

namespace ravelto {

namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only, so the result does not depend on the process's locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c & ~0x20);
    return text;
}

// The language and region of a tag: "de-DE" gives de and DE, "sr-Latn-RS"
// sr and RS.
std::pair<std::string, std::string> Parts(const std::string& tag) {
    std::string language, region;
    std::size_t at = 0;
    // The first part is the language, the first later part of two characters the region. In
    // "sr-Latn-RS" the four letters of Latn are passed over. An empty tag still makes one pass and
    // gives an empty language, which DictionaryFor turns down.
    for (int k = 0; at <= tag.size(); ++k) {
        const std::size_t end = std::min(tag.find_first_of("-_", at), tag.size());
        const std::string part = tag.substr(at, end - at);
        if (k == 0)
            language = Lower(part);
        else if (part.size() == 2 && region.empty())
            region = Upper(part);
        at = end + 1;
    }
    return {language, region};
}

// Both files must lie in the same folder. The error_code overloads make a folder that cannot be
// read count as one without the dictionary, where the others would throw.
bool Exists(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        std::error_code ignored;
        if (fs::exists(fs::path(folder) / (name + ".aff"), ignored) &&
            fs::exists(fs::path(folder) / (name + ".dic"), ignored))
            return true;
    }
    return false;
}

std::string AffPath(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        std::error_code ignored;
        if (fs::exists(fs::path(folder) / (name + ".aff"), ignored))
            return (fs::path(folder) / (name + ".aff")).string();
    }
    return {};
}

// Where a language's dictionary is usually the one of a region.
const char* DefaultRegion(const std::string& language) {
    static const std::pair<const char*, const char*> defaults[] = {
        {"ar", "SA"}, {"ca", "ES"}, {"cs", "CZ"}, {"da", "DK"}, {"de", "DE"}, {"el", "GR"},
        {"en", "US"}, {"es", "ES"}, {"fr", "FR"}, {"he", "IL"}, {"hu", "HU"}, {"it", "IT"},
        {"nb", "NO"}, {"nl", "NL"}, {"nn", "NO"}, {"pl", "PL"}, {"pt", "PT"}, {"ro", "RO"},
        {"ru", "RU"}, {"sk", "SK"}, {"sl", "SI"}, {"sv", "SE"}, {"tr", "TR"}, {"uk", "UA"}};
    for (const auto& [lang, region] : defaults)
        if (language == lang)
            return region;
    return nullptr;
}

// write may take only part of the bytes, so the loop goes on from done; an interrupted call is
// tried again.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::vector<std::string> DictionaryFolders() {
    return {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"};
}

std::string PersonalWordsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of HOME. With neither usable the result is
    // empty, and a Speller given that keeps no list on disk.
    if (data && *data == '/')
        return (fs::path(data) / "Ravelto" / "dictionaries").string();
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return (fs::path(home) / ".local" / "share" / "Ravelto" / "dictionaries").string();
}

std::optional<std::string> DictionaryFor(const std::string& tag,
                                         const std::vector<std::string>& folders) {
    const auto [language, region] = Parts(tag);
    if (language.empty())
        return std::nullopt;
    // Candidates from the closest to the loosest: de-AT tries de_AT, then de_DE, then de. The
    // doubled code, as in lt_LT, serves languages missing from the default table. A name listed
    // twice only costs a second look.
    std::vector<std::string> names;
    if (!region.empty())
        names.push_back(language + "_" + region);
    if (const char* r = DefaultRegion(language))
        names.push_back(language + "_" + r);
    names.push_back(language + "_" + Upper(language));
    names.push_back(language);
    for (const std::string& name : names)
        if (Exists(folders, name))
            return name;
    // Any dictionary of the language, the first by name.
    std::vector<std::string> others;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& file = it->path();
            const std::string stem = file.stem().string();
            if (file.extension() == ".aff" &&
                stem.compare(0, language.size() + 1, language + "_") == 0 && Exists(folders, stem))
                others.push_back(stem);
        }
    }
    if (others.empty())
        return std::nullopt;
    // Directory order is unspecified; the smallest name makes the choice the same on every run.
    return *std::min_element(others.begin(), others.end());
}

std::string DictionaryPackageFor(const std::string& tag) {
    const auto [language, region] = Parts(tag);
    // Debian gives these languages one package per region.
    if (language == "de" || language == "en" || language == "pt") {
        // Regions without a package of their own fall back: de-LU gives hunspell-de-de, en-NZ
        // gives hunspell-en-us. A language added to this branch needs an entry in DefaultRegion,
        // as a null result must not reach the string r.
        std::string r = region;
        if (r.empty() || (language == "de" && r != "AT" && r != "CH") ||
            (language == "pt" && r != "BR"))
            r = DefaultRegion(language);
        if (language == "en" && r != "GB" && r != "AU" && r != "CA" && r != "ZA")
            r = "US";
        return "hunspell-" + language + "-" + Lower(r);
    }
    return "hunspell-" + language;
}

Speller::Speller(const std::string& tag, const std::string& personalFolder,
                 const std::vector<std::string>& folders)
    : dictionary_(std::make_unique<nuspell::Dictionary>()) {
    const std::optional<std::string> name = DictionaryFor(tag, folders);
    if (!name)
        throw Error(Say("there is no spelling dictionary for %s; the Debian package %s gives it",
                        {tag, DictionaryPackageFor(tag)}));
    name_ = *name;
    const std::string aff = AffPath(folders, name_);
    try {
        dictionary_->load_aff_dic(aff);
    } catch (const std::exception& e) {
        throw Error(Say("the spelling dictionary %s cannot be read: %s", {aff, e.what()}));
    }
    // personalPath_ stays empty here, which later tells AddToDictionary to keep the word in memory
    // only.
    if (personalFolder.empty())
        return;
    // Named after the dictionary, not the tag, so de and de-DE share de_DE.txt where both resolve
    // to de_DE. A file that does not exist yet simply gives an empty list.
    personalPath_ = (fs::path(personalFolder) / (name_ + ".txt")).string();
    std::ifstream in(personalPath_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            personal_.insert(line);
    }
}

// Defined here because the header only declares nuspell::Dictionary, and unique_ptr needs the
// complete type to delete it.
Speller::~Speller() = default;

bool Speller::Check(std::string_view word) const {
    {
        // A shared lock lets several checks run side by side. It is released before the slower
        // dictionary lookup, which touches neither set.
        const std::shared_lock lock(mutex_);
        if (personal_.count(word) || ignored_.count(word))
            return true;
    }
    return dictionary_->spell(word);
}

// Asks the dictionary alone, so words of the personal list are not offered.
std::vector<std::string> Speller::Suggest(std::string_view word) const {
    std::vector<std::string> suggestions;
    dictionary_->suggest(word, suggestions);
    return suggestions;
}

void Speller::AddToDictionary(const std::string& word) {
    std::string bytes;
    {
        const std::unique_lock lock(mutex_);
        personal_.insert(word);
        // Collects the whole sorted list under the lock, so that no check waits for the disk work
        // below.
        for (const std::string& w : personal_)
            bytes += w + "\n";
    }
    if (personalPath_.empty())
        return;
    const fs::path folder = fs::path(personalPath_).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw Error(Say("cannot create the folder %s: %s", {folder.string(), error.message()}));
    TempFile file(personalPath_);
    if (file.Fd() < 0)
        ThrowCannotCreate(personalPath_);
    // The bytes must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    if (!WriteAll(file.Fd(), bytes) || ::fsync(file.Fd()) != 0 || !file.Close())
        ThrowCannotCreate(personalPath_);
    if (std::rename(file.Path().c_str(), personalPath_.c_str()) != 0)
        ThrowCannotCreate(personalPath_);
    file.Renamed();
}

// These words never reach the file, since AddToDictionary writes personal_ alone.
void Speller::Ignore(const std::string& word) {
    const std::unique_lock lock(mutex_);
    ignored_.insert(word);
}

} // namespace ravelto
