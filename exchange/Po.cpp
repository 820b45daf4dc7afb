#include "exchange/Po.h"

#include "engine/Charset.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"

#include <csetjmp>
#include <cstdlib>
#include <gettext-po.h>
#include <unordered_map>

namespace ravelto {

namespace {

// libgettextpo reports problems through a handler that must not return on a
// fatal one; the handler notes the first problem and jumps back to the call,
// which frees nothing the library had allocated (the command ends soon after).
struct PoProblems {
    std::string First;
    std::jmp_buf Back;
};
PoProblems* Problems = nullptr;

void NoteProblem(int severity, po_message_t, const char* filename, std::size_t lineno,
                 std::size_t column, int, const char* text) {
    if (severity != PO_SEVERITY_WARNING && Problems->First.empty()) {
        std::string where = filename ? filename : "";
        if (filename && lineno != static_cast<std::size_t>(-1)) {
            where += ':' + std::to_string(lineno);
            if (column != static_cast<std::size_t>(-1))
                where += ':' + std::to_string(column);
        }
        std::string what = text ? text : "";
        while (!what.empty() && what.back() == '\n')
            what.pop_back();
        Problems->First = where.empty() ? what : where + ": " + what;
    }
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(Problems->Back, 1);
}

void NoteProblems(int severity, po_message_t message1, const char* filename1, std::size_t lineno1,
                  std::size_t column1, int multiline1, const char* text1, po_message_t, const char*,
                  std::size_t, std::size_t, int, const char*) {
    NoteProblem(severity, message1, filename1, lineno1, column1, multiline1, text1);
}

const po_xerror_handler Handler = {NoteProblem, NoteProblems};

// Calls the library's read or write; nothing when it met a fatal problem.
template <typename Call> po_file_t Guarded(PoProblems& problems, Call call) {
    Problems = &problems;
    volatile po_file_t result = nullptr;
    if (setjmp(problems.Back) == 0)
        result = call();
    Problems = nullptr;
    return result;
}

std::string Header(const std::string& language) {
    // msgfmt --check warns of a PO file whose language is not told.
    std::string header = "Project-Id-Version: \n"
                         "PO-Revision-Date: \n"
                         "Last-Translator: \n"
                         "Language-Team: \n";
    if (!language.empty())
        header += "Language: " + language + "\n";
    header += "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "X-Generator: Ravelto " RAVELTO_VERSION "\n";
    return header;
}

// The encoding the header's Content-Type names (msgconv may have changed
// it); UTF-8 when it names none.
Encoding PoEncoding(po_file_t file, const std::string& path) {
    const char* header = po_file_domain_header(file, nullptr);
    char* type = header ? po_header_field(header, "Content-Type") : nullptr;
    std::string label = type ? type : "";
    std::free(type);
    const std::size_t at = label.find("charset=");
    if (at == std::string::npos)
        return Encoding::Utf8;
    label = label.substr(at + 8);
    label = label.substr(0, label.find_first_of("; \t"));
    if (label.empty() || label == "CHARSET")
        return Encoding::Utf8;
    const std::optional<std::string> name = EncodingNameOf(label);
    if (name == "utf-8")
        return Encoding::Utf8;
    if (name == "windows-1252")
        return Encoding::Windows1252;
    if (name)
        if (const Charset* charset = CharsetNamed(*name))
            return Encoding::Of(*charset);
    throw Error(path + ": the charset " + label + " of its header is not known");
}

} // namespace

bool WritePoFile(const std::vector<ExchangePage>& pages, const std::string& language,
                 const std::string& path) {
    const po_file_t file = po_file_create();
    const po_message_iterator_t at = po_message_iterator(file, nullptr);
    const po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(language).c_str());
    po_message_insert(at, header);

    struct Entry {
        po_message_t Message;
        bool Image = false;
        bool Content = false;
    };
    std::unordered_map<std::string, Entry> entries;
    for (const ExchangePage& page : pages) {
        for (const ExchangeItem& item : page.Items) {
            auto [it, isNew] = entries.try_emplace(item.Source, Entry{nullptr});
            Entry& entry = it->second;
            if (isNew) {
                entry.Message = po_message_create();
                po_message_set_msgid(entry.Message, item.Source.c_str());
                po_message_set_msgstr(entry.Message, "");
                po_message_insert(at, entry.Message);
            }
            po_message_add_filepos(entry.Message, page.Path.c_str(), item.Number);
            if ((item.IsImage && !entry.Image) || (item.IsContent && !entry.Content)) {
                entry.Image = entry.Image || item.IsImage;
                entry.Content = entry.Content || item.IsContent;
                std::string comments;
                if (entry.Image)
                    comments += "alt text\n";
                if (entry.Content)
                    comments += "meta content\n";
                po_message_set_extracted_comments(entry.Message, comments.c_str());
            }
        }
    }
    po_message_iterator_free(at);
    PoProblems problems;
    const po_file_t written =
        Guarded(problems, [&] { return po_file_write(file, path.c_str(), &Handler); });
    po_file_free(file);
    return written != nullptr && problems.First.empty();
}

ExchangeContent ReadPoFile(const std::string& path, bool takeFuzzy) {
    ReadFileBytes(path); // a missing or unreadable file is told as every other one
    PoProblems problems;
    const po_file_t file = Guarded(problems, [&] { return po_file_read(path.c_str(), &Handler); });
    if (!file || !problems.First.empty()) {
        if (file)
            po_file_free(file);
        throw Error(problems.First.empty() ? path + ": not a PO file" : problems.First);
    }

    const Encoding encoding = [&] {
        try {
            return PoEncoding(file, path);
        } catch (...) {
            po_file_free(file);
            throw;
        }
    }();
    const auto utf8 = [&](const char* text) {
        return encoding == Encoding::Utf8 ? std::string(text) : TextToUtf8(text, encoding);
    };
    ExchangeContent content;
    content.FilePath = path;
    content.ByText = true;
    std::unordered_map<std::string, std::size_t> pageAt;
    const po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (const po_message_t message = po_next_message(it)) {
        const std::string source = utf8(po_message_msgid(message));
        if (po_message_is_obsolete(message) || source.empty())
            continue;
        std::optional<std::string> target;
        const std::string msgstr = utf8(po_message_msgstr(message));
        if (!msgstr.empty() && (takeFuzzy || !po_message_is_fuzzy(message)))
            target = msgstr;
        content.Texts[source] = target;
        for (int i = 0;; ++i) {
            const po_filepos_t place = po_message_filepos(message, i);
            if (!place)
                break;
            const std::string page = po_filepos_file(place);
            const std::size_t number = po_filepos_start_line(place);
            auto [at, isNew] = pageAt.try_emplace(page, content.Pages.size());
            if (isNew)
                content.Pages.push_back({page, {}});
            content.Pages[at->second].Units.push_back(
                {number == static_cast<std::size_t>(-1) ? 0 : number, source, target, 0});
        }
    }
    po_message_iterator_free(it);
    po_file_free(file);
    return content;
}

} // namespace ravelto
