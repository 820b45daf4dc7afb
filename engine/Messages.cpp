#include "engine/Messages.h"

#include "engine/Errors.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace ravelto {

namespace {

std::atomic<MessageLanguage> current{MessageLanguage::English};

// English format, German format; sorted by the English one.
constexpr std::pair<std::string_view, const char*> german[] = {
    {"%s and %s cross", "%s und %s überkreuzen sich"},
    {"%s changed since the export: at line %d it has %s where its template %s has %s",
     "%s wurde seit dem Export geändert: Zeile %d enthält %s, wo seine Vorlage %s %s enthält"},
    {"%s closes before %s opens", "%s schließt, bevor %s öffnet"},
    {"%s is missing", "%s fehlt"},
    {"%s is not in the original", "%s steht nicht im Original"},
    {"%s stands twice", "%s steht zweimal"},
    {"%s: text %d %s is neither its source %s nor the translation %s of %s: it was changed in "
     "the page and is kept (apply --overwrite takes the translation)",
     "%s: Text %d %s ist weder seine Quelle %s noch die Übersetzung %s aus %s: er wurde in der "
     "Seite geändert und bleibt (apply --overwrite übernimmt die Übersetzung)"},
    {"cannot create the folder %s: %s", "der Ordner %s kann nicht erstellt werden: %s"},
    {"the < at character %d begins no tag (a < of the text is written &lt;)",
     "das < an Zeichen %d beginnt kein Tag (ein < des Textes wird &lt; geschrieben)"},
};

// The lookup halves the table; a format out of order would not be found.
static_assert(std::is_sorted(std::begin(german), std::end(german),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "the German table must be sorted by its English formats");

} // namespace

void SetMessageLanguage(MessageLanguage language) {
    current.store(language);
}

MessageLanguage CurrentMessageLanguage() {
    return current.load();
}

MessageLanguage MessageLanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string_view locale(value);
        const bool isGerman =
            locale.substr(0, 2) == "de" &&
            (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
        return isGerman ? MessageLanguage::German : MessageLanguage::English;
    }
    return MessageLanguage::English;
}

const char* GermanFormat(std::string_view englishFormat) {
    const auto* end = std::end(german);
    const auto* it = std::lower_bound(
        std::begin(german), end, englishFormat,
        [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return it != end && it->first == englishFormat ? it->second : nullptr;
}

std::string Say(const char* englishFormat, const std::vector<std::string>& args) {
    const char* format = englishFormat;
    if (current.load() == MessageLanguage::German)
        if (const char* translated = GermanFormat(englishFormat))
            format = translated;
    return FormatMessage(format, args);
}

std::string Say(const char* englishFormat, std::initializer_list<std::string> args) {
    return Say(englishFormat, std::vector<std::string>(args));
}

} // namespace ravelto
