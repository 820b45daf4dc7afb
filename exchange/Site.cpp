#include "exchange/Site.h"

#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/MetaContent.h"
#include "engine/Output.h"
#include "engine/PageLanguage.h"
#include "engine/Scanner.h"
#include "engine/SentenceTemplate.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"
#include "exchange/PagesByName.h"
#include "exchange/Po.h"
#include "exchange/ReaderText.h"
#include "exchange/SameMarkup.h"
#include "exchange/SitePaths.h"
#include "exchange/Staging.h"
#include "exchange/Workers.h"
#include "exchange/Xliff.h"
#include "exchange/XliffWriter.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <thread>
#include <unordered_map>

namespace fs = std::filesystem;

namespace ravelto {

namespace {

// "pages done of total, the current page" on one line that is rewritten;
// only for runs of more than a few pages.
class ProgressLine {
public:
    ProgressLine(std::ostream* to, std::size_t total)
        : to_(total > 3 ? to : nullptr), total_(total) {}
    ~ProgressLine() {
        if (to_ && shown_)
            *to_ << "\r\033[K" << std::flush;
    }
    void Page(std::size_t done, const std::string& path) {
        if (!to_)
            return;
        *to_ << "\r\033[Kravelto-cli: "
             << Say("%d of %d pages: %s", {std::to_string(done), std::to_string(total_), path})
             << std::flush;
        shown_ = true;
    }

private:
    std::ostream* to_;
    std::size_t total_;
    bool shown_ = false;
};

bool HasExtension(const fs::path& file, const std::vector<std::string>& extensions) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

std::string WithoutExtension(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / p.stem()).string();
}

// A path as the file's pages compare: "./a//b.html" is "a/b.html".
std::string Normal(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    if (normal.rfind("./", 0) == 0)
        normal.erase(0, 2);
    return normal;
}

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

Document Load(const std::string& path, std::uint8_t tagMask, bool earlierContent = false) {
    Document doc;
    doc.TagMask = tagMask;
    doc.EarlierContent = earlierContent;
    LoadDocument(doc, path);
    return doc;
}

std::string OutputPath(const std::string& folder, const std::string& name,
                       std::string_view extension) {
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name + std::string(extension);
}

ExchangeContent ReadExchange(const std::string& path, const SiteOptions& options) {
    ExchangeContent content = options.Format == ExchangeFormat::Po
                                  ? ReadPoFile(path, options.TakeFuzzy)
                                  : ReadXliffFile(path, options.TakeFuzzy);
    // Two units of one text would leave the text two translations.
    for (const ExchangeFilePage& page : content.Pages) {
        std::set<std::size_t> seen;
        for (const ExchangeUnit& unit : page.Units)
            if (!seen.insert(unit.Number).second && !content.ByText)
                throw Error(
                    Say("%s:%d: %s has text %d twice",
                        {path, std::to_string(unit.Line), page.Path, std::to_string(unit.Number)}));
    }
    return content;
}

// The kinds of text the pages are read with: those given, which must be the
// file's where it tells them, else the file's, else the default.
std::uint8_t TagMaskFor(const ExchangeContent& content, const SiteOptions& options) {
    if (!content.TagMask)
        return options.TagMask;
    if (options.TagsGiven && options.TagMask != *content.TagMask)
        throw Error(Say("%s holds the texts of --tags %d, not those of --tags %d given; give "
                        "--tags %d or none",
                        {content.FilePath, std::to_string(*content.TagMask),
                         std::to_string(options.TagMask), std::to_string(*content.TagMask)}));
    return *content.TagMask;
}

// The language the written pages declare: --lang, else the file's (a PO
// header's ll_CC taken as ll-CC), checked as --lang is; empty for none.
std::string LanguageFor(const ExchangeContent& content, const SiteOptions& options) {
    if (!options.Language.empty())
        return options.Language;
    std::string language = content.Language;
    if (content.ByText)
        std::replace(language.begin(), language.end(), '_', '-');
    if (!language.empty() && !IsLanguageTag(language))
        throw Error(Say("%s: its language \"%s\" is no language tag such as de or pt-BR; give "
                        "--lang",
                        {content.FilePath, content.Language}));
    return language;
}

std::string NoHtmlTag(const std::string& path) {
    return Say("%s has no <html> tag; its language is not set", {path});
}

std::string Where(const ExchangeContent& content, const ExchangeUnit& unit) {
    return unit.Line ? content.FilePath + ":" + std::to_string(unit.Line) : content.FilePath;
}

// The units of each page the file names, by the page's normal path; a page
// named by several <file> elements or references has all of them.
std::unordered_map<std::string, std::vector<const ExchangeUnit*>>
UnitsByPage(const ExchangeContent& content) {
    std::unordered_map<std::string, std::vector<const ExchangeUnit*>> byPage;
    for (const ExchangeFilePage& page : content.Pages) {
        auto& units = byPage[Normal(page.Path)];
        for (const ExchangeUnit& unit : page.Units)
            units.push_back(&unit);
    }
    return byPage;
}

// The unit of each item number, after checking that every unit names an
// item the page (or template) has.
std::vector<const ExchangeUnit*> UnitsOfItems(const ExchangeContent& content,
                                              const std::vector<const ExchangeUnit*>& units,
                                              const std::string& page, std::size_t count) {
    std::vector<const ExchangeUnit*> byItem(count, nullptr);
    for (const ExchangeUnit* unit : units) {
        if (unit->Number == 0 || unit->Number > count)
            throw Error(Say("%s: %s has no text %d (it has %d); the page changed since the export",
                            {Where(content, *unit), page, std::to_string(unit->Number),
                             std::to_string(count)}));
        byItem[unit->Number - 1] = unit;
    }
    return byItem;
}

// The translation of each item of a page from the exchange file (none: the
// item stays), after checking that the file has every text of the page as
// it is, by its number (units, where the file names the page) or by its text.
std::vector<std::optional<std::string>> TargetsOf(const Document& doc, const std::string& path,
                                                  const ExchangeContent& content,
                                                  const std::vector<const ExchangeUnit*>* units) {
    const std::size_t count = doc.TextItems.size();
    const std::vector<const ExchangeUnit*> byItem =
        units ? UnitsOfItems(content, *units, path, count)
              : std::vector<const ExchangeUnit*>(count, nullptr);
    const std::string& exchangeFile = content.FilePath;
    std::vector<std::optional<std::string>> targets(count);
    for (std::size_t k = 0; k < count; ++k) {
        // A file of an earlier version holds the items' own texts.
        const std::string source = content.ReaderTexts
                                       ? ReaderText(doc, k)
                                       : TextToUtf8(doc.TextItems[k].Text, doc.Encoding);
        const ExchangeUnit* unit = byItem[k];
        if (unit && unit->Source != source)
            throw Error(Say("%s changed since the export: its text %d is %s, %s has %s",
                            {path, std::to_string(k + 1), Quote(source), Where(content, *unit),
                             Quote(unit->Source)}));
        if (content.ByText && unit) {
            targets[k] = unit->Target;
        } else if (content.ByText) {
            if (const auto twice = content.TranslatedTwice.find(source);
                twice != content.TranslatedTwice.end())
                throw Error(Say("%s: its text %d %s has two translations, in %s, and neither "
                                "names this place",
                                {path, std::to_string(k + 1), Quote(source), twice->second}));
            const auto text = content.Texts.find(source);
            if (text == content.Texts.end())
                throw Error(Say("%s changed since the export: its text %d %s is not in %s",
                                {path, std::to_string(k + 1), Quote(source), exchangeFile}));
            targets[k] = text->second;
        } else if (!unit) {
            throw Error(Say("%s changed since the export: %s has no text %d %s of it",
                            {path, exchangeFile, std::to_string(k + 1), Quote(source)}));
        } else {
            targets[k] = unit->Target;
        }
    }
    return targets;
}

// A translation as apply writes it into the item, in the page's encoding: a
// text is one line, so line breaks a translator typed become blanks; empty
// where it leaves the item as it is.
std::string WrittenText(const Document& doc, const TTextItem& item, std::string typed) {
    std::replace_if(
        typed.begin(), typed.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return CleanAcceptedText(TextFromUtf8(typed, doc.Encoding), item.IsPreformatted);
}

// The language a page's texts were written in: its lang, unless an earlier
// apply already set that to the target language; then the run's source
// language. Empty where the page tells none.
std::string SourceLanguageOf(const Document& doc, const std::string& targetLanguage,
                             const SiteOptions& options) {
    std::string declared = DeclaredPageLanguage(doc.Source);
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    if (!declared.empty() && !targetLanguage.empty() && lower(declared) == lower(targetLanguage))
        return options.SourceLanguage;
    return declared;
}

// The translation of each item of a page whose markup is still that of its
// template (else an error that names the first difference), each text found
// by its place, whatever it reads now. A text that is its unit's source
// takes the translation; one that is the translation already stays; one
// that is neither was changed in the page since and stays too, named in a
// warning, unless overwrite takes the translation there as well, or it is a
// translation given earlier (GaveBefore: the memory has it; the translator
// corrected it in the file since), which takes the new one. A place the file
// gives no unit (a PO entry or XLIFF unit removed) takes, from a PO file,
// the translation of the text it holds, if any; else the text stays.
std::vector<std::optional<std::string>>
TargetsByPlace(const Document& doc, const std::string& path, const std::string& templatePath,
               const ExchangeContent& content, const std::vector<const ExchangeUnit*>& units,
               const SiteOptions& options, const std::string& targetLanguage,
               std::vector<std::string>& sources) {
    if (const std::optional<MarkupDifference> difference =
            MarkupDifferenceOf(doc, ReadFileBytes(templatePath)))
        throw Error(Say("%s changed since the export: at line %d it has %s where its template %s "
                        "has %s",
                        {path, std::to_string(difference->Line), Quote(difference->PageHas),
                         templatePath, Quote(difference->TemplateHas)}));
    const std::size_t count = doc.TextItems.size();
    const std::vector<const ExchangeUnit*> byItem = UnitsOfItems(content, units, path, count);
    std::vector<std::optional<std::string>> targets(count);
    sources.assign(count, std::string());
    const std::string sourceLanguage = SourceLanguageOf(doc, targetLanguage, options);
    std::vector<std::string> warnings;
    for (std::size_t k = 0; k < count; ++k) {
        const TTextItem& item = doc.TextItems[k];
        // A file of an earlier version holds the items' own texts.
        const std::string current =
            content.ReaderTexts ? ReaderText(doc, k) : TextToUtf8(item.Text, doc.Encoding);
        const ExchangeUnit* unit = byItem[k];
        if (unit)
            sources[k] = unit->Source;
        if (!unit) {
            if (const auto text = content.Texts.find(current);
                text != content.Texts.end() && !content.TranslatedTwice.count(current))
                targets[k] = text->second;
            continue;
        }
        const std::optional<std::string>& target = unit->Target;
        if (current == unit->Source || !target) {
            targets[k] = target;
            continue;
        }
        const std::string written =
            content.ReaderTexts
                ? CleanAcceptedText(TypedText(*target, current), item.IsPreformatted)
                : WrittenText(doc, item, *target);
        if (written.empty() ||
            written == (content.ReaderTexts ? std::string_view(current) : item.Text.view()) ||
            *target == current)
            continue;
        if (options.Overwrite ||
            (options.GaveBefore &&
             options.GaveBefore(unit->Source, current, sourceLanguage, targetLanguage))) {
            targets[k] = target;
            continue;
        }
        warnings.push_back(Say("%s: text %d %s is neither its source %s nor the translation %s of "
                               "%s: it was changed in the page and is kept (apply --overwrite "
                               "takes the translation)",
                               {path, std::to_string(k + 1), Quote(current), Quote(unit->Source),
                                Quote(*target), Where(content, *unit)}));
    }
    if (options.Warnings)
        options.Warnings->insert(options.Warnings->end(), warnings.begin(), warnings.end());
    return targets;
}

// Whether an earlier version wrote the template: one of its placeholders
// stands where this version sees no text (BehaviourPlaceholders).
bool IsEarlierTemplate(const std::string& templatePath) {
    return !BehaviourPlaceholders(ReadPageText(ReadFileBytes(templatePath)).Text).empty();
}

// The one page of a template, or an error that says why there is none.
std::string PageOfTemplate(const ExchangeContent& content, const PagesByName& pagesByName,
                           const FoundFile& templ) {
    const std::vector<std::string> candidates = pagesByName.Of(templ);
    if (candidates.empty())
        throw Error(Say("%s has no page for the template %s", {content.FilePath, templ.Path}));
    if (candidates.size() > 1)
        throw Error(Say("the template %s may belong to %s or %s; give the folder the templates "
                        "were exported to, so that their names tell",
                        {templ.Path, EscapedPath(candidates[0]), EscapedPath(candidates[1])}));
    return candidates.front();
}

// A text for a template whose bytes tell no encoding (IsUndeclaredAscii):
// its page was UTF-8 or Windows-1252, its other characters all in its
// texts. The text goes in as ASCII, so that the page reads the same in
// either: every other character a reference, but the letters of the entity
// table, which stay UTF-8 for the writing to make entities.
std::string AsciiText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += utf8[i++];
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = length == 1 ? 0xFFFD : lead & (0x7F >> length);
        std::size_t k = 1;
        for (; k < length && i + k < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
             ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (k < length)
            code = 0xFFFD; // a sequence cut short
        if (code <= 0xFF && !CharBytes(static_cast<unsigned char>(code), Encoding::Utf8).empty())
            out += utf8.substr(i, k);
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
        i += k;
    }
    return out;
}

// What the export makes of one page: its template, and its text file
// (txt) or the texts the exchange file needs.
struct ExportedPage {
    std::string Template;
    std::string TextFile;
    std::vector<ExchangeTexts> Texts; // in parts, for a large page
};

// Makes the page's files and hands them on; the page is freed after that,
// while the files are being staged.
void ExportPage(const std::string& path, const SiteOptions& options, std::size_t workers,
                const InOrder<ExportedPage>::Hand& hand) {
    const Document doc = Load(path, options.TagMask);
    ExportedPage made;
    const auto writeTemplate = [&] {
        made.Template.reserve(doc.Source.size()); // a template is a little shorter than its page
        StringOutput out(made.Template);
        WriteTemplate(doc, out);
    };
    if (options.Format == ExchangeFormat::Txt) {
        writeTemplate();
        {
            StringOutput out(made.TextFile);
            WriteTextFile(doc.TextItems, out);
        }
        return hand(std::move(made));
    }
    // The texts of a large page are taken in parts on threads of their
    // own, beside its template.
    const std::size_t count = doc.TextItems.size();
    const std::size_t parts = std::max<std::size_t>(1, std::min(workers, count / 4096));
    const auto first = [&](std::size_t part) { return count * part / parts; };
    std::vector<ExchangeTexts> texts(parts);
    ForEachIndex(parts + 1, parts > 1 ? parts + 1 : 1, [&](std::size_t job) {
        if (job == 0)
            return writeTemplate();
        const std::size_t part = job - 1;
        ExchangeTexts& taken = texts[part];
        taken.Items.reserve(first(part + 1) - first(part));
        for (std::size_t k = first(part); k < first(part + 1); ++k) {
            const TTextItem& item = doc.TextItems[k];
            taken.Add({0, 0, 0, item.Index + 1, item.IsImage, item.IsContent, item.IsPreformatted,
                       item.IsSentence},
                      ReaderText(doc, item.Index));
        }
    });
    for (std::size_t part = 0; part < parts; ++part) {
        texts[part].Path = path;
        texts[part].Continues = part > 0;
    }
    made.Texts = std::move(texts);
    hand(std::move(made));
}

// The XLIFF file of the pages' texts, laid out on worker threads in pieces
// of a few thousand texts a little ahead of the writing, which takes them in
// order: as soon as it is made it begins, while other files are written.
class XliffPieces {
public:
    XliffPieces(const std::vector<ExchangeTexts>& pages, const XliffFileHeader& header,
                std::size_t workers)
        : pages_(pages), header_(header), pieces_(Cut(pages)),
          made_(pieces_.size(), workers, 2 * workers + 2,
                [this](std::size_t i, const InOrder<std::string>::Hand& hand) {
                    hand(Make(pieces_[i]));
                }) {}

    void Write(Output& out) {
        WriteXliffOpening(out, pages_.empty());
        for (std::size_t i = 0; i < pieces_.size(); ++i)
            out.Append(made_.Take(i));
        WriteXliffClosing(out, pages_.empty());
    }

private:
    struct Piece {
        std::size_t Page, Begin, End; // items [Begin, End) of the page
    };

    static std::vector<Piece> Cut(const std::vector<ExchangeTexts>& pages) {
        std::vector<Piece> pieces;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::size_t count = pages[p].Items.size();
            std::size_t at = 0;
            do {
                const std::size_t end = std::min(count, at + 4096);
                pieces.push_back({p, at, end});
                at = end;
            } while (at < count);
        }
        return pieces;
    }

    std::string Make(const Piece& piece) const {
        const ExchangeTexts& page = pages_[piece.Page];
        const bool noItems = page.Items.empty();
        const bool continued = piece.Page + 1 < pages_.size() && pages_[piece.Page + 1].Continues;
        std::string bytes;
        StringOutput out(bytes);
        if (piece.Begin == 0 && !page.Continues)
            WriteXliffFileStart(page.Path, noItems, header_, out);
        WriteXliffUnits(page, piece.Begin, piece.End, out);
        if (piece.End == page.Items.size() && !continued)
            WriteXliffFileEnd(noItems, out);
        out.Drain();
        return bytes;
    }

    const std::vector<ExchangeTexts>& pages_;
    const XliffFileHeader& header_;
    const std::vector<Piece> pieces_;
    InOrder<std::string> made_; // last: its threads read the rest
};

} // namespace

std::vector<FoundFile> FindFiles(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extensions) {
    std::vector<FoundFile> found;
    std::set<std::string> seen;
    for (const std::string& arg : args) {
        std::error_code error;
        if (!fs::is_directory(arg, error)) {
            if (seen.insert(Normal(arg)).second)
                found.push_back({arg, fs::path(arg).stem().string(), false, {}});
            continue;
        }
        std::string folder = arg;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        std::vector<std::string> below;
        fs::recursive_directory_iterator it(folder, error), end;
        if (error)
            ThrowCannotOpen(arg);
        for (; it != end; it.increment(error)) {
            if (error)
                ThrowCannotOpen(arg);
            if (it->is_regular_file(error) && HasExtension(it->path(), extensions))
                below.push_back(it->path().lexically_relative(folder).string());
        }
        std::sort(below.begin(), below.end());
        if (below.empty()) {
            std::string names;
            for (const std::string& ext : extensions)
                names = names.empty() ? ext : Say("%s or %s", {names, ext});
            throw Error(Say("%s holds no %s file", {arg, names}));
        }
        for (const std::string& relative : below) {
            const std::string path = folder == "/" ? "/" + relative : folder + "/" + relative;
            if (seen.insert(Normal(path)).second)
                found.push_back({path, WithoutExtension(relative), true, folder});
        }
    }
    return found;
}

void ExportSite(const std::vector<std::string>& pageArgs, const std::string& folder,
                const SiteOptions& options) {
    const std::vector<FoundFile> pages = FindFiles(pageArgs, {".htm", ".html"});
    std::map<std::string, std::string> byName;
    for (const FoundFile& page : pages) {
        const auto [it, isNew] = byName.emplace(page.Name, page.Path);
        if (!isNew)
            throw Error(Say("%s and %s would both be exported to %s",
                            {it->second, page.Path, OutputPath(folder, page.Name, ".templ")}));
    }

    // Both folders are made, or, where one cannot be, neither.
    std::vector<std::string> folders = {folder};
    if (!options.Output.empty() && !fs::path(options.Output).parent_path().empty())
        folders.push_back(fs::path(options.Output).parent_path().string());
    for (const std::string& made : folders)
        if (const std::optional<std::string> why = WhyFolderCannotBeMade(made))
            throw Error(Say("cannot create the folder %s: %s", {made, *why}));
    for (const std::string& made : folders)
        MakeFolder(made);
    Staging staging({folder, options.Output}, options.Notes);
    ProgressLine progress(options.Progress, pages.size());
    // The pages are read and their files made on worker threads, a few
    // pages ahead; this thread takes them in page order, and then stages
    // them in that order, so that the files and the first error are those of
    // reading the pages in turn.
    const std::size_t workers = WorkerCount(pages.size());
    // A large page's texts and the exchange file take as many threads as
    // there are, even where there are few pages.
    const std::size_t threads = WorkerCount(std::numeric_limits<std::size_t>::max());
    std::vector<std::string> templates;
    std::vector<std::string> textFiles;
    std::vector<ExchangeTexts> texts; // what the exchange file needs of each page, in parts
    std::exception_ptr failure;       // of the first page that could not be read
    // As many pages ahead as a folder usually has, so that the threads need
    // not wait for a large page to be taken; they free the pages while this
    // thread goes on.
    InOrder<ExportedPage> made(pages.size(), workers, 64,
                               [&](std::size_t i, const InOrder<ExportedPage>::Hand& hand) {
                                   ExportPage(pages[i].Path, options, threads, hand);
                               });
    // A PO reference ends at a blank: gettext would read two names.
    const auto blank = [&](std::size_t i) {
        return options.Format == ExchangeFormat::Po &&
               pages[i].Path.find_first_of(" \t\n\r\f\v") != std::string::npos;
    };
    std::size_t staged = 0; // the pages whose files are staged
    const auto stage = [&](std::size_t i) {
        staging.Add(OutputPath(folder, pages[i].Name, ".templ"),
                    [&](Output& out) { out.Append(templates[i]); });
        templates[i] = std::string();
        if (options.Format == ExchangeFormat::Txt)
            staging.Add(OutputPath(folder, pages[i].Name, ".txt"),
                        [&](Output& out) { out.Append(textFiles[i]); });
        textFiles[i] = std::string();
        if (blank(i))
            throw Error(Say("%s: a PO file cannot name a page whose path holds a blank; use "
                            "--format xliff, or rename it",
                            {pages[i].Path}));
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        progress.Page(i, pages[i].Path);
        ExportedPage page;
        try {
            page = made.Take(i);
        } catch (...) {
            failure = std::current_exception();
            made.Stop(); // the pages after it are not needed
            break;
        }
        templates.push_back(std::move(page.Template));
        textFiles.push_back(std::move(page.TextFile));
        for (ExchangeTexts& part : page.Texts)
            texts.push_back(std::move(part));
        // Text files need nothing of the other pages: staged at once.
        if (options.Format == ExchangeFormat::Txt)
            stage(staged++);
    }
    bool whole = !failure;
    for (std::size_t i = 0; i < templates.size(); ++i)
        whole = whole && !blank(i);
    // The exchange file is laid out while the templates are written.
    const XliffFileHeader xliffHeader{options.SourceLanguage, options.TargetLanguage,
                                      options.TagMask, RAVELTO_VERSION};
    std::optional<XliffPieces> xliff;
    if (whole && options.Format == ExchangeFormat::Xliff)
        xliff.emplace(texts, xliffHeader, threads);
    std::unique_ptr<PoPieces> po;
    std::exception_ptr poFailure;
    std::thread poLayout;
    const struct Joined {
        std::thread& Thread;
        ~Joined() {
            if (Thread.joinable())
                Thread.join();
        }
    } joined{poLayout};
    if (whole && options.Format == ExchangeFormat::Po)
        poLayout = std::thread([&] {
            try {
                po = PoFilePieces(texts, options.TargetLanguage, options.TagMask, threads);
            } catch (...) {
                poFailure = std::current_exception();
            }
        });
    for (; staged < templates.size(); ++staged)
        stage(staged);
    if (failure)
        std::rethrow_exception(failure);
    if (options.Format == ExchangeFormat::Po) {
        poLayout.join();
        if (poFailure)
            std::rethrow_exception(poFailure);
        const std::string path =
            options.Output.empty() ? OutputPath(folder, "ravelto", ".po") : options.Output;
        // A text that is not UTF-8 leaves the file unwritten, which the
        // staging reports.
        staging.AddByName(path, [&](const std::string& temp) { return po && po->Write(temp); });
    } else if (options.Format == ExchangeFormat::Xliff) {
        const std::string path =
            options.Output.empty() ? OutputPath(folder, "ravelto", ".xlf") : options.Output;
        staging.Add(path, [&](Output& out) { xliff->Write(out); });
    }
    staging.Commit();
}

void ApplySite(const std::vector<std::string>& pageArgs, const std::string& exchangeFile,
               const SiteOptions& options) {
    const ExchangeContent content = ReadExchange(exchangeFile, options);
    const std::uint8_t tagMask = TagMaskFor(content, options);
    const std::string language = LanguageFor(content, options);
    const auto byPage = UnitsByPage(content);
    std::vector<std::string> paths;
    if (pageArgs.empty()) {
        std::set<std::string_view> named;
        for (const ExchangeFilePage& page : content.Pages)
            if (named.insert(page.Path).second)
                paths.push_back(page.Path);
        if (paths.empty())
            throw Error(Say("%s names no page", {exchangeFile}));
        RefusePagesOutside(content, paths);
    } else {
        const std::vector<FoundFile> found = FindFiles(pageArgs, {".htm", ".html"});
        RefuseFoundOutside(found);
        for (const FoundFile& page : found)
            paths.push_back(page.Path);
    }

    // What a run killed earlier left in these folders is settled before the
    // pages are read.
    Staging staging(paths, options.Notes);
    staging.Recover(paths);
    const PageTemplates templates(content, exchangeFile);
    std::vector<SiteOptions::ChangedText> changedTexts;
    ProgressLine progress(options.Progress, paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        progress.Page(i, path);
        const auto units = byPage.find(Normal(path));
        if (units == byPage.end() && !content.ByText)
            throw Error(Say("%s has no texts of %s", {exchangeFile, path}));
        Document doc = Load(path, tagMask);
        const std::vector<const ExchangeUnit*>* pageUnits =
            units == byPage.end() ? nullptr : &units->second;
        // A page whose template the export left finds its texts by their
        // places; one without keeps the check of its texts against the file.
        const std::optional<std::string> templ =
            pageUnits ? templates.Of(path) : std::optional<std::string>();
        std::vector<std::string> sources; // the file's source of each text found by its place
        const auto targetsOf = [&](const Document& page) {
            return templ ? TargetsByPlace(page, path, *templ, content, *pageUnits, options,
                                          language, sources)
                         : TargetsOf(page, path, content, pageUnits);
        };
        std::vector<std::optional<std::string>> targets;
        try {
            targets = targetsOf(doc);
        } catch (const Error&) {
            // A file of an earlier version numbers the page's content values
            // that are no texts too; the page keeps those.
            const std::exception_ptr mismatch = std::current_exception();
            Document earlier = Load(path, tagMask, true);
            if (earlier.TextItems.size() == doc.TextItems.size())
                std::rethrow_exception(mismatch);
            try {
                targets = targetsOf(earlier);
            } catch (const Error&) {
                // Against an earlier version's template, that version's
                // numbering tells where the page differs.
                std::rethrow_exception(templ && IsEarlierTemplate(*templ) ? std::current_exception()
                                                                          : mismatch);
            }
            doc = std::move(earlier);
            for (std::size_t k = 0; k < targets.size(); ++k) {
                if (!doc.TextItems[k].IsBehaviour)
                    continue;
                targets[k].reset();
                const std::optional<std::string> tag =
                    BehaviourMetaAround(doc.Source, doc.TextItems[k].Begin);
                if (options.Warnings)
                    options.Warnings->push_back(
                        Say("%s: text %d in %s stands in %s, which tells browsers what to do and "
                            "is no text; the page keeps its own value",
                            {path, std::to_string(k + 1), exchangeFile,
                             tag.value_or(Say("a meta tag"))}));
            }
        }
        const std::size_t count = doc.TextItems.size();
        // A reader's texts go into the page's bytes; an earlier version's
        // file gives the items' own texts.
        if (options.Changed && content.ReaderTexts) {
            // The memory learns each text given a new translation, from the
            // file's source (the page may hold an earlier translation).
            const std::string sourceLanguage = SourceLanguageOf(doc, language, options);
            for (std::size_t k = 0; k < count; ++k) {
                if (!targets[k] || targets[k]->find_first_not_of(" \t\r\n") == std::string::npos)
                    continue;
                const std::string current = ReaderText(doc, k);
                if (*targets[k] == current)
                    continue;
                changedTexts.push_back(
                    {path, k + 1, k < sources.size() && !sources[k].empty() ? sources[k] : current,
                     *targets[k], sourceLanguage, language});
            }
        }
        const bool put = content.ReaderTexts && PutReaderTexts(doc, targets);
        for (std::size_t k = 0; k < count && !content.ReaderTexts; ++k) {
            TTextItem& item = doc.TextItems[k];
            const std::optional<std::string>& target = targets[k];
            if (!target)
                continue;
            // A text is one line; line breaks a translator typed become blanks.
            std::string typed = *target;
            std::replace_if(
                typed.begin(), typed.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            std::string text =
                CleanAcceptedText(TextFromUtf8(typed, doc.Encoding), item.IsPreformatted);
            if (text.empty())
                continue;
            // The memory learns the file's source (the page may hold an
            // earlier translation) in the pair of the page's source language.
            if (options.Changed && text != item.Text)
                changedTexts.push_back({path, k + 1,
                                        k < sources.size() && !sources[k].empty()
                                            ? sources[k]
                                            : TextToUtf8(item.Text, doc.Encoding),
                                        TextToUtf8(text, doc.Encoding),
                                        SourceLanguageOf(doc, language, options), language});
            doc.SetText(k, std::move(text));
        }
        bool changed = put;
        for (std::size_t k = 0; k < count && !changed; ++k)
            changed = TextChanged(doc, k);
        if (!language.empty()) {
            // The page in its own form with its new language; written where
            // that or a text changed.
            std::string page;
            {
                StringOutput out(page);
                WritePage(doc, out);
            }
            const std::string before = page;
            if (!SetPageLanguage(page, language)) {
                if (options.Warnings)
                    options.Warnings->push_back(NoHtmlTag(path));
            } else {
                changed = changed || page != before;
            }
            if (changed)
                staging.Add(path, [&](Output& out) {
                    out.Append(PageBytes(page, doc.PageStorage, doc.StorageTail));
                });
            continue;
        }
        if (!changed)
            continue;
        if (doc.PageStorage != Storage::Bytes)
            staging.Add(path, [&](Output& out) { out.Append(SaveToBytes(doc)); });
        else
            staging.Add(path, [&](Output& out) { WritePage(doc, out); });
    }
    staging.Commit();
    if (options.Changed)
        options.Changed->insert(options.Changed->end(), changedTexts.begin(), changedTexts.end());
}

void CombineSite(const std::string& exchangeFile, const std::vector<std::string>& templateArgs,
                 const std::string& destFolder, const SiteOptions& options) {
    const ExchangeContent content = ReadExchange(exchangeFile, options);
    const std::string language = LanguageFor(content, options);
    const auto byPage = UnitsByPage(content);
    const std::vector<FoundFile> templates = FindFiles(templateArgs, {".templ"});
    const PagesByName pagesByName(content);

    // Every template's page and where it goes, checked before anything is written.
    std::vector<std::string> pages;
    std::vector<CombineTarget> targets;
    std::set<std::string> written;
    for (const FoundFile& templ : templates) {
        pages.push_back(PageOfTemplate(content, pagesByName, templ));
        const std::string name = templ.Name + fs::path(pages.back()).extension().string();
        const std::string destination = OutputPath(destFolder, name, "");
        if (!written.insert(Normal(destination)).second)
            throw Error(Say("two templates would both be combined into %s", {destination}));
        targets.push_back({name, templ.Path, pages.back()});
    }
    RefuseTargetsOutside(content, destFolder, targets);

    Staging staging({destFolder}, options.Notes);
    staging.Recover({destFolder});
    std::vector<SiteOptions::ChangedText> changedTexts;
    ProgressLine progress(options.Progress, templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const FoundFile& templ = templates[i];
        progress.Page(i, templ.Path);
        const std::string& page = pages[i];
        const std::string destination =
            OutputPath(destFolder, templ.Name, fs::path(page).extension().string());

        // The template is read whole, as a page is: a NUL byte in it is the
        // page's own, and one of a UTF-16 page is UTF-16 too.
        PageText read = ReadPageText(ReadFileBytes(templ.Path));
        const std::string pageLanguage = options.Changed ? DeclaredPageLanguage(read.Text) : "";
        // The language goes into the template's <html> tag, which no text fills.
        if (!language.empty() && !SetPageLanguage(read.Text, language) && options.Warnings)
            options.Warnings->push_back(NoHtmlTag(destination));
        const std::string_view text(read.Text);
        const bool ascii = read.Found.Form == Storage::Bytes && IsUndeclaredAscii(text);
        const Encoding encoding = ascii ? Encoding::Utf8 : read.Found.Text;
        // The placeholders in turn, each searched for after the one before,
        // as the filling below and a combine of the text file find them.
        std::size_t count = 0;
        std::vector<Quoting> quotes; // of each placeholder's place
        // Those of a sentence and of the texts in its tags, which the
        // sentence's writer fills with the items' own texts.
        std::vector<bool> ofSentence;
        std::size_t sentenceEnd = 0;
        for (std::size_t at = 0;; ++count) {
            const std::string placeholder = PlaceholderOf(count);
            const std::size_t p = text.find(placeholder, at);
            if (p == std::string_view::npos)
                break;
            at = p + placeholder.size();
            quotes.push_back(QuotingBefore(text, p));
            ofSentence.push_back(p < sentenceEnd);
            if (const std::optional<SentenceTable> table = ReadSentenceTable(text, at)) {
                ofSentence.back() = true;
                sentenceEnd = table->End;
            }
        }
        const std::vector<const ExchangeUnit*>& units = byPage.at(Normal(page));
        const std::vector<const ExchangeUnit*> byItem = UnitsOfItems(content, units, page, count);
        std::vector<bool> behaviour(count, false);
        std::vector<std::string> warnings;
        for (const BehaviourPlaceholder& b : BehaviourPlaceholders(text)) {
            behaviour[b.Item] = true;
            warnings.push_back(Say("%s: text %d stands in %s, which tells browsers what to do and "
                                   "is no text; the page's own value is written, not its "
                                   "translation",
                                   {templ.Path, std::to_string(b.Item + 1), b.Tag}));
        }
        std::vector<std::string> texts(count);
        for (std::size_t k = 0; k < count; ++k) {
            const ExchangeUnit* unit = byItem[k];
            if (!unit)
                throw Error(Say("%s has no text %d of %s (%s)",
                                {exchangeFile, std::to_string(k + 1), page, templ.Path}));
            const std::optional<std::string>& target = unit->Target;
            std::string typed = target && !behaviour[k] ? *target : unit->Source;
            if (content.ReaderTexts && !ofSentence[k]) {
                typed = TypedText(std::move(typed), unit->Source);
                texts[k] = PageFormOf(typed, encoding, quotes[k], nullptr, ascii);
                continue;
            }
            std::replace_if(
                typed.begin(), typed.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            if (options.Changed && target && !behaviour[k] && typed != unit->Source)
                changedTexts.push_back({page, k + 1, unit->Source, typed, pageLanguage, language});
            texts[k] = ascii ? AsciiText(typed) : TextFromUtf8(typed, encoding);
        }
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        staging.Add(destination, [&](Output& out) {
            WriteFilled(read, views, encoding, out, content.ReaderTexts);
        });
        if (options.Warnings)
            options.Warnings->insert(options.Warnings->end(), warnings.begin(), warnings.end());
    }
    staging.Commit();
    if (options.Changed)
        options.Changed->insert(options.Changed->end(), changedTexts.begin(), changedTexts.end());
}

} // namespace ravelto
