// Writer of the packed-file bigfile: the data file (".big") and its index
// (".fat"), or the single-file form (u32 index size, the index, the data).
//
// Index entry, little-endian: u32 reserved, u32 offset of the data, u32 size
// of the data, u32 reserved, u32 n, then n bytes of name including its 0.
// Offsets count from the start of the .big, or in the single-file form from
// the byte after the index (index size + 4). Data goes in the order added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fix
{
inline constexpr uint32_t kPackEntryHeadSize = 20;

struct PackEntry
{
    std::string Name;
    std::vector<uint8_t> Data;
    uint32_t Reserved0 = 0;
    uint32_t Reserved12 = 0;
};

struct PackImage
{
    std::vector<uint8_t> Big;
    std::vector<uint8_t> Fat;
    // Where each entry starts in the index (in Fat, or in Big for the
    // single-file form), and where its data starts in Big; for patching.
    std::vector<size_t> EntryPositions;
    std::vector<size_t> DataPositions;
    bool Single = false;
};

class PackFileWriter
{
public:
    // Data of each entry starts at a multiple of `alignment` in the data area.
    explicit PackFileWriter(uint32_t alignment = 1) : m_Alignment(alignment ? alignment : 1) {}

    void Add(PackEntry entry) { m_Entries.push_back(std::move(entry)); }
    void Add(std::string name, std::vector<uint8_t> data)
    {
        m_Entries.push_back({std::move(name), std::move(data), 0, 0});
    }

    PackImage Build() const;
    // Single-file form: everything in Big, Fat empty.
    PackImage BuildSingle() const;

    // Writes <stem>.big and <stem>.fat (or only <stem>.big for the single form).
    static void Save(const PackImage& image, const std::filesystem::path& stem);

private:
    PackImage BuildImpl(bool single) const;

    std::vector<PackEntry> m_Entries;
    uint32_t m_Alignment;
};
} // namespace fix
