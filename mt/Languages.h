#pragma once
// Languages as Apertium names them. A page names its language with a BCP 47
// tag ("en", "en-US", "pt-BR", "sr-Latn"); Apertium's modes with a code of
// two or three letters and perhaps a variant ("eng", "es", "eng_US",
// "cat_valencia"). Both are brought to one code per language, the
// three-letter one Apertium's newer pairs use, so that they can be compared.
#include <optional>
#include <string>
#include <string_view>

namespace ravelto::mt {

struct Language {
    std::string Code;    // "eng", "spa", "hbs"
    std::string Variant; // "US", "valencia", or empty; compared without case
    bool operator==(const Language&) const = default;
};

// The language of a BCP 47 tag: its primary subtag as a three-letter code,
// its region (or else its first variant) as the variant. Nothing for a tag
// that names no language ("", "x-private", "*").
std::optional<Language> LanguageOfTag(std::string_view tag);

// The language of one side of an Apertium mode name ("eng", "es", "eng_US").
std::optional<Language> LanguageOfModeCode(std::string_view code);

// The Debian 12 package whose data translates between the two languages
// (either way round), or nothing where Debian has none. Variants do not
// matter: a pair package holds the variants of its languages.
std::optional<std::string> PackageForPair(const Language& source, const Language& target);
// The same from two BCP 47 tags.
std::optional<std::string> PackageForTags(std::string_view sourceTag, std::string_view targetTag);

} // namespace ravelto::mt
