#include "DataArchiveWriter.h"

#include "ByteWriter.h"

namespace fix
{
std::vector<uint8_t> WriteDataArchive(const std::vector<ArchiveEntry>& entries)
{
    ByteWriter index;
    uint32_t offset = 0;
    for (const ArchiveEntry& e : entries)
    {
        index.U32(0);
        index.U32(offset);
        index.U32(static_cast<uint32_t>(e.Data.size()));
        index.U32(0);
        index.U32(static_cast<uint32_t>(e.Name.size()));
        index.Bytes(e.Name.data(), e.Name.size());
        offset += static_cast<uint32_t>(e.Data.size());
    }
    const std::vector<uint8_t> table = index.TakeBuffer();
    ByteWriter out;
    out.U32(static_cast<uint32_t>(table.size()));
    out.Bytes(table.data(), table.size());
    for (const ArchiveEntry& e : entries)
        out.Bytes(e.Data.data(), e.Data.size());
    return out.TakeBuffer();
}

std::string SampleLocalSettingsText()
{
    return "; Local settings of the sample data\r\n"
           "[General]\r\n"
           "Language=English\r\n"
           "Region=EMEA\r\n"
           "[Messages]\r\n"
           "SafeMode=The last run did not end cleanly. Start with the safe-mode settings?\r\n"
           "[P_MainMenu]\r\n"
           "Version=Sample data 1\r\n";
}
} // namespace fix
