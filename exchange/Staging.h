#pragma once
// The files a many-page run writes, each beside its target until all of them
// are there; then all are renamed into place. A run that fails removes them
// and the folders it made for them.
#include "engine/Lines.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ravelto {

class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging();

    void Add(const std::string& path, const std::function<void(Output&)>& write);
    void AddByName(const std::string& path, const std::function<bool(const std::string&)>& fill);
    void Commit();

private:
    // The folders below the output folder that a template's name asks for.
    void MakeFolders(const std::string& path);

    std::vector<StagedFile> files_;
    std::vector<std::filesystem::path> madeFolders_;
    bool committed_ = false;
};

} // namespace ravelto
