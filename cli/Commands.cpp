/*
 * Parses the calls of a page's own export, combine and apply, runs them, and decides which program
 * a call belongs to. ParseCall gives either a Call or the message of what is wrong; Run carries
 * out a Call, and RunParsed turns its exceptions into an exit status. The choice of a program uses
 * the same parser as the run, so a call given to Pages is one that parses. Before ParseCall sees a
 * call, --web has to be rewritten and the memory options and --format txt taken out, as it would
 * report them as unknown options.
 */
#include "cli/Commands.h"

#include "cli/Formats.h"
#include "cli/MemoryOptions.h"

#include "engine/Charset.h"
#include "engine/Document.h"
#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/MetaContent.h"
#include "engine/PageLanguage.h"
#include "engine/PageLock.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"
#include "exchange/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>

namespace ravelto {

std::string PageCommandsUsage() {
    return Say("Usage: ravelto-cli export [--tags MASK|--web] DOCUMENT FOLDER\n"
               "       ravelto-cli combine [--text-encoding NAME] [--lang CODE] TEXTFILE TEMPLATE\n"
               "                           DESTINATION\n"
               "       ravelto-cli apply [--tags MASK|--web] [--text-encoding NAME] [--lang CODE]\n"
               "                         DOCUMENT TEXTFILE\n"
               "       ravelto-cli --help | --version\n");
}

std::string PageCommandsHelp() {
    return Say("\n"
               "  export   Writes the document's template (FOLDER/NAME.templ) and its texts,\n"
               "           one numbered line each (FOLDER/NAME.txt).\n"
               "  combine  Fills the template's placeholders with the lines of the text file\n"
               "           and writes the result to DESTINATION.\n"
               "  apply    Makes line k of the text file the new text of the document's k-th\n"
               "           text and rewrites the document.\n"
               "\n"
               "  --tags MASK  which texts are taken, the sum of\n"
               "                1  texts between tags\n"
               "                2  alternative texts of images (alt)\n"
               "                4  meta content that is reading matter (description, keywords,\n"
               "                   author, Open Graph and Twitter titles and descriptions, ...)\n"
               "                8  attribute texts: title, aria-label, placeholder, the captions\n"
               "                   of input buttons (value) and the label of option, optgroup\n"
               "                   and track\n"
               "               16  leave out the texts inside elements marked translate=\"no\"\n"
               "                   or of the class notranslate\n"
               "               32  whole sentences: the texts of a paragraph, list item, cell\n"
               "                   or heading that only inline elements (a, b, code, em, br,\n"
               "                   img, span, ...) part are one text, each inline tag in it\n"
               "                   a numbered tag (<c1>...</c1>, <br2/>) that a translation\n"
               "                   keeps, moved where it belongs\n"
               "               3 unless given.\n"
               "  --web        the texts web pages want: --tags 59 (1 + 2 + 8 + 16 + 32).\n"
               "  --text-encoding NAME  the encoding of the text file (utf-8, windows-1252,\n"
               "               iso-8859-2, ...); unless given, a byte-order mark tells it,\n"
               "               else the text file is read in the document's encoding.\n"
               "  --lang CODE  the written page's language (a BCP 47 tag such as de or\n"
               "               pt-BR): lang=\"CODE\" in its <html> tag, and xml:lang where\n"
               "               it has one.\n"
               "\n"
               "Exit status: 0 done, 1 the command failed (its message on standard error),\n"
               "2 wrong call.\n");
}

namespace {

struct Call {
    std::string Command;
    std::vector<std::string> Paths;
    std::uint8_t TagMask = 3;
    bool TagsGiven = false;
    // Empty means not given. ParseCall refuses an empty name, so the two cannot be confused.
    std::string TextEncoding;
    std::string Language; // --lang
};

// The whole text must be one number from 0 to 255. "59" gives 59; "256" fails the range, "5x"
// stops before the end, and "-1" is an error, since from_chars takes no sign for an unsigned
// value.
std::optional<std::uint8_t> ParseMask(const std::string& text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The command, its paths and its MASK; or what is wrong with the call.
std::variant<Call, std::string> ParseCall(const std::vector<std::string>& args) {
    if (args.empty())
        return Say("no command given");
    Call call;
    call.Command = args.front();
    const bool known =
        call.Command == "export" || call.Command == "apply" || call.Command == "combine";
    if (!known)
        return Say("unknown command %s", {call.Command});
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only two dashes start an option: "-" and "-x" are paths, and so is everything after
        // "--".
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            call.Paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--text-encoding") {
            if (!call.TextEncoding.empty())
                return Say("--text-encoding given twice");
            if (i + 1 >= args.size() || args[i + 1].empty())
                return Say("--text-encoding takes the name of an encoding");
            call.TextEncoding = args[++i];
            if (!EncodingNameOf(call.TextEncoding))
                return Say("unknown encoding %s", {call.TextEncoding});
        } else if (arg == "--lang") {
            if (!call.Language.empty())
                return Say("--lang given twice");
            if (i + 1 >= args.size() || !IsLanguageTag(args[i + 1]))
                return Say("--lang takes a language tag such as de or pt-BR");
            call.Language = args[++i];
        } else if (arg == "--tags") {
            if (call.TagsGiven)
                return Say("--tags given twice");
            // The index moves on only where a next argument exists, so a missing value and a bad
            // one end in the same message.
            const std::optional<std::uint8_t> mask =
                i + 1 < args.size() ? ParseMask(args[++i]) : std::nullopt;
            if (!mask)
                return Say("--tags takes 0 to 255");
            call.TagMask = *mask;
            call.TagsGiven = true;
        } else {
            return Say("unknown option %s", {arg});
        }
    }
    // TagsGiven decides, not the mask: --tags 3 gives the same mask as no option at all.
    if (call.Command == "combine" && call.TagsGiven)
        return Say("combine takes no --tags");
    if (call.Command == "export" && !call.TextEncoding.empty())
        return Say("export takes no --text-encoding");
    if (call.Command == "export" && !call.Language.empty())
        return Say("export takes no --lang");
    const std::size_t wanted = call.Command == "combine" ? 3 : 2;
    if (call.Paths.size() != wanted) {
        const std::string names = call.Command == "export"  ? Say("DOCUMENT FOLDER")
                                  : call.Command == "apply" ? Say("DOCUMENT TEXTFILE")
                                                            : Say("TEXTFILE TEMPLATE DESTINATION");
        const std::vector<std::string> args = {call.Command, names,
                                               std::to_string(call.Paths.size())};
        // "export page.htm" gives "export takes DOCUMENT FOLDER, not 1 path"; no path at all takes
        // the plural.
        return call.Paths.size() == 1 ? Say("%s takes %s, not %d path", args)
                                      : Say("%s takes %s, not %d paths", args);
    }
    return call;
}

// The document loaded as the main window loads it (earlierContent: with
// the content values that are no texts, as earlier versions listed them).
Document Load(const std::string& path, std::uint8_t tagMask, bool earlierContent = false) {
    // Both settings must be in the document before LoadDocument runs, which gets them no other
    // way.
    Document doc;
    doc.TagMask = tagMask;
    doc.EarlierContent = earlierContent;
    ReadingFile(path, [&] { return LoadDocument(doc, path); });
    return doc;
}

// The encoding a page is read in, where it is neither UTF-8 nor Windows-1252.
void TellEncoding(const Document& doc, const std::string& path, std::ostream& err) {
    // The storage decides for UTF-16 and UTF-32 pages, which are told whatever their Encoding
    // says. A page stored as bytes is told under its encoding's name, and only where that is a
    // legacy one.
    std::string_view name = doc.Encoding.Name();
    switch (doc.PageStorage) {
    case Storage::Utf16LE:
        name = "utf-16le";
        break;
    case Storage::Utf16BE:
        name = "utf-16be";
        break;
    case Storage::Utf32LE:
        name = "utf-32le";
        break;
    case Storage::Utf32BE:
        name = "utf-32be";
        break;
    case Storage::Bytes:
        if (doc.Encoding.Which() != Encoding::Kind::Legacy)
            return;
        break;
    }
    err << "ravelto-cli: " << Say("%s is read as %s", {path, std::string(name)}) << '\n';
}

// A page written with --lang that has no <html> tag to take it.
void TellNoHtmlTag(const std::string& path, std::ostream& err) {
    err << "ravelto-cli: " << Say("%s has no <html> tag; its language is not set", {path}) << '\n';
}

// The order matters: an exception while loading, reading or checking leaves before the page is
// saved, and one while saving leaves before keep is called, so the memory gets no text of a page
// that was not written. The lock lives to the end of the function and so covers the second load
// and keep as well.
void Apply(const Call& call, const KeepChanged& keep, std::ostream& err) {
    const std::string& page = call.Paths[0];
    const std::string& textPath = call.Paths[1];
    // Another run of the program that writes the page (the window's save)
    // waits until this one has read and written it, and reads it anew.
    const PageLock lock(page);
    Document doc = Load(page, call.TagMask);
    const TextFile file =
        ReadingFile(textPath, [&] { return ReadTextFile(textPath, call.TextEncoding); });
    // A text file of an earlier version has a line for each content value
    // that is no text too; the page keeps those values.
    std::vector<std::string> warnings;
    // The second load is taken only where its count fits exactly. A file of 12 lines for a page of
    // 10 texts fits if the page also has 2 content values that are no texts: the earlier listing
    // then has 12 items. With any other count doc stays as it was, and CheckTextLines gets the
    // mismatch.
    if (file.Lines.size() != doc.TextItems.size() && (call.TagMask & TagContent)) {
        Document earlier = Load(page, call.TagMask, true);
        if (earlier.TextItems.size() == file.Lines.size()) {
            doc = std::move(earlier);
            for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
                if (doc.TextItems[k].IsBehaviour)
                    warnings.push_back(Say(
                        "%s: line %d of %s stands for %s, which tells browsers what to do and is "
                        "no text; the page keeps its own value",
                        {page, std::to_string(k + 1), textPath,
                         BehaviourMetaAround(doc.Source, doc.Spans[k].Begin)
                             .value_or(Say("a meta tag"))}));
        }
    }
    CheckTextLines(doc, file.Lines, textPath);
    // Copied before ApplyTextLines changes the items: the old texts are needed for LinesIn and,
    // after saving, to tell which texts changed. They come from the listing chosen above, so index
    // k means the same text in both.
    std::vector<std::string> pageTexts;
    pageTexts.reserve(doc.TextItems.size());
    for (const TTextItem& item : doc.TextItems)
        pageTexts.push_back(item.Text);
    ApplyTextLines(doc, LinesIn(file, doc.Encoding, {&pageTexts, {}}));
    if (call.Language.empty())
        Save(doc, page);
    else if (!SaveWithLanguage(doc, page, call.Language))
        TellNoHtmlTag(page, err);
    // The translations into a language named go into the memory.
    std::vector<SiteOptions::ChangedText> changed;
    // Looked up only with --lang, since without it the loop below collects nothing.
    const std::string pageLanguage = call.Language.empty() ? "" : DeclaredPageLanguage(doc.Source);
    // A line equal to the old text is no translation and is left out, as is a value the page keeps
    // for itself. Texts are numbered from 1, as the lines of the text file are.
    for (std::size_t k = 0; k < doc.TextItems.size() && !call.Language.empty(); ++k)
        if (doc.TextItems[k].Text != pageTexts[k] && !doc.TextItems[k].IsBehaviour)
            changed.push_back({page, k + 1, TextToUtf8(pageTexts[k], doc.Encoding),
                               TextToUtf8(doc.TextItems[k].Text, doc.Encoding), pageLanguage,
                               call.Language});
    // An empty function means that nobody takes the texts. One that is given is called even when
    // nothing changed, with an empty list.
    if (keep)
        keep(changed, textPath);
    // Told only once the page is written; a run that fails earlier leaves just its error message.
    for (const std::string& warning : warnings)
        err << "ravelto-cli: " << warning << '\n';
}

void Run(const Call& call, const KeepChanged& keep, std::ostream& err) {
    const std::vector<std::string>& paths = call.Paths;
    if (call.Command == "export") {
        // While the files are written the pointer still owns the document, so an exception frees
        // it; it is released only after both succeeded.
        auto doc = std::make_unique<const Document>(Load(paths[0], call.TagMask));
        TellEncoding(*doc, paths[0], err);
        ExportFiles(*doc, paths[0], paths[1]);
        // Both files are written, flushed and closed. The process ends after
        // this one command and gives the page's memory back at once; freeing
        // its every text and span first would only cost time. (Held where a
        // leak checker sees it, which a store the compiler drops would not.)
        [[maybe_unused]] static const Document* volatile leftToTheEnd = nullptr;
        leftToTheEnd = doc.release();
    } else if (call.Command == "combine") {
        std::vector<std::string> warnings;
        // The command line names the text file first and the template second, while Combine takes
        // the template first.
        if (!Combine(paths[1], paths[0], paths[2], call.TextEncoding, call.Language, &warnings))
            TellNoHtmlTag(paths[2], err);
        for (const std::string& warning : warnings)
            err << "ravelto-cli: " << warning << '\n';
    } else {
        Apply(call, keep, err);
    }
}

// The exit status of the call; a failure's message on err.
int RunParsed(const Call& call, const KeepChanged& keep, std::ostream& err) {
    // bad_alloc is itself a std::exception, so its handler has to stand first to give the
    // translated message instead of what().
    try {
        Run(call, keep, err);
    } catch (const std::bad_alloc&) {
        err << Say("not enough memory") << '\n';
        return ExitFailure;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace

// "export --web a.htm out" becomes "export --tags 59 a.htm out". As the result is an ordinary
// --tags, --web together with --tags is refused as --tags given twice. After "--" the word is a
// path and stays.
std::vector<std::string> WithWebMask(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    args.reserve(given.size() + 1);
    bool optionsEnded = false;
    for (const std::string& arg : given) {
        optionsEnded = optionsEnded || arg == "--";
        if (!optionsEnded && arg == "--web") {
            args.emplace_back("--tags");
            args.emplace_back("59");
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

// Parses the call only for its message and drops the result; RunPageCall parses the same arguments
// again.
std::optional<std::string> WrongPageCall(const std::vector<std::string>& args) {
    const std::variant<Call, std::string> call = ParseCall(args);
    if (const std::string* wrong = std::get_if<std::string>(&call))
        return *wrong;
    return std::nullopt;
}

// The arguments must be ones WrongPageCall accepts: std::get throws on a message, and it does so
// before RunParsed's try block is entered.
int RunPageCall(const std::vector<std::string>& args, const KeepChanged& keep, std::ostream& err) {
    return RunParsed(std::get<Call>(ParseCall(args)), keep, err);
}

// Goes from the general to the particular, and any doubt ends in Full, which can tell what is
// wrong. "apply --lang de p.htm t.txt" is Full because its texts go into the memory; with the
// memory off, or without --lang, the same call is Pages.
CommandSet CommandSetOf(const std::vector<std::string>& given) {
    std::vector<std::string> args = WithWebMask(given);
    for (const std::string& arg : args) {
        // Whichever of --help and --version comes first decides, wherever it stands before "--".
        if (arg == "--") // what follows is a path, however it is spelled
            break;
        if (arg == "--help")
            return CommandSet::Full;
        if (arg == "--version")
            return CommandSet::Pages;
    }
    MemoryChoice memory;
    // Tested in this order because args is read as a command only after TakeMemoryOptions has had
    // it; the test for empty guards front() below.
    if (TakeMemoryOptions(args, memory) || memory.Prefill || args.empty())
        return CommandSet::Full;
    const std::string& command = args.front();
    if (command != "export" && command != "combine" && command != "apply")
        return CommandSet::Full;
    if (IsFormatsCall(args)) {
        // An export with --prefill has already gone to Full above, so the other exports need no
        // memory here. A call that does not parse goes to Full too.
        const std::optional<FormatsCall> call = ParseFormatsCall(args);
        // Apply and combine of an exchange file keep the texts they translate
        // in the memory, unless it is off.
        return call && (call->Command == "export" || memory.Off) ? CommandSet::Formats
                                                                 : CommandSet::Full;
    }
    // ParseCall does not know --format, so "--format txt", which asks for what a page's commands
    // do anyway, is removed first.
    const std::variant<Call, std::string> call = ParseCall(WithoutTextFormat(args));
    const Call* page = std::get_if<Call>(&call);
    // A page's apply keeps the texts it translates into a language named
    // (--lang) in the memory, unless it is off.
    if (!page || (page->Command == "apply" && !page->Language.empty() && !memory.Off))
        return CommandSet::Full;
    return CommandSet::Pages;
}

// Repeats the steps of CommandSetOf in the same order, so ParseCall sees the arguments it accepted
// there; std::get relies on that. No keep is needed: an apply with --lang gets here only when the
// memory is off.
int RunPagesCall(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = WithWebMask(given);
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--version") {
            out << "Ravelto " RAVELTO_VERSION "\n";
            return ExitSuccess;
        }
    }
    MemoryChoice memory; // --no-memory, which changes nothing here
    TakeMemoryOptions(args, memory);
    return RunParsed(std::get<Call>(ParseCall(WithoutTextFormat(args))), nullptr, err);
}

} // namespace ravelto
