/*
 * Reads translation pairs out of TMX, XLIFF and PO files and writes units back out as TMX.
 * ReadUnits chooses a reader by the path's ending; the reader builds one FileUnit at a time and
 * passes it to Offer, which either calls the caller's callback or raises a skip counter. The two
 * XML readers pull nodes through XmlReader and hand units over while still parsing, so a file that
 * breaks off halfway throws after the callback has already seen its earlier units. The PO reader
 * has the library parse the whole file first and throws before the first unit if that fails.
 * WriteTmx writes the dates and properties in the form that ReadTmx takes back.
 */
#include "memory/Files.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <ctime>
#include <gettext-po.h>
#include <libxml/xmlreader.h>
#include <memory>

namespace ravelto::memory {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters beyond ASCII stay as
// they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// The path's case does not matter, but ending must be given in lower case: "Memory.TMX" ends with
// ".tmx". The size is compared first because the subtraction would wrap around for a path shorter
// than the ending.
bool EndsWith(const std::string& path, std::string_view ending) {
    const std::string lower = Lower(path);
    return lower.size() >= ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
}

// True for an empty text too, as all_of holds for an empty range. The range '\t' to '\r' covers
// tab, line feed, vertical tab, form feed and carriage return.
bool IsEmptyText(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Hands a pair to each, or counts why it is skipped.
void Offer(FileUnit& unit, const ImportOptions& options,
           const std::function<void(const FileUnit&)>& each, ImportCount& skipped) {
    // A wanted target language that is empty lets every target through; otherwise a TagRelation of
    // 0 counts as another language.
    if (unit.SourceLanguage.empty() || unit.TargetLanguage.empty() ||
        (!options.TargetLanguage.empty() &&
         TagRelation(unit.TargetLanguage, options.TargetLanguage) == 0)) {
        ++skipped.WithoutPair;
        return;
    }
    // Checked after the languages, so a unit that fails both tests is counted once, under
    // WithoutPair.
    if (IsEmptyText(unit.Source)) {
        ++skipped.EmptySource;
        return;
    }
    // The callback gets a reference to the reader's own local unit, so it must copy what it wants
    // to keep after it returns.
    each(unit);
}

// -- XML, read as a stream with libxml2's reader ---------------------------

struct XmlProblem {
    std::string Reason;
    int Line = 0;
};

// Called by libxml2 while it parses. It must not throw through the C library, so it only keeps the
// problem, and XmlReader::Next throws afterwards. The first error wins, since later ones are often
// its consequences; warnings are passed over.
void NoteXmlProblem(void* data, const xmlError* error) {
    auto* problem = static_cast<XmlProblem*>(data);
    if (!problem->Reason.empty() || !error || error->level < XML_ERR_ERROR)
        return;
    problem->Reason = error->message ? error->message : "";
    while (!problem->Reason.empty() &&
           (problem->Reason.back() == '\n' || problem->Reason.back() == ' '))
        problem->Reason.pop_back();
    problem->Line = error->line;
}

// Owns one libxml2 reader and stands on one node at a time; the accessors describe that node, and
// Next or ElementText moves on. Problems in the file surface as an Error from Next, so the callers
// need no error checks of their own.
class XmlReader {
public:
    explicit XmlReader(const std::string& path) : path_(path) {
        // No network, no external entities or DTDs: a file names nothing else.
        reader_ = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!reader_)
            ThrowCannotOpen(path);
        // The handler is given the address of problem_, so the object must stay where it was
        // built; the deleted copy operations see to that.
        xmlTextReaderSetStructuredErrorHandler(
            reader_, [](void* data, xmlErrorPtr error) { NoteXmlProblem(data, error); }, &problem_);
    }
    ~XmlReader() { xmlFreeTextReader(reader_); }
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // The next node; false at the end. Throws at what does not parse.
    bool Next() {
        const int result = xmlTextReaderRead(reader_);
        // libxml2 returns 1 for a node, 0 at the end and a negative number on failure. The noted
        // problem is tested as well, so that an error the parser could carry on from also stops
        // the read.
        if (result < 0 || !problem_.Reason.empty())
            Fail(problem_.Reason.empty() ? Say("the file does not parse") : problem_.Reason,
                 problem_.Line ? problem_.Line : Line());
        return result == 1;
    }
    int Type() const { return xmlTextReaderNodeType(reader_); }
    bool IsStart() const { return Type() == XML_READER_TYPE_ELEMENT; }
    bool IsEnd() const {
        return Type() == XML_READER_TYPE_END_ELEMENT ||
               (Type() == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader_) == 1);
    }
    // An element written as <seg/> yields no end node. Loops that wait for an element's end must
    // ask this first, or they would run on into what follows it.
    bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
    // A start node and its end node have the same depth, which is how the loops below recognise
    // the end of the element they began in, even with elements of the same name nested in it.
    int Depth() const { return xmlTextReaderDepth(reader_); }
    // The name without its namespace prefix, so <x:file> is "file" too. The string belongs to the
    // reader and is copied before the next read can replace it.
    std::string Name() const {
        const xmlChar* name = xmlTextReaderConstLocalName(reader_);
        return name ? reinterpret_cast<const char*>(name) : "";
    }
    // A missing attribute and an empty one both give "". Unlike the names and values, this string
    // is allocated for the caller, hence the xmlFree.
    std::string Attribute(const char* name) const {
        xmlChar* value = xmlTextReaderGetAttribute(reader_, BAD_CAST name);
        std::string out = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return out;
    }
    std::string Lang() const {
        xmlChar* value = xmlTextReaderGetAttributeNs(
            reader_, BAD_CAST "lang", BAD_CAST "http://www.w3.org/XML/1998/namespace");
        std::string out = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return out.empty() ? Attribute("lang") : out; // TMX 1.1 says lang
    }
    // Whitespace nodes count as text, or a segment would lose blanks that stand alone between two
    // inline codes.
    bool IsText() const {
        const int type = Type();
        return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE;
    }
    std::string Value() const {
        const xmlChar* value = xmlTextReaderConstValue(reader_);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    // The line of the node the reader stands on.
    int Line() const {
        // The node's own line is preferred because the parser may already have read further; its
        // position serves only where the node has no line.
        const xmlNodePtr node = xmlTextReaderCurrentNode(reader_);
        const long line = node ? xmlGetLineNo(node) : -1;
        return line > 0 ? static_cast<int>(line) : xmlTextReaderGetParserLineNumber(reader_);
    }

    // The text of the element the reader stands on, without what the
    // elements named in skip hold (the markup of inline codes); the reader
    // then stands on its end.
    std::string ElementText(std::initializer_list<std::string_view> skip) {
        // With "ph" in skip, <seg>Press <ph>{b}</ph>OK</seg> gives "Press OK". Text in elements
        // that are not named in skip is kept, at whatever depth.
        std::string text;
        if (IsEmptyElement())
            return text;
        const int depth = Depth();
        int skipping = -1; // the depth of the skipped element we are in
        while (Next()) {
            if (Type() == XML_READER_TYPE_END_ELEMENT && Depth() == depth)
                break;
            // Only the outermost skipped element sets the depth, so a code nested in another does
            // not end the skipping early. An empty element is left out because no end node would
            // come to reset it.
            if (IsStart() && skipping < 0 && !IsEmptyElement() &&
                std::find(skip.begin(), skip.end(), Name()) != skip.end())
                skipping = Depth();
            else if (Type() == XML_READER_TYPE_END_ELEMENT && Depth() == skipping)
                skipping = -1;
            else if (IsText() && skipping < 0)
                text += Value();
        }
        return text;
    }

    // Gives "path:line: reason", the same form that the PO reader uses for its errors.
    [[noreturn]] void Fail(const std::string& reason, int line) const {
        throw Error(Say("%s:%d: %s", {path_, std::to_string(line), reason}));
    }

private:
    std::string path_;
    xmlTextReaderPtr reader_ = nullptr;
    XmlProblem problem_;
};

// Gives 0 for anything but plain digits, such as "", "-5" or "a12". The limit of 18 digits keeps
// stoll from throwing: the largest number let through, 999999999999999999, still fits 64 bits.
std::int64_t Number(const std::string& text) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(text);
}

// Turns each <tu> into one unit for each target variant, all sharing its dates, use count, page
// and text number. The variants are collected first, because the source may stand after its
// translations.
void ReadTmx(const std::string& path, const ImportOptions& options,
             const std::function<void(const FileUnit&)>& each, ImportCount& skipped) {
    XmlReader xml(path);
    bool root = false;
    std::string headerSource;
    struct Variant {
        std::string Lang;
        std::string Text;
    };
    while (xml.Next()) {
        if (!xml.IsStart())
            continue;
        const std::string name = xml.Name();
        if (!root) {
            if (name != "tmx")
                xml.Fail(Say("no TMX file: its root element is <%s>", {name}), xml.Line());
            root = true;
        } else if (name == "header") {
            // Kept for the <tu> elements that follow. "*all*" names no language and is treated
            // like a missing one.
            headerSource = xml.Attribute("srclang");
            if (headerSource == "*all*")
                headerSource.clear();
        } else if (name == "tu") {
            FileUnit base;
            // The caller's source language goes first, then the <tu>'s own srclang, then the
            // header's. If all are empty, the choice is left to the order of the variants.
            std::string source = xml.Attribute("srclang");
            if (source.empty() || source == "*all*")
                source = headerSource;
            if (!options.SourceLanguage.empty())
                source = options.SourceLanguage;
            base.Created = ParseTmxDate(xml.Attribute("creationdate"));
            base.Changed = ParseTmxDate(xml.Attribute("changedate"));
            base.Used = ParseTmxDate(xml.Attribute("lastusagedate"));
            base.UseCount = Number(xml.Attribute("usagecount"));
            std::vector<Variant> variants;
            if (!xml.IsEmptyElement()) {
                const int depth = xml.Depth();
                std::string lang;
                while (xml.Next()) {
                    // ElementText has already consumed the ends of <prop> and <seg>, so the end
                    // node at this depth is that of the <tu> itself.
                    if (xml.Type() == XML_READER_TYPE_END_ELEMENT && xml.Depth() == depth)
                        break;
                    if (!xml.IsStart())
                        continue;
                    const std::string inner = xml.Name();
                    if (inner == "prop") {
                        const std::string type = xml.Attribute("type");
                        const std::string value = xml.ElementText({});
                        if (type == "x-ravelto-page")
                            base.Page = value;
                        else if (type == "x-ravelto-text")
                            base.TextNumber = Number(value);
                    } else if (inner == "tuv") {
                        // Remembered for the <seg> inside, which carries no language itself.
                        // Without one the pair could not be matched, so the whole file is refused.
                        lang = xml.Lang();
                        if (lang.empty())
                            xml.Fail(Say("a <tuv> without xml:lang"), xml.Line());
                    } else if (inner == "seg") {
                        variants.push_back(
                            {lang, xml.ElementText({"bpt", "ept", "ph", "it", "ut"})});
                    }
                }
            }
            // Without a source language, the first variant is the source.
            const auto src = std::find_if(variants.begin(), variants.end(), [&](const Variant& v) {
                return source.empty() || TagRelation(v.Lang, source) == 2;
            });
            // A variant with the closest relation, 2, is preferred wherever it stands; only if
            // there is none does the first one related at all serve as the source.
            const auto srcNear =
                src != variants.end()
                    ? src
                    : std::find_if(variants.begin(), variants.end(), [&](const Variant& v) {
                          return TagRelation(v.Lang, source) > 0;
                      });
            bool offered = false;
            for (auto v = variants.begin(); srcNear != variants.end() && v != variants.end(); ++v) {
                // Passes over the source itself and any further variant in the same language,
                // which would otherwise be offered as its own translation.
                if (v == srcNear || TagRelation(v->Lang, srcNear->Lang) == 2)
                    continue;
                // Tested here as well as in Offer so that unwanted languages are not counted one
                // by one. With German wanted, a <tu> in English, German, French and Italian gives
                // one unit and no skip; with Spanish wanted, it counts once under WithoutPair.
                if (!options.TargetLanguage.empty() &&
                    TagRelation(v->Lang, options.TargetLanguage) == 0)
                    continue;
                FileUnit unit = base;
                unit.SourceLanguage = srcNear->Lang;
                unit.TargetLanguage = v->Lang;
                unit.Source = srcNear->Text;
                unit.Target = v->Text;
                Offer(unit, options, each, skipped);
                offered = true;
            }
            if (!offered)
                ++skipped.WithoutPair;
        }
    }
    if (!root)
        xml.Fail(Say("no TMX file: it has no root element"), xml.Line());
}

void ReadXliff(const std::string& path, const ImportOptions& options,
               const std::function<void(const FileUnit&)>& each, ImportCount& skipped) {
    XmlReader xml(path);
    bool root = false;
    std::string sourceLang, targetLang, page;
    const std::initializer_list<std::string_view> codes = {"bpt", "ept", "ph", "it",
                                                           "x",   "bx",  "ex"};
    while (xml.Next()) {
        if (!xml.IsStart())
            continue;
        const std::string name = xml.Name();
        if (!root) {
            if (name != "xliff")
                xml.Fail(Say("no XLIFF file: its root element is <%s>", {name}), xml.Line());
            root = true;
        } else if (name == "file") {
            sourceLang = options.SourceLanguage.empty() ? xml.Attribute("source-language")
                                                        : options.SourceLanguage;
            targetLang = xml.Attribute("target-language");
            // The file's own target language goes before the caller's, which only fills a gap;
            // Offer then drops units whose language does not match the one wanted.
            if (targetLang.empty())
                targetLang = options.TargetLanguage;
            page = xml.Attribute("original");
        } else if (name == "trans-unit" && !xml.IsEmptyElement()) {
            FileUnit unit;
            unit.SourceLanguage = sourceLang;
            unit.TargetLanguage = targetLang;
            unit.Page = page;
            unit.TextNumber = Number(xml.Attribute("id"));
            bool hasTarget = false;
            const int depth = xml.Depth();
            while (xml.Next()) {
                if (xml.Type() == XML_READER_TYPE_END_ELEMENT && xml.Depth() == depth)
                    break;
                // Only direct children count, as a <source> or <target> deeper down does not
                // belong to the unit itself.
                if (!xml.IsStart() || xml.Depth() != depth + 1)
                    continue;
                const std::string inner = xml.Name();
                if (inner == "source") {
                    unit.Source = xml.ElementText(codes);
                } else if (inner == "target") {
                    unit.Target = xml.ElementText(codes);
                    // A unit with no target or an empty one is left out without being counted as
                    // skipped.
                    hasTarget = !unit.Target.empty();
                } else if (!xml.IsEmptyElement()) {
                    // Reading the text moves past the whole element; the result is thrown away.
                    xml.ElementText({}); // alt-trans, notes: not the unit's own texts
                }
            }
            if (hasTarget)
                Offer(unit, options, each, skipped);
        }
    }
    if (!root)
        xml.Fail(Say("no XLIFF file: it has no root element"), xml.Line());
}

// -- PO, read with GNU gettext's libgettextpo -------------------------------

// The library reports problems through a handler; a fatal one must not
// return into the library, so the handler jumps back to the read.
struct PoProblems {
    std::string First;
    std::jmp_buf Back;
};
// The library's callbacks take no argument for the caller's data, so they reach the current read
// through this pointer. It is set only during po_file_read, and a second read at the same time
// would overwrite it.
PoProblems* Problems = nullptr;

void NotePoProblem(int severity, po_message_t, const char* filename, std::size_t lineno,
                   std::size_t, int, const char* text) {
    // Keeps the first problem that is more than a warning. The strings live in this block so that
    // they are destroyed before the longjmp below, which runs no destructors.
    if (severity != PO_SEVERITY_WARNING && Problems->First.empty()) {
        std::string what = text ? text : "";
        while (!what.empty() && what.back() == '\n')
            what.pop_back();
        const std::string line =
            lineno != static_cast<std::size_t>(-1) ? std::to_string(lineno) : "0";
        Problems->First = Say("%s:%d: %s", {filename ? filename : "", line, what});
    }
    // A fatal report with neither file name nor line belongs to no place in the file, and this one
    // is allowed to return to the library.
    const bool endOfRead = !filename && lineno == static_cast<std::size_t>(-1);
    if (severity == PO_SEVERITY_FATAL_ERROR && !endOfRead)
        std::longjmp(Problems->Back, 1);
}

// The library's variant for two related messages; the first one is enough to name the place and
// the reason.
void NotePoProblems(int severity, po_message_t message1, const char* filename1, std::size_t lineno1,
                    std::size_t column1, int multiline1, const char* text1, po_message_t,
                    const char*, std::size_t, std::size_t, int, const char*) {
    NotePoProblem(severity, message1, filename1, lineno1, column1, multiline1, text1);
}

const po_xerror_handler PoHandler = {NotePoProblem, NotePoProblems};

void ReadPo(const std::string& path, const ImportOptions& options,
            const std::function<void(const FileUnit&)>& each, ImportCount& skipped) {
    // Opened once beforehand so that a missing or unreadable file gives the same error as with the
    // XML formats instead of a report from the library.
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        ThrowCannotOpen(path);
    PoProblems problems;
    Problems = &problems;
    // Volatile because it is assigned after setjmp: it reliably still holds null when the handler
    // has jumped back out of the read.
    volatile po_file_t read = nullptr;
    if (setjmp(problems.Back) == 0)
        read = po_file_read(path.c_str(), &PoHandler);
    Problems = nullptr;
    po_file_t file = read;
    // The library can return a file in spite of errors that were not fatal. Such a file is refused
    // as a whole, and it is freed here because the owner below does not exist yet.
    if (!file || !problems.First.empty()) {
        if (file)
            po_file_free(file);
        throw Error(problems.First.empty() ? Say("%s:%d: %s", {path, "0", Say("not a PO file")})
                                           : problems.First);
    }
    const std::unique_ptr<std::remove_pointer_t<po_file_t>, void (*)(po_file_t)> owner(
        file, po_file_free);
    std::string language = options.TargetLanguage;
    std::string charset;
    if (const char* header = po_file_domain_header(file, nullptr)) {
        if (char* field = po_header_field(header, "Language")) {
            // The header's Language serves only if the caller named no target language. If both
            // are empty, Offer counts each unit under WithoutPair.
            if (language.empty())
                language = field;
            std::free(field);
        }
        if (char* type = po_header_field(header, "Content-Type")) {
            charset = Lower(type);
            std::free(type);
        }
    }
    // gettext writes language codes with "_" (pt_BR); tags have "-".
    std::replace(language.begin(), language.end(), '_', '-');
    // The texts are copied below without conversion, so another charset such as ISO-8859-1 is
    // refused. "charset=CHARSET", the unfilled placeholder of PO templates, passes, and so does a
    // file that states no charset.
    if (!charset.empty() && charset.find("charset=utf-8") == std::string::npos &&
        charset.find("charset=charset") == std::string::npos)
        throw Error(
            Say("%s:%d: %s", {path, "0", Say("only PO files in UTF-8 are read into the memory")}));
    const std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                          void (*)(po_message_iterator_t)>
        it(po_message_iterator(file, nullptr), po_message_iterator_free);
    while (const po_message_t message = po_next_message(it.get())) {
        const char* msgid = po_message_msgid(message);
        // The entry with an empty msgid is the PO header, not a text.
        if (po_message_is_obsolete(message) || !msgid || !*msgid)
            continue;
        // Of a message with plural forms, only the singular msgid and the first translated form
        // are taken.
        const char* msgstr = po_message_msgid_plural(message) ? po_message_msgstr_plural(message, 0)
                                                              : po_message_msgstr(message);
        if (po_message_is_fuzzy(message) || !msgstr || !*msgstr)
            continue; // not translated
        FileUnit unit;
        unit.SourceLanguage = options.SourceLanguage.empty() ? "en" : options.SourceLanguage;
        unit.TargetLanguage = language;
        unit.Source = msgid;
        unit.Target = msgstr;
        // Only the first reference is used: "src/a.c:12" gives the page "src/a.c" and the text
        // number 12. A reference without a line leaves the number at its default.
        if (const po_filepos_t place = po_message_filepos(message, 0)) {
            unit.Page = po_filepos_file(place);
            const std::size_t number = po_filepos_start_line(place);
            if (number != static_cast<std::size_t>(-1))
                unit.TextNumber = static_cast<std::int64_t>(number);
        }
        Offer(unit, options, each, skipped);
    }
}

// Double quotes need escaping only inside an attribute, so element text keeps them. Control
// characters that XML cannot hold are dropped, as they would make the file unreadable: "a\x01b"
// becomes "ab". The cast to unsigned keeps UTF-8 bytes from 0x80 up, which are negative where char
// is signed.
void Escaped(Output& out, std::string_view text, bool attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out.Append("&amp;");
            break;
        case '<':
            out.Append("&lt;");
            break;
        case '>':
            out.Append("&gt;");
            break;
        case '"':
            out.Append(attribute ? "&quot;" : "\"");
            break;
        default:
            // XML 1.0 holds no C0 control but tab and line breaks.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out.Append(c);
        }
    }
}

} // namespace

// Seconds since 1970, written in UTC: 0 gives "19700101T000000Z".
std::string TmxDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The reverse of TmxDate. Only the 16-character form in UTC is accepted; a missing date or any
// other form gives 0, the same value as the start of 1970.
std::int64_t ParseTmxDate(const std::string& date) {
    std::tm parts{};
    if (date.size() != 16 || date[8] != 'T' || date[15] != 'Z')
        return 0;
    const char* end = strptime(date.c_str(), "%Y%m%dT%H%M%SZ", &parts);
    if (!end || *end)
        return 0;
    // timegm reads the parts as UTC; mktime would shift them by the local time zone.
    return static_cast<std::int64_t>(timegm(&parts));
}

// Goes by the ending alone, without regard to case; the XML readers then check the root element.
// An unknown ending throws before the file is opened.
void ReadUnits(const std::string& path, const ImportOptions& options,
               const std::function<void(const FileUnit&)>& each, ImportCount& skipped) {
    if (EndsWith(path, ".tmx"))
        ReadTmx(path, options, each, skipped);
    else if (EndsWith(path, ".po") || EndsWith(path, ".pot"))
        ReadPo(path, options, each, skipped);
    else if (EndsWith(path, ".xlf") || EndsWith(path, ".xliff"))
        ReadXliff(path, options, each, skipped);
    else
        throw Error(Say("%s: the memory reads TMX (.tmx), PO (.po) and XLIFF (.xlf, .xliff) files",
                        {path}));
}

// forEach is given a callback and calls it once per unit, so units are written as they come and
// need not be held in memory together.
void WriteTmx(Output& out, const std::string& headerSourceLanguage,
              const std::function<void(const std::function<void(const Unit&)>&)>& forEach) {
    out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
               "  <header creationtool=\"Ravelto\" creationtoolversion=\"" RAVELTO_VERSION
               "\" segtype=\"sentence\" o-tmf=\"Ravelto\" adminlang=\"en\" srclang=\"");
    // ReadTmx takes "*all*" as no language. Each <tu> also states its own srclang, which goes
    // before the header's when the file is read.
    Escaped(out, headerSourceLanguage.empty() ? "*all*" : headerSourceLanguage, true);
    out.Append("\" datatype=\"plaintext\"/>\n  <body>\n");
    forEach([&](const Unit& unit) {
        out.Append("    <tu srclang=\"");
        Escaped(out, unit.SourceLanguage, true);
        out.Append("\" creationdate=\"" + TmxDate(unit.Created) + "\" changedate=\"" +
                   TmxDate(unit.Changed) + "\" lastusagedate=\"" + TmxDate(unit.Used) +
                   "\" usagecount=\"" + std::to_string(unit.UseCount) + "\">\n");
        if (!unit.Page.empty()) {
            out.Append("      <prop type=\"x-ravelto-page\">");
            Escaped(out, unit.Page, false);
            out.Append("</prop>\n");
        }
        // 0 stands for no number, which is also what the reader's Number gives for text it cannot
        // take.
        if (unit.TextNumber > 0)
            out.Append("      <prop type=\"x-ravelto-text\">" + std::to_string(unit.TextNumber) +
                       "</prop>\n");
        if (!unit.Origin.empty()) {
            out.Append("      <prop type=\"x-ravelto-origin\">");
            Escaped(out, unit.Origin, false);
            out.Append("</prop>\n");
        }
        // The source goes first, so that a reader without a known source language still picks the
        // right variant. The pairs hold pointers to avoid copying the texts.
        for (const auto& [lang, text] : {std::pair{&unit.SourceLanguage, &unit.Source},
                                         {&unit.TargetLanguage, &unit.Target}}) {
            out.Append("      <tuv xml:lang=\"");
            Escaped(out, *lang, true);
            out.Append("\"><seg>");
            Escaped(out, *text, false);
            out.Append("</seg></tuv>\n");
        }
        out.Append("    </tu>\n");
    });
    out.Append("  </body>\n</tmx>\n");
}

} // namespace ravelto::memory
