// Random bytes as a script variables file (".ova") or function file
// (".ofc"), read directly or as out of a speed-mode stream, in either byte
// order. The first byte chooses: bit 0 function file, bit 1 stream form,
// bit 2 big-endian. Every input ends in a record that is freed again or a
// fatal error.
#include "FuzzFatal.h"

#include "AIlinktable.h"
#include "AIload.h"
#include "BIGfiles.h"
#include "Exception.h"
#include "LOAdefs.h"
#include "LOAread.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool linked = false;
    if (!linked)
    {
        AI_InitLinkTable();
        linked = true;
    }
    const bool function = data[0] & 1;
    const bool stream = data[0] & 2;
    // A copy of its own, so that a read past the end is seen.
    std::vector<uint8_t> file(data + 1, data + size);

    LOA_Init();
    LOA_gb_BigEndian = data[0] & 4;
    BIG_gb_SpeedModeAllowed = stream;
    BIG_gi_SpeedMode = stream ? BIG_SpeedMode_Streaming : BIG_SpeedMode_Idle;
    try
    {
        if (function)
            AI_ReleaseFunction(AI_pst_ReadFunction(file.data(), static_cast<uint32_t>(file.size()), 0x0A000001));
        else
            AI_FreeVars(AI_pst_ReadVars(file.data(), static_cast<uint32_t>(file.size())));
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;
    LOA_gb_BigEndian = false;
    // Drops the function references the file queued.
    LOA_Close();
    AI_ForgetFunctionRequests();
    return 0;
}
