// World files (".wow"), version 3: 228 bytes read by key, 176 out of a
// speed-mode stream (the editor-only words left out).
#include "WORfile.h"

#include "BIGfat.h"
#include "BIGread.h"
#include "GRIDgroup.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "PCLog.h"
#include "WORloading.h"
#include "WORstruct.h"

#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;
constexpr uint32_t NoKey = LOA_C_NoKey;
// The object list grows the table to its own count; a larger starting
// capacity than this only costs memory.
constexpr uint32_t MaxInitialCapacity = 0x10000;

// Both 0 and the no-key value stand for an absent reference, so every key test here has to accept
// either.
bool IsNone(uint32_t key)
{
    return key == 0 || key == NoKey;
}

void ReadWorldMatrix(LOA_tdst_Cursor* c, MATH_tdst_Matrix* m)
{
    LOA_Cursor_Matrix(c, m);
    // The matrix has already been read at this point, so replacing a non-finite or badly flagged
    // one with the identity leaves the cursor on the next field.
    if (!LOA_b_MatrixIsFinite(m) || !MATH_CheckFlags(m))
    {
        MTX_SetIdentity(m);
        m->ul_Type = 0;
    }
}

// Everything the version needs lies in the file, so no field below is short.
bool HasAllFields(LOA_tdst_Cursor* c)
{
    // The 8 bytes taken off are the tag and version the caller has consumed: 228 - 8 = 220 by key,
    // 176 - 8 = 168 from a stream. The 52 bytes between the two sizes are the editor-only skips
    // below, 4 + 4 + 44.
    const uint32_t rest = (BIG_IsStreaming() ? WOR_C_WowStreamSize : WOR_C_WowDirectSize) - 8;
    return LOA_Cursor_Has(c, rest);
}
} // namespace

WOR_tdst_World* WOR_ReadWowData(WOR_tdst_World* w, void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    const bool tagged = LOA_Cursor_Has(&c, 8) && std::memcmp(c.pc_Cur, ".wow", 4) == 0;
    if (tagged)
        c.pc_Cur += 4;
    // The order of the tests matters: the version is read only after a good tag, and reading it
    // moves the cursor to where the remaining size is measured.
    if (!tagged || LOA_Cursor_Long(&c) != WOR_C_WowVersion || !HasAllFields(&c))
    {
        if (tagged)
            PCLog_Printf("[Error] WOR_ReadWow() - World 0x%08X is not a world file of version 3\n", w->ul_Key);
        // The world passed in is freed on failure, so the caller must go on with the returned
        // pointer and drop its own.
        nok::Free(w);
        return nullptr;
    }

    uint32_t capacity = LOA_Cursor_Long(&c);
    if (capacity > MaxInitialCapacity)
        capacity = MaxInitialCapacity;
    WOR_InitWorld(w, capacity, 0);
    LOA_Cursor_Skip(&c, 4, E);
    LOA_Cursor_String(&c, w->sz_Name, sizeof w->sz_Name);
    LOA_MakeFileRef(LOA_Cursor_Long(&c), LOA_SlotOf(&w->pul_SilenceList), WOR_ul_CallbackLoadKeyList, LOA_C_MustExist);
    ReadWorldMatrix(&c, &w->st_WorldMatrix);
    WOR_gpst_WorldBeingRead = w;
    w->pst_View->f_Focal = LOA_Cursor_Float(&c);
    w->ul_BackgroundColor = LOA_Cursor_Long(&c);
    LOA_Cursor_Skip(&c, 4, E);
    // Read as signed so that negative values fail the range test too: 255 is kept, while 256 and
    // -1 both become 0.
    const int32_t threshold = static_cast<int32_t>(LOA_Cursor_Long(&c));
    w->ul_DisplayThreshold = (threshold >= 0 && threshold <= 255) ? static_cast<uint32_t>(threshold) : 0;
    LOA_Cursor_Skip(&c, 36 + 4 + 4, E);

    const uint32_t gridA = LOA_Cursor_Long(&c);
    const uint32_t gridB = LOA_Cursor_Long(&c);
    // The second grid key wins when it is set; otherwise the first is used, even if that one is
    // absent as well.
    LOA_MakeFileRef(IsNone(gridB) ? gridA : gridB, LOA_SlotOf(&w->pst_Grids), GRID_LoadGroupGrid, 17);
    LOA_MakeFileRef(LOA_Cursor_Long(&c), nullptr, OBJ_ReadObjectList, LOA_C_MustExist | LOA_C_DontRegister);
    LOA_MakeFileRef(LOA_Cursor_Long(&c), LOA_SlotOf(&w->pst_Networks), WOR_ul_CallbackLoadNetworkList, LOA_C_MustExist);

    const uint32_t text = LOA_Cursor_Long(&c);
    // The field and the global are cleared together first, so a world without a text file does not
    // keep the key of the world read before it. A key is taken only if the bigfile has a position
    // for it.
    w->ul_TextKey = WOR_gul_TextKey = NoKey;
    if (!IsNone(text) && BIG_KeyToPos(text) != BIG_NoPosition)
        w->ul_TextKey = WOR_gul_TextKey = text;
    return w;
}

uint32_t WOR_ReadWow(uint32_t position)
{
    WOR_tdst_World* w = WOR_AllocWorld();
    // Set before decoding because the error message prints it.
    w->ul_Key = LOA_GetCurrentKey();
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    w = WOR_ReadWowData(w, data, length);
    return w ? host::Addr32(w) : 0;
}
