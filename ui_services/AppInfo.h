#pragma once

// The application's title and version, defined once for the windows and the tools.
namespace appinfo {

inline constexpr const char* kTitle = "Drumo";

struct Version {
    int major;
    int minor;
    int revision;
};
inline constexpr Version kVersion{1, 0, 0};

} // namespace appinfo
