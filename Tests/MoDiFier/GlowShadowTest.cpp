// Glow and shadow: their blocks, the glow's brightness and sprite draw, the
// shadow list, its textures and the driver's shadow states.
#include <cstring>

#include "BIGio.h"
#include "DRVservices.h"
#include "DisplayWorld.h"
#include "GameSettingsMgr.h"
#include "MDFglow.h"
#include "EffectTestSupport.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"

namespace
{
// Switch 6 and the capability word are global settings, so the fixture turns them off before each
// test and again after it. A test may turn the option on and leave it on without changing the next
// one.
class GlowShadowTest : public DisplayModifierTest
{
protected:
    void SetUp() override
    {
        DisplayModifierTest::SetUp();
        SetOption(false);
    }
    void TearDown() override
    {
        DisplayModifierTest::TearDown();
        SetOption(false);
    }
    // The option depends on both the effect switch and a hardware bit, so they are set together.
    // The capability word is replaced as a whole: after a call it holds that one bit or nothing.
    static void SetOption(bool on)
    {
        GameSettingsMgr::Get().SetEffectSwitch(6, on);
        GameSettingsMgr::Get().SetHardwareCaps(on ? 0x800000u : 0u);
    }
    static MDF_tdst_Shadow* Shadow(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Shadow*>(m->p_Data); }
    static uint32_t RefCount(int32_t index) { return TEX_GetTexture(index)->ul_State & TEX_C_CountMask; }
};

// The set fields have different values, so a loader that swaps two of them or reads at a wrong
// offset fails the comparison.
fix::GlowBlock SampleGlow(uint32_t version)
{
    fix::GlowBlock b;
    b.Version = version;
    b.ProbeSize = 0.7f;
    b.Size = 3.0f;
    b.CameraOffset = 2.5f;
    b.Centre[0] = 1.0f;
    b.Centre[2] = -4.0f;
    b.Low = 100.0f;
    b.High = 180.0f;
    return b;
}
} // namespace

TEST_F(GlowShadowTest, GlowBlocksOfVersionTwoAndThreeGiveTheSameFields)
{
    for (uint32_t version : {2u, 3u})
    {
        const auto block = fix::GlowBlockBytes(SampleGlow(version));
        // Version 2 is eight bytes longer than version 3, yet the fields read below must be the
        // same for both.
        EXPECT_EQ(block.size(), version == 2 ? 48u : 40u);
        MDF_tdst_Modifier* m = LoadOne(MakeHost(), 32, block);
        ASSERT_NE(m, nullptr);
        const auto* g = static_cast<const MDF_tdst_Glow*>(m->p_Data);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);
        EXPECT_EQ(g->f_ProbeSize, 0.7f);
        EXPECT_EQ(g->f_Size, 3.0f);
        EXPECT_EQ(g->f_CameraOffset, 2.5f);
        EXPECT_EQ(g->st_Centre.z, -4.0f);
        EXPECT_EQ(g->f_Low, 100.0f);
        EXPECT_EQ(g->f_High, 180.0f);
        EXPECT_EQ(g->pst_Material.Get(), nullptr);
    }
    // One byte short is enough to refuse the whole list, shown by a return of 0.
    auto cut = fix::GlowBlockBytes(SampleGlow(3));
    cut.pop_back();
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{32, 0, cut}})), 0u);
}

TEST_F(GlowShadowTest, BrightnessBetweenTheLevelsRaisedByHalfForTheDriverWithTheOption)
{
    MDF_tdst_Glow g{};
    // The random value r runs from 0, which gives the low level, to 32767, which gives the high
    // one. Only the option together with forDriver multiplies by 1.5, and the result stops at 1:
    // 200 becomes 300 and is cut to 255, while 120 in the last row becomes 180.
    struct Case
    {
        float low, high;
        int32_t r;
        bool option, forDriver;
        float expected;
    } cases[] = {
        {255, 255, 12345, false, false, 1.0f},
        {200, 200, 0, true, true, 1.0f},
        {200, 200, 0, false, true, 200.0f / 255.0f},
        {200, 200, 0, true, false, 200.0f / 255.0f},
        {0, 255, 32767, false, false, 1.0f},
        {0, 255, 0, false, false, 0.0f},
        {100, 120, 32767, true, true, 180.0f / 255.0f},
    };
    for (const Case& c : cases)
    {
        // The option is read from the global settings and not passed in, so it must be set before
        // each call.
        SetOption(c.option);
        g.f_Low = c.low;
        g.f_High = c.high;
        EXPECT_FLOAT_EQ(MDF_Glow_f_Brightness(&g, c.r, c.forDriver), c.expected) << c.low << " " << c.r;
    }
}

TEST_F(GlowShadowTest, GlowDrawsItsSpriteWithTheFirstLayerAtScaledColourAndRestoresTheMaterial)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::GlowBlock b = SampleGlow(3);
    // Equal levels take the random value out of the brightness: 255 on both sides gives exactly 1,
    // and the drawn colour can be compared bit for bit.
    b.Low = b.High = 255.0f;
    b.CameraOffset = 1.0f;
    b.Centre[2] = 0.0f;
    MDF_tdst_Modifier* m = LoadOne(o, 32, fix::GlowBlockBytes(b));
    auto* g = static_cast<MDF_tdst_Glow*>(m->p_Data);
    MTL_tdst_Material* material = fix::DisplayWorld::Textured(-1);
    MTL_tdst_Layer* second = fix::DisplayWorld::Textured(-1)->pst_FirstLayer.Get();
    // The second layer is there only to be missed: the draw must unlink it for the time of the
    // call and link it back afterwards.
    material->pst_FirstLayer->pst_Next = second;
    material->ul_Color = 0x11804020;
    g->pst_Material = &material->st_Header;
    d->st_Camera.st_Matrix.st_T = {0.0f, 10.0f, 0.0f};

    std::vector<uint32_t> colours;
    std::vector<MTL_tdst_Layer*> nexts;
    // Colour and layer chain differ from their stored state only while the sprite is being drawn,
    // so they are sampled inside the driver call. After the pass they would already be restored.
    fix::RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 13)
        {
            colours.push_back(material->ul_Color);
            nexts.push_back(material->pst_FirstLayer->pst_Next.Get());
        }
    };
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    MDF_UnapplyDisplayPass(o); // option off: the glow draws itself
    ASSERT_EQ(colours.size(), 1u);
    // At brightness 1 the lower three bytes keep their value and the top byte, 0x11, is drawn as
    // 0.
    EXPECT_EQ(colours[0], 0x00804020u);
    EXPECT_EQ(nexts[0], nullptr);
    EXPECT_EQ(material->ul_Color, 0x11804020u);
    EXPECT_EQ(material->pst_FirstLayer->pst_Next.Get(), second);
    // The sprite size is half the loaded size: 3.0 gives 1.5.
    EXPECT_EQ(MDF_Glow_f_SpriteSize(g), 1.5f);
    // The centre is (1, 0, 0) and the camera stands on the Y axis, so an offset of 1 gives (1, 1,
    // 0). The direction is not taken from the centre itself, which would pull x down to about 0.9.
    EXPECT_FLOAT_EQ(g->dst_SpritePoints[0].x, 1.0f);
    EXPECT_FLOAT_EQ(g->dst_SpritePoints[0].y, 1.0f); // moved toward the camera
    // The draw must pop each matrix it pushed, or later draws would start from the wrong one.
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);

    // The driver's draw at half intensity, without moving the point.
    colours.clear();
    MDF_Glow_DrawForDriver(m, 0.5f);
    ASSERT_EQ(colours.size(), 1u);
    // Each colour byte is halved: 0x80, 0x40, 0x20 become 0x40, 0x20, 0x10.
    EXPECT_EQ(colours[0], 0x00402010u);
    EXPECT_FLOAT_EQ(g->dst_SpritePoints[0].y, 0.0f);

    // With the option on the display pass leaves the glow to the driver.
    SetOption(true);
    colours.clear();
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    MDF_UnapplyDisplayPass(o);
    EXPECT_TRUE(colours.empty());

    // A copy builds its own sprite.
    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, o);
    const auto* cg = static_cast<const MDF_tdst_Glow*>(c->pst_Extended->pst_Modifiers->p_Data);
    // The point buffer belongs to one glow, so the copy starts with none. The material pointer is
    // carried over.
    EXPECT_EQ(cg->dst_SpritePoints.Get(), nullptr);
    EXPECT_EQ(cg->pst_Material.Get(), &material->st_Header);
    // The test wrote this pointer directly, so it also takes it back before the owner is
    // destroyed.
    g->pst_Material = nullptr;
    MDF_DestroyModifierList(c);
}

TEST_F(GlowShadowTest, ShadowBlockFullAndStreamedWithItsTexture)
{
    fix::ShadowBlock b;
    b.Flags = 0x40040;
    b.TextureKey = 0x1234;
    b.Distance = 7.0f;
    b.Vector[1] = 3.0f;
    b.ValueG = 9;
    EXPECT_EQ(fix::ShadowBlockBytes(b).size(), 68u);
    MDF_tdst_Modifier* m = LoadOne(MakeHost(), 6, fix::ShadowBlockBytes(b));
    MDF_tdst_Shadow* s = Shadow(m);
    EXPECT_EQ(s->ul_Flags, 0x40000u); // bit 0x40 cleared
    EXPECT_EQ(s->f_Distance, 7.0f);
    EXPECT_EQ(s->st_Vector.y, 3.0f);
    EXPECT_EQ(s->uc_ValueG, 9);
    ASSERT_GE(s->l_TextureIndex, 0);
    EXPECT_EQ(TEX_GetTexture(s->l_TextureIndex)->ul_Key, 0x1234u);
    EXPECT_EQ(RefCount(s->l_TextureIndex), 1u);

    // Streaming needs both the permission and the mode. Both are global and are put back right
    // after the load, because the blocks loaded further down are in the full layout.
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    const auto streamed = fix::ShadowBlockBytes(b, true);
    MDF_tdst_Modifier* ms = LoadOne(MakeHost(), 6, streamed);
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;
    EXPECT_EQ(streamed.size(), 53u);
    EXPECT_EQ(Shadow(ms)->uc_ValueG, 9);
    EXPECT_EQ(Shadow(ms)->l_TextureIndex, s->l_TextureIndex); // the same key shares the texture
    EXPECT_EQ(RefCount(s->l_TextureIndex), 2u);

    // A copy counts once more; each destroy releases once.
    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, m->pst_Owner);
    EXPECT_EQ(RefCount(s->l_TextureIndex), 3u);
    MDF_DestroyModifierList(c);
    EXPECT_EQ(RefCount(s->l_TextureIndex), 2u);

    // The map is zeroed here because the collector is checked only for the entries it sets. Keys 0
    // and 0xFFFFFFFF both mean no texture and give index -1, which must not be used to index the
    // map.
    uint8_t map[TEX_C_MaxTextures] = {};
    for (uint32_t key : {0u, 0xFFFFFFFFu})
    {
        b.TextureKey = key;
        EXPECT_EQ(Shadow(LoadOne(MakeHost(), 6, fix::ShadowBlockBytes(b)))->l_TextureIndex, -1);
    }
    MDF_Shadow_CollectTextures(map);
    // Two live shadows share the one texture, and its entry is still 1: the map holds marks, not
    // counts.
    for (int32_t i = 0; i < int32_t(TEX_C_MaxTextures); i++)
        EXPECT_EQ(map[i], i == s->l_TextureIndex ? 1 : 0) << i;
}

TEST_F(GlowShadowTest, ShadowStatesEnabledForActiveCastersAndAtMostThirtyTwo)
{
    std::vector<OBJ_tdst_GameObject*> owners;
    // These 32 shadows take up all the states there are, which the test for the 33rd relies on.
    for (int i = 0; i < 32; i++)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        MDF_AppendModifier(o, MDF_CreateModifier(o, 6, nullptr));
        owners.push_back(o);
    }
    // Each of the first four owners stands for one case: active, active but culled, active with
    // the cast flag removed, and not active. A new shadow has the cast flag set, so only the third
    // owner needs a change.
    owners[0]->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    owners[1]->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Culled;
    owners[2]->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    Shadow(owners[2]->pst_Extended->pst_Modifiers.Get())->ul_Flags &= ~MDF_C_Shadow_CastWhileActive;
    MDF_Shadow_DrawAll();
    EXPECT_TRUE(ShadowMgr::IsEnabled(owners[0]));
    EXPECT_FALSE(ShadowMgr::IsEnabled(owners[1]));
    EXPECT_FALSE(ShadowMgr::IsEnabled(owners[2]));
    EXPECT_FALSE(ShadowMgr::IsEnabled(owners[3]));

    // The next pass starts from an empty list: a caster left out now does
    // not cast again from the first frame's list.
    owners[0]->ul_StatusFlags |= OBJ_C_StatusFlag_Culled;
    owners[3]->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    MDF_Shadow_DrawAll();
    EXPECT_FALSE(ShadowMgr::IsEnabled(owners[0]));
    EXPECT_TRUE(ShadowMgr::IsEnabled(owners[3]));

    OBJ_tdst_GameObject* extra = MakeHost();
    try
    {
        // The error must come from creation itself, before anything is appended. Reaching the next
        // line means a state was handed out beyond the limit.
        MDF_CreateModifier(extra, 6, nullptr);
        ADD_FAILURE() << "a 33rd shadow state was given";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "ShadowMgr::CreateShadow");
    }
    // A destroyed shadow gives its state back.
    MDF_DestroyModifierList(owners[5]);
    EXPECT_FALSE(ShadowMgr::HasShadow(owners[5]));
    // This works only because one state was freed: 32 in use, 31 after the destroy, 32 again.
    MDF_AppendModifier(extra, MDF_CreateModifier(extra, 6, nullptr));
    EXPECT_TRUE(ShadowMgr::HasShadow(extra));
}

TEST_F(GlowShadowTest, WorldTextureMapTakesShadowAndModifierTextures)
{
    // A shadow's texture counts wherever its owner is; a glow's material
    // counts through its owner in the world.
    fix::ShadowBlock b;
    b.TextureKey = 0x2222;
    const int32_t shadowTexture = Shadow(LoadOne(MakeHost(), 6, fix::ShadowBlockBytes(b)))->l_TextureIndex;
    const int16_t glowTexture = TEX_AddTexture(0x3333, 0, 0);
    // Nothing refers to this texture, so it shows that being in the table is not enough to be
    // marked.
    const int16_t idleTexture = TEX_AddTexture(0x4444, 0, 0);
    ASSERT_GE(shadowTexture, 0);
    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_ExtendedObject);
    MDF_tdst_Modifier* m = LoadOne(o, 32, fix::GlowBlockBytes(SampleGlow(3)));
    MTL_tdst_Material* material = fix::DisplayWorld::Textured(glowTexture);
    static_cast<MDF_tdst_Glow*>(m->p_Data)->pst_Material = &material->st_Header;

    uint8_t map[TEX_C_MaxTextures];
    // The fill with 7 proves that the function clears the map itself. Otherwise the idle texture's
    // entry would still read 7.
    std::memset(map, 7, sizeof map);
    TEX_MarkWorldTextures(m_world, map);
    EXPECT_EQ(map[shadowTexture], 1);
    EXPECT_EQ(map[glowTexture], 1);
    EXPECT_EQ(map[idleTexture], 0);
    // Detach first, then release: the glow must not keep a pointer to a material whose reference
    // the test gives back.
    static_cast<MDF_tdst_Glow*>(m->p_Data)->pst_Material = nullptr;
    GOBJ_Release(&material->st_Header);
}

TEST_F(GlowShadowTest, WorldTextureMapTakesTheMaterialOfAVisualWithNoGraphicObject)
{
    // The heads-up display's cells are drawn from such a material by its
    // owner's overlay: its textures must be brought in as well.
    const int16_t texture = TEX_AddTexture(0x5555, 0, 0);
    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    // With no graphic object, the visual's own material is the only path left to the texture.
    ASSERT_EQ(v->pst_Object.Get(), nullptr);
    uint8_t map[TEX_C_MaxTextures];
    // This first pass is the baseline: the texture is in the table but unmarked until the material
    // is attached. The map is passed unfilled, since the function writes it whole.
    TEX_MarkWorldTextures(m_world, map);
    EXPECT_EQ(map[texture], 0);

    MTL_tdst_Material* material = fix::DisplayWorld::Textured(texture);
    v->pst_Material = &material->st_Header;
    TEX_MarkWorldTextures(m_world, map);
    EXPECT_EQ(map[texture], 1);
    v->pst_Material = nullptr;
    GOBJ_Release(&material->st_Header);
}
