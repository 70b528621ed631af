// Visual, material-layer and colour built-ins: private and shared
// materials, material colours and flags, layer switches, modes, values and
// texture coordinates, the geometry's sub-material, and packed colours.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_list.h"

#include "BIGfat.h"
#include "CLRops.h"
#include "GEOmetric/GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "MATstruct.h"
#include "OBJstruct.h"
#include "TEXlist.h"
#include "VISstruct.h"

#include <algorithm>

namespace
{
// Edits and reads the materials, layers and packed colours that scripts refer to by plain
// integers. NameMaterial turns such an integer into a material, either a loaded resource or one
// belonging to the object's visual; Single narrows that to one plain material, and
// AI_GROMaterialLayer goes on to a layer. What cannot be found is left alone by the setters.
// Changes are made in the material itself, so each visual sharing it shows them, unless
// AI_GROCloneMaterial has given the object its own copy first.
constexpr uint32_t c_KeyBits = 0xFF000000u;

bool IsMulti(const GOBJ_tdst_Object* o)
{
    return o && GOBJ_ul_GetType(o) == GOBJ_C_Type_MultiMaterial;
}

// The material an argument names and the sub-material it chose.
struct Named
{
    // Borrowed without adding a reference; null when nothing was found.
    GOBJ_tdst_Object* Material;
    // Chosen only within a visual's multi-material; 0 in all other cases.
    int32_t Sub;
};

// Any bit in the top byte marks m as a resource key, and the object is then not used. Small
// negative numbers have those bits set too, so they count as keys, and what reaches the modulo
// below lies between 0 and 0x00FFFFFF.
Named NameMaterial(OBJ_tdst_GameObject* o, int32_t m)
{
    if (static_cast<uint32_t>(m) & c_KeyBits)
        return {AI_GROLoadedGraphicObject(static_cast<uint32_t>(m)), 0};
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* material = v ? v->pst_Material.Get() : nullptr;
    if (!IsMulti(material))
        return {material, 0};
    const int32_t count = reinterpret_cast<MTL_tdst_MultiMaterial*>(material)->l_NbMaterials;
    // Indexes wrap round: 5 in a multi-material of three picks 2. An empty one gives no material,
    // which also avoids a modulo by 0.
    return count > 0 ? Named{material, m % count} : Named{nullptr, 0};
}

// A key's multi-material gives its first sub-material.
MTL_tdst_Material* Single(OBJ_tdst_GameObject* o, int32_t m)
{
    const Named n = NameMaterial(o, m);
    GOBJ_tdst_Object* s = GOBJ_GetSubMaterial(n.Material, n.Sub);
    // The type is checked before the cast, since a key may name a graphic object that is not a
    // material.
    return s && GOBJ_ul_GetType(s) == GOBJ_C_Type_Material ? reinterpret_cast<MTL_tdst_Material*>(s) : nullptr;
}

int32_t AI_GROGetMaterialColor(OBJ_tdst_GameObject* o, int32_t m)
{
    const MTL_tdst_Material* s = Single(o, m);
    // 0 stands for no material but is also a possible colour, so the caller cannot tell the two
    // apart.
    return s ? static_cast<int32_t>(s->ul_Color) : 0;
}

// Three names for the same colour word.
void AI_GROSetMaterialColorB(OBJ_tdst_GameObject* o, int32_t colour, int32_t m)
{
    AI_GROSetMaterialColor(o, colour, m);
}

void AI_GROSetMaterialColorC(OBJ_tdst_GameObject* o, int32_t colour, int32_t m)
{
    AI_GROSetMaterialColor(o, colour, m);
}

int32_t AI_GROGetMaterialColorB(OBJ_tdst_GameObject* o, int32_t m)
{
    return AI_GROGetMaterialColor(o, m);
}

int32_t AI_GROGetMaterialColorC(OBJ_tdst_GameObject* o, int32_t m)
{
    return AI_GROGetMaterialColor(o, m);
}

void AI_GROChangeMaterialFlags(OBJ_tdst_GameObject* o, int32_t m, int32_t set, int32_t clear)
{
    // Sets first and clears second, so a bit given in both masks ends up cleared: flags 1 with set
    // 6 and clear 4 become 3. AI_GROChangeLayerFlags works the other way round.
    if (MTL_tdst_Material* s = Single(o, m))
        s->ul_Flags = (s->ul_Flags | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear);
}

int32_t AI_GROGetMaterialFlags(OBJ_tdst_GameObject* o, int32_t m)
{
    const MTL_tdst_Material* s = Single(o, m);
    return s ? static_cast<int32_t>(s->ul_Flags) : 0;
}

// The stored bit means disabled, so switching on clears it. A null layer is accepted, which lets
// callers pass a lookup result straight in.
void EnableLayer(MTL_tdst_Layer* l, int32_t on)
{
    if (!l)
        return;
    if (on)
        l->ul_Flags &= ~MTL_C_Layer_Disabled;
    else
        l->ul_Flags |= MTL_C_Layer_Disabled;
}

void AI_GROEnableSubMaterialLayer(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t sub, int32_t on)
{
    // A negative sub becomes 0 here; passed on as it is, it would make AI_GROMaterialLayer use the
    // sub-material chosen by m.
    EnableLayer(AI_GROMaterialLayer(o, m, layer, std::max(sub, 0)), on);
}

void AI_GROChangeLayerFlags(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t set, int32_t clear)
{
    // Clears first and sets second, so a bit in both masks ends up set: flags 1 with set 6 and
    // clear 4 become 7.
    if (MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer))
        l->ul_Flags = (l->ul_Flags & ~static_cast<uint32_t>(clear)) | static_cast<uint32_t>(set);
}

int32_t AI_GROGetLayerMode(OBJ_tdst_GameObject* o, int32_t m, int32_t layer)
{
    const MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer);
    // The mode is the top five bits of the 16-bit word, given back as a multiple of 8 from 0 to
    // 248.
    return l ? (l->uw_GenParams >> 11) * 8 : 0;
}

// The byte value lives in the top byte of the animation word.
int32_t AI_GROGetLayerValue(OBJ_tdst_GameObject* o, int32_t m, int32_t layer)
{
    const MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer);
    return l ? static_cast<int32_t>(l->ul_Anim >> 24) : 0;
}

int32_t AI_GROGetLayerTexture(OBJ_tdst_GameObject* o, int32_t m, int32_t layer)
{
    const MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer);
    // A negative index means the layer has no texture and must not be looked up.
    const TEX_tdst_TextureRecord* t = l && l->w_Texture >= 0 ? TEX_GetTexture(l->w_Texture) : nullptr;
    return static_cast<int32_t>(host::Addr32(t));
}

// Even parameters act on U and odd ones on V: 0 and 1 set the scale, 2 and 3 a fixed offset, 4 and
// 5 a scroll. 6 sets a fixed rotation and 7 a rotation speed; these two concern the layer as a
// whole. Other numbers change nothing.
void AI_GROSetLayerUV(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t parameter, float value)
{
    MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer);
    if (!l)
        return;
    uint32_t* word = parameter % 2 == 0 ? &l->ul_UWord : &l->ul_VWord;
    const uint32_t scroll = parameter % 2 == 0 ? MTL_C_Layer_ScrollU : MTL_C_Layer_ScrollV;
    switch (parameter)
    {
    case 0:
    case 1:
        MTL_SetLayerUVScale(word, value);
        break;
    case 2:
    case 3:
        MTL_SetLayerUVOffset(word, value);
        // Fixed offset and scroll are stored in the same place in the word, and this flag decides
        // which is meant. It must therefore change together with the value.
        l->ul_Flags &= ~scroll;
        break;
    case 4:
    case 5:
        MTL_SetLayerUVOffset(word, value);
        l->ul_Flags |= scroll;
        break;
    case 6:
        // The turning is stopped first, so that the angle set next stays put.
        l->ul_Anim &= ~MTL_C_Anim_Rotating;
        MTL_SetLayerUVRotation(&l->ul_UWord, &l->ul_VWord, value);
        break;
    case 7:
        // The old speed bits are removed before the new ones go in, or the two would mix. The
        // value loses its fraction first, so 12.7 is stored as 12.
        l->ul_Anim = (l->ul_Anim & ~MTL_C_Anim_Speed) | MTL_C_Anim_Rotating |
                     (static_cast<uint32_t>(static_cast<int32_t>(value)) & MTL_C_Anim_Speed);
        break;
    default:
        break;
    }
}

float AI_GROGetLayerUV(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t parameter)
{
    MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer);
    if (!l)
        return 0.0f;
    const uint32_t word = parameter % 2 == 0 ? l->ul_UWord : l->ul_VWord;
    switch (parameter)
    {
    case 0:
    case 1:
        return MTL_GetLayerUVScale(word);
    case 2:
    case 3:
    {
        float matrix[6];
        MTL_ComputeLayerUVMatrix(l, matrix);
        // Parameters 2 and 3 read entries 4 and 5, the offset part of the computed matrix, whereas
        // 4 and 5 below return the offset stored in the word.
        return matrix[parameter + 2];
    }
    case 4:
    case 5:
        return MTL_GetLayerUVOffset(word);
    case 6:
        return MTL_GetLayerUVRotation(l->ul_UWord, l->ul_VWord);
    case 7:
        return static_cast<float>(l->ul_Anim & MTL_C_Anim_Speed);
    default:
        return 0.0f;
    }
}

// Changes only the geometry's first element, and only when the visual has both a multi-material
// and a geometry object. The index wraps by the number of materials, so 4 of three picks 1.
void AI_GROSetGeometryMaterialIndex(OBJ_tdst_GameObject* o, int32_t index)
{
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    // These type checks must come before the casts below, which read fields that other graphic
    // objects need not have.
    if (!v || index < 0 || !IsMulti(v->pst_Material.Get()) || !v->pst_Object ||
        GOBJ_ul_GetType(v->pst_Object.Get()) != GOBJ_C_Type_Geometry)
        return;
    const int32_t count = reinterpret_cast<MTL_tdst_MultiMaterial*>(v->pst_Material.Get())->l_NbMaterials;
    auto* geometry = reinterpret_cast<GEO_tdst_Object*>(v->pst_Object.Get());
    if (count > 0 && geometry->l_NbElements > 0 && geometry->dst_Element)
        geometry->dst_Element->l_SubMaterial = index % count;
}

int32_t AI_GROColorComponent0(int32_t c)
{
    return c & 0xFF;
}

int32_t AI_GROColorComponent1(int32_t c)
{
    // Masking after the shift drops the higher bytes and any copies of the sign bit: 0x00332211
    // gives 0x22.
    return (c >> 8) & 0xFF;
}

int32_t AI_GROColorComponent2(int32_t c)
{
    return (c >> 16) & 0xFF;
}

// The fourth component always reads 0.
int32_t AI_GROColorComponent3(int32_t)
{
    return 0;
}

void AI_GROStubDrop3(int32_t, int32_t, int32_t) {}

int32_t AI_GROBlendColors(int32_t a, int32_t b, float t)
{
    // t is held between 0 and 1, so the blend does not run past either colour.
    return static_cast<int32_t>(
        CLR_Blend(static_cast<uint32_t>(a), static_cast<uint32_t>(b), std::clamp(t, 0.0f, 1.0f)));
}

int32_t AI_GROOpaqueBlack()
{
    return static_cast<int32_t>(0xFF000000u);
}
} // namespace

GOBJ_tdst_Object* AI_GROLoadedGraphicObject(uint32_t key)
{
    // A key leads to a position in the big file, and that position to the address of the loaded
    // record; either step can fail.
    const uint32_t position = BIG_KeyToPos(key);
    if (position == 0xFFFFFFFFu)
        return nullptr;
    const uint32_t address = LOA_GetLoadedAddress(position);
    // Both 0 and all bits set mean that nothing usable is loaded there.
    if (!address || address == 0xFFFFFFFFu)
        return nullptr;
    // A key may name any resource: only a record that starts with a row of
    // the type table is a graphic object.
    auto* o = host::FromAddr32<GOBJ_tdst_Object>(address);
    const GOBJ_tdst_TypeRow* row = o->pst_Type.Get();
    return row >= GOBJ_TypeTable && row < GOBJ_TypeTable + GOBJ_C_NbTypes ? o : nullptr;
}

// A sub of 0 or more overrides the sub-material that m selected; a negative one keeps it. The
// result stays null when no layer is found.
MTL_tdst_Layer* AI_GROMaterialLayer(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t sub)
{
    const Named n = NameMaterial(o, m);
    MTL_tdst_Layer* l = nullptr;
    MTL_GetLayer(n.Material, sub >= 0 ? sub : n.Sub, layer, &l);
    return l;
}

void AI_GROCloneMaterial(OBJ_tdst_GameObject* o)
{
    VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    if (!v || !v->pst_Material)
        return;
    GOBJ_tdst_Object* copy = MTL_DuplicateDeep(v->pst_Material.Get());
    // A failed copy leaves the visual with the material it had.
    if (!copy)
        return;
    // The visual's hold on the copy is counted before the old material is given up and the pointer
    // replaced.
    GOBJ_AddRef(copy);
    GOBJ_Release(v->pst_Material.Get());
    v->pst_Material = copy;
}

void AI_GROShareMaterial(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    const VIS_tdst_Visual* s = source ? OBJ_pst_GetVisual(source) : nullptr;
    if (!v || !s)
        return;
    // The reference is taken first: the two may already share it.
    GOBJ_tdst_Object* material = GOBJ_AddRef(s->pst_Material.Get());
    GOBJ_Release(v->pst_Material.Get());
    // From here on both objects show the same material, so a change made through one is seen on
    // the other.
    v->pst_Material = material;
}

void AI_GROSetMaterialColor(OBJ_tdst_GameObject* o, int32_t colour, int32_t m)
{
    if (MTL_tdst_Material* s = Single(o, m))
        s->ul_Color = static_cast<uint32_t>(colour);
}

void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t on)
{
    EnableLayer(AI_GROMaterialLayer(o, m, layer), on);
}

void AI_GROSetLayerMode(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t mode)
{
    // Only bits 3 to 7 of the mode are kept and the lower eleven bits of the word stay as they
    // were. A mode of 43 is stored as 40, which AI_GROGetLayerMode then returns.
    if (MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer))
        l->uw_GenParams = static_cast<uint16_t>((l->uw_GenParams & 0x07FFu) | ((mode & 0xF8u) << 8));
}

void AI_GROSetLayerValue(OBJ_tdst_GameObject* o, int32_t m, int32_t layer, int32_t value)
{
    // The other 24 bits of the word hold the rotation settings among others and must survive. The
    // value is cut to one byte, so 300 becomes 44.
    if (MTL_tdst_Layer* l = AI_GROMaterialLayer(o, m, layer))
        l->ul_Anim = (l->ul_Anim & 0x00FFFFFFu) | (static_cast<uint32_t>(value & 0xFF) << 24);
}

// Puts c0 in the lowest byte and c3 in the highest, each cut to eight bits: 0x11, 0x22, 0x33 and
// 0xFF give 0xFF332211.
int32_t AI_GROPackColor(int32_t c0, int32_t c1, int32_t c2, int32_t c3)
{
    return static_cast<int32_t>((c0 & 0xFFu) | (c1 & 0xFFu) << 8 | (c2 & 0xFFu) << 16 |
                                static_cast<uint32_t>(c3 & 0xFF) << 24);
}

// Comes last because the evaluators need the direct forms above, including those private to this
// file.
AI_FUNCTIONS_GRO(AI_DEFINE_EVALUATOR, AI_NO_ROW)
