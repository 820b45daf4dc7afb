/*
 * Fills the untranslated texts of a PO or XLIFF file in place, first from the memory and, where
 * that has no match, by the machine translation given. Both ways parse the file into its library's
 * tree, change the tree text by text with what Best finds, and write only after the last text, so
 * that a failure on the way leaves the file as it was. For PO, EntriesOf turns the tree into
 * entries for the direct writer; where it refuses, the library writes a temporary file that is
 * renamed over the original.
 */
#include "memory/Prefill.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"
#include "exchange/PoLibrary.h"
#include "exchange/PoWriter.h"

#include <cstdio>
#include <gettext-po.h>
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ravelto::memory {

namespace {

// The best match of the text, if one scores min or more.
std::optional<Match> Best(const Memory& memory, const std::string& text,
                          const std::string& sourceLanguage, const std::string& targetLanguage,
                          int min) {
    // The pair is the lookup's threshold and limit; as matches come best first, a limit of one is
    // enough to have the best.
    std::vector<Match> matches = memory.Lookup(text, sourceLanguage, targetLanguage, {min, 1});
    if (matches.empty())
        return std::nullopt;
    return std::move(matches.front());
}

// Joins the character data below a node in document order, going down into inline elements and
// passing over other kinds of node: 'Save ', an element holding 'all', then ' now' give 'Save all
// now'.
std::string TextOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
        else if (child.type() == pugi::node_element)
            text += TextOf(child);
    }
    return text;
}

// The lines of a comment as the library gives them, each ended by "\n".
std::vector<std::string> LinesOf(const char* text) {
    std::vector<std::string> lines;
    std::string_view rest = text ? text : "";
    // Text without a final newline still gives its last line, and a final newline makes no empty
    // line after it; an empty line in the middle is kept.
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        lines.emplace_back(rest.substr(0, newline));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    }
    return lines;
}

// The file's messages as the direct writer takes them; false where one holds
// what it does not write. The references' names stay the file's.
bool EntriesOf(po_file_t file, std::vector<PoEntry>& entries) {
    const std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                          void (*)(po_message_iterator_t)>
        it(po_message_iterator(file, nullptr), po_message_iterator_free);
    while (const po_message_t message = po_next_message(it.get())) {
        // One such message sends the whole file to the library's writer, so entries may be left
        // half filled; the caller then does not use them.
        if (po_message_is_obsolete(message) || po_message_msgctxt(message) ||
            po_message_msgid_plural(message) || po_message_prev_msgctxt(message) ||
            po_message_prev_msgid_plural(message))
            return false;
        int low = 0, high = 0;
        if (po_message_is_range(message, &low, &high))
            return false;
        for (const char* const* format = po_format_list(); *format; ++format)
            if (po_message_is_format(message, *format))
                return false;
        PoEntry& entry = entries.emplace_back();
        entry.Comments = LinesOf(po_message_comments(message));
        entry.Extracted = LinesOf(po_message_extracted_comments(message));
        for (int i = 0;; ++i) {
            const po_filepos_t at = po_message_filepos(message, i);
            if (!at)
                break;
            const std::size_t line = po_filepos_start_line(at);
            if (line == static_cast<std::size_t>(-1))
                return false;
            entry.References.push_back({po_filepos_file(at), line});
        }
        entry.Fuzzy = po_message_is_fuzzy(message) != 0;
        if (const char* previous = po_message_prev_msgid(message))
            entry.PreviousMsgid = previous;
        entry.Msgid = po_message_msgid(message);
        entry.Msgstr = po_message_msgstr(message);
    }
    return true;
}

} // namespace

// Works on the tree in memory, then chooses the writer. Texts counts the translated entries too,
// so it can exceed the sum of the others: of 10 texts with 4 translated, 3 exact, 1 fuzzy and 2
// without any match, Texts is 10, Exact 3 and Fuzzy 1.
PrefillCount PrefillPo(const std::string& path, const Memory& memory,
                       const std::string& sourceLanguage, const std::string& targetLanguage,
                       int min, const MachineTranslation& machine) {
    PrefillCount count;
    // Has to live until the writing is done, as the entries' reference names point into the file.
    const PoFile owner = ReadPoByLibrary(path, Say("%s: not a PO file", {path}));
    const po_file_t file = owner.get();
    {
        const std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                              void (*)(po_message_iterator_t)>
            it(po_message_iterator(file, nullptr), po_message_iterator_free);
        while (const po_message_t message = po_next_message(it.get())) {
            const char* msgid = po_message_msgid(message);
            // An empty msgid is the file's header, not a text.
            if (po_message_is_obsolete(message) || !msgid || !*msgid)
                continue;
            ++count.Texts;
            const char* msgstr = po_message_msgstr(message);
            if (msgstr && *msgstr)
                continue; // translated already
            const std::optional<Match> match =
                Best(memory, msgid, sourceLanguage, targetLanguage, min);
            if (!match) {
                const std::optional<std::string> translated =
                    machine ? machine(msgid) : std::nullopt;
                if (!translated || translated->empty())
                    continue;
                ++count.Machine;
                po_message_set_msgstr(message, translated->c_str());
                po_message_set_fuzzy(message, 1);
                const char* old = po_message_comments(message);
                std::string comments = old ? old : "";
                // A comment already there is kept and ended with a newline, so that the note gets
                // a line of its own; LinesOf takes the note though no newline follows it.
                if (!comments.empty() && comments.back() != '\n')
                    comments += '\n';
                po_message_set_comments(message, (comments + "machine translation").c_str());
                continue;
            }
            po_message_set_msgstr(message, match->Target.c_str());
            if (match->Score == 100) {
                ++count.Exact;
            } else {
                ++count.Fuzzy;
                po_message_set_fuzzy(message, 1);
                // The source the stored target belongs to, so that a translator can see how it
                // differs from the msgid.
                po_message_set_prev_msgid(message, match->Source.Source.c_str());
            }
        }
    }
    std::vector<PoEntry> entries;
    if (!EntriesOf(file, entries)) {
        // Something the export never writes (a context, plural forms, an
        // obsolete entry, a flag besides fuzzy): the library lays it out.
        std::string temporary = path + ".XXXXXX";
        // mkstemp puts the real name into temporary. It lies in the folder of the original, since
        // rename replaces a file in one step only within one file system; the library opens it by
        // name, so the descriptor is closed at once.
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            ThrowCannotCreate(path);
        ::close(fd);
        if (!WritePoByLibrary(file, temporary) ||
            std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            ThrowCannotCreate(path);
        }
        return count;
    }
    // The file is written beside itself, then takes its place.
    WriteFileAtomic(path, [&](Output& out) {
        if (!WritePoEntries(entries, out))
            ThrowCannotCreate(path);
    });
    return count;
}

PrefillCount PrefillXliff(const std::string& path, const Memory& memory,
                          const std::string& sourceLanguage, const std::string& targetLanguage,
                          int min, const MachineTranslation& machine) {
    PrefillCount count;
    pugi::xml_document doc;
    // Keeps text nodes that are only white space, which the default would drop; with the raw
    // format at the end the file's own layout is written back.
    const pugi::xml_parse_result parsed =
        doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed)
        throw Error(Say("%s: %s", {path, parsed.description()}));
    // A lambda has no name for itself, so it is passed in as self to recurse. It goes down through
    // the elements around the trans-units but not into these, so the source and target of an
    // alt-trans inside one are not taken for texts to fill.
    const auto each = [&](auto&& self, pugi::xml_node node) -> void {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::string_view(child.name()) != "trans-unit") {
                self(self, child);
                continue;
            }
            const pugi::xml_node source = child.child("source");
            if (!source)
                continue;
            ++count.Texts;
            pugi::xml_node target = child.child("target");
            // White space counts as text here, as the parser keeps it; a target with only empty
            // inline elements counts as empty.
            if (target && !TextOf(target).empty())
                continue;
            const std::optional<Match> match =
                Best(memory, TextOf(source), sourceLanguage, targetLanguage, min);
            if (!match) {
                const std::optional<std::string> translated =
                    machine ? machine(TextOf(source)) : std::nullopt;
                if (!translated || translated->empty())
                    continue;
                ++count.Machine;
                if (!target)
                    target = child.insert_child_after("target", source);
                // The target stays empty: what a reader takes is only the
                // translator's; the machine's is the suggestion beside it.
                target.remove_children();
                // Removed first because appending would add a second attribute of the same name.
                target.remove_attribute("state");
                target.append_attribute("state") = "needs-translation";
                pugi::xml_node alt = child.append_child("alt-trans");
                alt.append_attribute("origin") = "apertium";
                alt.append_child("source")
                    .append_child(pugi::node_pcdata)
                    .set_value(TextOf(source).c_str());
                alt.append_child("target")
                    .append_child(pugi::node_pcdata)
                    .set_value(translated->c_str());
                continue;
            }
            if (!target)
                target = child.insert_child_after("target", source);
            target.remove_children();
            target.remove_attribute("state");
            target.append_child(pugi::node_pcdata).set_value(match->Target.c_str());
            if (match->Score == 100) {
                ++count.Exact;
                target.append_attribute("state") = "translated";
            } else {
                ++count.Fuzzy;
                target.append_attribute("state") = "needs-review-translation";
                pugi::xml_node alt = child.append_child("alt-trans");
                alt.append_attribute("match-quality") = std::to_string(match->Score).c_str();
                alt.append_child("source")
                    .append_child(pugi::node_pcdata)
                    .set_value(match->Source.Source.c_str());
                // The stored target, not the one offered: where the unit 'Page 3' with 'Seite 3'
                // matches the text 'Page 7' below 100, the target gets 'Seite 7' and the
                // suggestion shows 'Seite 3'.
                alt.append_child("target")
                    .append_child(pugi::node_pcdata)
                    .set_value(match->Source.Target.c_str());
            }
        }
    };
    each(each, doc);
    WriteFileAtomic(path, [&](Output& out) {
        struct Writer : pugi::xml_writer {
            Output& To;
            explicit Writer(Output& to) : To(to) {}
            void write(const void* data, std::size_t size) override {
                To.Append(std::string_view(static_cast<const char*>(data), size));
            }
        } writer(out);
        doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    });
    return count;
}

} // namespace ravelto::memory
