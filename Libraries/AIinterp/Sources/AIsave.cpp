// The universe's saved variables in the save buffer. A save game outlives the
// run that wrote it, so references are stored as the keys of their files and
// resolved again when the buffer is read back.
#include "AIfactory.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "AIstruct.h"
#include "BIGdefs.h"
#include "LOAdefs.h"
#include "PCLog.h"

#include <cstring>

namespace
{
// The key of the file a loaded address was built from; 0 when none is known.
uint32_t AddressToKey(uint32_t address)
{
    const uint32_t position = LOA_GetPositionOfAddress(address);
    if (position == LOA_C_NotLoaded || position == 0)
        return 0;
    const LOA_tdst_KeyTable& fat = BIG_gst.st_FatKeys;
    for (uint32_t i = 0; i < fat.ul_Count; i++)
        if (fat.p_Pairs.Get()[i].ul_Value == position)
            return fat.p_Pairs.Get()[i].ul_Key;
    // Outside the FAT a key stands for its own position.
    return position;
}

uint32_t ToKey(uint32_t typeId, uint32_t value)
{
    if (value == 0 || (typeId == AI_C_Type_Object && (value == 1 || value == 2)))
        return value;
    return AddressToKey(value);
}

// Rewrites the references of one saved variable: addresses to keys when
// saving, keys to addresses when loading.
void ConvertReferences(uint32_t typeId, char* elements, uint32_t count, bool save)
{
    auto convert = [save](uint32_t type, char* at)
    {
        uint32_t v;
        std::memcpy(&v, at, 4);
        v = save ? ToKey(type, v) : AI_ResolveVarReference(type, v);
        std::memcpy(at, &v, 4);
    };
    for (uint32_t e = 0; e < count; e++)
    {
        if (typeId == AI_C_Type_Message)
        {
            char* m = elements + e * sizeof(AI_tdst_Message);
            // Sender and second object are world objects.
            convert(AI_C_Type_Object, m);
            convert(AI_C_Type_Object, m + 4);
        }
        else if (AI_IsReferenceType(typeId) && typeId != AI_C_Type_SoundEvent)
            convert(typeId, elements + e * 4);
    }
}

struct SavedVar
{
    uint32_t ul_Offset; // in the variables buffer
    uint32_t ul_Size;   // dimension words and elements
    uint32_t ul_Dims;   // dimension words
    uint32_t ul_TypeId;
    uint32_t ul_Elements;
};

// Walks the variables flagged for saving; false when one lies outside the
// buffer or all of them do not fit the 200 bytes.
template <class F> bool ForEachSaved(const AI_tdst_Instance* universe, F&& f)
{
    const AI_tdst_Model* m = universe->pst_Model;
    const AI_tdst_Vars* v = m ? m->pst_Vars.Get() : nullptr;
    if (!v || !universe->pc_VarsBuffer)
        return true;
    uint32_t at = 0;
    for (int pass = 0; pass < 2; pass++)
    {
        at = 0;
        for (uint32_t d = 0; d < v->ul_NbDesc; d++)
        {
            const AI_tdst_VarDesc& desc = v->pst_Desc.Get()[d];
            if (!(desc.uw_Flags & AI_C_VarFlag_Save))
                continue;
            const uint32_t typeId = m->c_Translated ? AI_ul_TypeId(desc.uw_Type) : desc.uw_Type;
            const uint64_t size = AI_ull_VarStorage(&desc, typeId);
            const uint32_t offset = static_cast<uint32_t>(desc.i_Offset);
            if (size == 0 || uint64_t(offset) + size > v->ul_BufferSize || at + size > AI_C_SaveVarsSize)
            {
                PCLog_Printf("[Error] Saved script variables do not fit the save buffer\n");
                return false;
            }
            const uint32_t dims = desc.ul_CountWord == 1 ? 0 : AI_ul_Dimensions(desc.ul_CountWord);
            if (pass == 1)
                f(at, SavedVar{offset, static_cast<uint32_t>(size), dims, typeId, AI_ul_Elements(desc.ul_CountWord)});
            at += static_cast<uint32_t>(size);
        }
    }
    return true;
}
} // namespace

bool AI_SaveBufferStoreVars(const AI_tdst_Instance* universe)
{
    char* buffer = universe->pc_VarsBuffer;
    return ForEachSaved(universe,
                        [&](uint32_t at, const SavedVar& s)
                        {
                            char* to = reinterpret_cast<char*>(AI_SaveBuffer.auc_Vars) + at;
                            std::memcpy(to, buffer + s.ul_Offset, s.ul_Size);
                            ConvertReferences(s.ul_TypeId, to + 4 * s.ul_Dims, s.ul_Elements, true);
                        });
}

bool AI_SaveBufferLoadVars(AI_tdst_Instance* universe)
{
    char* buffer = universe->pc_VarsBuffer;
    return ForEachSaved(universe,
                        [&](uint32_t at, const SavedVar& s)
                        {
                            char* to = buffer + s.ul_Offset;
                            std::memcpy(to, AI_SaveBuffer.auc_Vars + at, s.ul_Size);
                            ConvertReferences(s.ul_TypeId, to + 4 * s.ul_Dims, s.ul_Elements, false);
                        });
}
