#pragma once

#include "TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

// The contents of the files beside `path` whose names are its own followed by `suffix` and
// something more (the copies a cut keeps, the leftovers an import moves aside), in no set
// order; removed as they are read.
inline std::vector<std::string> takeFilesBeside(const std::string& path,
                                                const std::string& suffix) {
    std::vector<std::string> contents;
    const std::filesystem::path archive(path);
    for (const auto& entry : std::filesystem::directory_iterator(archive.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(archive.filename().string() + suffix, 0) == 0) {
            contents.push_back(readBytes(entry.path().string()));
            std::filesystem::remove(entry.path());
        }
    }
    return contents;
}

// The copies of cut tails beside `path`.
inline std::vector<std::string> takeCopies(const std::string& path) {
    return takeFilesBeside(path, ".cut-");
}
