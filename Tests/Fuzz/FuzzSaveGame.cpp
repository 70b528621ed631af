// Random bytes as a save game of the current profile: listed, its header
// read, loaded into a save buffer that must stay untouched unless the load
// succeeds, then deleted.
#include <cstring>
#include <vector>

#include "FuzzPCFolder.h"
#include "PCHD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnterFolder();
    static const bool made = [] { return PCHD_CreateProfile(u"Fuzz") == 0 && PCHD_SetCurrentProfile(u"Fuzz"); }();
    if (!made)
        __builtin_trap();
    FuzzWriteFile("Profiles/Fuzz/Save0.SAV", data, size);
    PCHD_FreeSaveList();
    PCHD_EnumSaves();
    if (PCHD_GetSaveCount() > 1)
        __builtin_trap();
    if (PCHD_GetSaveCount() == 1)
    {
        uint32_t savePoint = 0, seconds = 0;
        SYSTEMTIME time{};
        (void)PCHD_GetSaveInfo(0, &savePoint, &seconds, &time);
        static std::vector<uint8_t> buffer(PCHD_C_SaveDataSize);
        std::memset(buffer.data(), 0xA5, buffer.size());
        if (!PCHD_LoadGame(0, buffer.data(), PCHD_C_SaveDataSize))
        {
            for (uint8_t b : buffer)
                if (b != 0xA5)
                    __builtin_trap();
        }
        // Bytes past the data are not read.
        else if (size < PCHD_C_SaveHeaderSize + PCHD_C_SaveDataSize ||
                 std::memcmp(buffer.data(), data + PCHD_C_SaveHeaderSize, PCHD_C_SaveDataSize) != 0)
            __builtin_trap();
    }
    return 0;
}
