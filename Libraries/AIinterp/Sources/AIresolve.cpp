// Keys in nodes and variables turned into addresses and handles, and node
// ids into link-table positions.
#include "AIdynfunc.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "BIGfat.h"
#include "LOAdefs.h"
#include "OBJload.h"
#include "PCApp.h"
#include "PCLog.h"
#include "SOUNDbinding.h"

// Turns file keys into the addresses or handles that running scripts use, and link ids into table
// positions, both in function nodes and in variable buffers. AI_ResolveReference settles one value
// by its type; the other routines walk nodes or array elements and write its result back in place.
// The rewriting must happen once per node or descriptor, since a result would be misread as a key
// or id. AI_TranslateModelNodes marks functions for this, while AI_ResolveVarsReferences relies on
// its caller's translate argument.
#define AIRESOLVE_SOURCE "Libraries/AIinterp/Sources/AIresolve.cpp"

namespace
{
// Categories whose parameter is not an id of the link table.
bool AI_HasNoParamId(uint8_t category)
{
    switch (category)
    {
    case 16:
    case 17:
    case 18:
    case 24:
    case 27:
    case 28:
    case 29:
        return true;
    default:
        return false;
    }
}

// The reader a reference of the type must have been made by; null for any.
LOA_tdpfnul_CallbackLoad ReaderOf(uint32_t typeId)
{
    switch (typeId)
    {
    case AI_C_Type_Object:
        return OBJ_ReadGao;
    case AI_C_Type_Model:
        return AI_ul_CallbackLoadModel;
    case AI_C_Type_Function:
        return AI_ul_CallbackLoadFunction;
    default:
        return nullptr;
    }
}
} // namespace

bool AI_IsReferenceType(uint32_t typeId)
{
    return typeId == AI_C_Type_Function || typeId == AI_C_Type_Object || typeId == AI_C_Type_Model ||
           typeId == AI_C_Type_Resource || typeId == AI_C_Type_SoundEvent;
}

uint32_t AI_ResolveIfReference(uint32_t typeId, uint32_t value)
{
    return AI_IsReferenceType(typeId) ? AI_ResolveReference(typeId, value) : value;
}

uint32_t AI_ResolveReference(uint32_t typeId, uint32_t value)
{
    if (value == 0)
        return 0;
    // Object values 1 and 2 are not keys and must not reach the key lookup; saving passes them
    // through unchanged as well.
    if (typeId == AI_C_Type_Object && (value == 1 || value == 2))
        return value;
    if (typeId == AI_C_Type_SoundEvent)
    {
        if (!SOUND_gb_SoundOn || SOUND_gb_SoundDisabled)
            return value;
        // Tested before the range check below, which would otherwise take this value for editor id
        // 0x0FFFFFFF.
        if (value == 0xFFFFFFFFu)
            return 0;
        // Only values from 0xF0000000 up carry an editor id, in their low 28 bits: 0xF0000123
        // holds id 0x123. Anything lower is kept as it is.
        if (value <= 0xEFFFFFFFu)
            return value;
        if (SOUND_gb_EditorIdMode)
            return value & 0x0FFFFFFFu;
        const uint32_t handle = SND_fn_hGetSoundEventHandleFromEditorId(value & 0x0FFFFFFFu);
        return handle ? handle : value;
    }
    // A key the bigfile lacks, a file not loaded or one of another kind is
    // none: a script must never take a key for an address. A function's key
    // alone stands for itself (its compiled routine has no file).
    const uint32_t position = BIG_KeyToPos(value);
    if (position == 0xFFFFFFFFu)
        return typeId == AI_C_Type_Function ? value : 0;
    const uint32_t address = LOA_GetLoadedAddress(position);
    if (address == LOA_C_NotLoaded)
        return 0;
    // Resources have no reader in ReaderOf, so for them the kind of file is not checked.
    if (LOA_tdpfnul_CallbackLoad reader = ReaderOf(typeId); reader && LOA_b_BuiltByOther(position, reader))
        return 0;
    return address;
}

uint32_t AI_ResolveVarReference(uint32_t typeId, uint32_t value)
{
    const uint32_t resolved = AI_ResolveReference(typeId, value);
    // An empty reference also resolves to 0, but it is no error and stays out of the log.
    if (resolved == 0 && value != 0)
        PCLog_Printf("[Error] Key %x of a script variable names no loaded file of its type: none\n", value);
    return resolved;
}

void AI_TranslateFunctionNodes(AI_tdst_Node* nodes, AI_tdst_Function* f)
{
    // The end node stops the walk before it is translated, so its category keeps the value the run
    // loop tests for.
    for (AI_tdst_Node* n = nodes; n->c_Category != AI_C_Category_End; n++)
    {
        if (n->c_Category == 1)
        {
            const uint32_t type = static_cast<uint16_t>(n->w_Param);
            // A string's parameter is an offset into the function's local data and becomes an
            // address: base 0x1000 and offset 0x40 give 0x1040. Without a function there is no
            // base, and the offset stays.
            if (type == AI_C_Type_String && f)
                n->l_Param = static_cast<int32_t>(host::Addr32(f->pc_LocalData.Get()) + n->l_Param);
            else if (AI_IsReferenceType(type))
                n->l_Param = static_cast<int32_t>(AI_ResolveReference(type, static_cast<uint32_t>(n->l_Param)));
        }
        else if (n->c_Category == 27 && f)
        {
            if (n->w_Param < 0)
                PCApp_Assert(1, AIRESOLVE_SOURCE, __LINE__, "0", "Invalid AI Node. See an engineer", nullptr, 1);
            AI_PushDynAINode(1, n);
        }
        else if (n->c_Category == 28 && f)
            AI_PushDynAINode(0, n);
        // The ids are replaced last because the tests above, and this one, compare the category
        // and parameter as ids. The category goes after the parameter for the same reason.
        if (!AI_HasNoParamId(n->c_Category))
            n->w_Param = AI_w_IdToIndex(static_cast<uint16_t>(n->w_Param));
        n->c_Category = static_cast<uint8_t>(AI_w_IdToIndex(n->c_Category));
    }
}

void AI_TranslateModelNodes(AI_tdst_Model* m)
{
    for (uint32_t i = 0; i < m->ul_NbFunctions; i++)
    {
        AI_tdst_Function* f = m->ppst_Functions.Get()[i];
        // The mark sits on the function's first node. A second translation would add the string
        // base twice and look up positions as if they were ids.
        if (!f || !f->pst_Nodes || (f->pst_Nodes->c_Flags & AI_C_NodeFlag_Translated))
            continue;
        f->pst_Nodes->c_Flags |= AI_C_NodeFlag_Translated;
        AI_TranslateFunctionNodes(f->pst_Nodes, f);
    }
}

void AI_ResolveVarsReferences(char* buffer, uint32_t size, AI_tdst_VarDesc* desc, uint32_t count, bool translate)
{
    for (uint32_t d = 0; d < count; d++)
    {
        // With translate set, the descriptors still hold type ids, which are swapped for positions
        // at the end of each round. Without it they hold positions already, and the id is looked
        // up from them.
        const uint32_t typeId = translate ? desc[d].uw_Type : AI_ul_TypeId(desc[d].uw_Type);
        if (AI_IsReferenceType(typeId))
        {
            // A count word of 1 is a single value with no dimension words. Otherwise the elements
            // follow one word per dimension: a two-dimensional array at offset 16 has its first
            // element at 24.
            const uint32_t dims = desc[d].ul_CountWord == 1 ? 0 : AI_ul_Dimensions(desc[d].ul_CountWord);
            // Kept in 64 bits so that a bad offset cannot wrap into the buffer: -4 becomes
            // 4294967292, and the bound in the loop then fails at the first element.
            const uint64_t start = uint64_t(static_cast<uint32_t>(desc[d].i_Offset)) + 4ull * dims;
            const uint32_t elements = AI_ul_Elements(desc[d].ul_CountWord);
            // Offsets come from the file: elements outside the buffer are left alone.
            for (uint32_t e = 0; e < elements && start + 4ull * e + 4 <= size; e++)
            {
                uint32_t* p = reinterpret_cast<uint32_t*>(buffer + start + 4ull * e);
                *p = AI_ResolveVarReference(typeId, *p);
            }
        }
        if (translate)
            desc[d].uw_Type = static_cast<uint16_t>(AI_w_IdToIndex(typeId));
    }
}
