/*
 * Turns the added entries into bigfile bytes in memory; saving is a separate step, which leaves
 * room to patch the image in between. Build and BuildSingle share BuildImpl, which lays out the
 * data, then the index that refers to it, and finally keeps the two apart or joins them. Save
 * follows the form recorded in the image.
 */
#include "PackFileWriter.h"

#include <fstream>
#include <stdexcept>

#include "ByteWriter.h"

namespace fix
{
PackImage PackFileWriter::Build() const
{
    return BuildImpl(false);
}

PackImage PackFileWriter::BuildSingle() const
{
    return BuildImpl(true);
}

PackImage PackFileWriter::BuildImpl(bool single) const
{
    PackImage image;
    image.Single = single;
    // Data area first, to know every offset.
    ByteWriter data;
    for (const PackEntry& entry : m_Entries)
    {
        data.Align(m_Alignment);
        // The position is taken after the padding: with alignment 16, entries of 5 and 3 bytes
        // start at 0 and 16.
        image.DataPositions.push_back(data.Bytes(entry.Data.data(), entry.Data.size()));
    }

    ByteWriter index;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const PackEntry& entry = m_Entries[i];
        image.EntryPositions.push_back(index.U32(entry.Reserved0));
        index.U32(static_cast<uint32_t>(image.DataPositions[i]));
        index.U32(static_cast<uint32_t>(entry.Data.size()));
        index.U32(entry.Reserved12);
        index.U32(static_cast<uint32_t>(entry.Name.size() + 1));
        index.CString(entry.Name);
    }

    if (!single)
    {
        image.Fat = index.TakeBuffer();
        image.Big = data.TakeBuffer();
        return image;
    }
    ByteWriter whole;
    whole.U32(static_cast<uint32_t>(index.Size()));
    whole.Bytes(index.Buffer().data(), index.Size());
    const size_t base = whole.Size();
    whole.Bytes(data.Buffer().data(), data.Size());
    // Makes the positions absolute in Big, while the offsets stored in the index stay relative to
    // the data area. One entry named "a" has an index of 20 + 2 = 22 bytes, so its data has offset
    // 0 but position 26.
    for (size_t& position : image.EntryPositions)
        position += 4;
    for (size_t& position : image.DataPositions)
        position += base;
    image.Big = whole.TakeBuffer();
    return image;
}

void PackFileWriter::Save(const PackImage& image, const std::filesystem::path& stem)
{
    const auto write = [](const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    };
    // The suffix is appended to the whole stem, so a dot already in the name is kept.
    write(std::filesystem::path(stem.string() + ".big"), image.Big);
    if (!image.Single)
        write(std::filesystem::path(stem.string() + ".fat"), image.Fat);
}
} // namespace fix
