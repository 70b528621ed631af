// Random bytes as the MPEG stream of a video texture, read through the
// texture's callbacks from memory and rendered for a few frames into a
// texture whose size the first two bytes choose.
#include "FuzzFatal.h"

#include "PROC/PROC.h"
#include "TEXprivate.h"

#include <cstring>

namespace
{
const uint8_t* g_Data;
uint32_t g_Size;

uint32_t Read(PROC_tdst_Video* v, uint8_t* buffer)
{
    uint32_t n = g_Size - v->ul_ReadPos;
    if (n > PROC_C_VideoChunk)
        n = PROC_C_VideoChunk;
    std::memcpy(buffer, g_Data + v->ul_ReadPos, n);
    v->ul_ReadPos += n;
    return n;
}

void Rewind(PROC_tdst_Video* v)
{
    v->ul_ReadPos = 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0x100000)
        return 0;
    g_Data = data + 2;
    g_Size = static_cast<uint32_t>(size - 2);
    PROC_RegisterKinds();
    PROC_tdst_Entry e{};
    e.uw_Width = static_cast<uint16_t>(1 + data[0] % 64);
    e.uw_Height = static_cast<uint16_t>(1 + data[1] % 64);
    e.pst_Kind = &PROC_gast_Kinds[PROC_C_KindVideo];
    e.pul_Pixels = static_cast<uint32_t*>(TEX_p_AllocZero(uint32_t(e.uw_Width) * e.uw_Height * 4));
    try
    {
        e.p_Data = PROC_CreateVideo(nullptr, 0, 0, e.uw_Width, e.uw_Height);
        auto* v = static_cast<PROC_tdst_Video*>(e.p_Data.Get());
        v->pfnul_Read = Read;
        v->pfnv_Rewind = Rewind;
        v->ul_ReadPos = 0;
        PROC_VideoStartDecoder(v);
        for (int frame = 0; frame < 6; frame++)
            PROC_VideoRender(&e);
    }
    catch (const FuzzFatal&)
    {
    }
    PROC_FreeVideo(&e);
    nok::Free(e.pul_Pixels.Get());
    return 0;
}
