// Writer of the data archive ("KVTData.BF", the packed form): u32 index size,
// the index, then the data. Index entry, little-endian: u32 reserved, u32
// offset of the data (from the byte after the index), u32 size, u32 0, u32 n,
// then the n bytes of the name without a terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
struct ArchiveEntry
{
    std::string Name;
    std::vector<uint8_t> Data;
};

std::vector<uint8_t> WriteDataArchive(const std::vector<ArchiveEntry>& entries);

// The local text settings of the sample data ("kvt4pclocal.dat").
std::string SampleLocalSettingsText();
} // namespace fix
