#pragma once
// What the exchange and command-line tests share: the error texts, the error a
// call throws, and the engine's test pages.
#include "TempDir.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::string CannotOpen(const std::string& path) {
    return "cannot open the file " + path;
}

inline std::string CannotCreate(const std::string& path) {
    return "cannot create the file " + path;
}

inline std::string TextLineFrame(std::size_t line, const std::string& path) {
    return "line " + std::to_string(line) + " of the text file " + path + " does not read <" +
           std::to_string(line) + ">...</>";
}

inline std::string TextLineCount(const std::string& path, std::size_t lines, std::size_t texts) {
    return "the text file " + path + " has " + std::to_string(lines) +
           " line(s), but the page has " + std::to_string(texts) + " text(s)";
}

// The message of the ravelto::Error that f throws; fails the test if none.
template <typename F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const ravelto::Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// Every .htm and .html file among the engine's test pages, in name order.
inline std::vector<std::filesystem::path> Fixtures() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RAVELTO_FIXTURES)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".htm" || ext == ".html"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
