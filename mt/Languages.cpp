/*
 * Turns BCP 47 tags and Apertium mode codes into one Language value, a lower-case code with an
 * optional variant, and looks up the Debian package for two of them. Both parsers check that the
 * leading part is two or three letters and pass it through ThreeLetterCode, so "en", "EN-us" and
 * "eng_US" get the same code, "eng". PackageForTags chains the steps: it parses both tags and
 * hands the results to PackageForPair, which compares codes alone. The tables are constant and the
 * functions keep no state, so calls may come in any order.
 */
#include "mt/Languages.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

namespace ravelto::mt {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, for which its behaviour is undefined.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool AllLetters(std::string_view text) {
    // Empty text is ruled out first, since std::all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
}

// Two-letter codes (and the three-letter ones that differ) mapped to the code
// Apertium's pairs use; sorted by the first.
constexpr std::pair<std::string_view, std::string_view> codes[] = {
    {"af", "afr"},  {"an", "arg"}, {"be", "bel"}, {"bg", "bul"}, {"br", "bre"}, {"bs", "hbs"},
    {"ca", "cat"},  {"cy", "cym"}, {"da", "dan"}, {"de", "deu"}, {"en", "eng"}, {"eo", "epo"},
    {"es", "spa"},  {"eu", "eus"}, {"fr", "fra"}, {"gl", "glg"}, {"hi", "hin"}, {"hr", "hbs"},
    {"id", "ind"},  {"is", "isl"}, {"it", "ita"}, {"kk", "kaz"}, {"mk", "mkd"}, {"ms", "zlm"},
    {"msa", "zlm"}, {"mt", "mlt"}, {"nb", "nob"}, {"nl", "nld"}, {"nn", "nno"}, {"no", "nob"},
    {"nor", "nob"}, {"oc", "oci"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"},
    {"sc", "srd"},  {"sh", "hbs"}, {"sl", "slv"}, {"sr", "hbs"}, {"sv", "swe"}, {"tt", "tat"},
    {"uk", "ukr"},  {"ur", "urd"},
};
// ThreeLetterCode searches by halves, so an entry in the wrong place could be missed; this stops
// the build instead.
static_assert(std::is_sorted(std::begin(codes), std::end(codes)), "codes must be sorted");

std::string ThreeLetterCode(std::string_view code) {
    const std::string lower = Lower(code);
    const auto* it =
        std::lower_bound(std::begin(codes), std::end(codes), lower,
                         [](const auto& e, const std::string& c) { return e.first < c; });
    // The search gives the first entry not below the code, which may be another code's or the end.
    // "eng" lands on "eo", fails the comparison and is returned as it stands, so three-letter
    // codes pass through.
    if (it != std::end(codes) && it->first == lower)
        return std::string(it->second);
    return lower;
}

// Debian 12's packages of Apertium pairs: the two languages and the package.
// Where Debian has a package under an old and a new name, the new one.
struct PairPackage {
    std::string_view First, Second, Package;
};
// Codes must be in the form ThreeLetterCode returns, because PackageForPair compares them exactly.
// One row serves both directions.
constexpr PairPackage packages[] = {
    {"afr", "nld", "apertium-afr-nld"}, {"arg", "cat", "apertium-arg-cat"},
    {"bel", "rus", "apertium-bel-rus"}, {"bre", "fra", "apertium-br-fr"},
    {"cat", "ita", "apertium-cat-ita"}, {"cat", "srd", "apertium-cat-srd"},
    {"dan", "nob", "apertium-dan-nor"}, {"eng", "cat", "apertium-eng-cat"},
    {"eng", "glg", "apertium-en-gl"},   {"eng", "spa", "apertium-eng-spa"},
    {"epo", "cat", "apertium-eo-ca"},   {"epo", "eng", "apertium-eo-en"},
    {"epo", "fra", "apertium-eo-fr"},   {"epo", "spa", "apertium-eo-es"},
    {"eus", "eng", "apertium-eu-en"},   {"eus", "spa", "apertium-eu-es"},
    {"fra", "cat", "apertium-fra-cat"}, {"fra", "frp", "apertium-fra-frp"},
    {"fra", "spa", "apertium-fr-es"},   {"hbs", "eng", "apertium-hbs-eng"},
    {"hbs", "mkd", "apertium-hbs-mkd"}, {"hbs", "slv", "apertium-hbs-slv"},
    {"ind", "zlm", "apertium-ind-zlm"}, {"isl", "eng", "apertium-isl-eng"},
    {"isl", "swe", "apertium-isl-swe"}, {"mkd", "bul", "apertium-mkd-bul"},
    {"mkd", "eng", "apertium-mkd-eng"}, {"nno", "nob", "apertium-nno-nob"},
    {"oci", "cat", "apertium-oc-ca"},   {"oci", "fra", "apertium-oci-fra"},
    {"oci", "spa", "apertium-oc-es"},   {"pol", "szl", "apertium-pol-szl"},
    {"por", "cat", "apertium-por-cat"}, {"por", "glg", "apertium-pt-gl"},
    {"rus", "ukr", "apertium-rus-ukr"}, {"spa", "arg", "apertium-spa-arg"},
    {"spa", "ast", "apertium-spa-ast"}, {"spa", "cat", "apertium-spa-cat"},
    {"spa", "glg", "apertium-es-gl"},   {"spa", "ita", "apertium-spa-ita"},
    {"spa", "por", "apertium-es-pt"},   {"spa", "ron", "apertium-es-ro"},
    {"srd", "ita", "apertium-srd-ita"}, {"swe", "dan", "apertium-swe-dan"},
    {"swe", "nob", "apertium-swe-nor"}, {"urd", "hin", "apertium-urd-hin"},
};

} // namespace

std::optional<Language> LanguageOfTag(std::string_view tag) {
    std::vector<std::string_view> subtags;
    std::size_t start = 0;
    // The bound is <= so that an empty tag still yields one empty subtag; subtags.front() below
    // relies on that.
    while (start <= tag.size()) {
        const std::size_t end = std::min(tag.find_first_of("-_", start), tag.size());
        subtags.push_back(tag.substr(start, end - start));
        start = end + 1;
    }
    const std::string_view primary = subtags.front();
    if (primary.size() < 2 || primary.size() > 3 || !AllLetters(primary))
        return std::nullopt;
    Language language{ThreeLetterCode(primary), {}};
    // The first subtag not passed over becomes the variant and ends the search: "sr-Latn-RS" skips
    // "Latn" and gives "hbs" with "RS", while "sr-Latn" leaves the variant empty.
    for (std::size_t i = 1; i < subtags.size(); ++i) {
        const std::string_view s = subtags[i];
        if (s.size() == 1)
            break; // an extension or private use follows
        if (s.size() == 4 && AllLetters(s))
            continue; // a script
        // Three letters count as an extended language only right after the primary subtag. The
        // region in "es-419" is digits, so it is kept as the variant.
        if (s.size() == 3 && AllLetters(s) && i == 1)
            continue; // an extended language subtag
        language.Variant = std::string(s);
        break;
    }
    return language;
}

std::optional<Language> LanguageOfModeCode(std::string_view code) {
    const std::size_t underscore = code.find('_');
    // Without an underscore the position is npos, and substr then takes the whole code.
    const std::string_view base = code.substr(0, underscore);
    if (base.size() < 2 || base.size() > 3 || !AllLetters(base))
        return std::nullopt;
    Language language{ThreeLetterCode(base), {}};
    if (underscore != std::string_view::npos)
        language.Variant = std::string(code.substr(underscore + 1));
    return language;
}

std::optional<std::string> PackageForPair(const Language& source, const Language& target) {
    // For "eng" and "spa" the same row matches either way round. Two tags that share a code, such
    // as "hr" and "sr" (both "hbs"), match no row and give nothing.
    for (const PairPackage& p : packages)
        if ((p.First == source.Code && p.Second == target.Code) ||
            (p.First == target.Code && p.Second == source.Code))
            return std::string(p.Package);
    return std::nullopt;
}

std::optional<std::string> PackageForTags(std::string_view sourceTag, std::string_view targetTag) {
    const auto source = LanguageOfTag(sourceTag);
    const auto target = LanguageOfTag(targetTag);
    if (!source || !target)
        return std::nullopt;
    return PackageForPair(*source, *target);
}

} // namespace ravelto::mt
