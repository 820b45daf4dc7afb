#pragma once
// Many pages in one run: export to one exchange file, apply one to the
// pages, combine one with their templates. Each run writes all of its files
// or, where anything fails, none.
#include "exchange/Exchange.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ravelto {

struct SiteOptions {
    ExchangeFormat Format = ExchangeFormat::Txt;
    std::uint8_t TagMask = 3;
    bool TagsGiven =
        false;            // else apply takes the exchange file's kinds of text, where it tells them
    std::string Language; // the written pages' lang; else the exchange file's language, if any
    std::string Output;   // the exchange file of an export; FOLDER/ravelto.po or .xlf when empty
    std::string SourceLanguage = "en";
    std::string TargetLanguage;
    bool TakeFuzzy = false;
    bool Overwrite = false; // apply: a text changed in the page since takes the translation too
    std::ostream* Progress = nullptr;             // where "pages done of total" goes, if anywhere
    std::vector<std::string>* Warnings = nullptr; // where warnings go, if anywhere
    std::ostream* Notes = nullptr; // where what was done about a run killed earlier goes
    // Where apply and combine tell each text they gave a translation, once
    // every page is written (for the translation memory), if anywhere.
    struct ChangedText {
        std::string Page;
        std::size_t Number = 0; // from 1
        std::string Source;     // UTF-8: the page's text, or the exchange file's source
        std::string Target;
        std::string PageLanguage; // the page's lang as read, if it has one
        std::string TargetLanguage;
    };
    std::vector<ChangedText>* Changed = nullptr;
    // apply: whether text was given earlier as a translation of source
    // (UTF-8; the translation memory knows), in the pair of the page's source
    // language and the target language (each empty where unknown). A text
    // that is neither its source nor the file's translation takes the new
    // translation when so: the translator corrected it in the file. Without
    // it, such a text is kept with a warning.
    std::function<bool(const std::string& source, const std::string& text,
                       const std::string& sourceLanguage, const std::string& targetLanguage)>
        GaveBefore;
};

// The files the arguments name: a file as it is, a folder as every file
// below it whose name ends in one of the extensions (in any letter case), in
// sorted order. Name is where the file's own outputs go below an output
// folder, without extension: the file's name for a file given, its path
// below the folder for one found there; Folder the folder given it was found
// below, empty for a file given.
struct FoundFile {
    std::string Path;
    std::string Name;
    bool BelowFolder = false;
    std::string Folder;
};
std::vector<FoundFile> FindFiles(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extensions);

// Writes each page's template (FOLDER/NAME.templ) and either its text file
// (txt) or the one exchange file of all pages.
void ExportSite(const std::vector<std::string>& pageArgs, const std::string& folder,
                const SiteOptions& options);

// Puts the exchange file's translations into the pages named, or, when none
// are, into every page the file names (by its path, from the working folder).
// A page is written only when one of its texts changed. A page whose
// template the export wrote beside the file (PageTemplates) may be applied
// to again and again: its markup must still be the template's (else it is
// refused, with the first difference), and each text is found by its place;
// a text that is neither its source nor the file's translation is kept with
// a warning, unless options.Overwrite. A page without its template must hold
// every text as the file has it. A file of an earlier version that numbered
// a page's content values that are no texts (a refresh, a policy) applies
// too: those keep the page's value, with a warning that names the tag.
void ApplySite(const std::vector<std::string>& pageArgs, const std::string& exchangeFile,
               const SiteOptions& options);

// Fills each template with its page's texts from the exchange file (the
// translation, else the text itself) and writes the page into destFolder.
// A template belongs to the page whose path ends in the template's name. A
// placeholder of an earlier version's template that stands where no text is
// (BehaviourPlaceholders) gets the page's own value, the unit's source, with
// a warning that names the tag.
void CombineSite(const std::string& exchangeFile, const std::vector<std::string>& templateArgs,
                 const std::string& destFolder, const SiteOptions& options);

} // namespace ravelto
