/*
 * Matches templates and pages in both directions by the endings of page paths. PagesByName indexes
 * every ending of each page's path and looks a template's name up in it. PageTemplates goes from a
 * page to a file on disk, then asks PagesByName whether that file leads back to the same page
 * alone.
 */
#include "exchange/PagesByName.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace ravelto {

namespace {

std::string WithoutExtension(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / p.stem()).string();
}

} // namespace

std::string NormalPagePath(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    if (normal.rfind("./", 0) == 0)
        normal.erase(0, 2);
    return normal;
}

// The index keeps pointers to the Path strings in content.Pages, so content must outlive this
// object and its pages must not be moved or changed.
PagesByName::PagesByName(const ExchangeContent& content) {
    for (const ExchangeFilePage& page : content.Pages) {
        // The added "/" makes every ending start at a folder boundary: site/sub/index.html is
        // filed under "/site/sub/index", "/sub/index" and "/index", each with 3 folders, and a
        // page myindex.html is not found as "index".
        const std::string stem = "/" + NormalPagePath(WithoutExtension(page.Path));
        const auto folders = static_cast<std::size_t>(std::count(stem.begin(), stem.end(), '/'));
        for (std::size_t at = stem.find('/'); at != std::string::npos; at = stem.find('/', at + 1))
            byEnding_[stem.substr(at)].push_back({&page.Path, folders});
    }
}

std::vector<std::string> PagesByName::Of(const FoundFile& templ) const {
    std::vector<std::string> candidates;
    const auto pages = byEnding_.find("/" + templ.Name);
    if (pages == byEnding_.end())
        return candidates;
    std::size_t fewest = std::string::npos;
    for (const Named& page : pages->second) {
        // A page with fewer folders drops the candidates so far, and those with as many are kept
        // beside each other, so index.html and index.php of one folder both remain. For a template
        // not found below a folder the count plays no part, and every distinct page is returned.
        if (page.Folders < fewest && templ.BelowFolder)
            candidates.clear();
        if ((page.Folders <= fewest || !templ.BelowFolder) &&
            std::find(candidates.begin(), candidates.end(), *page.Path) == candidates.end()) {
            fewest = std::min(fewest, page.Folders);
            candidates.push_back(*page.Path);
        }
    }
    return candidates;
}

PageTemplates::PageTemplates(const ExchangeContent& content, const std::string& exchangeFile)
    : pages_(content), folder_(fs::path(exchangeFile).parent_path().string()) {
    if (folder_.empty())
        folder_ = ".";
}

std::optional<std::string> PageTemplates::Of(const std::string& page) const {
    const std::string normal = NormalPagePath(page);
    const std::string stem = NormalPagePath(WithoutExtension(page));
    for (std::size_t at = 0;;) {
        // Each ending that stays below the folder, the whole path first.
        const std::string name = stem.substr(at);
        // An ending starting with "/" would replace folder_ when joined to it, and one starting
        // with ".." would climb out of it. For "../site/index" the search therefore begins with
        // "site/index", then tries "index".
        if (!name.empty() && name.front() != '/' && name.rfind("../", 0) != 0 && name != "..") {
            const std::string path = (fs::path(folder_) / (name + ".templ")).string();
            std::error_code error;
            if (fs::is_regular_file(path, error)) {
                // A file that exists may be another page's template: with site/index.html in the
                // content too, "index" belongs to that page and not to site/sub/index.html. If the
                // owner is another page or not unique, the next shorter ending is tried.
                const std::vector<std::string> owners = pages_.Of({path, name, true, folder_});
                if (owners.size() == 1 && NormalPagePath(owners.front()) == normal)
                    return path;
            }
        }
        const std::size_t slash = stem.find('/', at);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return std::nullopt;
}

} // namespace ravelto
