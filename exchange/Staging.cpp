#include "exchange/Staging.h"

#include "engine/Errors.h"

namespace fs = std::filesystem;

namespace ravelto {

Staging::~Staging() {
    if (committed_)
        return;
    for (const StagedFile& file : files_)
        DiscardStagedFile(file);
    std::error_code ignored;
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
        fs::remove(*it, ignored);
}

void Staging::Add(const std::string& path, const std::function<void(Output&)>& write) {
    MakeFolders(path);
    files_.push_back(StageFile(path, write));
}

void Staging::AddByName(const std::string& path,
                        const std::function<bool(const std::string&)>& fill) {
    MakeFolders(path);
    files_.push_back(StageFileByName(path, fill));
}

void Staging::Commit() {
    for (const StagedFile& file : files_)
        CommitStagedFile(file);
    committed_ = true;
}

void Staging::MakeFolders(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        return;
    std::vector<fs::path> missing;
    for (fs::path at = parent; !at.empty() && !fs::exists(at); at = at.parent_path())
        missing.push_back(at);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code error;
        if (!fs::create_directory(*it, error) && error)
            ThrowCannotCreate(path);
        madeFolders_.push_back(*it);
    }
}

} // namespace ravelto
