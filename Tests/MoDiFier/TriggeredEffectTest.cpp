// Triggered effect: its file block per mode, the sparks along the path, the
// palette dissolve, the rise and its levels, the bursts and the light tint.
#include <cmath>

#include "AImain.h"
#include "DisplayWorld.h"
#include "EffectTestSupport.h"
#include "MATerial/MATstruct.h"
#include "MDFtriggered.h"
#include "Math/MATHmatrix.h"
#include "ModifierEffectsWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ParticleObjects.h"
#include "ENGloop.h"
#include "VISstruct.h"

namespace
{
// Drives the modifier of type 28 through its modes: sparks, dissolve and rise in the default one,
// bursts in mode 1 and a light tint in mode 3. A test fills a TriggeredEffectBlock, loads it on an
// owner built by the helpers, triggers it and calls Apply once for each simulated frame, then
// reads the state in the modifier's data and its results in materials, palettes and particle
// generators. Trigger must come before Apply for the rise, the dissolve and the bursts, while the
// flicker and the tint run without it. The rise and dissolve count in frame time, the burst delay
// in script time, and both clocks are globals that TearDown resets.
class TriggeredEffectTest : public DisplayModifierTest
{
protected:
    void SetUp() override
    {
        DisplayModifierTest::SetUp();
        // Apply moves the frame timers by this 0.1 s, so a duration of 0.4 takes four steps.
        g_PCClock.m_f_FrameSeconds = 0.1f;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = 0.0f;
        AI_gull_ScriptTime = 0;
        DisplayModifierTest::TearDown();
        // These drop the references the fixture got from loading the generators. That comes after
        // the base tear-down, so a generator is still there while the objects showing it are taken
        // down.
        for (PRT_tdst_Generator* g : m_generators)
            GOBJ_Release(&g->st_Header);
    }
    static MDF_tdst_TriggeredEffect* Effect(MDF_tdst_Modifier* m)
    {
        // The cast is not checked: m has to be a modifier of type 28 with its data loaded.
        return static_cast<MDF_tdst_TriggeredEffect*>(m->p_Data);
    }
    // An owner whose additional matrix i stands at (i, 0, 0).
    OBJ_tdst_GameObject* PathOwner(uint32_t matrices, uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_BaseObject | identity);
        OBJ_SetAdditionalMatrices(o, matrices, 0);
        auto* am = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
        for (uint32_t i = 0; i < matrices; i++)
        {
            // The identity also sets the axes, which the rise test later reads back from a
            // particle object placed at a node.
            MTX_SetIdentity(&am[i]);
            am[i].st_T = {float(i), 0.0f, 0.0f};
        }
        return o;
    }
    // An owner drawn with a multi-material of `count` one-layer materials,
    // the first with the texture, the others without.
    OBJ_tdst_GameObject* MultiOwner(MTL_tdst_MultiMaterial** out, int32_t count, int16_t texture = -1)
    {
        MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
        MTL_MultiSetCount(mm, uint32_t(count));
        // The texture goes to index 1, the second entry, which is the sub-material DissolveOnce
        // dissolves. The others get -1, no texture.
        for (int32_t i = 0; i < count; i++)
            mm->dpst_Material[i] = fix::DisplayWorld::Textured(i == 1 ? texture : -1);
        OBJ_tdst_GameObject* o = PathOwner(1, OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(o)->pst_Material = &mm->st_Header;
        *out = mm;
        return o;
    }
    // A palettised texture whose palette of `entries` white colours the
    // test can read; its image is another texture.
    static int16_t WhiteTexture(uint32_t key, uint16_t paletteFlags, uint32_t entries, uint32_t** colours)
    {
        const int16_t pi = TEX_AddPalette(key, 0);
        TEX_tdst_Palette* p = TEX_GetPalette(pi);
        p->uw_Flags = paletteFlags;
        *colours = static_cast<uint32_t*>(TEX_p_AllocZero(entries * 4));
        for (uint32_t i = 0; i < entries; i++)
            (*colours)[i] = 0xFFFFFFFFu;
        p->pul_Colours = *colours;
        const int16_t image = TEX_AddTexture(key + 1, 0, 1);
        const int16_t ti = TEX_AddTexture(key, 0, 1);
        TEX_GetTexture(ti)->uw_Flags |= TEX_C_Palettised;
        // A palettised texture has no size of its own: its width field holds the palette's index
        // and its height field the index of the texture with the image.
        TEX_GetTexture(ti)->w_Width = uint16_t(pi);
        TEX_GetTexture(ti)->w_Height = uint16_t(image);
        return ti;
    }
    // Loads a dissolve of sub-material 1 over 0.1 s toward the tint 0x123456
    // and runs it to the end of the dissolving.
    MDF_tdst_Modifier* DissolveOnce(OBJ_tdst_GameObject* o, float hold = 1.0f)
    {
        fix::TriggeredEffectBlock b;
        b.Dissolved = 1;
        b.Tint = 0x00123456;
        // The duration is one frame, so the single Apply below carries the dissolve from start to
        // end.
        b.DissolveDuration = 0.1f;
        b.HoldDuration = hold;
        MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
        // The second argument picks what starts: 1 the dissolve, 0 the rise with its sparks.
        MDF_TriggeredEffect_Trigger(Effect(m), 1);
        MDF_TriggeredEffect_Apply(m, nullptr);
        return m;
    }
    // An object showing a generator of `rate` particles a second; the
    // generator goes at the end of the test.
    OBJ_tdst_GameObject* ParticleObject(float rate = 0.0f)
    {
        fix::ParticleGenerator desc;
        // A rate of 0 emits nothing, so particles counted later come from the effect.
        desc.rate = rate;
        desc.flags = 0x40 | 0x410000; // on, budgeted sets, no update
        PRT_tdst_Generator* g = LoadParticleGenerator(desc);
        // The fixture keeps its own reference besides the one held by the object's visual, so a
        // generator in use here has a count of 2.
        m_generators.push_back(g);
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        ShowParticles(o, g);
        return o;
    }
    static PRT_tdst_Generator* Gen(OBJ_tdst_GameObject* o) { return PRT_GetGenerator(o); }
    static PRT_tdst_Instance* Inst(OBJ_tdst_GameObject* o) { return PRT_GetInstance(OBJ_pst_GetVisual(o)); }
    std::vector<PRT_tdst_Generator*> m_generators;
    static uint32_t Active(const MDF_tdst_TriggeredEffect* e)
    {
        uint32_t n = 0;
        // Adding the masked flag counts the sparks because the flag's value is 1. With another bit
        // the sum would be a multiple of the count.
        for (const MDF_tdst_EffectSpark& s : e->st_Dissolve.ast_Sparks)
            n += s.uc_Flags & MDF_C_Spark_Active;
        return n;
    }
};

fix::EffectNode Node(float start, std::initializer_list<uint8_t> next, float endTime = 0.0f)
{
    fix::EffectNode n;
    n.StartTime = start;
    n.EndTime = endTime;
    // Branches are filled from index 0 and the rest keep the default of the block's node. The
    // length is not checked, so a list must fit the node's branches, of which the tests name seven
    // at most.
    int i = 0;
    for (uint8_t x : next)
        n.Next[i++] = x;
    return n;
}
} // namespace

TEST_F(TriggeredEffectTest, BlocksOfEachModeLoadTheirFieldsAndShortOnesAreRefused)
{
    fix::TriggeredEffectBlock b;
    b.Key = 77;
    // The finished bit is written on purpose to show that loading clears it while the alpha bit
    // beside it survives.
    b.Options = MDF_C_Effect_Finished | MDF_C_Effect_AlphaDissolve;
    b.RiseDuration = 2.0f;
    b.Softness = 0.25f;
    b.Tint = 0x11223344;
    b.FlickerSpeed = 3.0f;
    b.Dissolved = 2;
    b.Dissolved2 = 5;
    b.ProgressOffset = 12;
    // Branches 0 and 6 lead to node 1, and 255 marks a branch that leads nowhere. Filling the last
    // branch, with values of its own, shows that the loader reads seven and not just the first
    // few.
    fix::EffectNode a = Node(0.0f, {1, 255, 255, 255, 255, 255, 1}, 0.0f);
    a.Start[6] = 6.0f;
    a.End[6] = 7.0f;
    a.Mask = 0x21;
    b.Nodes = {a, Node(128.0f, {}, 255.0f)};
    MDF_tdst_Modifier* m = LoadOne(MakeHost(), 28, fix::TriggeredEffectBlockBytes(b));
    ASSERT_NE(m, nullptr);
    const MDF_tdst_TriggeredEffect* e = Effect(m);
    const MDF_tdst_EffectDissolve& d = e->st_Dissolve;
    EXPECT_EQ(e->ul_Key, 77u);
    EXPECT_EQ(d.ul_Options, MDF_C_Effect_AlphaDissolve) << "the finished bit is cleared";
    EXPECT_EQ(d.f_RiseDuration, 2.0f);
    EXPECT_EQ(d.f_Softness, 0.25f);
    EXPECT_EQ(d.ul_Tint, 0x11223344u);
    EXPECT_EQ(d.f_FlickerSpeed, 3.0f);
    EXPECT_EQ(d.l_Dissolved2, 5);
    // The offset is written as the whole number 12 and held as a float.
    EXPECT_EQ(d.f_ProgressOffset, 12.0f);
    ASSERT_EQ(d.ul_NodeCount, 2u);
    EXPECT_EQ(d.dst_Nodes[0].af_Start[6], 6.0f);
    EXPECT_EQ(d.dst_Nodes[0].auc_Next[6], 1);
    EXPECT_EQ(d.dst_Nodes[0].uc_Mask, 0x21);
    EXPECT_EQ(d.dst_Nodes[1].f_EndTime, 255.0f);

    // Before version 14 a node has three branches; the others lead nowhere.
    b.Version = 13;
    m = LoadOne(MakeHost(), 28, fix::TriggeredEffectBlockBytes(b));
    EXPECT_EQ(Effect(m)->st_Dissolve.dst_Nodes[0].auc_Next[6], 255);
    EXPECT_EQ(Effect(m)->st_Dissolve.dst_Nodes[0].auc_Next[0], 1);
    // The block settings still ask for 5, but the older version loads as -1, no second dissolved
    // sub-material.
    EXPECT_EQ(Effect(m)->st_Dissolve.l_Dissolved2, -1);

    fix::TriggeredEffectBlock burst;
    burst.Mode = 1;
    burst.Version = 10;
    burst.Delay = 0.5f;
    burst.Offsets[3][2] = 4.0f;
    m = LoadOne(MakeHost(), 28, fix::TriggeredEffectBlockBytes(burst));
    EXPECT_EQ(Effect(m)->st_Burst.f_Delay, 0.5f);
    // The first index is the particle's slot and the second the axis, so [3][2] is the Z of the
    // fourth offset.
    EXPECT_EQ(Effect(m)->st_Burst.ast_Offset[3].z, 4.0f);

    fix::TriggeredEffectBlock tint;
    tint.Mode = 3;
    tint.Colour = 0x80402010;
    tint.SubMaterial = 2;
    const auto tintBytes = fix::TriggeredEffectBlockBytes(tint);
    // The bytes are spelt out so that writer and loader cannot agree on a wrong layout. They are
    // five little-endian words: the version 17, the key 0, the mode 3, the colour and the
    // sub-material, with 0x80402010 stored as 10 20 40 80.
    EXPECT_EQ(tintBytes,
              std::vector<uint8_t>({17, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x10, 0x20, 0x40, 0x80, 2, 0, 0, 0}));
    m = LoadOne(MakeHost(), 28, tintBytes);
    EXPECT_EQ(Effect(m)->st_Tint.ul_Colour, 0x80402010u);

    // A cut block, and a node count the block cannot hold.
    auto cut = fix::TriggeredEffectBlockBytes(b);
    cut.pop_back();
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{28, 0, cut}})), 0u);
    // The block holds two nodes. With a node of 16 bytes or more this count times the size no
    // longer fits in 32 bits, so a wrapped product could pass a plain size check.
    b.NodeCount = 0x10000000;
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{28, 0, fix::TriggeredEffectBlockBytes(b)}})), 0u);
}

TEST_F(TriggeredEffectTest, SparksStartOnLinkedBranchesOnlyAndNeverPastFifteen)
{
    fix::TriggeredEffectBlock b;
    b.RiseDuration = 1.0f;
    // Node 0 leads nowhere: the start gives no spark.
    b.Nodes = {Node(0.0f, {}, 255.0f)};
    OBJ_tdst_GameObject* o = PathOwner(3);
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_TriggeredEffect_Trigger(Effect(m), 0);
    MDF_TriggeredEffect_Apply(m, nullptr);
    // State 2 is the rise: it runs even though no spark could start.
    EXPECT_EQ(Effect(m)->st_Dissolve.ul_State, 2u);
    EXPECT_EQ(Active(Effect(m)), 0u);

    // Seven branches to node 1, whose six side branches each start a spark
    // when passed: 7 + 42 wanted, 15 slots.
    b.Nodes = {Node(0.0f, {1, 1, 1, 1, 1, 1, 1}), Node(10.0f, {2, 2, 2, 2, 2, 2, 2}), Node(200.0f, {}, 255.0f)};
    OBJ_tdst_GameObject* o2 = PathOwner(3);
    m = LoadOne(o2, 28, fix::TriggeredEffectBlockBytes(b));
    // The arguments are the node and the branch. The seven sparks are started by hand, one on each
    // branch of node 0.
    MDF_TriggeredEffect_StartSpark(m, 0, 0);
    for (uint32_t branch = 1; branch < 7; branch++)
        MDF_TriggeredEffect_StartSpark(m, 0, branch);
    EXPECT_EQ(Active(Effect(m)), 7u);
    // Progress 50 is past node 1 at 10 but short of node 2 at 200, so the sparks go through one
    // junction and then stay under way. The side sparks take the 8 free slots and the rest are
    // dropped.
    MDF_TriggeredEffect_MoveSparks(m, 50.0f);
    EXPECT_EQ(Active(Effect(m)), 15u);
    // Past the final node's end time every spark stops.
    MDF_TriggeredEffect_MoveSparks(m, 255.5f);
    EXPECT_EQ(Active(Effect(m)), 0u);

    // A node leading back to itself ends the spark instead of holding it.
    b.Nodes = {Node(0.0f, {0})};
    m = LoadOne(PathOwner(1), 28, fix::TriggeredEffectBlockBytes(b));
    MDF_TriggeredEffect_StartSpark(m, 0, 0);
    // The spark's start and end are the same node at time 0, so following its link would never get
    // it any further.
    MDF_TriggeredEffect_MoveSparks(m, 10.0f);
    EXPECT_EQ(Active(Effect(m)), 0u);
}

TEST_F(TriggeredEffectTest, ABranchPastThreeStartsWithItsOwnValueAndRunsOnItsBranchModuloFour)
{
    fix::TriggeredEffectBlock b;
    // Only branch 5 leads on, to node 1. The start values are ten times the branch number, so a
    // value tells which branch it was read from.
    fix::EffectNode a = Node(0.0f, {255, 255, 255, 255, 255, 1, 255});
    for (int i = 0; i < 7; i++)
    {
        a.Start[i] = 10.0f * float(i);
        a.End[i] = 100.0f + float(i);
    }
    b.Nodes = {a, Node(100.0f, {}, 200.0f)};
    OBJ_tdst_GameObject* o = PathOwner(2);
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_TriggeredEffect_StartSpark(m, 0, 5);
    // The first spark takes slot 0, and the reference follows it through the moves below.
    const MDF_tdst_EffectSpark& s = Effect(m)->st_Dissolve.ast_Sparks[0];
    EXPECT_EQ(s.f_Value, 50.0f) << "branch 5's own start value";
    EXPECT_EQ(s.uc_Next, 1);
    MDF_TriggeredEffect_MoveSparks(m, 50.0f);
    // 5 modulo 4 is 1, so the running spark uses Start[1] = 10 and End[1] = 101. Progress 50 is
    // halfway between the nodes' times 0 and 100, which gives 55.5.
    EXPECT_FLOAT_EQ(s.f_Value, 10.0f + (101.0f - 10.0f) * 0.5f) << "branch 1's values";
    EXPECT_FLOAT_EQ(s.st_Position.x, 0.5f) << "halfway from matrix 0 to matrix 1";
    // On the final node the spark runs out along its axis by the final length.
    MDF_TriggeredEffect_MoveSparks(m, 150.0f);
    // Progress 150 lies between the last node's start at 100 and its end at 200, so the spark has
    // moved on to node 1 and is still alive.
    EXPECT_EQ(s.uc_Current, 1);
    EXPECT_EQ(s.uc_Flags & MDF_C_Spark_Active, MDF_C_Spark_Active);
}

TEST_F(TriggeredEffectTest, DissolveKeepsTheSavedPaletteAtZeroAndTintsByBrightnessAtOne)
{
    const uint32_t tint = 0x000080FF;
    const uint32_t saved[4] = {0x80FFFFFF, 0x40000000, 0x20808080, 0xFF0000FF};
    uint32_t out[4] = {};
    // At amount 0 the output must match to the bit, alpha included; a rounding error in the blend
    // would show here.
    MDF_TriggeredEffect_DissolveColours(out, saved, 0, 4, 0.0f, false, 0.0f, tint);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(out[i], saved[i]) << i;
    MDF_TriggeredEffect_DissolveColours(out, saved, 0, 4, 1.0f, false, 0.0f, tint);
    EXPECT_EQ(out[0], 0x80000000u | tint) << "white takes the tint, keeps its alpha";
    EXPECT_EQ(out[1], 0x40000000u) << "black stays black";
    EXPECT_EQ(out[2] >> 24, 0x20u);
    EXPECT_NE(out[2] & 0xFFFFFF, 0x808080u);
    // The fully tinted grey is kept as the yardstick for the alpha mode below.
    const uint32_t greyAtOne = out[2];
    // Alpha mode at 0.5 with softness 0.5: the front is at alpha 0.25; an
    // entry below it dissolves fully, one far above keeps its colour, one
    // within the softness is between.
    MDF_TriggeredEffect_DissolveColours(out, saved, 0, 4, 0.5f, true, 0.5f, tint);
    // Alpha 0x20 is about 0.13, below the front at 0.25, so the entry equals the fully tinted one.
    // Alpha 0xFF is 1, beyond 0.25 + 0.5 = 0.75, so that entry is untouched.
    EXPECT_EQ(out[2], greyAtOne);
    EXPECT_EQ(out[3], saved[3]);
    // Alpha 0x80 is about 0.5, inside the soft band from 0.25 to 0.75, so the result must differ
    // from both ends.
    EXPECT_NE(out[0], saved[0]);
    EXPECT_NE(out[0], 0x80000000u | tint);
}

TEST_F(TriggeredEffectTest, DissolvingPalettesOfEveryKindStaysInsideThem)
{
    struct Case
    {
        uint16_t flags;
        uint32_t entries, first, dissolved;
    };
    // The colours proper come after 24 extra entries.
    for (const Case& c : {Case{0, 256, 0, 256}, Case{TEX_C_PaletteExtra, 288, 24, 256},
                          Case{TEX_C_Palette16, 16, 0, 16}, Case{TEX_C_Palette16 | TEX_C_PaletteExtra, 48, 24, 16}})
    {
        uint32_t* colours = nullptr;
        // WhiteTexture uses the key and the one after it. Doubling the entry count keeps the pairs
        // of the four cases apart, for example 0x6020 for 16 entries and 0x6060 for 48.
        const int16_t ti = WhiteTexture(0x6000 + c.entries * 2, c.flags, c.entries, &colours);
        MTL_tdst_MultiMaterial* mm = nullptr;
        OBJ_tdst_GameObject* o = MultiOwner(&mm, 2, ti);
        MDF_tdst_Modifier* m = DissolveOnce(o);
        EXPECT_EQ(Effect(m)->st_Dissolve.ul_DissolveState, 3u) << c.entries;
        // The whole palette is saved, including the entries the dissolve leaves alone.
        EXPECT_EQ(Effect(m)->st_Dissolve.aul_SavedCount[0], c.entries);
        // With 288 entries the dissolve covers 24 to 279, so the 24 in front and the 8 behind must
        // stay white. White takes the tint fully and keeps its alpha, hence 0xFF123456. The test
        // reads its own array, so here the palette is changed in place.
        for (uint32_t i = 0; i < c.entries; i++)
            EXPECT_EQ(colours[i], i >= c.first && i < c.first + c.dissolved ? 0xFF123456u : 0xFFFFFFFFu)
                << c.entries << " entry " << i;
        MDF_DestroyModifierList(o); // the texture list frees the colours at its close
    }
}

TEST_F(TriggeredEffectTest, ASharedTextureIsDuplicatedForTheEffectAndOtherUsersKeepTheirPalette)
{
    uint32_t* colours = nullptr;
    const int16_t ti = WhiteTexture(0x6100, 0, 256, &colours);
    // The reference count shares its word with other state bits, so it has to be masked out.
    auto count = [](int32_t index) { return TEX_GetTexture(index)->ul_State & TEX_C_CountMask; };

    // Sub-materials 1 and 2 of the owner and a material of another object
    // show the texture.
    MTL_tdst_MultiMaterial* mm = nullptr;
    OBJ_tdst_GameObject* o = MultiOwner(&mm, 3, ti);
    // The dissolved material is marked as a copy. In the previous test, without this mark and
    // without the added references, the palette was changed in place.
    mm->dpst_Material[1]->ul_Flags |= MTL_C_Copy;
    mm->dpst_Material[2]->pst_FirstLayer->w_Texture = ti;
    MTL_tdst_Material* other = fix::DisplayWorld::Textured(ti);
    // The three materials showing the texture got its index without the test counting it, so one
    // reference is added for each.
    for (int i = 0; i < 3; i++)
        TEX_AddTextureRef(ti);
    // Read after the references are added, so the later difference is the effect's own doing.
    const uint32_t before = count(ti);

    MDF_tdst_Modifier* m = DissolveOnce(o, 0.1f);
    ASSERT_EQ(Effect(m)->st_Dissolve.ul_DissolveState, 3u);

    const int16_t dup = mm->dpst_Material[1]->pst_FirstLayer->w_Texture;
    // If the index had not changed, the checks below would compare the texture with itself, so the
    // test stops here.
    ASSERT_NE(dup, ti);
    EXPECT_TRUE(TEX_GetTexture(dup)->uw_Flags & TEX_C_Duplicated);
    // The owner's other sub-material with this texture is switched too, though it is not the
    // dissolved one, so the owner's parts keep matching.
    EXPECT_EQ(mm->dpst_Material[2]->pst_FirstLayer->w_Texture, dup);
    EXPECT_EQ(mm->dpst_Material[0]->pst_FirstLayer->w_Texture, -1);
    EXPECT_EQ(other->pst_FirstLayer->w_Texture, ti);
    // The owner's two uses move from the old texture to the duplicate: the old count falls by 2
    // and the new one is 2.
    EXPECT_EQ(count(ti), before - 2);
    EXPECT_EQ(count(dup), 2u);
    EXPECT_EQ(Effect(m)->st_Dissolve.aul_SavedCount[0], 256u);
    // The duplicate's width field leads to a palette of its own, whose colours must not be the
    // original array.
    const uint32_t* dissolved = TEX_GetPalette(TEX_GetTexture(dup)->w_Width)->pul_Colours.Get();
    ASSERT_NE(dissolved, colours);
    for (uint32_t i = 0; i < 256; i++)
    {
        ASSERT_EQ(dissolved[i], 0xFF123456u) << i;
        ASSERT_EQ(colours[i], 0xFFFFFFFFu) << "the shared palette is left alone, entry " << i;
    }

    // Held, then restored: the duplicate's palette is the saved one again.
    for (int i = 0; i < 4; i++)
        MDF_TriggeredEffect_Apply(m, nullptr);
    // The hold lasted 0.1 s, so four frames cover it and the way back, and state 0 means idle. The
    // pointer taken earlier stays good because the saved colours are written back into the same
    // array.
    EXPECT_EQ(Effect(m)->st_Dissolve.ul_DissolveState, 0u);
    for (uint32_t i = 0; i < 256; i++)
        ASSERT_EQ(dissolved[i], 0xFFFFFFFFu) << i;
    MDF_DestroyModifierList(o);
    // This material belongs to no owner, so the test drops it itself.
    GOBJ_Release(&other->st_Header);
}

TEST_F(TriggeredEffectTest, ASharedTextureWithoutAPaletteSavesNothing)
{
    const int16_t ti = TEX_AddTexture(0x6200, 0, 1);
    MTL_tdst_MultiMaterial* mm = nullptr;
    OBJ_tdst_GameObject* o = MultiOwner(&mm, 2, ti);
    // The copy mark is set as in the previous test, so what differs is the missing palette. There
    // is nothing to dissolve, and the material must keep its texture instead of getting a
    // duplicate.
    mm->dpst_Material[1]->ul_Flags |= MTL_C_Copy;
    MDF_tdst_Modifier* m = DissolveOnce(o);
    EXPECT_EQ(Effect(m)->st_Dissolve.apul_SavedPalette[0].Get(), nullptr);
    EXPECT_EQ(mm->dpst_Material[1]->pst_FirstLayer->w_Texture, ti);
    MDF_DestroyModifierList(o);
}

TEST_F(TriggeredEffectTest, TheRiseLevelsTheSubMaterialsAndEndsFinishedUntilReinit)
{
    MTL_tdst_MultiMaterial* mm = nullptr;
    OBJ_tdst_GameObject* o = MultiOwner(&mm, 6);
    fix::TriggeredEffectBlock b;
    b.RiseDuration = 0.4f;
    b.EndDuration = 0.2f;
    // Sub-material 5 lies just past the last levelled one, 1 + 3 = 4, which is why the owner has
    // six.
    b.Dissolved = 1; // levels 0 to 4
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_tdst_TriggeredEffect* e = Effect(m);
    MDF_TriggeredEffect_Trigger(e, 0);
    MDF_TriggeredEffect_Apply(m, nullptr); // rise timer 0
    MDF_TriggeredEffect_Apply(m, nullptr); // 0.1 of 0.4
    EXPECT_FLOAT_EQ(MDF_TriggeredEffect_GetValue(e, 12), 0.25f);
    // The level goes into the top byte, cut down to a whole number: 0.25 * 255 = 63.75 gives 63.
    EXPECT_EQ(mm->dpst_Material[4]->pst_FirstLayer->ul_Anim >> 24, 63u);
    EXPECT_EQ(mm->dpst_Material[5]->pst_FirstLayer->ul_Anim >> 24, 0u) << "past the dissolved one + 3";
    // The timer stands at 0 after the first call and at 0.4 after the fifth, so these four calls
    // finish the rise with one to spare. The value must stay at 1 and not run past it.
    for (int i = 0; i < 4; i++)
        MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(MDF_TriggeredEffect_GetValue(e, 12), 1.0f);
    EXPECT_EQ(mm->dpst_Material[0]->pst_FirstLayer->ul_Anim >> 24, 255u);
    EXPECT_TRUE(mm->dpst_Material[0]->pst_FirstLayer->ul_Flags & 0x800);
    // The finished bit is set when the rise is over, before the 0.2 s end phase has run out.
    EXPECT_TRUE(e->st_Dissolve.ul_Options & MDF_C_Effect_Finished);
    EXPECT_EQ(e->st_Dissolve.f_Intensity, 0.0f);
    // Four frames more than cover the end phase, after which the state is back at 0.
    for (int i = 0; i < 4; i++)
        MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(e->st_Dissolve.ul_State, 0u);
    MDF_TriggeredEffect_Reinit(m);
    EXPECT_FALSE(e->st_Dissolve.ul_Options & MDF_C_Effect_Finished);
}

TEST_F(TriggeredEffectTest, TheFlickerPhaseTurnsAtSixtyAndAtZeroAndItsIntensityLevelsMarkedLayers)
{
    MTL_tdst_MultiMaterial* mm = nullptr;
    OBJ_tdst_GameObject* o = MultiOwner(&mm, 3);
    // The first sub-material is marked as well, so its unchanged parameters further down show that
    // it is skipped for its place and not for lack of the mark.
    mm->dpst_Material[0]->pst_FirstLayer->ul_Flags |= 0x8;
    mm->dpst_Material[2]->pst_FirstLayer->ul_Flags |= 0x8;
    fix::TriggeredEffectBlock b;
    b.FlickerSpeed = 100.0f; // 10 a frame
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_tdst_EffectDissolve& d = Effect(m)->st_Dissolve;
    float highest = 0.0f;
    // At 10 a frame the phase takes six frames up to 60 and six back to 0, so twenty frames pass
    // both turning points. An overshoot at either end would break the checks.
    for (int i = 0; i < 20; i++)
    {
        MDF_TriggeredEffect_Apply(m, nullptr);
        highest = std::fmax(highest, d.f_Phase);
        EXPECT_GE(d.f_Phase, 0.0f);
    }
    EXPECT_FLOAT_EQ(highest, 60.0f);
    EXPECT_EQ(d.f_Intensity, 1.0f) << "no amplitude: full intensity";
    const MTL_tdst_Layer* marked = mm->dpst_Material[2]->pst_FirstLayer.Get();
    // The level sits in the bits from 11 up, and full intensity writes the largest five-bit value,
    // 31.
    EXPECT_EQ(marked->uw_GenParams >> 11, 31);
    EXPECT_TRUE(marked->ul_Flags & 0x400);
    EXPECT_EQ(mm->dpst_Material[0]->pst_FirstLayer->uw_GenParams, 0) << "the first sub-material is left alone";
    EXPECT_EQ(mm->dpst_Material[1]->pst_FirstLayer->uw_GenParams, 0) << "unmarked";
}

TEST_F(TriggeredEffectTest, ABurstHidesTheOwnerAfterItsDelayAndReinitShowsItAgain)
{
    OBJ_tdst_GameObject* o = PathOwner(1, OBJ_C_IdentityFlag_Visu);
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    // With the low eight bits set, the mask shows exactly which one the burst clears: 0xFF becomes
    // 0xF7, so it is 0x8.
    v->ul_DrawMask = 0xFF;
    fix::TriggeredEffectBlock b;
    b.Mode = 1;
    b.Delay = 0.5f;
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    // Script time is in microseconds and the start time in seconds, so 1,000,000 is recorded as
    // 1.0.
    AI_gull_ScriptTime = 1'000'000;
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0xFFu) << "not triggered";
    // The effect is looked up through its owner by key 0, the key this block was written with.
    MDF_TriggeredEffect_Trigger(MDF_TriggeredEffect_Find(o, 0), 0);
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(Effect(m)->st_Burst.f_StartTime, 1.0f);
    // 0.4 s after the start the delay of 0.5 s is not over, so the owner still shows. At 1.6 s it
    // is.
    AI_gull_ScriptTime = 1'400'000;
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0xFFu);
    AI_gull_ScriptTime = 1'600'000;
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0xF7u);
    // The start time goes back to 0 once the owner is hidden. The reinit then sets the draw bit
    // again.
    EXPECT_EQ(Effect(m)->st_Burst.f_StartTime, 0.0f);
    MDF_TriggeredEffect_Reinit(m);
    EXPECT_EQ(v->ul_DrawMask, 0xFFu);
}

TEST_F(TriggeredEffectTest, LightTintWritesTheChosenMaterialOnly)
{
    MTL_tdst_MultiMaterial* mm = nullptr;
    OBJ_tdst_GameObject* o = MultiOwner(&mm, 2);
    // Both materials start with the same known colour, so any write to either shows.
    for (int i = 0; i < 2; i++)
        mm->dpst_Material[i]->ul_Color = 0x12345678;
    fix::TriggeredEffectBlock b;
    b.Mode = 3;
    b.Colour = 0xFFFFFFFF;
    b.SubMaterial = 1;
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(mm->dpst_Material[0]->ul_Color, 0x12345678u);
    EXPECT_NE(mm->dpst_Material[1]->ul_Color, 0x12345678u) << "no light here: the ambient alone";
    Effect(m)->st_Tint.ul_SubMaterial = 2; // past the multi-material: nothing
    // The colour is put back first, because the earlier pass changed it and a further write could
    // otherwise go unnoticed.
    mm->dpst_Material[1]->ul_Color = 0x12345678;
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(mm->dpst_Material[1]->ul_Color, 0x12345678u);
}

TEST_F(TriggeredEffectTest, ACopyKeepsItsOwnPathWhenTheSourceGoesFirst)
{
    fix::TriggeredEffectBlock b;
    b.Nodes = {Node(0.0f, {1}), Node(10.0f, {}, 255.0f)};
    OBJ_tdst_GameObject* source = PathOwner(2);
    MDF_tdst_Modifier* m = LoadOne(source, 28, fix::TriggeredEffectBlockBytes(b));
    ASSERT_NE(m, nullptr);
    OBJ_tdst_GameObject* copy = PathOwner(2);
    MDF_CopyModifierList(copy, source);
    MDF_tdst_Modifier* c = copy->pst_Extended->pst_Modifiers;
    ASSERT_NE(c, nullptr);
    const MDF_tdst_EffectDissolve& d = Effect(c)->st_Dissolve;
    ASSERT_EQ(d.ul_NodeCount, 2u);
    // The copy must have a node array of its own. With a shared one, destroying the source would
    // leave the copy reading freed memory.
    EXPECT_NE(d.dst_Nodes.Get(), Effect(m)->st_Dissolve.dst_Nodes.Get());
    MDF_DestroyModifierList(source);
    EXPECT_EQ(d.dst_Nodes[1].f_StartTime, 10.0f);
    // A spark on the copy walks its nodes after the source is gone. Progress 5 is halfway to node
    // 1 at 10, so the spark is still alive.
    MDF_TriggeredEffect_StartSpark(c, 0, 0);
    MDF_TriggeredEffect_MoveSparks(c, 5.0f);
    EXPECT_EQ(Active(Effect(c)), 1u);
}

TEST_F(TriggeredEffectTest, ABurstAddsAParticleSetAtEachOffsetFromTheOwner)
{
    OBJ_tdst_GameObject* o = PathOwner(1);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {10.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject* a = ParticleObject();
    OBJ_tdst_GameObject* b = ParticleObject();
    fix::TriggeredEffectBlock block;
    block.Mode = 1;
    block.Offsets[0][2] = 1.0f;
    block.Offsets[2][1] = -2.0f;
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(block));
    // The slots match the offset rows: 0 goes up by 1 in Z and 2 back by 2 in Y. The slot between
    // them is left without an object and must be passed over.
    Effect(m)->st_Burst.apst_Particle[0] = a;
    Effect(m)->st_Burst.apst_Particle[2] = b;
    MDF_TriggeredEffect_Trigger(Effect(m), 0);
    MDF_TriggeredEffect_Apply(m, nullptr);
    for (auto [object, at] : {std::pair{a, MATH_tdst_Vector{10, 0, 1}}, std::pair{b, MATH_tdst_Vector{10, -2, 0}}})
    {
        // The instance has one set before the burst, so the new one is at index 1. The assertion
        // guards that access.
        ASSERT_EQ(Inst(object)->l_NbSets, 2);
        const MATH_tdst_Vector t = Inst(object)->dst_Sets[1].st_Matrix.st_T;
        // With the owner at x = 10 the sets stand at (10, 0, 1) and (10, -2, 0).
        EXPECT_EQ(t.x, at.x);
        EXPECT_EQ(t.y, at.y);
        EXPECT_EQ(t.z, at.z);
    }
    // Without a new trigger no further set comes.
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_EQ(Inst(a)->l_NbSets, 2);
}

TEST_F(TriggeredEffectTest, TheRiseCarriesTheParticlesAlongTheSparksAndAttachesTheThirdToTheTarget)
{
    // One spark from node 0 at x = 0 to node 1 at x = 1, with value 20 at
    // the start of its branch.
    fix::TriggeredEffectBlock b;
    b.RiseDuration = 1.0f;
    b.EndDuration = 1.0f;
    fix::EffectNode n0 = Node(0.0f, {1});
    // Equal start and end values keep the spark's value at 20 along the whole branch, so the rate
    // does not depend on the progress.
    n0.Start[0] = n0.End[0] = 20.0f;
    b.Nodes = {n0, Node(100.0f, {}, 255.0f)};
    OBJ_tdst_GameObject* o = PathOwner(2);
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    MDF_tdst_EffectDissolve* d = &Effect(m)->st_Dissolve;
    OBJ_tdst_GameObject* p1 = ParticleObject();
    OBJ_tdst_GameObject* p3 = ParticleObject();
    OBJ_tdst_GameObject* target = Make(OBJ_C_IdentityFlag_BaseObject);
    OBJ_pst_GetGlobalMatrix(target)->st_T = {5.0f, 0.0f, 0.0f};
    d->apst_Particle[0] = p1;
    d->apst_Particle[2] = p3;
    d->pst_Target = target;

    MDF_TriggeredEffect_Trigger(Effect(m), 0);
    MDF_TriggeredEffect_Apply(m, nullptr); // the rise starts at 0
    MDF_TriggeredEffect_Apply(m, nullptr); // 0.1 of the rise: 25.5 on the 0-255 scale
    PRT_tdst_Generator* g1 = Gen(p1);
    // Restarted without its own emission; it emits with the spark's value.
    EXPECT_EQ(g1->ul_Flags & 0x850000u, 0x40000u);
    EXPECT_EQ(g1->f_Rate, 20.0f);
    EXPECT_EQ(PRT_CountLive(Inst(p1)), 4u); // two frames of 0.1 s at 20 a second
    const MATH_tdst_Matrix* placed = OBJ_pst_GetGlobalMatrix(p1);
    // Progress 25.5 on a branch from time 0 to 100 is 0.255 of the way from x = 0 to x = 1.
    EXPECT_NEAR(placed->st_T.x, 0.255f, 1e-5f);
    // The object is turned a quarter about Z: its X axis lies on the node's Y and its Y axis on
    // the node's negative X.
    EXPECT_EQ(placed->st_X.y, 1.0f); // the node's Y axis
    EXPECT_EQ(placed->st_Y.x, -1.0f);
    // During the rise the third particle object is tied to the owner.
    EXPECT_EQ(Gen(p3)->pst_Emitter.Get(), o);
    EXPECT_TRUE(Gen(p3)->ul_Flags & PRT_C_Attached);

    // This runs the rest of the one-second rise; it depends on the state leaving 2.
    while (d->ul_State == 2)
        MDF_TriggeredEffect_Apply(m, nullptr);
    PRT_tdst_Generator* g3 = Gen(p3);
    // At the end of the rise the attachment gives way to a motion toward the target, whose
    // position x = 5 becomes the reference.
    EXPECT_TRUE(g3->ul_Flags & PRT_C_SpecialMotion);
    EXPECT_FALSE(g3->ul_Flags & PRT_C_Attached);
    EXPECT_EQ(g3->uc_MotionMode, 1u);
    EXPECT_EQ(g3->pst_Target.Get(), target);
    EXPECT_EQ(g3->st_Reference.st_T.x, 5.0f);
    // The peak stops the emission; the end speeds the spiral up, then lets go.
    EXPECT_EQ(g1->ul_Flags & 0x50000u, 0x50000u);
    EXPECT_EQ(g1->f_Rate, 0.0f);
    EXPECT_EQ(d->ul_State, 4u);
    MDF_TriggeredEffect_Apply(m, nullptr);
    MDF_TriggeredEffect_Apply(m, nullptr);
    EXPECT_NEAR(g3->af_Motion[0], 2.5f, 1e-5f);
    EXPECT_NEAR(g3->af_Motion[1], 1.5f, 1e-5f);
    while (d->ul_State == 4)
        MDF_TriggeredEffect_Apply(m, nullptr);
    // When the end phase is over the motion is switched off again.
    EXPECT_FALSE(g3->ul_Flags & PRT_C_SpecialMotion);
}

TEST_F(TriggeredEffectTest, ACopyDrivesParticleObjectsAndGeneratorsOfItsOwn)
{
    fix::TriggeredEffectBlock b;
    OBJ_tdst_GameObject* o = PathOwner(1);
    MDF_tdst_Modifier* m = LoadOne(o, 28, fix::TriggeredEffectBlockBytes(b));
    OBJ_tdst_GameObject* p1 = ParticleObject();
    // The particle object is set directly in the source's data, so the list copy below has
    // something to duplicate.
    Effect(m)->st_Dissolve.apst_Particle[0] = p1;
    OBJ_tdst_GameObject* c = PathOwner(1);
    MDF_CopyModifierList(c, o);
    const MDF_tdst_EffectDissolve* cd = &Effect(c->pst_Extended->pst_Modifiers.Get())->st_Dissolve;
    OBJ_tdst_GameObject* own = cd->apst_Particle[0];
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, p1);
    EXPECT_TRUE(own->ul_StatusFlags & OBJ_C_StatusFlag_AlwaysVisible);
    ASSERT_NE(Gen(own), nullptr);
    EXPECT_NE(Gen(own), Gen(p1));
    // The copy's generator is held once, by the copy's own object. It is a separate generator, so
    // driving one effect does not disturb the other.
    EXPECT_EQ(Gen(own)->st_Header.l_RefCount, 1);
    // Slots that are empty in the source stay empty in the copy.
    EXPECT_EQ(cd->apst_Particle[1].Get(), nullptr);
    // The copy takes its objects with it; the source's stay.
    MDF_DestroyModifierList(c);
    // The two references are the fixture's and the one of the source's object, so destroying the
    // copy took none of them.
    EXPECT_EQ(Gen(p1)->st_Header.l_RefCount, 2);
}
