// Light records: creation, loading of every version, release.
#include <cstring>

#include "BIGread.h"
#include "CLRops.h"
#include "LGTstruct.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "TEXture/TEXprivate.h"

namespace
{
// These defaults apply only to lights made by LGT_Create; LGT_Load fills the fields from its data
// instead.
void LGT_Init(LGT_tdst_Light* l)
{
    l->ul_Flags = 0x200100u;
    l->ul_Color = 0xFFFFFFu;
    l->f_Near = 2.0f;
    l->f_Far = 5.0f;
    l->f_Factor1 = 0.1f;
    l->f_Factor2 = 0.2f;
    l->f_Factor3 = 1.0f;
    l->ul_RunTime = 0;
}

LGT_tdst_Light* LGT_New()
{
    auto* l = static_cast<LGT_tdst_Light*>(TEX_p_AllocZero(sizeof(LGT_tdst_Light)));
    GOBJ_Init(&l->st_Header, GOBJ_C_Type_Light);
    return l;
}

// Only lights of the objects kind own lists. The handles are released before the array that holds
// them is freed, and the pointers are cleared so that a second call finds nothing.
void LGT_FreeLists(LGT_tdst_Light* l)
{
    if (LGT_ul_Kind(l) != LGT_C_Kind_Objects)
        return;
    if (LGT_tdst_ObjectList* o = l->pst_Objects)
    {
        for (uint32_t i = 0; i < o->ul_Count && i < LGT_C_MaxListEntries; i++)
            LOA_Handle_Release(o->apst_Handle[i]);
        nok::Free(o);
    }
    if (LGT_tdst_MatrixList* m = l->pst_Matrices)
        nok::Free(m);
    l->pst_Objects = nullptr;
    l->pst_Matrices = nullptr;
}

// A count past the eight entries, or entries past the resource's end, reject the light.
bool LGT_ListCountOk(LOA_tdst_Cursor* c, uint32_t count, uint64_t entrySize)
{
    if (count > LGT_C_MaxListEntries || count * entrySize > LOA_Cursor_Left(c))
        c->b_Short = true;
    return !c->b_Short;
}

bool LGT_ReadObjectList(LGT_tdst_Light* l, LOA_tdst_Cursor* c)
{
    const uint32_t count = LOA_Cursor_Long(c);
    // A key, a vector and an editor-only word whose size depends on the cursor, so the check
    // matches what the loop really consumes.
    const uint64_t entry = 4 + 12 + LOA_Cursor_FieldSize(4, LOA_ReadFlag_EditorOnly);
    if (!LGT_ListCountOk(c, count, entry))
        return false;
    if (count == 0)
        return true;
    auto* o = static_cast<LGT_tdst_ObjectList*>(TEX_p_AllocZero(sizeof(LGT_tdst_ObjectList)));
    l->pst_Objects = o;
    for (uint32_t i = 0; i < count; i++)
    {
        const uint32_t key = LOA_Cursor_Long(c);
        o->apst_Handle[i] = LOA_Handle_GetByKey(key);
        // Raised as soon as the handle is stored, so LGT_FreeLists releases exactly the handles
        // taken so far.
        o->ul_Count = i + 1;
        LOA_Cursor_Vector(c, &o->ast_Vector[i]);
        LOA_Cursor_Skip(c, 4, LOA_ReadFlag_EditorOnly);
    }
    return true;
}

bool LGT_ReadMatrixList(LGT_tdst_Light* l, LOA_tdst_Cursor* c)
{
    const uint32_t count = LOA_Cursor_Long(c);
    if (!LGT_ListCountOk(c, count, 24 + sizeof(MATH_tdst_Matrix)))
        return false;
    if (count == 0)
        return true;
    auto* m = static_cast<LGT_tdst_MatrixList*>(TEX_p_AllocZero(sizeof(LGT_tdst_MatrixList)));
    l->pst_Matrices = m;
    m->ul_Count = count;
    for (uint32_t i = 0; i < count; i++)
    {
        LOA_Cursor_Vector(c, &m->ast_Entry[i].st_A);
        LOA_Cursor_Vector(c, &m->ast_Entry[i].st_B);
        LOA_Cursor_Matrix(c, &m->ast_Matrix[i]);
    }
    return true;
}

// Reads the fields in stored order, with the version deciding which are present, and upgrades old
// values on the way. Failure returns null after freeing everything, which GOBJ_LoadCallback
// reports as 0.
GOBJ_tdst_Object* LGT_Load(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t version)
{
    LGT_tdst_Light* l = LGT_New();
    uint32_t flags = LOA_Cursor_Long(c);
    // Old flag bits are moved to their present places, and this step must precede the next.
    // Version 1 flags 0x9 become 0x200001 here and 0x200101 below.
    if (version < 2 && (flags & 0x8u))
        flags = (flags & ~0x8u) | 0x200000u;
    if (version < 3)
        flags = (flags & ~(0x60u | 0xFE00u | 0x80000u)) | 0x100u;
    l->ul_Flags = flags;
    l->ul_Color = LOA_Cursor_Long(c);
    // Colours before version 4 are halved: a channel of 200 becomes 100.
    if (version < 4)
        l->ul_Color = CLR_Blend(0, l->ul_Color, 0.5f);
    if (version >= 5)
        LOA_Cursor_Skip(c, 4, LOA_ReadFlag_EditorOnly);
    l->f_Near = LOA_Cursor_Float(c);
    l->f_Far = LOA_Cursor_Float(c);
    l->f_Factor1 = LOA_Cursor_Float(c);
    l->f_Factor2 = LOA_Cursor_Float(c);
    l->f_Factor3 = version >= 1 ? LOA_Cursor_Float(c) : 1.0f;
    // The editor-only word stands here up to version 5 and after the colour from version 5 on, so
    // version 5 has both.
    if (version < 6)
        LOA_Cursor_Skip(c, 4, LOA_ReadFlag_EditorOnly);
    if (LGT_ul_Kind(l) == LGT_C_Kind_Objects)
    {
        if (version < 7)
            l->f_Factor1 = 1.0f;
        l->pst_Objects = nullptr;
        l->pst_Matrices = nullptr;
        // The object list comes first in the data and the matrix list, added in version 9, follows
        // it, so the order of these tests is the reading order.
        if ((version >= 8 && !LGT_ReadObjectList(l, c)) || (version >= 9 && !LGT_ReadMatrixList(l, c)))
        {
            LGT_FreeLists(l);
            nok::Free(l);
            return nullptr;
        }
    }
    // Keeps a kind 0 light from having almost no falloff range: near 9.5 with far 10 becomes near
    // 7.5.
    if (LGT_ul_Kind(l) == 0 && l->f_Far - l->f_Near < 1.0f && l->f_Near > 0.75f * l->f_Far)
        l->f_Near = 0.75f * l->f_Far;
    if (c->b_Short)
    {
        LGT_FreeLists(l);
        nok::Free(l);
        return nullptr;
    }
    return &l->st_Header;
}

GOBJ_tdst_Object* LGT_CreateSlot(uint32_t)
{
    return &LGT_Create()->st_Header;
}

// Lights are never drawn: the pass only records that there are lights.
uint32_t LGT_PreDraw(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return 0x2;
}
} // namespace

LGT_tdst_Light* LGT_Create()
{
    LGT_tdst_Light* l = LGT_New();
    LGT_Init(l);
    return l;
}

void LGT_Release(GOBJ_tdst_Object* o)
{
    // A wrong type returns before the decrement, so its count is untouched. Otherwise a count of 0
    // or 1 destroys the light.
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_Light || o->l_RefCount-- > 1)
        return;
    LGT_FreeLists(reinterpret_cast<LGT_tdst_Light*>(o));
    LOA_DeleteAddress(host::Addr32(o));
    nok::Free(o);
}

// The distance is always written, 0 when the object is null or no light, so callers need not
// preset it.
int32_t LGT_GetKind(const GOBJ_tdst_Object* o, float* farDistance)
{
    *farDistance = 0.0f;
    if (!o || GOBJ_ul_GetType(o) != GOBJ_C_Type_Light)
        return -1;
    const auto* l = reinterpret_cast<const LGT_tdst_Light*>(o);
    *farDistance = l->f_Far;
    return static_cast<int32_t>(LGT_ul_Kind(l));
}

void GOBJ_RegisterLight()
{
    // The colour weight tables are filled here, so registering the types also makes
    // CLR_ScaleByTable usable.
    LGT_InitWeightTables();
    GOBJ_tdst_TypeRow* r = &GOBJ_TypeTable[GOBJ_C_Type_Light];
    r->pfn_Create = LGT_CreateSlot;
    r->pfn_Load = LGT_Load;
    r->pfn_Release = LGT_Release;
    r->pfn_PreDraw = LGT_PreDraw;
    r->pfn_Draw = nullptr;
}
