// Visual, material-layer and colour built-ins on objects whose visuals hold
// materials read from written resources: a single material with layers and
// a 4-way multi-material loaded by key; both call forms.
#include "AIfunctions_gro.h"
#include "BigFileWriter.h"
#include "BuiltinObjectSupport.h"
#include "GEOmetric/GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "MATstruct.h"
#include "MaterialWriter.h"
#include "TEXlist.h"
#include "TextureWriter.h"
#include "VISstruct.h"

namespace
{
using namespace bt;

// The keys of the four sub-materials run on from c_Single, 0x0F000110 to 0x0F000113, so c_Unloaded
// has to stay clear of that range.
constexpr uint32_t c_Multi = 0x0F000100;    // four sub-materials
constexpr uint32_t c_Single = 0x0F000110;   // sub-material 0 of the multi
constexpr uint32_t c_Unloaded = 0x0F000120; // in the bigfile, never loaded

// Only the multi-material is asked for by key; the four sub-materials come in through the keys it
// lists. Tests then reach a material by index through an object's visual, or by key through what
// the loader holds.
class BuiltinVisual : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        fix::BigFileWriter big;
        std::vector<uint32_t> keys;
        for (uint32_t i = 0; i < 4; i++)
        {
            fix::Material m;
            // Each sub-material gets a colour and flags of its own, so a wrong pick shows in the
            // value: colours 0x10101010, 0x20202020, 0x30303030 and 0x40404040, flags 0, 0x1000,
            // 0x2000 and 0x3000.
            m.colour = 0x10101010u * (i + 1);
            m.flags = 0x1000u * i;
            // Two layers: the first with mode 2 (16) and value 0x40.
            m.layers.push_back({0x1000, 0, 0x3F800000u, 0x3F800000u, 0x40000000u});
            // The second layer starts disabled, so that switching a layer on can be seen as well
            // as switching one off.
            m.layers.push_back({0, MTL_C_Layer_Disabled, 0, 0, 0});
            big.AddFile(c_Single + i, fix::GraphicObject(GOBJ_C_Type_Material, 6, fix::MaterialData(m, 6)));
            keys.push_back(c_Single + i);
        }
        big.AddFile(c_Multi, fix::GraphicObject(GOBJ_C_Type_MultiMaterial, 0, fix::MultiMaterialData(keys)));
        // No other resource names this key, so loading the multi-material leaves it out of memory.
        big.AddFile(c_Unloaded, fix::GraphicObject(GOBJ_C_Type_Material, 6, fix::MaterialData({}, 6)));
        Open(big);
        // A local is enough here: the slot is filled by the time LOA_Resolve returns and is read
        // right after it.
        uint32_t slot = 0;
        LOA_MakeFileRef(c_Multi, &slot, GOBJ_LoadCallback, LOA_C_MustExist);
        LOA_Resolve();
        m_Multi = host::FromAddr32<MTL_tdst_MultiMaterial>(slot);
        ASSERT_TRUE(m_Multi);
        ASSERT_EQ(m_Multi->l_NbMaterials, 4);
    }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        ObjectTest::TearDown();
    }

    // Reads the loaded multi-material, not the one an object shows. After a clone it therefore
    // still gives the shared original. The index is not checked and must be 0 to 3.
    MTL_tdst_Material* Sub(int32_t i) const { return m_Multi->dpst_Material[i].Get(); }

    // An object whose visual holds the material (one more reference).
    OBJ_tdst_GameObject* Showing(GOBJ_tdst_Object* material)
    {
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Visu);
        // The visual's pointer is written directly, so its reference has to be taken by hand here;
        // a test that counts references must also give it back by hand.
        OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(material);
        return o;
    }

    MTL_tdst_MultiMaterial* m_Multi = nullptr;
};

TEST_F(BuiltinVisual, ColoursOfPackedWords)
{
    OBJ_tdst_GameObject* o = Make();
    // The first argument lands in the lowest byte and the fourth in the highest. Only the low byte
    // of each counts: 0x144 goes in as 0x44.
    const int32_t packed = Get(o, 15100, {Int(0x11), Int(0x22), Int(0x33), Int(0x144)}).Int();
    EXPECT_EQ(static_cast<uint32_t>(packed), 0x44332211u);
    EXPECT_EQ(AI_GROPackColor(0x11, 0x22, 0x33, 0x44), packed);
    EXPECT_EQ(Get(o, 15101, {Int(packed)}).Int(), 0x11);
    EXPECT_EQ(Get(o, 15102, {Int(packed)}).Int(), 0x22);
    EXPECT_EQ(Get(o, 15103, {Int(packed)}).Int(), 0x33);
    EXPECT_EQ(Get(o, 15101, {Float(1.6f)}).Int(), 2) << "a float is rounded first";
    EXPECT_EQ(Get(o, 15104, {Int(packed)}).Int(), 0);
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 15107).Int()), 0xFF000000u);

    // Blending from all zeros to all ones makes each byte show the factor: 0.5 gives 127.5, cut to
    // 0x7F. Close to the ends the end colour itself is expected, where plain interpolation would
    // give 0xF9 for 0.98 and 0x05 for 0.02.
    const int32_t a = 0x00000000, b = static_cast<int32_t>(0xFFFFFFFFu);
    struct Case
    {
        float t;
        uint32_t expected;
    } blends[] = {{1.5f, 0xFFFFFFFFu}, {0.98f, 0xFFFFFFFFu}, {-1.0f, 0u}, {0.02f, 0u}, {0.5f, 0x7F7F7F7Fu}};
    for (const Case& c : blends)
        EXPECT_EQ(static_cast<uint32_t>(Get(o, 15105, {Int(a), Int(b), Float(c.t)}).Int()), c.expected) << c.t;
}

TEST_F(BuiltinVisual, MaterialColoursAndFlagsBySubMaterialAndKey)
{
    OBJ_tdst_GameObject* o = Showing(&m_Multi->st_Header);
    // 5 of 4 sub-materials: the second.
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 15001, {Int(5)}).Int()), 0x20202020u);
    // Each setter writes its own number as the colour, so a value left by the setter before it
    // cannot pass. Index 6 wraps to 6 % 4 = 2, the sub-material just written.
    for (uint32_t id : {15000u, 15002u, 15004u})
    {
        Call(o, id, {Int(static_cast<int32_t>(id)), Int(2)});
        EXPECT_EQ(Sub(2)->ul_Color, id);
        EXPECT_EQ(Get(o, 15003, {Int(2)}).Int(), static_cast<int32_t>(id));
        EXPECT_EQ(Get(o, 15005, {Int(6)}).Int(), static_cast<int32_t>(id));
    }
    AI_GROSetMaterialColor(o, 7, static_cast<int32_t>(c_Single + 3));
    EXPECT_EQ(Sub(3)->ul_Color, 7u) << "by key";
    AI_GROSetMaterialColor(o, 9, static_cast<int32_t>(c_Multi));
    EXPECT_EQ(Sub(0)->ul_Color, 9u) << "a key's multi-material: its first";

    // Sub-material 1 starts with flags 0x1000: setting 0x0F gives 0x100F, and clearing 0x1001
    // leaves 0x0E. The other order would leave 0x0F.
    Call(o, 15011, {Int(1), Int(0x0F), Int(0x1001)});
    EXPECT_EQ(Sub(1)->ul_Flags, 0x0Eu) << "set, then clear";
    EXPECT_EQ(Get(o, 15012, {Int(1)}).Int(), 0x0E);

    // An unloaded key, a key outside the bigfile, no visual: nothing, reads 0.
    OBJ_tdst_GameObject* plain = Make();
    for (int32_t m : {static_cast<int32_t>(c_Unloaded), 0x0F0FFFFF})
    {
        Call(o, 15000, {Int(1), Int(m)});
        Call(o, 15011, {Int(m), Int(-1), Int(0)});
        Call(o, 15008, {Int(m), Int(0), Int(0xF8)});
        EXPECT_EQ(Get(o, 15001, {Int(m)}).Int(), 0) << m;
        EXPECT_EQ(Get(o, 15012, {Int(m)}).Int(), 0) << m;
        EXPECT_EQ(Get(o, 15007, {Int(m), Int(0)}).Int(), 0) << m;
        EXPECT_EQ(Get(o, 15054, {Int(m), Int(0), Int(0)}).Float(), 0.0f) << m;
    }
    Call(plain, 15000, {Int(1), Int(0)});
    EXPECT_EQ(Get(plain, 15001, {Int(0)}).Int(), 0);
    // Taken as indices, the two bad keys would wrap to sub-materials 0 and 3. No sub-material
    // holds colour 1, so none of the ignored writes landed.
    for (int32_t i = 0; i < 4; i++)
        EXPECT_NE(Sub(i)->ul_Color, 1u) << i;
}

TEST_F(BuiltinVisual, LayerSwitchesModesAndValues)
{
    // The object shows sub-material 0 on its own, so the other sub-materials can be reached only
    // by key.
    OBJ_tdst_GameObject* o = Showing(&Sub(0)->st_Header);
    MTL_tdst_Layer* first = Sub(0)->pst_FirstLayer.Get();
    MTL_tdst_Layer* second = first->pst_Next.Get();

    Call(o, 15006, {Int(0), Int(1), Int(1)});
    EXPECT_FALSE(second->ul_Flags & MTL_C_Layer_Disabled);
    AI_GROEnableMaterialLayer(o, 0, 0, 0);
    EXPECT_TRUE(first->ul_Flags & MTL_C_Layer_Disabled);
    // The arguments are the key, layer 1, sub-material 2 and the switch. The object does not show
    // this material, and the same layer of sub-material 1 must stay disabled.
    Call(o, 15013, {Int(static_cast<int32_t>(c_Multi)), Int(1), Int(2), Int(1)});
    EXPECT_FALSE(Sub(2)->pst_FirstLayer->pst_Next->ul_Flags & MTL_C_Layer_Disabled);
    EXPECT_TRUE(Sub(1)->pst_FirstLayer->pst_Next->ul_Flags & MTL_C_Layer_Disabled);
    // The bits to set come before the bits to clear, but clearing is done first. Setting first
    // would wipe 0x30 again and leave 0.
    Call(o, 15055, {Int(0), Int(1), Int(0x30), Int(0x30 | MTL_C_Layer_Disabled)});
    EXPECT_EQ(second->ul_Flags, 0x30u) << "clear, then set";
    Call(o, 15006, {Int(0), Int(2), Int(0)}); // no third layer

    EXPECT_EQ(Get(o, 15007, {Int(0), Int(0)}).Int(), 16);
    // The mode sits in the bits from 11 up and is passed in steps of 8: 37 / 8 is stored as 4 and
    // reads back as 32.
    Call(o, 15008, {Int(0), Int(0), Int(37)});
    EXPECT_EQ(first->uw_GenParams >> 11, 4);
    EXPECT_EQ(Get(o, 15007, {Int(0), Int(0)}).Int(), 32);
    // Steps of 8 below 256 cover the 32 modes that fit in the five bits above bit 10.
    for (int32_t mode = 0; mode < 256; mode += 8)
    {
        AI_GROSetLayerMode(o, 0, 1, mode);
        EXPECT_EQ(Get(o, 15007, {Int(0), Int(1)}).Int(), mode);
    }
    EXPECT_EQ(first->uw_GenParams & 0x7FF, 0) << "the low bits stay";

    EXPECT_EQ(Get(o, 15009, {Int(0), Int(0)}).Int(), 0x40);
    // The value is one byte, kept in the top byte of ul_Anim, so 0x1A5 is cut to 0xA5.
    Call(o, 15010, {Int(0), Int(0), Int(0x1A5)});
    EXPECT_EQ(Get(o, 15009, {Int(0), Int(0)}).Int(), 0xA5);
    AI_GROSetLayerValue(o, 0, 1, 3);
    EXPECT_EQ(second->ul_Anim, 0x03000000u);
    EXPECT_EQ(Get(o, 15050, {Int(0), Int(0)}).Int(), 0) << "no texture";
}

TEST_F(BuiltinVisual, TextureCoordinateParameters)
{
    OBJ_tdst_GameObject* o = Showing(&Sub(0)->st_Header);
    MTL_tdst_Layer* l = Sub(0)->pst_FirstLayer.Get();
    auto set = [&](int32_t p, float v) { Call(o, 15053, {Int(0), Int(0), Int(p), Float(v)}); };
    auto get = [&](int32_t p) { return Get(o, 15054, {Int(0), Int(0), Int(p)}).Float(); };

    set(0, 2.0f);
    set(1, 0.5f);
    EXPECT_FLOAT_EQ(get(0), 2.0f);
    EXPECT_FLOAT_EQ(get(1), 0.5f);
    // Raised by hand so that the next call has a flag to clear: setting a fixed U offset must end
    // the scrolling.
    l->ul_Flags |= MTL_C_Layer_ScrollU;
    set(2, 0.25f);
    EXPECT_FALSE(l->ul_Flags & MTL_C_Layer_ScrollU);
    // Parameter 4 reads the stored 0.25 as it is, while parameter 2 reads it after scaling: 0.25 *
    // 2.0 = 0.5.
    EXPECT_FLOAT_EQ(get(4), 0.25f);
    EXPECT_FLOAT_EQ(get(2), 0.5f) << "offset times scale in the layer's matrix";
    set(5, 0.75f);
    EXPECT_TRUE(l->ul_Flags & MTL_C_Layer_ScrollV);
    EXPECT_FLOAT_EQ(get(5), 0.75f);

    // As with scrolling, the flag is raised first to show that setting a fixed angle through
    // parameter 6 stops the rotation. Parameter 7 starts it again and keeps only the whole part,
    // 42 of 42.9.
    l->ul_Anim |= MTL_C_Anim_Rotating;
    set(6, 0.3125f);
    EXPECT_FALSE(l->ul_Anim & MTL_C_Anim_Rotating);
    EXPECT_FLOAT_EQ(get(6), 0.3125f);
    // 5 sixteenths, 0101: U bits 16 and 0, then V bits 16 and 0.
    EXPECT_EQ(l->ul_UWord & 0x10001u, 0x00001u);
    EXPECT_EQ(l->ul_VWord & 0x10001u, 0x00001u);
    set(7, 42.9f);
    EXPECT_TRUE(l->ul_Anim & MTL_C_Anim_Rotating);
    EXPECT_FLOAT_EQ(get(7), 42.0f);
    EXPECT_EQ(l->ul_Anim >> 24, 0x40u) << "the value byte stays";

    // Parameters run from 0 to 7. A number on either side must leave both coordinate words and the
    // flags as they are.
    const uint32_t u = l->ul_UWord, v = l->ul_VWord, flags = l->ul_Flags;
    set(8, 1.0f);
    set(-1, 1.0f);
    EXPECT_EQ(get(8), 0.0f);
    EXPECT_EQ(l->ul_UWord, u);
    EXPECT_EQ(l->ul_VWord, v);
    EXPECT_EQ(l->ul_Flags, flags);
}

TEST_F(BuiltinVisual, CloneShareAndGeometrySubMaterial)
{
    OBJ_tdst_GameObject* a = Showing(&m_Multi->st_Header);
    OBJ_tdst_GameObject* b = Showing(&m_Multi->st_Header);
    // Taken once both objects hold the material, so the clone must lower it by exactly one, the
    // reference a gives up.
    const int32_t shared = m_Multi->st_Header.l_RefCount;

    Call(a, 8189, {});
    auto* copy = reinterpret_cast<MTL_tdst_MultiMaterial*>(OBJ_pst_GetVisual(a)->pst_Material.Get());
    ASSERT_NE(copy, m_Multi);
    EXPECT_EQ(copy->st_Header.l_RefCount, 1);
    EXPECT_EQ(m_Multi->st_Header.l_RefCount, shared - 1);
    ASSERT_EQ(copy->l_NbMaterials, 4);
    EXPECT_NE(copy->dpst_Material[2].Get(), Sub(2));
    EXPECT_TRUE(copy->dpst_Material[2]->ul_Flags & MTL_C_Copy);
    // Index 2 now leads into a's copy, whose sub-materials are copies too; otherwise the write
    // would show up in b.
    AI_GROSetMaterialColor(a, 1, 2);
    EXPECT_EQ(Sub(2)->ul_Color, 0x30303030u) << "the shared material is untouched";

    // b takes a's private copy; sharing with itself keeps one reference.
    Call(b, 15056, Obj(a));
    EXPECT_EQ(OBJ_pst_GetVisual(b)->pst_Material.Get(), &copy->st_Header);
    EXPECT_EQ(copy->st_Header.l_RefCount, 2);
    AI_GROShareMaterial(b, b);
    EXPECT_EQ(copy->st_Header.l_RefCount, 2);
    AI_GROShareMaterial(b, Make()); // no visual on the source: nothing
    EXPECT_EQ(OBJ_pst_GetVisual(b)->pst_Material.Get(), &copy->st_Header);
    AI_GROCloneMaterial(Make());

    // The geometry's first element takes index modulo the count.
    GEO_tdst_Object* g = GEO_Create(3, 0, 2, 0);
    OBJ_pst_GetVisual(a)->pst_Object = &g->st_Header;
    // The count is that of the material a shows: 6 % 4 = 2. A negative index is ignored, so the 2
    // is still there after -1.
    Call(a, 15052, {Int(6)});
    EXPECT_EQ(g->dst_Element[0].l_SubMaterial, 2);
    Call(a, 15052, {Int(-1)});
    EXPECT_EQ(g->dst_Element[0].l_SubMaterial, 2);
    // The geometry was attached without taking a reference. The pointer must be cleared before the
    // release below gives up the one from GEO_Create.
    OBJ_pst_GetVisual(a)->pst_Object = nullptr;
    GOBJ_Release(&g->st_Header);
    // Both objects hold the private copy by now, so the two releases take its count from 2 to 0.
    // The pointers are cleared so that nothing later follows them.
    for (OBJ_tdst_GameObject* o : {a, b})
    {
        GOBJ_Release(OBJ_pst_GetVisual(o)->pst_Material.Get());
        OBJ_pst_GetVisual(o)->pst_Material = nullptr;
    }
}
} // namespace
