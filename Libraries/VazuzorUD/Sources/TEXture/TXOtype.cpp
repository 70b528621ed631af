// Type 10: create, load and release of text objects, their registration and
// the font context object.
#include "TXOedit.h"
#include "TXOfont.h"
#include "TXOprivate.h"
#include "TXOstruct.h"
#include "TXOvars.h"

#include "LOAcursor.h"
#include "MATerial/MATstruct.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TEXprivate.h"
#include "VISstruct.h"

#include <algorithm>

namespace
{
OBJ_tdst_GameObject* s_pst_FontContext = nullptr;
// Letters are addressed by 16-bit fields: a text object holds no more.
constexpr uint32_t MaxLetters = 0xFFFF;

void MarkTextures(GOBJ_tdst_Object*, uint8_t* marks, GOBJ_tdst_Object* material)
{
    MTL_MarkUsedTextures(material, marks);
}

void Reinit(GOBJ_tdst_Object* o)
{
    // The cast relies on st_Header being the first member of the text object, as does the pointer
    // that TXO_Load returns.
    TXO_ClearStrings(reinterpret_cast<TXO_tdst_TextObject*>(o));
}
} // namespace

GOBJ_tdst_Object* TXO_Load(GOBJ_tdst_Object*, LOA_tdst_Cursor* cursor, WOR_tdst_World*, uint32_t)
{
    TXO_tdst_TextObject* t = TXO_Create();
    // The cursor supplies only a letter count here, and the letters themselves start zeroed. A
    // stored count of 70000 is cut to 65535, and a count of 0 leaves dst_Letters null.
    const uint32_t count = std::min(LOA_Cursor_Long(cursor), MaxLetters);
    if (count)
    {
        t->dst_Letters = static_cast<TXO_tdst_Letter*>(TEX_p_AllocZero(count * sizeof(TXO_tdst_Letter)));
        t->ul_NbLetters = count;
    }
    return &t->st_Header;
}

uint32_t TXO_PreDraw(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return 1;
}

TXO_tdst_TextObject* TXO_Create()
{
    auto* t = static_cast<TXO_tdst_TextObject*>(TEX_p_AllocZero(sizeof(TXO_tdst_TextObject)));
    GOBJ_Init(&t->st_Header, GOBJ_C_Type_Text);
    // TXO_ClearStrings fills uc_NbStrings entries, so this count must match the size of the array
    // allocated below.
    t->uc_NbStrings = TXO_C_StringCapacity;
    t->uc_NbEffectsMax = TXO_C_EffectCapacity;
    // -1 marks the font cache as empty; TXO_GetFont looks a font up once another number is asked
    // for.
    t->w_FontNumber = -1;
    t->w_XScale = 640;
    t->w_YScale = 480;
    t->dst_Strings = static_cast<TXO_tdst_String*>(TEX_p_AllocZero(TXO_C_StringCapacity * sizeof(TXO_tdst_String)));
    return t;
}

void TXO_Release(GOBJ_tdst_Object* o)
{
    if (!o || GOBJ_ul_GetType(o) != GOBJ_C_Type_Text)
        return;
    auto* t = reinterpret_cast<TXO_tdst_TextObject*>(o);
    // The buffers go only with the last reference. While others remain, the object keeps its
    // letters, strings and quads, and just the default release below runs.
    if (t->st_Header.l_RefCount <= 1)
    {
        nok::Free(t->dst_Letters.Get());
        nok::Free(t->dst_Strings.Get());
        nok::Free(t->dl_Quads.Get());
        t->dst_Letters = nullptr;
        t->dst_Strings = nullptr;
        t->dl_Quads = nullptr;
        t->ul_NbLetters = 0;
    }
    GOBJ_DefaultRelease(o);
}

// Empties the strings in place: the array and its capacity stay, so the object can be refilled
// without allocating. The letters are not touched.
void TXO_ClearStrings(TXO_tdst_TextObject* t)
{
    if (!t)
        return;
    if (t->dst_Strings)
        std::fill_n(t->dst_Strings.Get(), t->uc_NbStrings, TXO_tdst_String{});
    t->uc_NbEffects = 0;
}

void TXO_ClearObjectStrings(const OBJ_tdst_GameObject* object)
{
    TXO_ClearStrings(TXO_GetTextObject(object));
}

void TXO_RegisterType()
{
    GOBJ_tdst_TypeRow& r = GOBJ_TypeTable[GOBJ_C_Type_Text];
    r.pfn_Load = TXO_Load;
    r.pfn_Release = TXO_Release;
    r.pfn_MarkTextures = MarkTextures;
    r.pfn_PreDraw = TXO_PreDraw;
    r.pfn_Draw = TXO_Draw;
    r.pfn_Reinit = Reinit;
    // Registration also empties the text variables, so values set before it are lost.
    TXO_ClearTextVariables();
}

void GOBJ_RegisterText()
{
    TXO_RegisterType();
}

// Creates the object on first use and hands out the same one until TXO_CloseFontContext drops it;
// the next call then builds a new one, whose material has to be set again.
OBJ_tdst_GameObject* TXO_pst_FontContext()
{
    if (!s_pst_FontContext)
    {
        s_pst_FontContext = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(s_pst_FontContext);
        v->ul_DrawMask = (v->ul_DrawMask & ~0x10000u) | 0x800u;
    }
    return s_pst_FontContext;
}

void TXO_CloseFontContext()
{
    if (!s_pst_FontContext)
        return;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(s_pst_FontContext);
    // The visual only borrows the material and the drawn geometry.
    v->pst_Material = nullptr;
    v->pst_Object = nullptr;
    // Both borrowed pointers must be null by now, so that the removal finds nothing belonging to
    // others on the visual.
    OBJ_GameObject_Remove(s_pst_FontContext, 0);
    s_pst_FontContext = nullptr;
}

// Lends the object's material to the font context without adding a reference, so the material must
// outlive its use there. A null object, or one without a visual, clears it.
void TXO_SetFontContextMaterial(const OBJ_tdst_GameObject* object)
{
    const VIS_tdst_Visual* source = object ? OBJ_pst_GetVisual(object) : nullptr;
    OBJ_pst_GetVisual(TXO_pst_FontContext())->pst_Material = source ? source->pst_Material.Get() : nullptr;
}

// The cache is keyed by font number alone. After the context material changes, asking for the same
// number still gives the earlier font until TXO_ResetFontCache is called on the text object.
TXO_tdst_Font* TXO_GetFont(TXO_tdst_TextObject* t, int32_t font)
{
    if (t->w_FontNumber == font)
        return t->pst_Font;
    t->w_FontNumber = static_cast<int16_t>(font);
    t->pst_Font = TXO_GetFontOfMaterial(OBJ_pst_GetVisual(TXO_pst_FontContext())->pst_Material, font);
    return t->pst_Font;
}

void TXO_ResetFontCache(TXO_tdst_TextObject* t)
{
    t->w_FontNumber = -1;
    t->pst_Font = nullptr;
}
