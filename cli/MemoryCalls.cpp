/*
 * Runs the memory commands and pretranslate, and ties the PO, XLIFF and many-page calls to the
 * translation memory. RunMemoryCall checks a call completely, then opens the memory and does the
 * one command. RunFormatsCallWithMemory wraps RunFormatsCall: beforehand it supplies the question
 * whether an older translation came from the memory, afterwards it fills an exported file or keeps
 * the texts that were changed. Memory commands report a failure as status 1, whereas a failure to
 * keep translations after an apply or combine is just a message, as the pages' own work is done by
 * then.
 */
#include "cli/MemoryCalls.h"

#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/PageLanguage.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Staging.h"
#include "memory/Memory.h"
#include "memory/Prefill.h"
#include "memory/Team.h"
#include "mt/Languages.h"
#include "mt/Pairs.h"
#include "mt/Pipeline.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

namespace ravelto {

namespace {

using memory::Memory;

void Tell(std::ostream& err, const std::vector<std::string>& notices) {
    for (const std::string& notice : notices)
        err << "ravelto-cli: " << notice << '\n';
}

// An empty path stands for the default place. OpenAny also takes a team's address, unlike the
// glossary commands, which open the replica's file directly. When opening throws, the notices
// collected so far are not printed.
std::unique_ptr<Memory> OpenMemory(const MemoryChoice& choice, std::ostream& err) {
    std::vector<std::string> notices;
    std::unique_ptr<Memory> memory =
        memory::OpenAny(choice.Path.empty() ? memory::DefaultPath() : choice.Path, &notices);
    Tell(err, notices);
    return memory;
}

// A text on one line of the lookup's output.
std::string OneLine(std::string text) {
    // Keeps the lookup at three columns and one line for each match, whatever the texts contain.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

// -1 marks a number as not given, which works because --min starts at 30 and --limit at 1. For
// --tags every value from 0 to 255 is allowed, so no value is free for a mark and TagsGiven is
// needed beside it.
struct MemoryArgs {
    std::vector<std::string> Words; // what is no option
    std::string SourceLanguage, TargetLanguage;
    int Min = -1, Limit = -1;
    std::uint8_t TagMask = 3;
    bool TagsGiven = false;
};

// The options of memory ... and pretranslate; what is wrong, if anything.
std::optional<std::string> ParseMemoryArgs(const std::vector<std::string>& args, std::size_t from,
                                           MemoryArgs& parsed) {
    bool ended = false;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // After "--" all arguments are words, which is how a text that looks like an option can be
        // looked up: "-- --help" gives the word "--help".
        if (ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.Words.push_back(arg);
        } else if (arg == "--") {
            ended = true;
        } else if (arg == "--source-lang" || arg == "--target-lang") {
            std::string& language =
                arg == "--source-lang" ? parsed.SourceLanguage : parsed.TargetLanguage;
            // The field is still empty at the first use of the option, so a value in it means a
            // second one.
            if (!language.empty())
                return Say("%s given twice", {arg});
            if (!hasValue || !IsLanguageTag(args[i + 1]))
                return Say("%s takes a language tag such as de or pt-BR", {arg});
            language = args[++i];
        } else if (arg == "--min") {
            // The index moves on only when there is a value. A missing one and one outside 30 to
            // 100 both end as an empty min and share the message below, as does a repeat: in
            // "--min 75 --min 80" the second finds 75 already stored.
            const std::optional<int> min = hasValue ? NumberIn(args[++i], 30, 100) : std::nullopt;
            if (!min || parsed.Min >= 0)
                return Say("--min takes 30 to 100, once");
            parsed.Min = *min;
        } else if (arg == "--limit") {
            const std::optional<int> limit = hasValue ? NumberIn(args[++i], 1, 1000) : std::nullopt;
            if (!limit || parsed.Limit >= 0)
                return Say("--limit takes 1 to 1000, once");
            parsed.Limit = *limit;
        } else if (arg == "--tags") {
            const std::optional<int> mask = hasValue ? NumberIn(args[++i], 0, 255) : std::nullopt;
            if (!mask || parsed.TagsGiven)
                return Say("--tags takes 0 to 255");
            // The cast loses nothing, as NumberIn was asked for 0 to 255.
            parsed.TagMask = static_cast<std::uint8_t>(*mask);
            parsed.TagsGiven = true;
        } else {
            return Say("unknown option %s", {arg});
        }
    }
    return std::nullopt;
}

int WrongCall(const std::string& what, std::ostream& err) {
    err << what << '\n' << MemoryUsage();
    return 2;
}

// Fills the pages in memory first and commits them together at the end, so a page that cannot be
// loaded ends the call before anything is committed. A failure leaves as an exception for
// RunMemoryCall to report.
void Pretranslate(const MemoryArgs& call, Memory& memory, std::ostream& out, std::ostream& err) {
    const int min = call.Min >= 0 ? call.Min : 100;
    Staging staging(call.Words, &err);
    // Has to come before the pages are loaded, so that LoadDocument reads them in the state
    // Recover leaves them in.
    staging.Recover(call.Words);
    std::size_t texts = 0, filled = 0;
    // Sized once and never grown: the functions handed to staging hold references to these
    // documents, which must stay where they are until Commit has returned.
    std::vector<Document> docs(call.Words.size());
    for (std::size_t i = 0; i < call.Words.size(); ++i) {
        const std::string& path = call.Words[i];
        Document& doc = docs[i];
        // Set before the load, which is handed this document and can then heed the mask.
        doc.TagMask = call.TagMask;
        ReadingFile(path, [&] { return LoadDocument(doc, path); });
        // The language the page declares wins, then --source-lang, then en. A page that declares
        // fr is looked up as fr even when the call says "--source-lang en".
        std::string source = DeclaredPageLanguage(doc.Source);
        if (source.empty())
            source = call.SourceLanguage.empty() ? "en" : call.SourceLanguage;
        bool changed = false;
        for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
            TTextItem& item = doc.TextItems[k];
            // Such items are left out of the total as well, so the message counts just the texts
            // that were looked up.
            if (item.IsBehaviour)
                continue;
            ++texts;
            const std::string text = TextToUtf8(item.Text, doc.Encoding);
            // Asks for one match, the best, at or above min. The lookup works in UTF-8, so the
            // text is converted here and the match back to the page's encoding below.
            const std::vector<memory::Match> matches =
                memory.Lookup(text, source, call.TargetLanguage, {min, 1});
            if (matches.empty())
                continue;
            std::string target = CleanAcceptedText(TextFromUtf8(matches[0].Target, doc.Encoding),
                                                   item.IsPreformatted);
            // A translation that is empty after cleaning would wipe the page's text, so the text
            // stays and is not counted as filled.
            if (target.empty())
                continue;
            // Counted before the comparison with the present text. If 4 of 10 texts have a match
            // and one of them already reads like it, the message says 4 of 10 while 3 texts
            // change.
            ++filled;
            if (target == item.Text)
                continue;
            // DisplayTexts runs parallel to TextItems but may be shorter, hence the test. The copy
            // has to be made before target is moved into the item.
            if (k < doc.DisplayTexts.size())
                doc.DisplayTexts[k] = target;
            item.Text = std::move(target);
            changed = true;
        }
        // A page in which no text changed is not staged, so it is not rewritten.
        if (changed)
            staging.Add(path, [&doc](Output& o) { o.Append(SaveToBytes(doc)); });
    }
    // The count is printed after this, so it appears only when the commit did not throw.
    staging.Commit();
    out << Say("%d of %d texts filled from the memory",
               {std::to_string(filled), std::to_string(texts)})
        << '\n';
}

} // namespace

std::string MemoryUsage() {
    return Say(
        "       ravelto-cli memory import [--source-lang LANG] [--target-lang LANG] FILE...\n"
        "       ravelto-cli memory export FILE.tmx\n"
        "       ravelto-cli memory lookup [--min N] [--limit K] --source-lang LANG\n"
        "                                 --target-lang LANG TEXT\n"
        "       ravelto-cli memory stats\n"
        "       ravelto-cli memory sync\n"
        "       ravelto-cli pretranslate [--min N] [--tags MASK] [--source-lang LANG]\n"
        "                                --target-lang LANG PAGE...\n");
}

// The defaults told here are set elsewhere and have to change together with this text: 75 and 5
// for lookup in RunMemoryCall, 100 for pretranslate in Pretranslate.
std::string MemoryHelp() {
    const std::string memory = Say(
        "\n"
        "The translation memory keeps every text that apply and combine translate (off with\n"
        "--no-memory), in $XDG_DATA_HOME/Ravelto/memory.sqlite unless --memory FILE or the\n"
        "environment variable RAVELTO_MEMORY names another file.\n"
        "  memory import  Reads TMX (.tmx), PO (.po: translated entries that are not fuzzy)\n"
        "           and XLIFF (.xlf, .xliff: units with a target); all of a file or nothing.\n"
        "  memory export  Writes every unit as TMX 1.4b.\n"
        "  memory lookup  Prints SCORE, SOURCE and TARGET of each match, best first, a tab\n"
        "           between them: 100 the same text, 99 the same but for case or\n"
        "           punctuation at the ends, below that how near (--min, default 75; at most\n"
        "           --limit, default 5).\n"
        "  memory stats   Prints the units of each pair of languages.\n"
        "  pretranslate   Writes every text of the pages with a match of --min (default 100)\n"
        "           or more into the pages, all pages or none.\n"
        "  export --prefill [--min N]  Fills the PO or XLIFF file from the memory: exact\n"
        "           matches as translated, the best match of N (default 75) or more as fuzzy.\n");
    return memory +
           Say("  memory sync    Pulls what is new on the server and sends what waits, once. A "
               "memory\n"
               "           given as --memory postgresql://USER@HOST/DATABASE (or RAVELTO_MEMORY "
               "set to\n"
               "           such an address) is a team's on a PostgreSQL server, the local file "
               "its\n"
               "           replica; the connection is libpq's (the address, PG* variables,\n"
               "           ~/.pgpass). memory stats then prints the server's units, the replica's "
               "and\n"
               "           those queued.\n") +
           Say("  export --prefill --mt  Fills what the memory does not by machine translation\n"
               "           (an installed Apertium pair such as apertium-eng-spa), as fuzzy.\n");
}

// Pretranslate works on the memory but is a command of its own, without "memory" in front, so both
// first words count.
bool IsMemoryCall(const std::vector<std::string>& args) {
    return !args.empty() && (args.front() == "memory" || args.front() == "pretranslate");
}

// Expects args to begin with a word that IsMemoryCall accepts. The checks up to the try block
// return 2 and open nothing; after that a failure returns 1.
int RunMemoryCall(const std::vector<std::string>& args, const MemoryChoice& choice,
                  std::ostream& out, std::ostream& err) {
    if (choice.Off)
        return WrongCall(Say("%s takes no --no-memory", {args.front()}), err);
    const bool pretranslate = args.front() == "pretranslate";
    const std::string command = pretranslate ? "pretranslate" : args.size() > 1 ? args[1] : "";
    if (!pretranslate && command != "import" && command != "export" && command != "lookup" &&
        command != "stats" && command != "sync")
        return WrongCall(command.empty() ? Say("memory takes import, export, lookup, stats or sync")
                                         : Say("unknown command memory %s", {command}),
                         err);
    MemoryArgs call;
    // The options of pretranslate begin right after it, at 1; those of the memory commands after
    // the second word, at 2.
    if (const std::optional<std::string> wrong = ParseMemoryArgs(args, pretranslate ? 1 : 2, call))
        return WrongCall(*wrong, err);
    const std::string name = pretranslate ? command : "memory " + command;
    const bool languages = !call.SourceLanguage.empty() || !call.TargetLanguage.empty();
    // These commands work on the whole memory, so languages, --min and --limit are refused rather
    // than ignored. --tags is refused by the next test.
    if ((command == "export" || command == "stats" || command == "sync") &&
        (languages || call.Min >= 0 || call.Limit >= 0))
        return WrongCall(Say("%s takes no options", {name}), err);
    if (call.TagsGiven && !pretranslate)
        return WrongCall(Say("%s takes no --tags", {name}), err);
    if (command == "import" && (call.Min >= 0 || call.Limit >= 0))
        return WrongCall(Say("%s takes no --min or --limit", {name}), err);
    if (pretranslate && call.Limit >= 0)
        return WrongCall(Say("%s takes no --limit", {name}), err);
    // Lookup needs both languages. Pretranslate can do without the source, which it takes from
    // each page or, failing that, as en.
    if ((command == "lookup" && call.SourceLanguage.empty()) ||
        ((command == "lookup" || pretranslate) && call.TargetLanguage.empty()))
        return WrongCall(Say("%s needs --source-lang and --target-lang", {name}), err);
    const std::size_t words = call.Words.size();
    // Lookup takes its text as a single argument, so a text with blanks has to be quoted in the
    // shell: without quotes "Good morning" counts as two words and is refused.
    if ((command == "export" && words != 1) ||
        ((command == "stats" || command == "sync") && words != 0) ||
        (command == "lookup" && words != 1) ||
        ((command == "import" || pretranslate) && words == 0))
        return WrongCall(Say("%s: wrong number of arguments", {name}), err);
    try {
        std::unique_ptr<Memory> memory = OpenMemory(choice, err);
        // Null when the memory is not a team's. The pointer is tested before each use below and is
        // not deleted here.
        memory::Team* team = memory::TeamOf(*memory);
        // Can be tested only now, since it takes the opened memory to tell whether there is a team
        // behind it.
        if (command == "sync" && !team) {
            err << Say("memory sync needs a team's memory (--memory postgresql://...)") << '\n';
            return 1;
        }
        if (command == "import") {
            for (const std::string& file : call.Words) {
                // With a team the import goes through the Team object instead of straight into the
                // memory. Both ways return the same kind of count, so the report below serves
                // both.
                const memory::ImportCount count =
                    team ? team->Import(file, {call.SourceLanguage, call.TargetLanguage})
                         : memory->Import(file, {call.SourceLanguage, call.TargetLanguage});
                out << Say("%s: %d units added, %d known already",
                           {file, std::to_string(count.Added), std::to_string(count.Known)});
                if (count.EmptySource || count.WithoutPair)
                    out << Say(
                        "; skipped: %d with an empty source, %d without the pair of languages",
                        {std::to_string(count.EmptySource), std::to_string(count.WithoutPair)});
                out << '\n';
            }
        } else if (command == "export") {
            memory->ExportTmx(call.Words[0]);
        } else if (command == "stats" && team) {
            // The server's counts, the replica's, and what waits to be sent.
            const memory::TeamCounts counts = team->Counts();
            for (const memory::PairCount& pair : counts.Server)
                out << "server\t" << pair.SourceLanguage << '\t' << pair.TargetLanguage << '\t'
                    << pair.Units << '\n';
            for (const memory::PairCount& pair : memory->Stats())
                out << "replica\t" << pair.SourceLanguage << '\t' << pair.TargetLanguage << '\t'
                    << pair.Units << '\n';
            out << "queued\t" << counts.Queued << '\n';
        } else if (command == "stats") {
            // Without a team a line starts with the source language. With one it starts with
            // "server", "replica" or "queued", so a program that reads this output has to expect
            // both forms.
            for (const memory::PairCount& pair : memory->Stats())
                out << pair.SourceLanguage << '\t' << pair.TargetLanguage << '\t' << pair.Units
                    << '\n';
        } else if (command == "sync") {
            const memory::SyncCount count = team->Sync();
            out << Say("%d units pulled from the team memory, %d sent to it, %d waiting to be sent",
                       {std::to_string(count.Pulled), std::to_string(count.Pushed),
                        std::to_string(count.Queued)})
                << '\n';
        } else if (command == "lookup") {
            const int limit = call.Limit >= 0 ? call.Limit : 5;
            const int min = call.Min >= 0 ? call.Min : 75;
            // Here min falls back to 75, not to the 100 of pretranslate: a lookup shows near
            // matches to a person, while pretranslate writes its match into the page.
            const std::vector<memory::Match> matches = memory->Lookup(
                call.Words[0], call.SourceLanguage, call.TargetLanguage, {min, limit});
            for (std::size_t k = 0; k < matches.size(); ++k) {
                const memory::Match& match = matches[k];
                out << match.Score << '\t' << OneLine(match.Source.Source) << '\t'
                    << OneLine(match.Target) << '\n';
                // Told on err, so that out keeps its three columns. The number is the match's line
                // in out counted from 1, and the text shown is the translation as the unit holds
                // it, before its numbers were changed.
                if (match.NumbersChanged)
                    err << "ravelto-cli: "
                        << Say("match %d: its numbers are changed to those of the text (the unit "
                               "holds %s)",
                               {std::to_string(k + 1), OneLine(match.Source.Target)})
                        << '\n';
            }
        } else {
            Pretranslate(call, *memory, out, err);
        }
        // Taken last, so that notices from the command itself are included. A command that throws
        // does not get here.
        if (team)
            Tell(err, team->TakeNotices());
    } catch (const std::bad_alloc&) {
        // Has to precede std::exception, from which bad_alloc is derived, or this message would
        // never be used.
        err << Say("not enough memory") << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Gives an exchange file one name however it was typed: in /work/site, "../po/de.po" becomes
// "/work/po/de.po" if no symbolic links are involved. When the path cannot be worked out, the name
// as given has to do.
std::string OriginOf(const std::string& exchangeFile) {
    std::error_code error;
    const std::filesystem::path whole =
        std::filesystem::weakly_canonical(std::filesystem::absolute(exchangeFile, error), error);
    return error ? exchangeFile : whole.string();
}

// Returns a function that tells whether the memory holds text as a translation of source. It is
// null with --no-memory. Otherwise it keeps its own copy of choice and opens the memory at the
// first question that has a target language, so a run that never asks opens nothing here.
std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)>
EarlierTranslations(const MemoryChoice& choice) {
    if (choice.Off)
        return nullptr;
    // Shared by the copies the apply makes of the function.
    struct Opened {
        // Kept apart from Open so that a memory which failed to open is not tried again for each
        // text.
        bool Tried = false;
        std::unique_ptr<Memory> Open;
    };
    auto opened = std::make_shared<Opened>();
    return [choice, opened](const std::string& source, const std::string& text,
                            const std::string& sourceLanguage, const std::string& targetLanguage) {
        if (targetLanguage.empty())
            return false;
        if (!opened->Tried) {
            opened->Tried = true;
            try {
                std::ostringstream notices; // said once, by the run that keeps the texts
                opened->Open = OpenMemory(choice, notices);
            } catch (const std::exception&) {
                opened->Open.reset();
            }
        }
        if (!opened->Open)
            return false;
        try {
            // Looks up by translation and compares the source exactly. For source "Hello" and text
            // "Hallo" it goes through the units translated as "Hallo" and says yes if one has the
            // source "Hello"; another source with the same translation does not count.
            for (const memory::Unit& unit : opened->Open->SourcesOf(
                     text, sourceLanguage.empty() ? "en" : sourceLanguage, targetLanguage))
                if (unit.Source == source)
                    return true;
        } catch (const std::exception&) {
        }
        // Also the answer when the search threw: a memory that cannot be read counts as not
        // knowing the text.
        return false;
    };
}

// Called after the pages' work has succeeded. It therefore lets no std::exception out: a failure
// becomes a message on err, and the call's result stays as it was.
void KeepTranslations(const MemoryChoice& choice,
                      const std::vector<SiteOptions::ChangedText>& changed,
                      const std::string& sourceLanguage, const std::string& origin,
                      std::ostream& err) {
    if (choice.Off || changed.empty())
        return;
    // Without the language they are in, the translations would be no use.
    if (std::none_of(changed.begin(), changed.end(),
                     [](const SiteOptions::ChangedText& c) { return !c.TargetLanguage.empty(); }))
        return;
    try {
        std::unique_ptr<Memory> memory = OpenMemory(choice, err);
        // A memory that cannot be written to is passed over without a message.
        if (memory->ReadOnly())
            return;
        std::vector<memory::Unit> units;
        for (const SiteOptions::ChangedText& text : changed) {
            // One text with a language is enough to get this far, so those without one still have
            // to be left out singly.
            if (text.TargetLanguage.empty())
                continue;
            memory::Unit unit;
            // The same order as in Pretranslate: the page's own language, then the one given, then
            // en. Units are thus stored under the language that a later pretranslate of the page
            // looks for.
            unit.SourceLanguage = !text.PageLanguage.empty() ? text.PageLanguage
                                  : !sourceLanguage.empty()  ? sourceLanguage
                                                             : "en";
            unit.TargetLanguage = text.TargetLanguage;
            unit.Source = text.Source;
            unit.Target = text.Target;
            unit.Page = text.Page;
            unit.TextNumber = static_cast<std::int64_t>(text.Number);
            unit.Origin = origin;
            units.push_back(std::move(unit));
        }
        // The units are handed over in one call after all are gathered, not one at a time.
        memory->AddUnits(units);
        if (memory::Team* team = memory::TeamOf(*memory))
            Tell(err, team->TakeNotices());
    } catch (const std::exception& e) {
        err << "ravelto-cli: " << Say("the translations are not kept in the memory: %s", {e.what()})
            << '\n';
    }
}

namespace {

// Reads the list of installed pairs afresh on each call; empty when none fits the two languages.
std::optional<mt::InstalledPair> MachinePair(const std::string& sourceLanguage,
                                             const std::string& targetLanguage) {
    return mt::FindPair(mt::InstalledPairs(mt::DefaultModesFolder()), sourceLanguage,
                        targetLanguage);
}

} // namespace

// Returns quietly without --mt or when a pair is installed, and throws otherwise. Where a package
// for the languages is known, the message names it, so that the user can install it.
void CheckMachineTranslation(const MemoryChoice& choice, const std::string& sourceLanguage,
                             const std::string& targetLanguage) {
    if (!choice.Mt || MachinePair(sourceLanguage, targetLanguage))
        return;
    if (const auto package = mt::PackageForTags(sourceLanguage, targetLanguage))
        throw Error(Say("no machine translation from %s to %s is installed; the package %s adds it",
                        {sourceLanguage, targetLanguage, *package}));
    throw Error(
        Say("no machine translation from %s to %s is installed", {sourceLanguage, targetLanguage}));
}

// Fills a file that already exists, so the export has to have written it. Failures are thrown to
// the caller, and by then the unfilled file is there.
void PrefillExchangeFile(const MemoryChoice& choice, const std::string& file,
                         const std::string& sourceLanguage, const std::string& targetLanguage,
                         std::ostream& err) {
    std::unique_ptr<Memory> memory = OpenMemory(choice, err);
    // Declared outside the block below because machine refers to it and is called during the
    // prefill. Without --mt both stay empty.
    std::unique_ptr<mt::Pipeline> pipeline;
    memory::MachineTranslation machine;
    if (choice.Mt) {
        CheckMachineTranslation(choice, sourceLanguage, targetLanguage);
        // The optional is read without a test here; this rests on the check just before, which
        // throws when there is no pair.
        pipeline = std::make_unique<mt::Pipeline>(*MachinePair(sourceLanguage, targetLanguage));
        machine = [&pipeline](const std::string& text) -> std::optional<std::string> {
            return pipeline->Translate(text);
        };
    }
    // The format is told by the end of the name, in small letters. The length is tested first,
    // since for a name under three characters size() - 3 would wrap round and compare would throw.
    const bool po = file.size() >= 3 && file.compare(file.size() - 3, 3, ".po") == 0;
    const memory::PrefillCount count =
        po ? memory::PrefillPo(file, *memory, sourceLanguage, targetLanguage, choice.PrefillMin,
                               machine)
           : memory::PrefillXliff(file, *memory, sourceLanguage, targetLanguage, choice.PrefillMin,
                                  machine);
    // The first number takes in both kinds of match: 5 exact and 3 fuzzy ones in 20 texts read as
    // "8 of 20 texts filled, 3 of them for review".
    err << "ravelto-cli: "
        << Say("%s: %d of %d texts filled from the memory, %d of them for review",
               {file, std::to_string(count.Exact + count.Fuzzy), std::to_string(count.Texts),
                std::to_string(count.Fuzzy)})
        << '\n';
    if (choice.Mt)
        err << "ravelto-cli: "
            << Say("%s: %d of %d texts with a machine translation, for review",
                   {file, std::to_string(count.Machine), std::to_string(count.Texts)})
            << '\n';
}

// Checks the prefill options, runs the call, then does the memory's part. An exception from
// RunFormatsCall passes straight through, so nothing is prefilled or kept after a failed run.
void RunFormatsCallWithMemory(const FormatsCall& call, const MemoryChoice& memory,
                              std::ostream& err) {
    SiteOptions options = call.Options;
    std::vector<SiteOptions::ChangedText> changed;
    // RunFormatsCall gets its own copy of options, but the copy points to the same list, so what
    // is gathered there can be read here afterwards. Without the list, changed stays empty and
    // KeepTranslations returns at once.
    if (!memory.Off && call.Command != "export")
        options.Changed = &changed;
    // A text an earlier apply of this file gave, corrected in the file since,
    // takes the new translation.
    if (call.Command == "apply")
        options.GaveBefore = EarlierTranslations(memory);
    if (memory.Prefill && (call.Command != "export" || options.Format == ExchangeFormat::Txt))
        throw Error(Say("--prefill goes with export --format po or xliff"));
    if (memory.Prefill && options.TargetLanguage.empty())
        throw Error(Say("export --prefill needs --target-lang"));
    // PrefillExchangeFile checks this again, but only after the export. Asking here makes a
    // missing pair fail before any file is written.
    if (memory.Prefill)
        CheckMachineTranslation(memory, options.SourceLanguage, options.TargetLanguage);
    RunFormatsCall(call, options, err);
    const std::vector<std::string>& paths = call.Paths;
    if (memory.Prefill) {
        // Has to name the file the export has just written: the one given as output, or else
        // ravelto.po or ravelto.xlf in the last path. Exporting as PO to the folder "out" gives
        // "out/ravelto.po".
        const std::string file =
            !options.Output.empty()
                ? options.Output
                : paths.back() +
                      (options.Format == ExchangeFormat::Po ? "/ravelto.po" : "/ravelto.xlf");
        PrefillExchangeFile(memory, file, options.SourceLanguage, options.TargetLanguage, err);
    }
    // The last path of the call becomes the origin of each unit; for apply that is the exchange
    // file the translations came from.
    if (call.Command != "export")
        KeepTranslations(memory, changed, options.SourceLanguage, OriginOf(paths.back()), err);
}

} // namespace ravelto
