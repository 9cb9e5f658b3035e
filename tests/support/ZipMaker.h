#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// A zip archive of files, stored or deflated, with their sizes in the header or, as streaming
// zippers write them, in a descriptor after the data: the shapes the history arrives in.
struct ZipFile {
    std::string name, bytes;
};

inline std::string zipOf(const std::vector<ZipFile>& files, bool deflated = true,
                         bool descriptor = false) {
    const auto le16 = [](std::string& out, unsigned v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8 & 0xff);
    };
    const auto le32 = [&](std::string& out, std::uint32_t v) {
        le16(out, v & 0xffff);
        le16(out, v >> 16);
    };
    std::string zip, directory;
    for (const ZipFile& f : files) {
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(f.bytes.data()), static_cast<uInt>(f.bytes.size())));
        std::string data = f.bytes;
        if (deflated) {
            z_stream z{};
            deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            data.assign(deflateBound(&z, static_cast<uLong>(f.bytes.size())), '\0');
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.bytes.data()));
            z.avail_in = static_cast<uInt>(f.bytes.size());
            z.next_out = reinterpret_cast<Bytef*>(data.data());
            z.avail_out = static_cast<uInt>(data.size());
            deflate(&z, Z_FINISH);
            data.resize(z.total_out);
            deflateEnd(&z);
        }
        const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
        const unsigned flags = descriptor ? 8 : 0;
        le32(zip, 0x04034b50);
        le16(zip, 20);
        le16(zip, flags);
        le16(zip, deflated ? 8 : 0);
        le32(zip, 0); // time and date
        le32(zip, descriptor ? 0 : crc);
        le32(zip, descriptor ? 0 : static_cast<std::uint32_t>(data.size()));
        le32(zip, descriptor ? 0 : static_cast<std::uint32_t>(f.bytes.size()));
        le16(zip, static_cast<unsigned>(f.name.size()));
        le16(zip, 0);
        zip += f.name + data;
        if (descriptor) {
            le32(zip, 0x08074b50);
            le32(zip, crc);
            le32(zip, static_cast<std::uint32_t>(data.size()));
            le32(zip, static_cast<std::uint32_t>(f.bytes.size()));
        }
        le32(directory, 0x02014b50);
        le16(directory, 20);
        le16(directory, 20);
        le16(directory, flags);
        le16(directory, deflated ? 8 : 0);
        le32(directory, 0);
        le32(directory, crc);
        le32(directory, static_cast<std::uint32_t>(data.size()));
        le32(directory, static_cast<std::uint32_t>(f.bytes.size()));
        le16(directory, static_cast<unsigned>(f.name.size()));
        for (int i = 0; i < 4; ++i)
            le16(directory, 0); // extra, comment, disk, internal attributes
        le32(directory, 0);     // external attributes
        le32(directory, offset);
        directory += f.name;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    le32(zip, 0x06054b50);
    le16(zip, 0);
    le16(zip, 0);
    le16(zip, static_cast<unsigned>(files.size()));
    le16(zip, static_cast<unsigned>(files.size()));
    le32(zip, static_cast<std::uint32_t>(directory.size()));
    le32(zip, at);
    le16(zip, 0);
    return zip;
}
