#include "exchange/SitePaths.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ravelto {

namespace {

// A byte that ends a line or moves a terminal's cursor, in C0, DEL or, in
// UTF-8, C1 (U+0080 to U+009F): the length of the character there, else 0.
std::size_t ControlAt(std::string_view path, std::size_t at) {
    const auto c = static_cast<unsigned char>(path[at]);
    if (c < 0x20 || c == 0x7f)
        return 1;
    if (c == 0xc2 && at + 1 < path.size()) {
        const auto next = static_cast<unsigned char>(path[at + 1]);
        if (next >= 0x80 && next <= 0x9f)
            return 2;
    }
    return 0;
}

bool HoldsControl(std::string_view path) {
    for (std::size_t at = 0; at < path.size(); ++at)
        if (ControlAt(path, at))
            return true;
    return false;
}

std::string Quoted(std::string_view path) {
    return "\"" + EscapedPath(path) + "\"";
}

// Where the system reaches path, taken from the working folder: every
// symbolic link on the way followed as the system follows it, so that a
// ".." after a link leaves the link's target, not the folder the link lies
// in; what does not exist is taken as written. Nothing when the links loop.
std::optional<fs::path> Reached(const std::string& path) {
    std::vector<std::string> pending; // the names still to walk, the next one last
    const auto push = [&pending](std::string_view names) {
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (at <= names.size()) {
            std::size_t end = names.find('/', at);
            if (end == std::string_view::npos)
                end = names.size();
            parts.emplace_back(names.substr(at, end - at));
            at = end + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    fs::path at;
    if (!path.empty() && path.front() == '/') {
        at = "/";
    } else {
        std::error_code error;
        at = fs::current_path(error);
        if (error)
            throw Error(Say("cannot tell the folder this runs in: %s", {error.message()}));
    }
    push(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        fs::path next = at / name;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            at = std::move(next);
            continue;
        }
        // The system gives up after 40 links; so does this.
        if (++links > 40)
            return std::nullopt;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (!target.empty() && target.front() == '/')
            at = "/";
        push(target);
    }
    return at;
}

// Whether path is root or lies below it (both as Reached gives them); the
// folder itself is no page, which reading it then says.
bool Below(const fs::path& root, const fs::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p)
            return false;
    return true;
}

fs::path RootOf(const std::string& folder) {
    const std::optional<fs::path> root = Reached(folder.empty() ? "." : folder);
    if (!root)
        throw Error(Say("%s leads through too many symbolic links", {Quoted(folder)}));
    return *root;
}

// The names below a folder of each file there that has more than one: a
// page with several hard links is inside when every one of its names is.
// The folder is walked once, the first time a page with several names asks.
class NamesBelow {
public:
    explicit NamesBelow(fs::path root) : root_(std::move(root)) {}

    // Whether all st.st_nlink names of the file st describes lie below root.
    bool AllInside(const struct stat& st) {
        if (!walked_)
            Walk();
        const auto found = counts_.find({st.st_dev, st.st_ino});
        return found != counts_.end() && found->second >= st.st_nlink;
    }

private:
    void Walk() {
        walked_ = true;
        std::error_code error;
        fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            struct stat st {};
            // A link to a folder is not entered, a link to a file is no name of it.
            if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
                continue;
            ++counts_[{st.st_dev, st.st_ino}];
        }
        if (error)
            counts_.clear(); // a folder that cannot be read all through proves nothing
    }

    fs::path root_;
    bool walked_ = false;
    std::map<std::pair<dev_t, ino_t>, nlink_t> counts_;
};

// Why a page written as path is not (provably) below root, the folder shown
// as folderShown; empty when it is. The checks of the name as written come
// first, those of where it leads on the disk after them.
std::string WhyOutside(const std::string& path, const fs::path& root,
                       const std::string& folderShown, NamesBelow& names) {
    if (HoldsControl(path))
        return Say("holds a control character");
    if (!path.empty() && path.front() == '/')
        return Say("is an absolute path, outside %s", {folderShown});
    const std::string normal = fs::path(path).lexically_normal().string();
    if (normal == ".." || normal.rfind("../", 0) == 0)
        return Say("climbs out of %s with \"..\"", {folderShown});
    const std::optional<fs::path> reached = Reached((root / path).string());
    if (!reached)
        return Say("leads through too many symbolic links");
    if (!Below(root, *reached))
        return Say("leads through a symbolic link to %s, outside %s",
                   {Quoted(reached->string()), folderShown});
    struct stat st {};
    if (::stat(reached->c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1 &&
        !names.AllInside(st))
        return Say("is a file with %d hard links, not all of them in %s, so it is a file outside "
                   "as well",
                   {std::to_string(st.st_nlink), folderShown});
    return {};
}

std::string FolderShown(const std::string& folder) {
    return Say("the folder %s", {Quoted(folder)});
}

std::string Where(const ExchangeContent& content, const std::string& page) {
    const std::size_t line = LineNaming(content, page);
    return line ? content.FilePath + ":" + std::to_string(line) : content.FilePath;
}

// The first line of a PO file's bytes that names the page in a reference
// ("#: page:N" or "#: page", among others).
std::size_t PoReferenceLine(std::string_view bytes, std::string_view page) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < bytes.size(); ++line) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view text = bytes.substr(at, end - at);
        at = end + 1;
        if (text.rfind("#:", 0) != 0)
            continue;
        text.remove_prefix(2);
        while (!text.empty()) {
            const std::size_t start = text.find_first_not_of(" \t\r");
            if (start == std::string_view::npos)
                break;
            text.remove_prefix(start);
            const std::size_t stop = std::min(text.find_first_of(" \t\r"), text.size());
            const std::string_view word = text.substr(0, stop);
            text.remove_prefix(stop);
            if (word.size() < page.size() || word.compare(0, page.size(), page) != 0)
                continue;
            const std::string_view rest = word.substr(page.size());
            if (rest.empty() || (rest.size() > 1 && rest.front() == ':' &&
                                 rest.find_first_not_of("0123456789", 1) == std::string_view::npos))
                return line;
        }
    }
    return 0;
}

} // namespace

std::string EscapedPath(std::string_view path) {
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t at = 0; at < path.size(); ++at) {
        const char c = path[at];
        const std::size_t control = ControlAt(path, at);
        if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (control) {
            for (std::size_t k = 0; k < control; ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(path[at + k]));
                shown += hex;
            }
            at += control - 1;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::size_t LineNaming(const ExchangeContent& content, const std::string& page) {
    for (const ExchangeFilePage& named : content.Pages)
        if (named.Path == page && named.Line)
            return named.Line;
    if (!content.ByText)
        return 0;
    try {
        return PoReferenceLine(ReadFileBytes(content.FilePath), page);
    } catch (const Error&) {
        return 0; // the message then names the file alone
    }
}

void RefusePagesOutside(const ExchangeContent& content, const std::vector<std::string>& pages) {
    const fs::path root = RootOf(".");
    const std::string folder = "the folder apply runs in";
    NamesBelow names(root);
    for (const std::string& page : pages) {
        const std::string why = WhyOutside(page, root, folder, names);
        if (!why.empty())
            throw Error(Say("%s: the page %s %s; apply writes such a page only when the command "
                            "line names it",
                            {Where(content, page), Quoted(page), why}));
    }
}

void RefuseFoundOutside(const std::vector<FoundFile>& pages) {
    std::map<std::string, fs::path> roots;
    for (const FoundFile& page : pages) {
        if (page.Folder.empty())
            continue; // named on the command line itself
        auto root = roots.find(page.Folder);
        if (root == roots.end())
            root = roots.emplace(page.Folder, RootOf(page.Folder)).first;
        const std::optional<fs::path> reached = Reached(page.Path);
        if (!reached || !Below(root->second, *reached))
            throw Error(Say(
                "%s: the page %s, outside %s; apply writes such a page only when the "
                "command line names it itself",
                {EscapedPath(page.Path),
                 reached ? Say("leads through a symbolic link to %s", {Quoted(reached->string())})
                         : Say("leads through too many symbolic links"),
                 FolderShown(page.Folder)}));
    }
}

void RefuseTargetsOutside(const ExchangeContent& content, const std::string& destFolder,
                          const std::vector<CombineTarget>& targets) {
    const fs::path root = RootOf(destFolder);
    const std::string folder = FolderShown(destFolder);
    NamesBelow names(root);
    for (const CombineTarget& target : targets) {
        const std::string why = WhyOutside(target.Name, root, folder, names);
        if (why.empty())
            continue;
        const std::string where = Where(content, target.Page);
        std::string shown = destFolder;
        if (shown.empty() || shown.back() != '/')
            shown += '/';
        throw Error(Say("%s: the page %s (the template %s) would be written to %s, which %s; "
                        "combine writes only below the folder it is given",
                        {where, Quoted(target.Page), EscapedPath(target.Template),
                         Quoted(shown + target.Name), why}));
    }
}

} // namespace ravelto
