/*
 * Tells the calls of many pages and of the PO and XLIFF formats from a page's own, and parses
 * them. IsFormatsCall makes the choice without checking the call in full; ParseFormatsCall then
 * fills the paths and the options, or gives nothing for a wrong call, without a reason.
 * WithoutTextFormat prepares a call for the page parser instead. All three stop looking for
 * options at "--", and the disk is asked only whether the first path of an export is a folder.
 */
#include "cli/Formats.h"

#include "engine/Messages.h"
#include "engine/PageLanguage.h"

#include <charconv>
#include <cstdint>
#include <filesystem>

namespace ravelto {

// Starts with blanks as wide as "Usage: ", so it lines up below the usage lines of the page
// commands.
std::string FormatsUsage() {
    return Say(
        "       ravelto-cli export [--tags MASK|--web] [--format txt|po|xliff] [--output FILE]\n"
        "                          [--source-lang LANG] [--target-lang LANG] PAGE... FOLDER\n"
        "       ravelto-cli apply [--tags MASK|--web] [--format po|xliff] [--fuzzy] [--lang CODE]\n"
        "                         [--overwrite] [PAGE...] EXCHANGEFILE\n"
        "       ravelto-cli combine --format po|xliff [--lang CODE] EXCHANGEFILE TEMPLATE...\n"
        "                           DESTFOLDER\n");
}

std::string FormatsHelp() {
    return Say("\n"
               "Many pages and the translators' formats (PO and XLIFF 1.2, both UTF-8):\n"
               "  export   A PAGE that is a folder means every .htm and .html page below it.\n"
               "           Each page's template goes to FOLDER/NAME.templ (a page found below\n"
               "           a folder keeps its subfolders), with --format txt (the default) its\n"
               "           text file too. --format po writes one FOLDER/ravelto.po for all\n"
               "           pages: one entry per distinct text, a reference PAGE:N for every\n"
               "           place it stands. --format xliff writes one FOLDER/ravelto.xlf: a\n"
               "           <file> per page, a <trans-unit id=\"N\"> per text. --output FILE\n"
               "           names the file; --source-lang (default en) and --target-lang set\n"
               "           the languages. A missing FOLDER is made, with its parents. The\n"
               "           file tells its MASK (the PO header's X-Ravelto-Tags, a <prop> of\n"
               "           XLIFF's <header>): apply takes it, and refuses another --tags.\n"
               "  apply    Puts the translations into the pages named, or into every page\n"
               "           the file names (by its path, from the folder apply runs in). An\n"
               "           empty msgstr or a fuzzy entry (unless --fuzzy), and a unit without\n"
               "           <target>, leave the text as it is. The format follows the file's\n"
               "           ending (.po, .xlf, .xliff) unless --format names it. Unless\n"
               "           --lang is given, the PO header's Language (pt_BR read as pt-BR)\n"
               "           or XLIFF's target-language is the pages' lang, as --lang sets it.\n"
               "           Apply again as often as you like: a page whose template lies\n"
               "           below the file's folder (where export put it) must keep the\n"
               "           template's markup, and each text takes its translation by its\n"
               "           place; a text that is neither its source nor its translation\n"
               "           (changed in the page since) is kept with a warning, unless\n"
               "           --overwrite.\n"
               "  combine  Fills each template (or every .templ below a folder) with its\n"
               "           page's translations, or its texts where none is given, and writes\n"
               "           the page into DESTFOLDER.\n"
               "  A run writes all of its files or, when one page fails, none. Apply writes\n"
               "  only below the folder it runs in (or a PAGE folder), combine below\n"
               "  DESTFOLDER: a page the file names that is absolute, climbs out with \"..\",\n"
               "  leads out through a symbolic link or has several hard links is refused;\n"
               "  a page outside is written only when the command line names it.\n");
}

namespace {

// The argument after one of these is its value and must not be counted as a path.
bool TakesValue(const std::string& option) {
    return option == "--tags" || option == "--format" || option == "--output" ||
           option == "--lang" || option == "--source-lang" || option == "--target-lang" ||
           option == "--text-encoding";
}

// Only text is lowered, so end has to be given in lower case: "SITE.PO" ends with ".po". The cast
// is needed because tolower is undefined for negative char values.
bool EndsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

std::optional<ExchangeFormat> FormatByName(const std::string& file) {
    if (EndsWith(file, ".po"))
        return ExchangeFormat::Po;
    if (EndsWith(file, ".xlf") || EndsWith(file, ".xliff"))
        return ExchangeFormat::Xliff;
    return std::nullopt;
}

// The overload with an error code does not throw: a path that is missing or cannot be examined is
// simply no folder.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

// Expects --web to be rewritten already; left in, it would be taken for an option with a value and
// hide the path after it. "export a.htm out" is a page's own call, "export site out" is not if
// site is a folder, and "apply site.po" is told by the file's ending.
bool IsFormatsCall(const std::vector<std::string>& args) {
    if (args.empty())
        return false;
    const std::string& command = args.front();
    if (command != "export" && command != "apply" && command != "combine")
        return false;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--format") {
            // "--format txt" alone leaves the question open, since a page's own export writes text
            // files too. Another value, or none, settles it, and ParseFormatsCall judges whether
            // it is valid.
            if (i + 1 >= args.size() || args[i + 1] != "txt")
                return true;
            ++i;
        } else if (arg == "--output" || arg == "--source-lang" || arg == "--target-lang" ||
                   arg == "--fuzzy" || arg == "--overwrite") {
            return true;
        } else if (TakesValue(arg)) {
            ++i;
        } else if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0 && !optionsEnded) {
            ++i; // an option of the page's own commands, taken to have a value
        }
    }
    // The last path of an export is the folder written to, so more than two mean several pages.
    if (command == "export")
        return paths.size() > 2 || (paths.size() == 2 && IsFolder(paths[0]));
    // The last path of an apply is the file with the translations; one path is enough, as the file
    // itself names its pages.
    if (command == "apply")
        return paths.size() > 2 || (!paths.empty() && FormatByName(paths.back()));
    // A combine gets here only without --format or with txt, both of which are a page's own form.
    return false;
}

// "export --format txt a.htm out" becomes "export a.htm out". Any other --format stays, and the
// page parser reports it as unknown.
std::vector<std::string> WithoutTextFormat(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // Copied unchanged with the "--" itself, so a path spelled "--format" survives.
            plain.insert(plain.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (i > 0 && args[i] == "--format" && i + 1 < args.size() && args[i + 1] == "txt") {
            ++i;
            continue;
        }
        plain.push_back(args[i]);
    }
    return plain;
}

// The caller has made sure that args starts with export, apply or combine: front() needs an
// element, and any command but the first two is handled as combine. Each option's branch also
// tests that its value is there, that it was not given before and that the command takes it. Where
// a test fails, the option falls through to the last branch and the call is refused, as with
// "export --lang de".
std::optional<FormatsCall> ParseFormatsCall(const std::vector<std::string>& args) {
    FormatsCall call;
    call.Command = args.front();
    SiteOptions& options = call.Options;
    std::optional<ExchangeFormat> format;
    bool tagsGiven = false, outputGiven = false, sourceGiven = false, targetGiven = false;
    bool languageGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            call.Paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--format" && hasValue && !format) {
            const std::string& name = args[++i];
            if (name == "txt")
                format = ExchangeFormat::Txt;
            else if (name == "po")
                format = ExchangeFormat::Po;
            else if (name == "xliff")
                format = ExchangeFormat::Xliff;
            else
                return std::nullopt;
        } else if (arg == "--tags" && hasValue && !tagsGiven && call.Command != "combine") {
            const std::string& text = args[++i];
            unsigned value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // The same rule as for a page's own --tags: the whole text, 0 to 255.
            if (text.empty() || error != std::errc() || stop != end || value > 255)
                return std::nullopt;
            options.TagMask = static_cast<std::uint8_t>(value);
            tagsGiven = options.TagsGiven = true;
        } else if (arg == "--lang" && hasValue && !languageGiven && call.Command != "export") {
            options.Language = args[++i];
            languageGiven = true;
            if (!IsLanguageTag(options.Language))
                return std::nullopt;
        } else if (arg == "--output" && hasValue && !outputGiven && call.Command == "export") {
            options.Output = args[++i];
            // A flag of its own, so that --output with an empty value still counts as given.
            outputGiven = true;
        } else if (arg == "--source-lang" && hasValue && !sourceGiven && call.Command == "export") {
            options.SourceLanguage = args[++i];
            // An empty source language is refused here, while --target-lang accepts an empty
            // value.
            sourceGiven = !options.SourceLanguage.empty();
            if (!sourceGiven)
                return std::nullopt;
        } else if (arg == "--target-lang" && hasValue && !targetGiven && call.Command == "export") {
            options.TargetLanguage = args[++i];
            targetGiven = true;
        } else if (arg == "--fuzzy" && !options.TakeFuzzy && call.Command == "apply") {
            // The option serves as its own mark of having been given, so a second --fuzzy is
            // refused.
            options.TakeFuzzy = true;
        } else if (arg == "--overwrite" && !options.Overwrite && call.Command == "apply") {
            options.Overwrite = true;
        } else {
            return std::nullopt;
        }
    }
    const std::vector<std::string>& paths = call.Paths;
    if (call.Command == "export") {
        options.Format = format.value_or(ExchangeFormat::Txt);
        // These three describe the one exchange file, so they are refused with text files, the
        // default format included.
        const bool languages = outputGiven || sourceGiven || targetGiven;
        // A missing FOLDER is made; one that cannot be is told with the reason.
        if (paths.size() < 2 || (languages && options.Format == ExchangeFormat::Txt))
            return std::nullopt;
    } else if (call.Command == "apply") {
        if (paths.empty())
            return std::nullopt;
        // A format given wins over the ending: "apply --format xliff site.po" is read as XLIFF.
        // Without one, an ending that names no format refuses the call.
        if (!format)
            format = FormatByName(paths.back());
        if (!format || *format == ExchangeFormat::Txt)
            return std::nullopt;
        options.Format = *format;
    } else {
        // The format is not taken from the file's ending here. Three paths are the least: the
        // exchange file, one template and the folder written to.
        if (!format || *format == ExchangeFormat::Txt || paths.size() < 3)
            return std::nullopt;
        options.Format = *format;
    }
    return call;
}

} // namespace ravelto
