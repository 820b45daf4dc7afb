/*
 * Finds the translation directions installed as mode files, picks the one that suits two page
 * languages, and turns its shell pipeline into argument vectors that can be run without a shell.
 * InstalledPairs builds the list from file names alone, and FindPair scores that list against the
 * tags. A mode file's contents are read only when ModeCommands is called, which passes the text to
 * ParseModeCommands. A missing folder or an unmatched language gives an empty result, whereas an
 * unreadable or unsupported mode file throws Error.
 */
#include "mt/Pairs.h"

#include "engine/Errors.h"
#include "engine/Messages.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ravelto::mt {

namespace {

bool SameVariant(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes b's length on trust and would read
    // past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// How well a pair's side fits the wanted language: 2 its variant is the
// wanted one, 1 neither has a variant or the pair's has none, 0 another.
int Fit(const Language& side, const Language& wanted) {
    // Two empty variants are equal too, so a side without a variant scores 2 for a tag without
    // one.
    if (SameVariant(side.Variant, wanted.Variant))
        return 2;
    return side.Variant.empty() ? 1 : 0;
}

} // namespace

std::filesystem::path DefaultModesFolder() {
    return "/usr/share/apertium/modes";
}

std::vector<InstalledPair> InstalledPairs(const std::filesystem::path& modesFolder) {
    std::vector<InstalledPair> pairs;
    std::error_code error;
    std::filesystem::directory_iterator it(modesFolder, error), end;
    // With the error_code forms a missing folder or a failed step ends the loop instead of
    // throwing; pairs found before the failure are kept.
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != ".mode")
            continue;
        const std::string mode = path.stem().string();
        const std::size_t dash = mode.find('-');
        if (dash == std::string::npos || mode.find('-', dash + 1) != std::string::npos)
            continue; // not two languages (a debugging mode such as eng-spa-morph)
        const auto source = LanguageOfModeCode(std::string_view(mode).substr(0, dash));
        const auto target = LanguageOfModeCode(std::string_view(mode).substr(dash + 1));
        if (source && target)
            pairs.push_back({mode, *source, *target, path});
    }
    // The order of a directory listing is unspecified; sorting makes the result, and FindPair's
    // choice between equal scores, repeatable.
    std::sort(pairs.begin(), pairs.end(),
              [](const InstalledPair& a, const InstalledPair& b) { return a.Mode < b.Mode; });
    return pairs;
}

std::optional<InstalledPair> FindPair(const std::vector<InstalledPair>& pairs,
                                      std::string_view sourceTag, std::string_view targetTag) {
    const auto source = LanguageOfTag(sourceTag);
    const auto target = LanguageOfTag(targetTag);
    if (!source || !target)
        return std::nullopt;
    const InstalledPair* best = nullptr;
    // Scores run from 0 to 8, so starting at -1 lets a pair that fits neither variant still be
    // taken when nothing better exists.
    int bestFit = -1;
    for (const InstalledPair& pair : pairs) {
        if (pair.Source.Code != source->Code || pair.Target.Code != target->Code)
            continue;
        // The factor 3 exceeds the highest target score, so the source's fit decides first. For
        // "es" to "en-US", spa-eng scores 2*3+1=7 and spa-eng_US 2*3+2=8, so the latter wins.
        const int fit = Fit(pair.Source, *source) * 3 + Fit(pair.Target, *target);
        if (fit > bestFit) {
            best = &pair;
            bestFit = fit;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::vector<std::vector<std::string>> ParseModeCommands(std::string_view text,
                                                        const std::string& name) {
    // This always throws, and the parser relies on it: the code after each call assumes the
    // refused case is gone, as when the closing quote's position is used below.
    auto refuse = [&](std::string what) {
        throw Error(Say("the mode file %s holds %s, which this program does not run",
                        {name, std::move(what)}));
    };
    std::vector<std::vector<std::string>> commands(1);
    std::string word;
    // Kept apart from word.empty() so that a quoted empty string still becomes an argument.
    bool inWord = false;
    auto endWord = [&] {
        if (!inWord)
            return;
        if (word == "$1")
            commands.back().push_back("-g");
        else if (word != "$2")
            commands.back().push_back(word);
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                refuse("'");
            word.append(text.substr(i + 1, close - i - 1));
            inWord = true;
            i = close;
        } else if (c == '"') {
            inWord = true;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '$' || text[i] == '`')
                    refuse(std::string(1, text[i]));
                // Within double quotes a backslash is dropped only before these four characters;
                // before others it stays in the word. An escaped $ or ` is stepped over here and
                // so is not refused.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word += text[i];
            }
            if (i >= text.size())
                refuse("\"");
        } else if (c == '\\' && i + 1 < text.size()) {
            // A backslash before a newline joins the lines: both characters go and the current
            // word continues.
            if (text[i + 1] != '\n')
                word += text[i + 1], inWord = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            endWord();
        } else if (c == '|') {
            endWord();
            // Catches a leading pipe and "||", either of which would leave a command without a
            // program.
            if (commands.back().empty())
                refuse("|");
            commands.emplace_back();
        } else if (c == '$') {
            // Only $1 and $2 as words of their own; any other expansion is refused.
            const bool own =
                !inWord && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2') &&
                (i + 2 == text.size() ||
                 std::string_view(" \t\r\n|").find(text[i + 2]) != std::string_view::npos);
            if (!own)
                refuse("$");
            word = text.substr(i, 2);
            inWord = true;
            ++i;
        } else if (std::string_view(";&<>`(){}*?[]").find(c) != std::string_view::npos ||
                   ((c == '#' || c == '~') && !inWord)) {
            refuse(std::string(1, c));
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();
    if (commands.back().empty()) {
        if (commands.size() == 1)
            throw Error(Say("the mode file %s holds no command", {name}));
        refuse("|");
    }
    // Each vector has a program name by now, so begin() + 1 is valid. The option goes right after
    // the name, ahead of file arguments: lt-proc $1 a.bin becomes lt-proc -z -g a.bin.
    for (auto& argv : commands)
        if (std::find(argv.begin() + 1, argv.end(), "-z") == argv.end() &&
            std::find(argv.begin() + 1, argv.end(), "--null-flush") == argv.end())
            argv.insert(argv.begin() + 1, "-z");
    return commands;
}

std::vector<std::vector<std::string>> ModeCommands(const std::filesystem::path& modeFile) {
    std::ifstream in(modeFile, std::ios::binary);
    if (!in)
        throw Error(Say("cannot read the mode file %s", {modeFile.string()}));
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw Error(Say("cannot read the mode file %s", {modeFile.string()}));
    return ParseModeCommands(text.str(), modeFile.string());
}

} // namespace ravelto::mt
