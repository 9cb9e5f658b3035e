#include "FullPath.h"

#include <filesystem>
#include <system_error>

namespace archive {

std::string fullPath(const std::string& name) {
    if (name.empty())
        return name;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute =
        fs::absolute(fs::path(std::u8string(name.begin(), name.end())), error);
    if (error)
        return name;
    fs::path kept;
    for (const fs::path& step : absolute)
        if (step != ".")
            kept /= step;
    const std::u8string text = kept.make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

} // namespace archive
