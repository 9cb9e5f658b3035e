#pragma once

#include "FileOps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

struct ArchiveShape;

// The side file of a draw being entered, ARCHIVE.drawing beside the archive as the system names
// it (every symbolic link followed), so that every program finds the same one. It says what the
// archive looked like when the draw began, so that a later writer can prove that what follows
// is that draw's part and nothing else before it cuts anything:
//   drumo draw entry
//   length 7360           the archive's length when the draw began
//   file 2049:1183042     the archive's identity (device and inode, or volume and file index)
//   last-bytes 2233...    up to 32 of its bytes just before that length, in hex
//   archive /home/u/a.txt its name, to the end of the file
struct DrawMark {
    std::int64_t length = 0;
    FileIdentity file;
    std::string lastBytes;
    std::string archive;
};

inline constexpr std::size_t kMarkLastBytes = 32;

std::string drawMarkPath(const std::string& resolvedArchive);
std::string formatDrawMark(const DrawMark& mark);
std::optional<DrawMark> parseDrawMark(std::string_view text);

// Up to kMarkLastBytes of the file just before `length`; nothing when they cannot be read.
std::optional<std::string> bytesBefore(FileOps& ops, const std::string& path, std::int64_t length);

// Why the side file's text does not prove that the archive's tail past its last whole draw is
// the draw it marks, or nothing when it does.
std::optional<std::string> disproveDraw(FileOps& ops, std::string_view markText,
                                        const std::string& resolvedArchive,
                                        const FileIdentity& identity, const ArchiveShape& shape);

} // namespace archive
