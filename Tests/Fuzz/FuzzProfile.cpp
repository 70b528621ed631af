// Random bytes as a player profile: the chunks parsed into the game
// settings' readers with every mask, and as a profile's "Profile.DA1" beside
// a good "Profile.DAT" (a bad one must fall back to the good one).
#include <cstring>

#include "FuzzPCFolder.h"
#include "GameSettingsMgr.h"
#include "PCHD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnterFolder();
    for (int32_t mask : {PCHD_C_MaskAll, 6, 2, PCHD_C_MaskAllButVideo})
        (void)PCHD_ParseChunks(data, size, mask);

    static const bool made = [] { return PCHD_CreateProfile(u"Fuzz") == 0; }();
    if (!made)
        __builtin_trap();
    FuzzWriteFile("Profiles/Fuzz/Profile.DA1", data, size);
    if (!PCHD_LoadProfile(u"Fuzz"))
        __builtin_trap();
    return 0;
}
