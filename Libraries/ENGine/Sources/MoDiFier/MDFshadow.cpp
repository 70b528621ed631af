// Shadow: the owner's state in the driver's shadow manager, the shadow
// settings it reads and the shadow texture; every instance sits in one list.
#include "DRVservices.h"
#include "LOAcursor.h"
#include "MDFglow.h"
#include "MDFprivate.h"
#include "OBJstruct.h"
#include "TEXlist.h"

namespace
{
// Keeps the settings of the shadow modifiers in a singly linked list and mirrors their owners in
// the shadow manager. Create puts a record at the head and Destroy takes it out, while Load fills
// the settings and exchanges the texture reference. The frame pass and the texture collection walk
// the same list, so a record must be out of it before its memory goes.
MDF_tdst_Shadow* g_pst_Shadows = nullptr;

// The start values of a shadow made without a source; a texture index of -1 means that no
// reference is held.
MDF_tdst_Shadow Defaults()
{
    MDF_tdst_Shadow s{};
    s.ul_Flags = 0x45184;
    s.ul_TextureKey = 0xFFFFFFFFu;
    s.f_ScaleA = s.f_ScaleB = 1.0f;
    s.l_TextureIndex = -1;
    s.f_Distance = 2.0f;
    s.f_ValueE = 1.0f;
    return s;
}

// The list links one way only, so the record in front has to be found by walking. A record that is
// not in the list changes nothing.
void Unlink(MDF_tdst_Shadow* s)
{
    if (g_pst_Shadows == s)
    {
        g_pst_Shadows = s->pst_Next.Get();
        return;
    }
    for (MDF_tdst_Shadow* p = g_pst_Shadows; p; p = p->pst_Next.Get())
        if (p->pst_Next.Get() == s)
        {
            p->pst_Next = s->pst_Next;
            return;
        }
}

bool OwnerActive(const OBJ_tdst_GameObject* o)
{
    return o && (o->ul_StatusFlags & OBJ_C_StatusFlag_Active) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
}
} // namespace

MDF_tdst_Shadow* MDF_pst_ShadowList()
{
    return g_pst_Shadows;
}

void MDF_Shadow_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_tdst_Shadow* s = MDF_NewData(source, Defaults());
    modifier->p_Data = s;
    // A copy takes over the texture index and needs a reference of its own, because Destroy
    // releases one for each instance.
    if (source && s->l_TextureIndex != -1)
        TEX_AddTextureRef(s->l_TextureIndex);
    s->pst_Owner = owner;
    // The state first: a shadow the manager has no room for stops there,
    // before the list holds it.
    ShadowMgr::CreateShadow(owner, s);
    s->pst_Next = g_pst_Shadows;
    g_pst_Shadows = s;
}

void MDF_Shadow_Destroy(MDF_tdst_Modifier* modifier)
{
    auto* s = static_cast<MDF_tdst_Shadow*>(modifier->p_Data);
    if (!s)
        return;
    if (s->l_TextureIndex != -1)
        TEX_ReleaseTexture(s->l_TextureIndex);
    Unlink(s);
    ShadowMgr::DestroyShadow(s->pst_Owner.Get());
    MDF_FreeDataAndClear(modifier);
}

uint32_t MDF_Shadow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* s = static_cast<MDF_tdst_Shadow*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    // Starting from the current record keeps what the file does not hold, such as the owner and
    // the list link, when the whole record is written back.
    MDF_tdst_Shadow r = *s;
    LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
    r.ul_Flags = LOA_Cursor_Long(cursor);
    r.ul_TextureKey = LOA_Cursor_Long(cursor);
    r.f_ScaleA = LOA_Cursor_Float(cursor);
    r.f_ScaleB = LOA_Cursor_Float(cursor);
    LOA_Cursor_Long(cursor);
    LOA_Cursor_Skip(cursor, 8, LOA_ReadFlag_EditorOnly);
    r.f_Distance = LOA_Cursor_Float(cursor);
    r.f_ValueC = LOA_Cursor_Float(cursor);
    r.ul_ValueD = LOA_Cursor_Long(cursor);
    LOA_Cursor_Vector(cursor, &r.st_Vector);
    r.f_ValueE = LOA_Cursor_Float(cursor);
    r.f_ValueF = LOA_Cursor_Float(cursor);
    r.uc_ValueG = LOA_Cursor_Char(cursor);
    LOA_Cursor_Skip(cursor, 3, LOA_ReadFlag_EditorOnly);
    // Nothing has changed so far: a short block leaves the settings and the texture reference as
    // they were.
    if (cursor->b_Short)
        return 0;
    r.ul_Flags &= ~0x40u;
    // A texture loaded before keeps its index; its reference counts this
    // shadow once more.
    if (s->l_TextureIndex != -1)
        TEX_ReleaseTexture(s->l_TextureIndex);
    r.l_TextureIndex = -1;
    // Both 0 and 0xFFFFFFFF stand for no texture, and the index then stays at -1.
    if (r.ul_TextureKey != 0 && r.ul_TextureKey != 0xFFFFFFFFu)
    {
        r.l_TextureIndex = TEX_AddTexture(r.ul_TextureKey, 0, 0);
        TEX_AddTextureRef(r.l_TextureIndex);
    }
    *s = r;
    // Measured from the cursor, since the editor-only parts do not take up bytes in every kind of
    // read.
    return before - LOA_Cursor_Left(cursor);
}

void MDF_Shadow_DrawAll()
{
    // Last frame's casters are forgotten: only owners active now cast.
    ShadowMgr::ClearFrameList();
    for (MDF_tdst_Shadow* s = g_pst_Shadows; s; s = s->pst_Next.Get())
        if (OwnerActive(s->pst_Owner.Get()) && (s->ul_Flags & MDF_C_Shadow_CastWhileActive))
            ShadowMgr::SetActive(s->pst_Owner.Get());
}

// Writes ones and clears nothing, so the map must be prepared by the caller and reach past the
// highest texture index in the list.
void MDF_Shadow_CollectTextures(uint8_t* textureMap)
{
    for (const MDF_tdst_Shadow* s = g_pst_Shadows; s; s = s->pst_Next.Get())
        if (s->l_TextureIndex >= 0)
            textureMap[s->l_TextureIndex] = 1;
}
