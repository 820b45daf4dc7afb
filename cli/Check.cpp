#include "cli/Check.h"

#include "checks/Checks.h"
#include "checks/Glossary.h"
#include "checks/Pairs.h"
#include "checks/Speller.h"
#include "checks/Unicode.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/PageLanguage.h"
#include "engine/Scanner.h"
#include "exchange/Site.h"
#include "exchange/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace ravelto {

std::string CheckUsage() {
    return Say("       ravelto-cli check [--tags MASK] [--source-lang LANG] [--target-lang LANG]\n"
               "                         [--format text|json] [--checks LIST] [--glossary FILE]\n"
               "                         [--fuzzy] [--export FOLDER] FILE.po|FILE.xlf|PAGE...\n");
}

std::string CheckHelp() {
    return Say("\n"
               "  check    Checks the translations of PO and XLIFF files, or of pages against\n"
               "           the texts their export wrote (--export FOLDER, the folder export\n"
               "           wrote NAME.txt to; a PAGE that is a folder means every page below\n"
               "           it), and prints one line per finding: FILE:LINE: CHECK: message.\n"
               "           The checks: numbers, ends, blanks, unchanged, doubled, brackets,\n"
               "           urls, tags (with MASK 32, whole sentences), spelling (where a\n"
               "           dictionary of the target language is installed) and terms (with\n"
               "           --glossary FILE, a .tbx, .csv or .tsv file). --checks takes a\n"
               "           comma-separated list of them; --fuzzy checks fuzzy PO entries too;\n"
               "           --target-lang overrides the file's language; --format json prints\n"
               "           a JSON array of {\"file\", \"line\", \"check\", \"message\"}. Exit\n"
               "           status 0: nothing found, 1: findings (or a file that cannot be\n"
               "           read).\n");
}

namespace {

struct CheckCall {
    std::vector<std::string> Paths;
    std::optional<std::uint8_t> TagMask;
    std::string SourceLanguage = "en";
    std::string TargetLanguage;
    bool Json = false;
    bool Fuzzy = false;
    std::vector<std::string> Only;
    std::string GlossaryPath;
    std::string ExportFolder;
};

struct Reported {
    std::string File;
    std::size_t Line = 0;
    Finding What;
};

// The call's options and paths, or what is wrong with it.
std::optional<std::string> Parse(const std::vector<std::string>& args, CheckCall& call) {
    bool ended = false;
    bool formatGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            call.Paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            ended = true;
            continue;
        }
        if (arg == "--fuzzy") {
            call.Fuzzy = true;
            continue;
        }
        const bool takesValue = arg == "--tags" || arg == "--source-lang" ||
                                arg == "--target-lang" || arg == "--format" || arg == "--checks" ||
                                arg == "--glossary" || arg == "--export";
        if (!takesValue)
            return Say("unknown option %s", {arg});
        if (i + 1 >= args.size())
            return Say("%s takes a value", {arg});
        const std::string& value = args[++i];
        if (arg == "--tags") {
            unsigned mask = 0;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), mask);
            if (value.empty() || error != std::errc() || stop != value.data() + value.size() ||
                mask > 255)
                return Say("--tags takes 0 to 255");
            call.TagMask = static_cast<std::uint8_t>(mask);
        } else if (arg == "--source-lang" || arg == "--target-lang") {
            if (!IsLanguageTag(value))
                return Say("%s takes a language tag such as de or pt-BR", {arg});
            (arg == "--source-lang" ? call.SourceLanguage : call.TargetLanguage) = value;
        } else if (arg == "--format") {
            if (formatGiven || (value != "text" && value != "json"))
                return Say("--format of check takes text or json");
            formatGiven = true;
            call.Json = value == "json";
        } else if (arg == "--checks") {
            const std::vector<std::string>& names = CheckNames();
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t end = std::min(value.find(',', at), value.size());
                const std::string name = value.substr(at, end - at);
                if (std::find(names.begin(), names.end(), name) == names.end())
                    return Say("unknown check %s", {name});
                call.Only.push_back(name);
                at = end + 1;
            }
        } else if (arg == "--glossary") {
            call.GlossaryPath = value;
        } else {
            call.ExportFolder = value;
        }
    }
    if (call.Paths.empty())
        return Say("check takes one or more files");
    return std::nullopt;
}

bool EndsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

bool IsExchangeFile(const std::string& path) {
    return EndsWith(path, ".po") || EndsWith(path, ".xlf") || EndsWith(path, ".xliff");
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = CodePointAt(text, i, &n);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                // A byte that is no UTF-8 comes out as U+FFFD.
                out += Utf8(std::u32string(1, c));
            }
        }
    }
    return out + "\"";
}

// A text of the export's file without its frame "<k>" ... "</>".
std::string Unframed(const std::string& line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == '<') {
        at = 1;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9')
            ++at;
        at = at < line.size() && line[at] == '>' ? at + 1 : 0;
    }
    std::size_t end = line.size();
    if (end >= at + 3 && line.compare(end - 3, 3, "</>") == 0)
        end -= 3;
    return line.substr(at, end - at);
}

// The pairs of a page: the texts its export wrote, the page's texts now.
std::vector<Reported> CheckPage(const FoundFile& page, const CheckCall& call,
                                const CheckOptions& base) {
    Document doc;
    doc.TagMask = call.TagMask.value_or(3);
    ReadingFile(page.Path, [&] { return LoadDocument(doc, page.Path); });
    const std::string textPath =
        (std::filesystem::path(call.ExportFolder) / (page.Name + ".txt")).string();
    const TextFile file = ReadingFile(textPath, [&] { return ReadTextFile(textPath); });
    if (file.Lines.size() != doc.TextItems.size())
        ThrowTextLineCount(textPath, file.Lines.size(), doc.TextItems.size());
    const CheckOptions& options = base;
    std::vector<Reported> found;
    std::size_t line = 1, at = 0;
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        const std::size_t begin = doc.Spans[k].Begin;
        line += static_cast<std::size_t>(
            std::count(doc.Source.begin() + static_cast<std::ptrdiff_t>(at),
                       doc.Source.begin() + static_cast<std::ptrdiff_t>(begin), '\n'));
        at = begin;
        const std::string source = file.Decoded ? Unframed(file.Lines[k])
                                                : TextToUtf8(Unframed(file.Lines[k]), doc.Encoding);
        const std::string translation = TextToUtf8(doc.TextItems[k].Text, doc.Encoding);
        if (source == translation && options.Only.empty())
            continue; // a text not translated yet
        for (Finding& f : CheckPair(source, translation, options)) {
            f.Message = Say("text %d: %s", {std::to_string(k + 1), f.Message});
            found.push_back({page.Path, line, std::move(f)});
        }
    }
    return found;
}

} // namespace

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckCall call;
    if (const std::optional<std::string> wrong = Parse(args, call)) {
        err << *wrong << '\n' << CheckUsage();
        return 2;
    }
    CheckOptions base;
    base.SourceLanguage = call.SourceLanguage;
    base.Only = call.Only;
    const auto wanted = [&](const char* check) {
        return call.Only.empty() ||
               std::find(call.Only.begin(), call.Only.end(), check) != call.Only.end();
    };
    std::vector<Reported> found;
    int status = 0;
    std::optional<Glossary> glossary;
    // One speller per language the files are in.
    std::vector<std::pair<std::string, std::unique_ptr<Speller>>> spellers;
    const auto spellerFor = [&](const std::string& language) -> const Speller* {
        if (language.empty() || !wanted("spelling"))
            return nullptr;
        for (const auto& [tag, speller] : spellers)
            if (tag == language)
                return speller.get();
        std::unique_ptr<Speller> speller;
        try {
            speller = std::make_unique<Speller>(language, PersonalWordsFolder());
        } catch (const Error& e) {
            err << "ravelto-cli: " << e.what() << '\n';
        }
        spellers.emplace_back(language, std::move(speller));
        return spellers.back().second.get();
    };
    try {
        if (!call.GlossaryPath.empty() && wanted("terms"))
            glossary.emplace(
                ReadGlossaryFile(call.GlossaryPath, call.SourceLanguage, call.TargetLanguage));
        std::vector<std::string> pages;
        for (const std::string& path : call.Paths) {
            if (!IsExchangeFile(path)) {
                pages.push_back(path);
                continue;
            }
            const PairFile file =
                EndsWith(path, ".po") ? ReadPoPairs(path, call.Fuzzy) : ReadXliffPairs(path);
            CheckOptions options = base;
            options.TargetLanguage =
                !call.TargetLanguage.empty() ? call.TargetLanguage : file.Language;
            std::replace(options.TargetLanguage.begin(), options.TargetLanguage.end(), '_', '-');
            const std::uint8_t mask = call.TagMask.value_or(file.TagMask.value_or(0));
            options.WholeSentences = (mask & 32) != 0;
            options.Spelling = spellerFor(options.TargetLanguage);
            options.Terms = glossary ? &*glossary : nullptr;
            for (const TextPair& pair : file.Pairs)
                for (Finding& f : CheckPair(pair.Source, pair.Translation, options))
                    found.push_back({path, pair.Line, std::move(f)});
        }
        if (!pages.empty()) {
            if (call.ExportFolder.empty())
                throw Error(Say("check of a page needs --export FOLDER, the folder its export "
                                "wrote its texts to"));
            for (const FoundFile& page : FindFiles(pages, {".htm", ".html"})) {
                CheckOptions options = base;
                options.TargetLanguage = call.TargetLanguage;
                options.WholeSentences = (call.TagMask.value_or(3) & 32) != 0;
                options.Terms = glossary ? &*glossary : nullptr;
                std::vector<Reported> ofPage = CheckPage(page, call, options);
                found.insert(found.end(), std::make_move_iterator(ofPage.begin()),
                             std::make_move_iterator(ofPage.end()));
            }
        }
    } catch (const std::bad_alloc&) {
        err << Say("not enough memory") << '\n';
        status = 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        status = 1;
    }
    if (call.Json) {
        out << "[";
        for (std::size_t k = 0; k < found.size(); ++k) {
            const Reported& r = found[k];
            out << (k ? ",\n " : "\n ") << "{\"file\": " << JsonString(r.File)
                << ", \"line\": " << r.Line << ", \"check\": " << JsonString(r.What.Check)
                << ", \"message\": " << JsonString(r.What.Message) << "}";
        }
        out << (found.empty() ? "]\n" : "\n]\n");
    } else {
        for (const Reported& r : found)
            out << r.File << ':' << r.Line << ": " << r.What.Check << ": " << r.What.Message
                << '\n';
    }
    return found.empty() ? status : 1;
}

} // namespace ravelto
