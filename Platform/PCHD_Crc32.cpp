/*
 * Computes the checksum a byte at a time from a 256-entry table that is built once, on first use
 * or when the program's start asks for it.
 */
#include "PCHD.h"
#include "PCStaticInit.h"

#include <array>

namespace
{
struct Crc32Table
{
    std::array<uint32_t, 256> aul_Entries{};

    Crc32Table()
    {
        for (uint32_t i = 0; i < 256; i++)
        {
            uint32_t c = i;
            // Entry 0x80 shifts seven times down to 1, and the eighth step then gives 0xEDB88320.
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            aul_Entries[i] = c;
        }
    }
};

const std::array<uint32_t, 256>& Table()
{
    return PCStaticObject<Crc32Table, PCStatic_Crc32Table, false>::Get().aul_Entries;
}
} // namespace

void PCHD_MakeCrc32Table()
{
    Table();
}

uint32_t PCHD_Crc32(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    const std::array<uint32_t, 256>& table = Table();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
