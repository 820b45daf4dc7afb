#include "exchange/ExportFiles.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"
#include "engine/Writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace ravelto {

namespace {

// The document's file name after the last "/", without its extension (from
// the name's last dot on).
std::string BaseName(std::string_view documentPath) {
    const std::size_t slash = documentPath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? documentPath : documentPath.substr(slash + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

std::string ExportPath(const std::string& documentPath, const std::string& folder,
                       std::string_view extension) {
    std::string path = folder;
    path += '/';
    path += BaseName(documentPath);
    path += extension;
    return path;
}

} // namespace

void MakeFolder(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    if (const std::optional<std::string> why = WhyFolderCannotBeMade(folder))
        throw Error(Say("cannot create the folder %s: %s", {folder, *why}));
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error(Say("cannot create the folder %s: %s", {folder, error.message()}));
}

std::optional<std::string> WhyFolderCannotBeMade(const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty())
        return std::string(std::strerror(ENOENT));
    // The nearest path of folder and the folders above it that is there.
    fs::path at = fs::path(folder).lexically_normal();
    bool missing = false;
    std::error_code error;
    while (!fs::exists(fs::symlink_status(at, error))) {
        missing = true;
        const fs::path up = at.parent_path();
        if (up.empty() || up == at) {
            at = ".";
            break;
        }
        at = up;
    }
    if (!fs::is_directory(at, error))
        return std::string(std::strerror(missing ? ENOTDIR : EEXIST));
    if (missing && ::access(at.c_str(), W_OK | X_OK) != 0)
        return std::string(std::strerror(errno));
    return std::nullopt;
}

void WriteTextFile(const std::vector<TTextItem>& items, Output& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.Append('<');
        out.AppendNumber(i + 1);
        out.Append('>');
        out.Append(items[i].Text);
        out.Append("</>\r\n");
    }
}

std::string TemplatePathFor(const std::string& documentPath, const std::string& folder) {
    return ExportPath(documentPath, folder, ".templ");
}

std::string TextPathFor(const std::string& documentPath, const std::string& folder) {
    return ExportPath(documentPath, folder, ".txt");
}

void ExportFiles(const Document& doc, const std::string& documentPath, const std::string& folder) {
    const std::string templatePath = TemplatePathFor(documentPath, folder);
    const std::string textPath = TextPathFor(documentPath, folder);
    // Without a folder the files would land in the root of the file system.
    if (folder.empty())
        ThrowCannotCreate(templatePath);
    // Neither file may take the page's place (a page named page.txt exported
    // into its own folder), nor the other's; nothing is written then.
    RefuseWriteOver(templatePath, documentPath);
    RefuseWriteOver(textPath, documentPath);
    RefuseWriteOver(textPath, templatePath);
    MakeFolder(folder);
    RefuseUnwritable(templatePath);
    RefuseUnwritable(textPath);
    // The page's byte-order mark goes with its markup, so that the combined
    // file starts with it again; the texts never carry it.
    WriteFileAtomic(templatePath, [&](Output& out) { WriteTemplate(doc, out); });
    WriteFileAtomic(textPath, [&](Output& out) { WriteTextFile(doc.TextItems, out); });
}

} // namespace ravelto
