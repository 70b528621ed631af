// Graphic-effect built-ins on the current world's three effect lists, the
// screen effects and the full-screen shade through the recording driver;
// both call forms.
#include "AIfunctions_gfx.h"
#include "BuiltinObjectSupport.h"
#include "DISdata.h"
#include "DRVservices.h"
#include "ENGloop.h"
#include "GFX/GFX.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "RecordingDriver.h"
#include "VISstruct.h"

namespace
{
using namespace bt;

// Runs the graphic-effect built-ins by number through Get and Call and by direct AI_GFX call, then
// checks what they left in the world's fixed, dynamic and high effect lists. An effect is found
// again by its id, and the id's range tells which list holds it: small ids chosen by the caller,
// counted ids from 1024, and counted ids from 2048. The id counters, screen effects and display
// pointer are global, so they are reset around the tests. The shade test also needs a display
// whose driver records the calls made to it.
class BuiltinEffect : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        // With both counters at zero the first created ids are predictable: 1024 in the dynamic
        // list and 2048 in the high one. A count left over from another test would break the
        // literal ids below.
        GFX_guw_NextDynamicId = 0;
        GFX_guw_NextHighId = 0;
    }
    void TearDown() override
    {
        // The lists hang on m_World, so they are emptied before the base class tears down.
        for (GFX_tdst_List* l : {&m_World->pst_GfxFixedList, &m_World->pst_GfxDynamicList, &m_World->pst_GfxHighList})
            GFX_ClearList(l, 0);
        // Screen effects belong to no object or list and would stay on into the next test; the
        // sequence test, for one, ends with number 3 still enabled.
        for (int32_t i = 0; i < c_l_ScreenEffectCount; i++)
            PCAfterEffectsMgr::Enable(i, false);
        GFX_ReleaseSharedObject();
        ObjectTest::TearDown();
    }

    static std::vector<GFX_tdst_Effect*> Effects(const GFX_tdst_List& list)
    {
        // The order is head first, so index 0 is the effect created last. The pointers are
        // borrowed from the list and go stale once their effect is deleted.
        std::vector<GFX_tdst_Effect*> all;
        for (GFX_tdst_Effect* e = list.Get(); e; e = e->pst_Next)
            all.push_back(e);
        return all;
    }
    std::vector<GFX_tdst_Effect*> Low() const { return Effects(m_World->pst_GfxFixedList); }
    std::vector<GFX_tdst_Effect*> Middle() const { return Effects(m_World->pst_GfxDynamicList); }
    std::vector<GFX_tdst_Effect*> High() const { return Effects(m_World->pst_GfxHighList); }
    static int32_t IntParam(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter)
    {
        return Get(o, 15417, {Int(id), Int(parameter)}).Int();
    }
};

TEST_F(BuiltinEffect, CreateAndDeleteByIdRange)
{
    OBJ_tdst_GameObject* o = Make();
    const int32_t middle = Get(o, 15400, {Int(GFX_C_Flash)}).Int();
    // The numbered form gives 1024 and the direct call next gives 1025, so both forms draw on one
    // counter, while the high list counts separately from 2048.
    EXPECT_EQ(middle, 1024) << "the counter starts at its list's base";
    EXPECT_EQ(AI_GFXCreateDynamic(o, GFX_C_Flash), 1025);
    EXPECT_EQ(Get(o, 15423, {Int(GFX_C_Flash)}).Int(), 2048);
    ASSERT_EQ(Middle().size(), 2u);
    EXPECT_EQ(Middle()[0]->pst_Owner.Get(), o);
    EXPECT_EQ(Middle()[0]->f_Life, GFX_C_EndlessLife);
    EXPECT_EQ(Get(o, 15400, {Int(GFX_C_Overlay)}).Int(), -1) << "a type the counted lists do not build";

    // Here the caller picks the id and the effect goes to the low list. An id already in use, one
    // beyond the low range and a negative one all give -1 and add nothing, which is why one effect
    // is left.
    EXPECT_EQ(Get(o, 15403, {Int(GFX_C_Flash), Int(5)}).Int(), 5);
    EXPECT_EQ(AI_GFXCreateWithId(o, GFX_C_Flash, 5), -1) << "in use";
    EXPECT_EQ(Get(o, 15403, {Int(GFX_C_Flash), Int(1500)}).Int(), -1) << "too large for the low list";
    EXPECT_EQ(AI_GFXCreateWithId(o, GFX_C_Flash, -3), -1);
    ASSERT_EQ(Low().size(), 1u);

    // Moving the counters puts the new ids well inside their ranges, so the deletions below must
    // pick the list by range and not by the base value. Dynamic goes from 3 back to 2, high from 2
    // to 1.
    GFX_guw_NextDynamicId = 1500;
    GFX_guw_NextHighId = 2500;
    ASSERT_EQ(AI_GFXCreateDynamic(o, GFX_C_Flash), 1500);
    ASSERT_EQ(AI_GFXCreateDynamicHigh(o, GFX_C_Flash), 2500);
    Call(o, 15401, {Int(1500)});
    EXPECT_EQ(Middle().size(), 2u);
    EXPECT_EQ(High().size(), 2u);
    AI_GFXDelete(o, 2500);
    EXPECT_EQ(High().size(), 1u);
    // Neither 1501 nor 6 exists, though each falls in the range of a list that has effects;
    // deleting them must leave the neighbours alone.
    Call(o, 15401, {Int(1501)});
    Call(o, 15401, {Int(6)});
    EXPECT_EQ(Middle().size(), 2u);
    EXPECT_EQ(Low().size(), 1u);
    Call(o, 15401, {Int(5)});
    EXPECT_TRUE(Low().empty());

    // Life and flags.
    Call(o, 15422, {Int(1024), Float(2.5f)});
    // The second argument is a bit number, not a mask: 3 addresses 1 << 3 = 0x8. The third sets
    // the bit with 1 and clears it with 0.
    Call(o, 15410, {Int(1024), Int(3), Int(1)});
    GFX_tdst_Effect* e = GFX_FindById(&m_World->pst_GfxDynamicList, 1024);
    EXPECT_EQ(e->f_Life, 2.5f);
    EXPECT_TRUE(e->uw_Flags & 0x8);
    AI_GFXSetFlag(o, 1024, 3, 0);
    EXPECT_FALSE(e->uw_Flags & 0x8);
}

TEST_F(BuiltinEffect, ParametersByIdAndType)
{
    OBJ_tdst_GameObject* o = Make();
    for (int round = 0; round < 2; round++)
        Call(o, 15516, {Int(7), Float(0.25f), Float(0.5f), Float(0.75f)});
    ASSERT_EQ(Low().size(), 1u) << "one effect 1023 after two resets";
    EXPECT_EQ(Low()[0]->c_Type, GFX_C_Fade);
    // The effect has no owner although the call ran on o.
    EXPECT_EQ(Low()[0]->pst_Owner.Get(), nullptr);
    EXPECT_EQ(Get(o, 15417, {Int(1023), Int(25100)}).Int(), 7);
    EXPECT_FLOAT_EQ(Get(o, 15415, {Int(1023), Int(25001)}).Float(), 0.5f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(o, 1023, 25002), 0.75f);
    EXPECT_EQ(Get(o, 15415, {Int(1023), Int(13000)}).Float(), 0.0f) << "another type's parameter";
    EXPECT_EQ(Get(o, 15415, {Int(999), Int(25000)}).Float(), 0.0f) << "no such effect";
    EXPECT_EQ(Get(o, 15417, {Int(999), Int(25100)}).Int(), 0);

    Call(o, 15416, {Int(1023), Int(25000), Float(3.0f)});
    Call(o, 15418, {Int(1023), Int(25100), Int(9)});
    // Parameter 13000 is not one a fade has, so this write must be dropped without disturbing the
    // values set just before it.
    AI_GFXSetFloatParam(o, 1023, 13000, 1.0f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(o, 1023, 25000), 3.0f);
    EXPECT_EQ(Get(o, 15417, {Int(1023), Int(25100)}).Int(), 9);

    const int32_t emitter = AI_GFXCreateDynamic(o, GFX_C_Emitter);
    Call(o, 15420, Join({{Int(emitter), Int(13200)}, Vec(1, 2, 3)}));
    EXPECT_VEC_NEAR(Get(o, 15419, {Int(emitter), Int(13200)}).Vector(), 1, 2, 3, 0);
    // A vector read answers zero both for an effect of the wrong type and for an id that does not
    // exist, so a script cannot tell these from a stored zero vector.
    EXPECT_VEC_NEAR(Get(o, 15419, {Int(1023), Int(13200)}).Vector(), 0, 0, 0, 0);
    EXPECT_VEC_NEAR(Get(o, 15419, {Int(4000), Int(13200)}).Vector(), 0, 0, 0, 0);

    for (int32_t v : {0, 5, -9})
        EXPECT_EQ(Get(o, 15414, {Int(v), Int(v), Int(v), Int(v)}).Int(), 0) << v;
    EXPECT_FALSE(Call(o, 15421, {Int(1), Int(2), Int(3)}));
}

TEST_F(BuiltinEffect, MaterialOfTheSourceVisual)
{
    OBJ_tdst_GameObject* o = Make();
    MTL_tdst_MultiMaterial* multi = MTL_MultiCreate();
    MTL_MultiSetCount(multi, 4);
    for (int32_t i = 0; i < 4; i++)
        multi->dpst_Material[i] = MTL_Create();
    OBJ_tdst_GameObject* source = Make(OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(source)->pst_Material = &multi->st_Header;
    const int32_t id = AI_GFXCreateDynamic(o, GFX_C_Flash);
    GFX_tdst_Effect* e = GFX_FindById(&m_World->pst_GfxDynamicList, id);

    // An index past the count wraps around: 5 with four materials selects 5 % 4 = 1. The index -1
    // below takes the whole multi-material instead.
    Call(o, 15412, Join({{Int(id)}, Obj(source), {Int(5)}}));
    EXPECT_EQ(e->pst_Material.Get(), &multi->dpst_Material[1]->st_Header);
    AI_GFXSetMaterial(o, id, source, -1);
    EXPECT_EQ(e->pst_Material.Get(), &multi->st_Header);
    AI_GFXSetMaterial(o, id, Make(), 0); // no visual: nothing
    EXPECT_EQ(e->pst_Material.Get(), &multi->st_Header);

    // The visual lets go of the material before the release, so the object is not torn down with a
    // pointer to a freed one.
    OBJ_pst_GetVisual(source)->pst_Material = nullptr;
    GOBJ_Release(&multi->st_Header);
}

TEST_F(BuiltinEffect, DynamicSequencesAndScreenEffects)
{
    OBJ_tdst_GameObject* o = Make();
    AI_GFXCreateDynamic(o, GFX_C_Sequencer);
    AI_GFXCreateDynamic(o, GFX_C_Sequencer);
    const int32_t kept = AI_GFXCreateDynamic(o, GFX_C_Flash);
    AI_GFXCreateDynamicHigh(o, GFX_C_Sequencer);
    ASSERT_EQ(Middle().size(), 3u);
    ASSERT_EQ(High().size(), 1u);

    Call(o, 15600, {Int(17), Int(1), Int(2), Float(0.5f)});
    AI_GFXSetScreenEffect(o, 4, 1, 0, 1.0f);
    AI_GFXSetScreenEffect(o, 3, 1, 1, 0.25f);
    EXPECT_EQ(Get(o, 15602, {Int(17)}).Int(), 1);
    EXPECT_FLOAT_EQ(Get(o, 15601, {Int(17), Int(2)}).Float(), 0.5f);
    // This one call removes the sequencers from both counted lists and switches off screen effects
    // 17 and 4. The flash and screen effect 3 stay.
    Call(o, 15425, {});
    ASSERT_EQ(Middle().size(), 1u);
    EXPECT_EQ(Middle()[0]->uw_Id, kept);
    EXPECT_TRUE(High().empty());
    EXPECT_EQ(Get(o, 15602, {Int(17)}).Int(), 0);
    EXPECT_EQ(Get(o, 15602, {Int(4)}).Int(), 0);
    EXPECT_EQ(Get(o, 15602, {Int(3)}).Int(), 1);

    // Numbers outside 0-24 are no screen effect.
    AI_GFXSetScreenEffect(o, 25, 1, 0, 1.0f);
    AI_GFXSetScreenEffect(o, -1, 1, 0, 1.0f);
    EXPECT_EQ(Get(o, 15602, {Int(25)}).Int(), 0);
    EXPECT_EQ(Get(o, 15601, {Int(-1), Int(0)}).Float(), 0.0f);
}

TEST_F(BuiltinEffect, ShadeDrawsTwoBlackHalves)
{
    OBJ_tdst_GameObject* o = Make();
    // This needs the global display pointer to be null on entry. The drawing call further down
    // also returns -1, so the result does not tell whether anything was drawn.
    EXPECT_EQ(Get(o, 15402, {Int(0), Int(0x80)}).Int(), -1) << "no main display";

    DISP_InitModule();
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    fix::RecordingDriver& rec = fix::RecordingDriver::Get();
    fix::RecordingDriver::Install(d);
    rec.Clear();
    ENG_gpst_DisplayData = d;
    std::vector<std::vector<DISP_tdst_ScreenVertex>> triangles;
    // The three vertices are copied during the call, as the driver is only handed a pointer to
    // them. The lambda refers to a local vector and must not be called after this test ends.
    rec.onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 11 && c.args[0] == DISP_C_Request_ScreenTriangle)
        {
            const auto* v = reinterpret_cast<const DISP_tdst_ScreenVertex*>(c.args[1]);
            triangles.emplace_back(v, v + 3);
        }
    };
    EXPECT_EQ(Get(o, 15402, {Int(99), Int(0x1C0)}).Int(), -1);
    // Cleared before the checks, because a failing ASSERT leaves the function at once and would
    // leave the global set for later tests.
    ENG_gpst_DisplayData = nullptr;
    EXPECT_EQ(rec.Count(9), 1u);
    EXPECT_EQ(rec.Count(8), 1u);
    ASSERT_EQ(triangles.size(), 2u);
    // Both triangles share the diagonal from (1, -1) to (-1, 1) and together cover the square from
    // -1 to 1 on each axis.
    const float corners[2][3][2] = {{{-1, -1}, {1, -1}, {-1, 1}}, {{1, -1}, {1, 1}, {-1, 1}}};
    for (int t = 0; t < 2; t++)
        for (int k = 0; k < 3; k++)
        {
            EXPECT_EQ(triangles[t][k].x, corners[t][k][0]) << t << k;
            EXPECT_EQ(triangles[t][k].y, corners[t][k][1]) << t << k;
            // Only the low byte of the strength counts: 0x1C0 becomes 0xC0, which lands in the top
            // byte of the colour above a black 000000.
            EXPECT_EQ(triangles[t][k].ul_Colour, 0xC0000000u) << t << k;
        }
    EXPECT_TRUE(d->ul_DisplayFlags & DISP_C_DepthClearOnly);
    rec.Clear();
    DISP_CloseModule();
    DISP_DestroyDisplay(d);
}

TEST_F(BuiltinEffect, BurstOfThreeEmitters)
{
    OBJ_tdst_GameObject* o = Make();
    OBJ_tdst_GameObject* source = Make(OBJ_C_IdentityFlag_Visu);
    Call(o, 15514, Join({{Float(2.0f), Float(4.0f)}, Vec(1, 2, 3), Obj(source)}));
    // Without a material on the source's visual the call creates nothing, so the three effects
    // counted later all come from the second call.
    EXPECT_TRUE(Middle().empty()) << "a source without material";

    MTL_tdst_Material* material = MTL_Create();
    OBJ_pst_GetVisual(source)->pst_Material = &material->st_Header;
    Call(o, 15514, Join({{Float(2.0f), Float(4.0f)}, Vec(1, 2, 3), Obj(source)}));
    std::vector<GFX_tdst_Effect*> made = Middle();
    ASSERT_EQ(made.size(), 3u);
    // Made in order, each at the head: the first is last (13100 has a setter
    // only; its twin 13106 is read).
    const int32_t counts[3] = {50, 80, 10}, indexes[3] = {0, 2, 1};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(made[i]->c_Type, GFX_C_Emitter);
        EXPECT_EQ(made[i]->pst_Owner.Get(), o);
        EXPECT_EQ(made[i]->pst_Material.Get(), &material->st_Header);
        EXPECT_EQ(IntParam(o, made[i]->uw_Id, 13106), counts[i]) << i;
        EXPECT_EQ(IntParam(o, made[i]->uw_Id, 13101), indexes[i]) << i;
    }
    const int32_t first = made[2]->uw_Id;
    // The parameter comes back as a signed int; the cast lets a colour with its top bit set, such
    // as 0xFF080808, compare as written.
    EXPECT_EQ(static_cast<uint32_t>(IntParam(o, first, 13104)), 0xFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(IntParam(o, made[0]->uw_Id, 13104)), 0xFF080808u);
    // The expected values follow from the arguments 2 and 4: 0.8 * 2 / 4 = 0.4, 0.15 / 16 =
    // 0.009375 and 0.04 * 2 = 0.08. The position is the one passed in, with z raised by 0.1.
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(o, first, 13000), 0.8f * 2 / 4);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(o, first, 13007), 0.15f / 16);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(o, first, 13005), 0.04f * 2);
    EXPECT_VEC_NEAR(Get(o, 15419, {Int(first), Int(13200)}).Vector(), 1, 2, 3.1f, 1e-6);

    OBJ_pst_GetVisual(source)->pst_Material = nullptr;
    GOBJ_Release(&material->st_Header);
}
} // namespace
