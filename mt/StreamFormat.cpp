#include "mt/StreamFormat.h"

#include "engine/InlineTags.h"

#include <cctype>
#include <set>
#include <vector>

namespace ravelto::mt {

namespace {

// Characters the stream format gives a meaning of its own.
constexpr std::string_view escaped = "\\[]^$/<>{}";
// Characters the programs write as marks (and read as such); they travel in
// superblanks.
constexpr std::string_view marks = "*#@~";

void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        if (escaped.find(c) != std::string_view::npos || marks.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
}

void Superblank(std::string& out, std::string_view text) {
    out += '[';
    Escape(out, text);
    out += ']';
}

// The length of the entity reference at text[i] ("&lt;", "&#39;",
// "&#x2014;"), or 0 when none begins there.
std::size_t EntityAt(std::string_view text, std::size_t i) {
    if (text[i] != '&')
        return 0;
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '#') {
        ++j;
        const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
        if (hex)
            ++j;
        const std::size_t digits = j;
        while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                       : std::isdigit(static_cast<unsigned char>(text[j]))))
            ++j;
        if (j == digits)
            return 0;
    } else {
        const std::size_t letters = j;
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
            ++j;
        if (j == letters)
            return 0;
    }
    return j < text.size() && text[j] == ';' ? j + 1 - i : 0;
}

} // namespace

std::string ToStream(std::string_view text) {
    const std::vector<InlineTag> tags = ScanTags(text).Tags;
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t nextTag = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (nextTag < tags.size() && tags[nextTag].Begin == i) {
            Superblank(out, text.substr(i, tags[nextTag].End - i));
            i = tags[nextTag++].End;
        } else if (const std::size_t entity = EntityAt(text, i)) {
            Superblank(out, text.substr(i, entity));
            i += entity;
        } else if (marks.find(text[i]) != std::string_view::npos) {
            Superblank(out, text.substr(i, 1));
            ++i;
        } else {
            Escape(out, text.substr(i, 1));
            ++i;
        }
    }
    return out;
}

std::string FromStream(std::string_view answer, std::string_view source) {
    std::string text;
    text.reserve(answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const char c = answer[i];
        if (c == '\\' && i + 1 < answer.size()) {
            text += answer[++i];
        } else if (c == '[') {
            // A superblank: its text as it stands, escapes undone.
            for (++i; i < answer.size() && answer[i] != ']'; ++i) {
                if (answer[i] == '\\' && i + 1 < answer.size())
                    ++i;
                text += answer[i];
            }
        } else if (marks.find(c) == std::string_view::npos) {
            text += c;
        }
    }

    // The tags as the source has them: each once, none lost.
    const std::vector<InlineTag> wanted = ScanTags(source).Tags;
    const std::vector<InlineTag> given = ScanTags(text).Tags;
    std::set<std::string> spellings;
    for (const InlineTag& tag : wanted)
        spellings.insert(tag.Spelling());
    std::set<std::string> placed;
    std::string result;
    std::size_t at = 0;
    for (const InlineTag& tag : given) {
        result.append(text, at, tag.Begin - at);
        const std::string spelling = tag.Spelling();
        if (spellings.count(spelling) && placed.insert(spelling).second)
            result += spelling;
        at = tag.End;
    }
    result.append(text, at, std::string::npos);
    for (const InlineTag& tag : wanted)
        if (placed.insert(tag.Spelling()).second)
            result += tag.Spelling();

    // A word the pair leaves out (a pronoun Spanish drops) leaves its blank:
    // runs of blanks become one where the source has none, and the edges
    // keep the source's.
    if (source.find("  ") == std::string_view::npos) {
        std::string single;
        for (char c : result)
            if (!(c == ' ' && !single.empty() && single.back() == ' '))
                single += c;
        result.swap(single);
    }
    if (!source.empty() && source.front() != ' ' && !result.empty() && result.front() == ' ')
        result.erase(0, 1);
    if (!source.empty() && source.back() != ' ' && !result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

} // namespace ravelto::mt
