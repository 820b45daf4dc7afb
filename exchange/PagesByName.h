#pragma once
// Which page of an exchange file a template belongs to, by the template's
// name: the page whose path, without its extension, ends in it.
#include "exchange/Exchange.h"
#include "exchange/Site.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ravelto {

// A path as the file's pages compare: "./a//b.html" is "a/b.html".
std::string NormalPagePath(const std::string& path);

// The pages a template may belong to: those whose path, without its
// extension, ends in the template's name; of several, for templates found
// below a folder, the ones with the fewest folders: its template "index" is
// that of site/index.html, "sub/index" that of site/sub/index.html. Every
// ending of every page's path is looked up at once, so that many templates
// take no longer each than a few.
class PagesByName {
public:
    explicit PagesByName(const ExchangeContent& content);

    std::vector<std::string> Of(const FoundFile& templ) const;

private:
    struct Named {
        const std::string* Path;
        std::size_t Folders;
    };
    std::unordered_map<std::string, std::vector<Named>> byEnding_;
};

// The template an export wrote for each page of an exchange file, looked for
// below the folder the exchange file lies in, where the export puts it:
// FOLDER/NAME.templ for each ending NAME of the page's path (without its
// extension), the longest first, taken where that template belongs to the
// page as a combine of the folder would take it (PagesByName). Nothing for
// a page whose template is not there: the templates were moved, or the file
// was written elsewhere (export --output), or by an earlier version.
class PageTemplates {
public:
    PageTemplates(const ExchangeContent& content, const std::string& exchangeFile);

    std::optional<std::string> Of(const std::string& page) const;

private:
    PagesByName pages_;
    std::string folder_;
};

} // namespace ravelto
