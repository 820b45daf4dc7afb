/*
 * Runs the glossary commands on the terms kept in the memory's file and hands a check the same
 * terms as Glossary objects. A command goes through Parse and a count of its words before the
 * memory is opened, so a wrong call ends with status 2 and touches no file. Export and list then
 * let ChoosePair settle one pair of languages, while import takes the options as they are.
 * StoredGlossaries is a path of its own: it reads the terms once, when constructed, and sorts them
 * into pairs as they are asked for. Both paths put the local replica in place of a server's
 * address.
 */
#include "cli/GlossaryCalls.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "memory/Team.h"
#include "memory/Terms.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace ravelto {

namespace {

// An empty language means that its option was not given. Parse uses this to notice a second use,
// and ChoosePair to see what it still has to fill in.
struct GlossaryArgs {
    std::vector<std::string> Words;
    std::string SourceLanguage, TargetLanguage;
};

// Returns what is wrong with the call, or nothing when it is right. It starts at 2 because args[0]
// is "glossary" and args[1] the command, which RunGlossaryCall has checked by then.
std::optional<std::string> Parse(const std::vector<std::string>& args, GlossaryArgs& parsed) {
    bool ended = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Two dashes make an option, so "-" and "-x" are words. After a lone "--" everything is a
        // word: "glossary import -- --terms.csv" gives the one word "--terms.csv".
        if (ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.Words.push_back(arg);
        } else if (arg == "--") {
            ended = true;
        } else if (arg == "--source-lang" || arg == "--target-lang") {
            std::string& language =
                arg == "--source-lang" ? parsed.SourceLanguage : parsed.TargetLanguage;
            if (!language.empty())
                return Say("%s given twice", {arg});
            // The bound is tested first, since args[i + 1] does not exist when the option is the
            // last argument.
            if (i + 1 >= args.size() || !memory::IsTag(args[i + 1]))
                return Say("%s takes a language tag such as de or pt-BR", {arg});
            // Moves i onto the value, so that the loop does not take the language for a file name
            // next.
            language = args[++i];
        } else {
            return Say("unknown option %s", {arg});
        }
    }
    return std::nullopt;
}

// Status 2 is kept for calls that are wrong in themselves; RunGlossaryCall returns 1 for commands
// that fail while running.
int WrongCall(const std::string& what, std::ostream& err) {
    err << what << '\n' << GlossaryUsage();
    return 2;
}

// One line of the list: tabs and line breaks of a term as blanks.
std::string OneLine(std::string text) {
    // A tab inside a term would add a fourth column to the list and a line break a second row.
    // Each character is replaced by one blank, so "\r\n" becomes two.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The pair an export or a list without languages means: the only one the
// glossary has.
void ChoosePair(const memory::Memory& memory, GlossaryArgs& call) {
    // With both languages given the pair is taken as it stands, without asking whether the
    // glossary has terms of it.
    if (!call.SourceLanguage.empty() && !call.TargetLanguage.empty())
        return;
    std::vector<memory::PairCount> pairs = memory::TermPairs(memory);
    // Drops the pairs that do not fit a language that was given. A relation of 0 means unrelated,
    // so tags that are related without being equal stay; a language not given rules nothing out.
    pairs.erase(std::remove_if(
                    pairs.begin(), pairs.end(),
                    [&](const memory::PairCount& p) {
                        return (!call.SourceLanguage.empty() &&
                                memory::TagRelation(p.SourceLanguage, call.SourceLanguage) == 0) ||
                               (!call.TargetLanguage.empty() &&
                                memory::TagRelation(p.TargetLanguage, call.TargetLanguage) == 0);
                    }),
                pairs.end());
    // With terms of en to de and of en to fr and no options, two pairs are left and the call
    // fails. "--source-lang en" alone leaves both as well; the target has to be named.
    if (pairs.size() > 1)
        throw Error(Say("the glossary has terms of %d pairs of languages: name one with "
                        "--source-lang and --target-lang",
                        {std::to_string(pairs.size())}));
    // Nothing fits. A target alone is enough to go on, with en as its source; without a target
    // there is nothing to choose from, and the call fails.
    if (pairs.empty()) {
        if (call.SourceLanguage.empty())
            call.SourceLanguage = "en";
        if (call.TargetLanguage.empty())
            throw Error(Say("the glossary has no terms of that pair of languages"));
        return;
    }
    // One pair is left. It fills just the side that is empty: a language given on the command line
    // stays as written, even where the stored tag is a related one.
    if (call.SourceLanguage.empty())
        call.SourceLanguage = pairs[0].SourceLanguage;
    if (call.TargetLanguage.empty())
        call.TargetLanguage = pairs[0].TargetLanguage;
}

} // namespace

std::string GlossaryUsage() {
    return Say("       ravelto-cli glossary import [--source-lang LANG] [--target-lang LANG] "
               "FILE...\n"
               "       ravelto-cli glossary export [--source-lang LANG] [--target-lang LANG] "
               "FILE.csv\n"
               "       ravelto-cli glossary list [--source-lang LANG] [--target-lang LANG]\n");
}

std::string GlossaryHelp() {
    return Say("\n"
               "The glossary is kept in the memory's file (--memory FILE), its terms per pair of\n"
               "languages; the window shows those of a row and check warns where one is not\n"
               "translated as the glossary says.\n"
               "  glossary import  Reads TBX (.tbx), TSV (.tsv, .tab) and CSV files of two or\n"
               "           three columns (source, target, note); all of a file or nothing. A\n"
               "           TBX file names its languages; a CSV file may in its first line\n"
               "           (en,de), else --target-lang does (the source is en unless given).\n"
               "  glossary export  Writes the terms of the pair as CSV (source,target,note).\n"
               "  glossary list    Prints SOURCE, TARGET and NOTE of each term, a tab between.\n");
}

// Looks at the first word alone, so "glossary" without a command or with an unknown one comes here
// too and gets its message from RunGlossaryCall.
bool IsGlossaryCall(const std::vector<std::string>& args) {
    return !args.empty() && args.front() == "glossary";
}

// Expects args to begin with "glossary", as IsGlossaryCall tests, because args.front() is read at
// once. Wrong calls return before the try block; what throws inside it gives status 1.
int RunGlossaryCall(const std::vector<std::string>& args, const MemoryChoice& choice,
                    std::ostream& out, std::ostream& err) {
    if (choice.Off)
        return WrongCall(Say("%s takes no --no-memory", {args.front()}), err);
    const std::string command = args.size() > 1 ? args[1] : "";
    if (command != "import" && command != "export" && command != "list")
        return WrongCall(command.empty() ? Say("glossary takes import, export or list")
                                         : Say("unknown command glossary %s", {command}),
                         err);
    GlossaryArgs call;
    if (const std::optional<std::string> wrong = Parse(args, call))
        return WrongCall(*wrong, err);
    const std::string name = "glossary " + command;
    const std::size_t words = call.Words.size();
    // Import takes one file or more, export exactly one and list none.
    if ((command == "import" && words == 0) || (command == "export" && words != 1) ||
        (command == "list" && words != 0))
        return WrongCall(Say("%s: wrong number of arguments", {name}), err);
    try {
        std::vector<std::string> notices;
        const std::string path = choice.Path.empty() ? memory::DefaultPath() : choice.Path;
        // The glossary of a team's memory is the replica's: it stays on this
        // machine.
        std::unique_ptr<memory::Memory> memory = memory::Memory::Open(
            memory::IsServerAddress(path) ? memory::ReplicaPath() : path, &notices);
        for (const std::string& notice : notices)
            err << "ravelto-cli: " << notice << '\n';
        if (command == "import") {
            // Files are imported one after the other. If the second fails, the first one's line is
            // already printed and the files after the second are not read.
            for (const std::string& file : call.Words) {
                memory::GlossaryLanguages used;
                const memory::TermImportCount count = memory::ImportGlossaryFile(
                    *memory, file, {call.SourceLanguage, call.TargetLanguage}, &used);
                out << Say("%s: %d terms added, %d known already (%s to %s)",
                           {file, std::to_string(count.Added), std::to_string(count.Known),
                            used.Source, used.Target});
                if (count.Skipped)
                    out << Say("; skipped: %d without a translation",
                               {std::to_string(count.Skipped)});
                out << '\n';
            }
        } else {
            // Writes the settled pair back into call, so that the query and the message below name
            // the same languages. It throws when the pair is unclear, and so has to stand inside
            // the try block.
            ChoosePair(*memory, call);
            if (command == "export") {
                const std::size_t n = memory::ExportTermsCsv(
                    *memory, call.Words[0], call.SourceLanguage, call.TargetLanguage);
                // The result is in the file, so this message goes to err and out stays empty.
                err << "ravelto-cli: "
                    << Say("%s: %d terms of %s to %s written",
                           {call.Words[0], std::to_string(n), call.SourceLanguage,
                            call.TargetLanguage})
                    << '\n';
            } else {
                for (const memory::StoredTerm& term :
                     memory::TermsOf(*memory, call.SourceLanguage, call.TargetLanguage))
                    out << OneLine(term.Entry.Source) << '\t' << OneLine(term.Entry.Target) << '\t'
                        << OneLine(term.Entry.Note) << '\n';
            }
        }
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and print
        // the library's own wording.
        err << Say("not enough memory") << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
    return 0;
}

StoredGlossaries::StoredGlossaries(const std::string& memoryPath,
                                   std::vector<std::string>& warnings) {
    std::string path = memoryPath.empty() ? memory::DefaultPath() : memoryPath;
    if (memory::IsServerAddress(path))
        path = memory::ReplicaPath();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return; // a check makes no memory
    // A memory that fails to open or read costs the check its glossary and not its run: terms_
    // stays empty, and For then answers null for each pair.
    try {
        std::vector<std::string> notices;
        // The opened memory is a temporary that is destroyed at the end of this statement, so it
        // is closed before the constructor returns.
        terms_ = memory::AllTerms(*memory::Memory::Open(path, &notices));
    } catch (const std::exception& e) {
        warnings.push_back(Say("the glossary of the memory is not used: %s", {e.what()}));
    }
}

// The result belongs to this object and lives as long as it does. Later calls may grow made_, but
// that moves the unique_ptr and not the Glossary it points to.
const Glossary* StoredGlossaries::For(const std::string& sourceLanguage,
                                      const std::string& targetLanguage) {
    if (targetLanguage.empty() || terms_.empty())
        return nullptr;
    // Tags are compared here as plain strings, though terms are chosen by relation below. Asking
    // for "de" and then for "de-DE" therefore builds two glossaries.
    for (const Made& made : made_)
        if (made.SourceLanguage == sourceLanguage && made.TargetLanguage == targetLanguage)
            return made.Terms.get();
    std::vector<Term> entries;
    for (const memory::StoredTerm& term : terms_)
        if (memory::TagRelation(term.SourceLanguage, sourceLanguage) > 0 &&
            memory::TagRelation(term.TargetLanguage, targetLanguage) > 0)
            entries.push_back(term.Entry);
    // A pair without terms is stored too, as null, so that asking again does not search all the
    // terms once more.
    made_.push_back({sourceLanguage, targetLanguage,
                     entries.empty() ? nullptr : std::make_unique<Glossary>(std::move(entries))});
    return made_.back().Terms.get();
}

} // namespace ravelto
