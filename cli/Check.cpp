/*
 * Checks translations and prints the findings as lines or as a JSON array. RunCheck parses the
 * call, sets up glossary and speller, sends PO and XLIFF files through CheckExchangeFiles and
 * then, if none of them failed, pages through CheckPage; both ways end in CheckPair for a pair of
 * texts. Several exchange files are shared out to forked workers, which send their results through
 * pipes in the layout PutResult writes and Reader takes apart. What the workers are to share must
 * be loaded before the fork. Warnings travel in lists and are printed by the parent, so that a
 * repeated one is told once.
 */
#include "cli/Check.h"

#include "checks/Checks.h"
#include "checks/Glossary.h"
#include "checks/Pairs.h"
#include "checks/Speller.h"
#include "checks/Unicode.h"
#include "cli/GlossaryCalls.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/PageLanguage.h"
#include "engine/Scanner.h"
#include "exchange/Site.h"
#include "exchange/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
               "           read).\n") +
           Say("           Without --glossary, terms takes the glossary the memory's file keeps\n"
               "           for the pair (--memory FILE or RAVELTO_MEMORY; none with "
               "--no-memory).\n");
}

namespace {

struct CheckCall {
    std::vector<std::string> Paths;
    // Left empty when --tags is not given, since the fallback differs: 3 for a page, the file's
    // own mask or else 0 for an exchange file.
    std::optional<std::uint8_t> TagMask;
    std::string SourceLanguage = "en";
    // Empty means that an exchange file's own language counts; a page then gets no spelling check.
    std::string TargetLanguage;
    bool Json = false;
    bool Fuzzy = false;
    // Empty means all checks.
    std::vector<std::string> Only;
    std::string GlossaryPath;
    std::string MemoryPath; // whose glossary the terms check takes without --glossary
    bool NoMemory = false;
    std::string ExportFolder;
};

struct Reported {
    // A worker does not send this; the parent fills it in from the file's index.
    std::string File;
    std::size_t Line = 0;
    Finding What;
};

// The call's options and paths, or what is wrong with it.
std::optional<std::string> Parse(const std::vector<std::string>& args, CheckCall& call) {
    bool ended = false;
    bool formatGiven = false;
    // args[0] is the word "check" itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument with a single dash, such as "-x", is a path as well; after "--" everything
        // is.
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
        if (arg == "--no-memory") {
            call.NoMemory = true;
            continue;
        }
        // An unknown option is told before a missing value. The last branch below takes whatever
        // is left in this list for --export, so a new option with a value needs an entry here and
        // a branch of its own.
        const bool takesValue = arg == "--tags" || arg == "--source-lang" ||
                                arg == "--target-lang" || arg == "--format" || arg == "--checks" ||
                                arg == "--glossary" || arg == "--export" || arg == "--memory";
        if (!takesValue)
            return Say("unknown option %s", {arg});
        if (i + 1 >= args.size())
            return Say("%s takes a value", {arg});
        // The next argument is the value whatever it looks like, even if it begins with "--".
        const std::string& value = args[++i];
        if (arg == "--tags") {
            unsigned mask = 0;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), mask);
            // from_chars stops at the first character that is no digit, so "32x" leaves stop short
            // of the end and is refused. The upper limit is tested before the cast, which would
            // turn 256 into 0.
            if (value.empty() || error != std::errc() || stop != value.data() + value.size() ||
                mask > 255)
                return Say("--tags takes 0 to 255");
            call.TagMask = static_cast<std::uint8_t>(mask);
        } else if (arg == "--source-lang" || arg == "--target-lang") {
            if (!IsLanguageTag(value))
                return Say("%s takes a language tag such as de or pt-BR", {arg});
            (arg == "--source-lang" ? call.SourceLanguage : call.TargetLanguage) = value;
        } else if (arg == "--format") {
            // A second --format is an error. Of the other options with a value, --checks adds to
            // its list and the rest keep the last value given.
            if (formatGiven || (value != "text" && value != "json"))
                return Say("--format of check takes text or json");
            formatGiven = true;
            call.Json = value == "json";
        } else if (arg == "--checks") {
            const std::vector<std::string>& names = CheckNames();
            // With "<=" an empty value or a trailing comma still yields a name, the empty one,
            // which is looked up like the others. "ends,tags" gives 0 to 4, then 5 to 9, and at =
            // 10 ends the loop.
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
        } else if (arg == "--memory") {
            call.MemoryPath = value;
        } else {
            call.ExportFolder = value;
        }
    }
    if (call.Paths.empty())
        return Say("check takes one or more files");
    // Tested after the loop, so that the order of the two options does not matter.
    if (call.NoMemory && !call.MemoryPath.empty())
        return Say("--memory and --no-memory exclude each other");
    return std::nullopt;
}

bool EndsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    // The text alone is folded to small letters, so end must be given in them: "A.PO" matches
    // ".po". The cast is needed because tolower is undefined for negative values other than EOF.
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// The name alone decides; a path with another ending is treated as a page or a folder of pages.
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
        // Where something other than digits stands before the ">", at goes back to 0 and the text
        // stays whole: "<b>Text" is kept, "<12>Text" is cut at 4.
        at = at < line.size() && line[at] == '>' ? at + 1 : 0;
    }
    std::size_t end = line.size();
    // Measuring from at keeps the closing mark from overlapping the opening one: for "<1></>" at
    // is 3 and end goes from 6 to 3, an empty text.
    if (end >= at + 3 && line.compare(end - 3, 3, "</>") == 0)
        end -= 3;
    return line.substr(at, end - at);
}

// The pairs of a page: the texts its export wrote, the page's texts now.
std::vector<Reported> CheckPage(const FoundFile& page, const CheckCall& call,
                                const CheckOptions& base) {
    Document doc;
    // RunCheck falls back on the same 3 when it sets WholeSentences, so the two must change
    // together.
    doc.TagMask = call.TagMask.value_or(3);
    ReadingFile(page.Path, [&] { return LoadDocument(doc, page.Path); });
    const std::string textPath =
        (std::filesystem::path(call.ExportFolder) / (page.Name + ".txt")).string();
    const TextFile file = ReadingFile(textPath, [&] { return ReadTextFile(textPath); });
    // Line k is compared with text k by position alone. With unequal counts the pairs would be
    // shifted or the index would run past the end.
    if (file.Lines.size() != doc.TextItems.size())
        ThrowTextLineCount(textPath, file.Lines.size(), doc.TextItems.size());
    const CheckOptions& options = base;
    std::vector<Reported> found;
    // The line number is carried along: just the newlines between the previous text and this one
    // are counted, so the page is read through once. This needs the texts in order of Begin.
    std::size_t line = 1, at = 0;
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        const std::size_t begin = doc.TextItems[k].Begin;
        line += static_cast<std::size_t>(
            std::count(doc.Source.begin() + static_cast<std::ptrdiff_t>(at),
                       doc.Source.begin() + static_cast<std::ptrdiff_t>(begin), '\n'));
        at = begin;
        // Both sides must be UTF-8 before they are compared. A decoded file is taken as it is;
        // otherwise its lines are in the page's encoding and are converted like the page's own
        // text.
        const std::string source = file.Decoded ? Unframed(file.Lines[k])
                                                : TextToUtf8(Unframed(file.Lines[k]), doc.Encoding);
        const std::string translation = TextToUtf8(doc.TextItems[k].Text, doc.Encoding);
        if (source == translation)
            continue; // a text not translated yet
        for (Finding& f : CheckPair(source, translation, options)) {
            // Texts are numbered from 1 in messages, so k = 0 is told as "text 1".
            f.Message = Say("text %d: %s", {std::to_string(k + 1), f.Message});
            found.push_back({page.Path, line, std::move(f)});
        }
    }
    return found;
}

} // namespace

namespace {

// The spellers of the languages met, each made once; a language without a
// dictionary is said once.
class Spellers {
public:
    explicit Spellers(bool wanted) : wanted_(wanted) {}

    // Returns null if there is no language, if spelling is not wanted or if the dictionary could
    // not be loaded. The speller belongs to this object.
    const Speller* For(const std::string& language, std::vector<std::string>& warnings) {
        if (language.empty() || !wanted_)
            return nullptr;
        // A null entry is found here too, so a language whose dictionary failed is neither tried
        // nor warned about again.
        for (const auto& [tag, speller] : spellers_)
            if (tag == language)
                return speller.get();
        std::unique_ptr<Speller> speller;
        try {
            speller = std::make_unique<Speller>(language, PersonalWordsFolder());
        } catch (const Error& e) {
            warnings.push_back(e.what());
        }
        spellers_.emplace_back(language, std::move(speller));
        // The pointer stays good when the vector grows: the unique_ptr moves, the speller it owns
        // does not.
        return spellers_.back().second.get();
    }

private:
    bool wanted_;
    std::vector<std::pair<std::string, std::unique_ptr<Speller>>> spellers_;
};

// The glossary of the terms check: the file --glossary names, else the
// terms the memory keeps for the pair of each file.
struct Glossaries {
    std::optional<Glossary> File;
    std::optional<StoredGlossaries> Stored;

    // A glossary file applies to whatever pair is asked for, while the stored one is looked up by
    // pair. Null means that there are no terms to check. A pointer into File is good as long as
    // this object lives and File is not replaced.
    const Glossary* For(const std::string& sourceLanguage, const std::string& targetLanguage) {
        if (File)
            return &*File;
        return Stored ? Stored->For(sourceLanguage, targetLanguage) : nullptr;
    }
};

struct FileResult {
    std::vector<Reported> Found;
    std::vector<std::string> Warnings;
    std::string Error; // why the file could not be checked; empty when it was
};

FileResult CheckExchangeFile(const std::string& path, const CheckCall& call,
                             const CheckOptions& base, Glossaries& glossaries, Spellers& spellers) {
    FileResult result;
    try {
        const PairFile file =
            EndsWith(path, ".po") ? ReadPoPairs(path, call.Fuzzy) : ReadXliffPairs(path);
        CheckOptions options = base;
        // A language given in the call beats the one the file names.
        options.TargetLanguage = !call.TargetLanguage.empty() ? call.TargetLanguage : file.Language;
        // PO files write "pt_BR" where a language tag has "pt-BR". This comes before the speller
        // and the glossary are looked up, as both go by the tag.
        std::replace(options.TargetLanguage.begin(), options.TargetLanguage.end(), '_', '-');
        const std::uint8_t mask = call.TagMask.value_or(file.TagMask.value_or(0));
        // Bit 32 stands for whole sentences: a mask of 34 sets it, 3 does not.
        options.WholeSentences = (mask & 32) != 0;
        // In a worker this fills the worker's own copy, so two workers that meet the same language
        // each load it and may each send the same warning.
        options.Spelling = spellers.For(options.TargetLanguage, result.Warnings);
        options.Terms = glossaries.For(options.SourceLanguage, options.TargetLanguage);
        for (const TextPair& pair : file.Pairs)
            for (Finding& f : CheckPair(pair.Source, pair.Translation, options))
                result.Found.push_back({path, pair.Line, std::move(f)});
    } catch (const std::bad_alloc&) {
        result = {};
        result.Error = Say("not enough memory");
    } catch (const std::exception& e) {
        // Findings from a file that broke off halfway are dropped, but warnings gathered before
        // stay.
        result.Found.clear();
        result.Error = e.what();
    }
    return result;
}

// What a worker process hands back: its files' results as length-prefixed
// fields.
void Put(std::string& to, std::string_view field) {
    // The length in front lets a field hold any byte, newlines included: "ab" takes 8 + 2 bytes.
    // The number goes out in the machine's own byte order, which is enough between a process and
    // its fork.
    const std::uint64_t size = field.size();
    to.append(reinterpret_cast<const char*>(&size), sizeof size);
    to.append(field);
}

void PutNumber(std::string& to, std::uint64_t value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

struct Reader {
    std::string_view Bytes;
    // Goes false at the first read that finds too few bytes and is not set back. The values
    // returned from then on are empty or 0, so callers must look at it before they use them.
    bool Ok = true;
    std::uint64_t Number() {
        std::uint64_t value = 0;
        if (Bytes.size() < sizeof value) {
            Ok = false;
            return 0;
        }
        // Copied because a number behind a field of odd length need not be aligned.
        std::memcpy(&value, Bytes.data(), sizeof value);
        Bytes.remove_prefix(sizeof value);
        return value;
    }
    std::string Field() {
        const std::uint64_t size = Number();
        // Ok is asked first: a failed Number returns 0, which would pass for the length of an
        // empty field.
        if (!Ok || Bytes.size() < size) {
            Ok = false;
            return {};
        }
        std::string field(Bytes.substr(0, size));
        Bytes.remove_prefix(size);
        return field;
    }
};

void PutResult(std::string& to, std::size_t index, const FileResult& r) {
    // The order of these calls is the format. The loop in CheckExchangeFiles that fills a
    // FileResult reads the same order, so a change here needs the same change there.
    PutNumber(to, index);
    PutNumber(to, r.Found.size());
    for (const Reported& f : r.Found) {
        PutNumber(to, f.Line);
        Put(to, f.What.Check);
        Put(to, f.What.Message);
        PutNumber(to, f.What.Refuses ? 1 : 0);
    }
    PutNumber(to, r.Warnings.size());
    for (const std::string& w : r.Warnings)
        Put(to, w);
    Put(to, r.Error);
}

bool WriteAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A pipe may take fewer bytes than offered, so the rest is offered again; a write broken
        // off by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The results of the exchange files, in their order. Several files are read
// by worker processes, one per processor (libgettextpo keeps the state of
// its reading in globals, so threads could not share it); a file a worker
// did not hand back is checked here.
std::vector<std::optional<FileResult>>
CheckExchangeFiles(const std::vector<std::string>& paths, const CheckCall& call,
                   const CheckOptions& base, Glossaries& glossaries, Spellers& spellers) {
    // An empty slot means that no worker has handed back this file's result.
    std::vector<std::optional<FileResult>> results(paths.size());
    // hardware_concurrency may return 0, hence the 1. Three files on eight processors make 3
    // workers. With one file or none, nothing is forked.
    const std::size_t workers = std::min<std::size_t>(
        {paths.size(), std::max(1u, std::thread::hardware_concurrency()), 16});
    struct Worker {
        pid_t Pid = -1;
        int Fd = -1;
        std::string Bytes;
    };
    std::vector<Worker> running;
    // The files dealt out by size, the largest first, each to the worker
    // with the fewest bytes so far.
    std::vector<std::vector<std::size_t>> shares(workers);
    if (workers > 1) {
        std::vector<std::pair<std::uintmax_t, std::size_t>> sizes;
        for (std::size_t k = 0; k < paths.size(); ++k) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(paths[k], error);
            // A file whose size cannot be read counts as 0 but is still dealt out, so that
            // checking it can report the error.
            sizes.emplace_back(error ? 0 : size, k);
        }
        std::sort(sizes.begin(), sizes.end(), std::greater<>());
        std::vector<std::uintmax_t> load(workers, 0);
        for (const auto& [size, k] : sizes) {
            // Sizes 90, 50 and 40 for two workers: 90 goes to the first, 50 to the second, and 40
            // to the second again, since 50 is less than 90. Both end with 90.
            const std::size_t w =
                static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
            shares[w].push_back(k);
            load[w] += size;
        }
    }
    if (workers > 1) {
        // Text waiting in these buffers would be copied into each child; once it is flushed, no
        // child holds any to print a second time.
        std::cout.flush();
        std::cerr.flush();
        for (std::size_t w = 0; w < workers; ++w) {
            int fds[2];
            // Not fatal: the shares of workers that were not started leave empty slots, and the
            // last loop of this function checks those files.
            if (::pipe(fds) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The read ends of the earlier workers' pipes came along with the fork and are of
                // no use to this child.
                for (const Worker& other : running)
                    ::close(other.Fd);
                // Nothing is sent before the whole share is done, so a child that dies while
                // checking leaves all its files to the parent. _exit skips the exit handlers and
                // stream flushes inherited from the parent.
                std::string bytes;
                for (const std::size_t k : shares[w])
                    PutResult(bytes, k,
                              CheckExchangeFile(paths[k], call, base, glossaries, spellers));
                ::_exit(WriteAllTo(fds[1], bytes) ? 0 : 1);
            }
            ::close(fds[1]);
            // The parent's write end is closed before the next fork. A copy left in the parent or
            // in a later child would keep this pipe from reaching its end, and the read loop would
            // go on waiting.
            running.push_back({pid, fds[0], {}});
        }
    }
    // Every worker's pipe read to its end.
    std::vector<pollfd> open;
    // open[k] and running[k] belong to the same worker; the read loop relies on the shared index.
    for (const Worker& w : running)
        open.push_back({w.Fd, POLLIN, 0});
    std::size_t left = open.size();
    char buffer[65536];
    // The pipes are read side by side, and before waitpid. A worker with more results than its
    // pipe holds blocks in write until someone reads, so waiting for its exit first could hang
    // both.
    while (left > 0) {
        if (::poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t k = 0; k < open.size(); ++k) {
            // Any event leads to a read, a hang-up too: the read then returns 0, which marks the
            // end.
            if (open[k].fd < 0 || open[k].revents == 0)
                continue;
            const ssize_t n = ::read(open[k].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(open[k].fd);
                // poll passes over entries with a negative descriptor, so the others keep their
                // places.
                open[k].fd = -1;
                --left;
            } else {
                running[k].Bytes.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (Worker& w : running) {
        // The call collects the ended child so that no zombie stays. Its status is not used:
        // whether the results are complete shows in the bytes.
        int status = 0;
        while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
        }
        Reader in{w.Bytes};
        while (in.Ok && !in.Bytes.empty()) {
            const std::uint64_t index = in.Number();
            FileResult r;
            const std::uint64_t found = in.Number();
            // Ok in the condition ends the loop at the first short read instead of running through
            // the rest of the count.
            for (std::uint64_t k = 0; in.Ok && k < found; ++k) {
                Reported f;
                f.Line = in.Number();
                f.What.Check = in.Field();
                f.What.Message = in.Field();
                f.What.Refuses = in.Number() != 0;
                r.Found.push_back(std::move(f));
            }
            const std::uint64_t warnings = in.Number();
            for (std::uint64_t k = 0; in.Ok && k < warnings; ++k)
                r.Warnings.push_back(in.Field());
            r.Error = in.Field();
            // A record that was cut off or has an index out of range is dropped, and its slot
            // stays empty for the loop below.
            if (in.Ok && index < paths.size()) {
                for (Reported& f : r.Found)
                    f.File = paths[index];
                results[index] = std::move(r);
            }
        }
    }
    // Covers a single file, workers that could not be started and results that were lost.
    // Afterwards no slot is empty, which is why RunCheck may use the results without a test.
    for (std::size_t k = 0; k < paths.size(); ++k)
        if (!results[k])
            results[k] = CheckExchangeFile(paths[k], call, base, glossaries, spellers);
    return results;
}

} // namespace

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckCall call;
    if (const std::optional<std::string> wrong = Parse(args, call)) {
        err << *wrong << '\n' << CheckUsage();
        // Status 2 keeps a wrong call apart from findings or a failure, which give 1.
        return 2;
    }
    CheckOptions base;
    base.SourceLanguage = call.SourceLanguage;
    base.Only = call.Only;
    // Also decides what is loaded: without "spelling" or "terms" in the list, no dictionary or
    // glossary is opened.
    const auto wanted = [&](const char* check) {
        return call.Only.empty() ||
               std::find(call.Only.begin(), call.Only.end(), check) != call.Only.end();
    };
    std::vector<Reported> found;
    int status = 0;
    Glossaries glossaries;
    Spellers spellers(wanted("spelling"));
    std::vector<std::string> warnings;
    std::vector<std::string> told;
    // Prints the waiting warnings, leaves out those told before and empties the list, so it can be
    // called after each step.
    const auto tell = [&] {
        for (const std::string& w : warnings)
            if (std::find(told.begin(), told.end(), w) == told.end()) {
                err << "ravelto-cli: " << w << '\n';
                told.push_back(w);
            }
        warnings.clear();
    };
    try {
        // A glossary file takes the place of the stored terms. The workers inherit whichever is
        // set, as this runs before the fork.
        if (!call.GlossaryPath.empty() && wanted("terms"))
            glossaries.File.emplace(
                ReadGlossaryFile(call.GlossaryPath, call.SourceLanguage, call.TargetLanguage));
        else if (!call.NoMemory && wanted("terms"))
            glossaries.Stored.emplace(call.MemoryPath, warnings);
        // The workers share the speller of the language given.
        spellers.For(call.TargetLanguage, warnings);
        // The order of the call is kept within each group, but findings of exchange files come
        // before those of pages.
        std::vector<std::string> exchange, pages;
        for (const std::string& path : call.Paths)
            (IsExchangeFile(path) ? exchange : pages).push_back(path);
        bool failed = false;
        for (std::optional<FileResult>& r :
             CheckExchangeFiles(exchange, call, base, glossaries, spellers)) {
            warnings.insert(warnings.end(), r->Warnings.begin(), r->Warnings.end());
            tell();
            found.insert(found.end(), std::make_move_iterator(r->Found.begin()),
                         std::make_move_iterator(r->Found.end()));
            // The first file that could not be checked ends the run: findings of the files before
            // it are still printed, results of later ones are left out and pages are skipped.
            if (!r->Error.empty()) {
                err << r->Error << '\n';
                status = 1;
                failed = true;
                break;
            }
        }
        if (!pages.empty() && !failed) {
            if (call.ExportFolder.empty())
                throw Error(Say("check of a page needs --export FOLDER, the folder its export "
                                "wrote its texts to"));
            for (const FoundFile& page : FindFiles(pages, {".htm", ".html"})) {
                CheckOptions options = base;
                options.TargetLanguage = call.TargetLanguage;
                options.WholeSentences = (call.TagMask.value_or(3) & 32) != 0;
                options.Terms = glossaries.For(options.SourceLanguage, options.TargetLanguage);
                // The language given was looked up above, so this returns the speller kept from
                // then, or null, for every page.
                options.Spelling = spellers.For(call.TargetLanguage, warnings);
                std::vector<Reported> ofPage = CheckPage(page, call, options);
                found.insert(found.end(), std::make_move_iterator(ofPage.begin()),
                             std::make_move_iterator(ofPage.end()));
            }
        }
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, from which it derives, so that this message is printed
        // instead of what().
        err << Say("not enough memory") << '\n';
        status = 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        status = 1;
    }
    // Warnings from the pages, or from a step that an exception cut short, are still waiting here.
    tell();
    if (call.Json) {
        out << "[";
        for (std::size_t k = 0; k < found.size(); ++k) {
            const Reported& r = found[k];
            // The separator goes in front of an entry, so none follows the last one. Without
            // findings the output is "[]".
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
    // A finding gives 1 by itself; without findings, status tells whether something failed.
    return found.empty() ? status : 1;
}

} // namespace ravelto
