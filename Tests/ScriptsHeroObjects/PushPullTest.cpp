// The hero's grab of a box in front, a wall behind him refusing it; an
// item collected, the last one of seven with its own action, music and
// camera notice; the crush message to what he lands on; the push off a
// rail he touches; and letting go of a device.
#include "HeroAir.h"
#include "HeroMessages.h"
#include "HeroObjectsBench.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "ObjectsProcs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "UsePointVars.h"

namespace
{
// Calls the hero's grab, collect, crush, push-off and drop procedures directly, without running
// frames, and checks what each leaves behind. The fixture puts a registered box in front and has
// the grab line double answer with it; a test then changes the surroundings through
// heroObjects::g. Outcomes are read from the hero's variables, the reported calls and the messages
// at the receiving object. Reports and messages pile up, so the tests that loop over cases clear
// them or read the newest entry.
constexpr uint32_t BoxKey = 0x0e022010;
constexpr uint32_t ItemKey = 0x0e022011;
constexpr uint32_t CrushedKey = 0x0e022012;
constexpr uint32_t OtherKey = 0x0e022013;
constexpr uint32_t RailKey = 0x0e022014;
constexpr uint32_t DeviceKey = 0x0e022015;
// Two ints at offsets 0 and 4, for objects whose own variables are not looked at in these tests;
// they serve as targets for messages, pushes and touches.
constexpr SCR_tdst_Var Plain_Vars[] = {{"mi_Word", 0, SCR_C_Int}, {"mi_Flag", 4, SCR_C_Int}};

class PushPull : public HeroObjects
{
protected:
    void SetUp() override
    {
        HeroObjects::SetUp();
        m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
        m_Camera = m_Bench->Object(Hero_C_CameraManager, Plain_Vars);
        m_Bench->Plain(Hero_C_RayTestObject);
        m_Box = m_Bench->Object(BoxKey, Plain_Vars);
        Place(m_Box, {0, 1, 0});
        // The kind given here is the one the grab test expects to find in mi_PushedObjectKind.
        fn_RegisterObject(m_Manager, IO_C_KindBox, m_Box);
        heroObjects::g.GrabLine = m_Box;
        heroObjects::g.GrabPoint = {0, 0.4f, 0};
        heroObjects::g.GrabDirection = {0, -1, 0};
    }
    OBJ_tdst_GameObject* Held() { return At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(); }

    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Camera = nullptr;
    OBJ_tdst_GameObject* m_Box = nullptr;
};

TEST_F(PushPull, ABoxIsGrabbedUnlessAWallStandsHalfAMetreBehindTheGrabPoint)
{
    // The wall's distance behind the grab point (0: none), and the grab.
    const std::pair<float, int32_t> cases[] = {{0.0f, 1}, {0.5f, 0}, {1.0f, 1}};
    for (const auto& [behind, grabbed] : cases)
    {
        m_Bench->Calls.clear();
        heroObjects::g.Walls.clear();
        // A distance of 0.5 puts the plane at y 0.4 - 0.5 = -0.1, where it must block the grab;
        // 1.0 puts it at -0.6, out of the ray's reach.
        if (behind > 0.0f)
            heroObjects::g.Walls.push_back({{0, 0.4f - behind, 0}, {0, 1, 0}});
        // An accepted grab leaves class 25 and state 2501, so both are set back; otherwise the
        // third case could pass on the first one's values.
        Int("mi_BehaviourClass") = 1;
        Int("mi_State") = 1001;
        EXPECT_EQ(fn_bStartPushPull(m_Hero), grabbed) << "wall " << behind;
        EXPECT_EQ(Held(), grabbed ? m_Box : nullptr);
        // The expected answer, 0 or 1, doubles as the number of calls: a refused grab must not
        // start the orienting at all.
        EXPECT_EQ(Calls("fn_StartBhv_OrientToObject").size(), size_t(grabbed));
        if (!grabbed)
            continue;
        EXPECT_EQ(Int("mi_BehaviourClass"), 25);
        EXPECT_EQ(Int("mi_State"), 2501);
        EXPECT_EQ(Int("mi_PushedObjectKind"), IO_C_KindBox);
        EXPECT_EQ(Int("mi_LeverPushKind"), -1);
        EXPECT_EQ(Float("mf_PushFactor"), 1.0f);
        // One orient step to the grab point facing the grab direction, in
        // the push pose, over a quarter second.
        const std::vector<double> step = Calls("fn_TransitionToBhv_OrientToObject").back().Args;
        // In the order of the double's report: step 0, the point {0, 0.4, 0}, the time 0.25 and
        // the action 277.
        EXPECT_EQ(step, (std::vector<double>{0, 0, 0.4f, 0, 0.25f, 277}));
        EXPECT_EQ(Calls("OrientStepSight").back().Args, (std::vector<double>{0, -1, 0, 0, -2}));
        EXPECT_EQ(Calls("fn_StartBhv_OrientToObject")[0].Args, (std::vector<double>{1, 1}));
        const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(m_Box);
        ASSERT_FALSE(box.empty());
        EXPECT_EQ(box.back().i_Type, 213);
    }
}

TEST_F(PushPull, CrowdedRoomOrNoObjectInFrontGrabsNothing)
{
    heroObjects::g.Crowds.push_back({0, 0.3f, 0.7f});
    EXPECT_EQ(fn_bStartPushPull(m_Hero), 0);
    EXPECT_EQ(Held(), nullptr);
    // Cleared so that the second refusal can come only from the missing grab line.
    heroObjects::g.Crowds.clear();
    heroObjects::g.GrabLine = nullptr;
    EXPECT_EQ(fn_bStartPushPull(m_Hero), 0);
    // The reports were not cleared in between, so this covers both attempts.
    EXPECT_TRUE(Calls("fn_StartBhv_OrientToObject").empty());
}

TEST_F(PushPull, TheSeventhItemCollectedHasItsOwnActionMusicAndCameraNotice)
{
    OBJ_tdst_GameObject* item = m_Bench->Object(ItemKey, Use_Vars);
    Place(item, {0, 1, 0});
    VarOf<int32_t>(item, Use_Vars, "mi_UseType") = 2;
    fn_RegisterObject(m_Manager, 38, item);
    // Count and music state vary separately. The third case has the full count of 7 but music
    // state 4: action 383 and parameter 1 stay, and only the music event is left out, written as 0
    // in the Music column.
    struct Case
    {
        int32_t Count, MusicState;
        int32_t Action;
        double Music;
        int32_t Param;
    } cases[] = {{7, 7, 383, 0xf00701af, 1}, {3, 7, 382, 0xf00701b1, 0}, {7, 4, 383, 0, 1}};
    for (const Case& c : cases)
    {
        m_Bench->Calls.clear();
        heroObjects::g.MusicState = c.MusicState;
        // In the cases that expect the last item's action the count is 7 before the call, not 6.
        Int("mi_CollectionCount") = c.Count;
        ASSERT_EQ(fn_bCollectNearestItem(m_Hero), 1);
        EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject").back().Args[5], c.Action);
        if (c.Music)
        {
            EXPECT_EQ(Calls("AI_SNDMusicPlayEvent").back().Args, (std::vector<double>{6, c.Music}));
        }
        else
        {
            EXPECT_TRUE(Calls("AI_SNDMusicPlayEvent").empty());
        }
        const std::vector<AI_tdst_Message> notices = fix::ScriptBench::Messages(m_Camera);
        ASSERT_FALSE(notices.empty());
        const AI_tdst_Message& m = notices.back();
        EXPECT_EQ(m.i_Type, 2);
        EXPECT_EQ(m.i_Id, 217);
        EXPECT_EQ(m.i_Param, c.Param);
        EXPECT_VEC_NEAR(m.st_VectorA, (MATH_tdst_Vector{0, 1, 0}), 1e-5f);
        EXPECT_VEC_NEAR(m.st_VectorB, (MATH_tdst_Vector{0, 0.2f, 0}), 1e-5f);
        EXPECT_EQ(Int("mi_State"), 1031);
        EXPECT_EQ(Last("fn_CutRewindHistory"), 4.0);
        // Emptied so that the next case cannot pass on this one's notice.
        AI_MSGClearBox(m_Camera);
    }
    int32_t collected = 0;
    fn_iIsObjectInUse(item, &collected);
    EXPECT_EQ(collected, 1);
    // An item of another kind is not walked to.
    VarOf<int32_t>(item, Use_Vars, "mi_UseType") = 1;
    // Place and registration are as before and only mi_UseType has changed, so the refusal must
    // come from the type.
    EXPECT_EQ(fn_bCollectNearestItem(m_Hero), 0);
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(PushPull, TheCrushMessageNeedsTwoTouchedObjectsWhenSingleIsSet)
{
    OBJ_tdst_GameObject* crushed = m_Bench->Object(CrushedKey, Plain_Vars);
    OBJ_tdst_GameObject* other = m_Bench->Object(OtherKey, Plain_Vars);
    // The model key marks who gets the message. The other object has no such key: alone it sets
    // nothing off, as the last case shows, yet it counts as the second touched object in the
    // third.
    ModelKey(crushed, 0x0800146e);
    struct Case
    {
        int32_t Single;
        std::vector<OBJ_tdst_GameObject*> Touched;
        int32_t Sent;
    } cases[] = {{0, {crushed}, 1}, {1, {crushed}, 0}, {1, {crushed, other}, 1}, {0, {other}, 0}};
    for (const Case& c : cases)
    {
        AI_MSGClearBox(crushed);
        heroObjects::g.Touched = c.Touched;
        EXPECT_EQ(fn_bSendCrushMessage(m_Hero, 0xc0, c.Single), c.Sent);
        const std::vector<AI_tdst_Message> got = fix::ScriptBench::Messages(crushed);
        // The box was emptied at the top of the loop, so the size must match exactly; the ASSERT
        // also guards got[0] below.
        ASSERT_EQ(got.size(), size_t(c.Sent));
        if (c.Sent)
        {
            EXPECT_EQ(got[0].i_Type, 1);
            EXPECT_EQ(got[0].i_Id, 788);
            EXPECT_EQ(got[0].f_ValueA, 1000.0f);
            EXPECT_EQ(got[0].pst_Sender.Get(), m_Hero);
        }
    }
}

TEST_F(PushPull, ARailPushesTheHeroAwayFromItsLineOrAlongHisSightOnIt)
{
    OBJ_tdst_GameObject* rail = m_Bench->Object(RailKey, Plain_Vars);
    ModelKey(rail, 0x0a000691);
    Place(rail, {2, 5, 0});
    // The rail's line runs along y at x 2. From {1, 0, 0} the way off it is -x, giving {-2, 0, 0};
    // at {2, 0, 0} the distance is zero and gives no direction, so the sight along +y is used for
    // {0, 2, 0}.
    Face(rail, {0, 1, 0});
    heroObjects::g.Touched = {rail};
    // Beside the line: away from it; on it: along his sight.
    const std::pair<MATH_tdst_Vector, MATH_tdst_Vector> cases[] = {{{1, 0, 0}, {-2, 0, 0}}, {{2, 0, 0}, {0, 2, 0}}};
    for (const auto& [at, push] : cases)
    {
        Place(m_Hero, at);
        // The falling speed of -1 must survive: only x and y are replaced by the push.
        heroObjects::g.Speed = {0, 0, -1};
        EXPECT_EQ(fn_bPushAwayFromObject(m_Hero, 0x80), 1);
        EXPECT_VEC_NEAR(heroObjects::g.Speed, (MATH_tdst_Vector{push.x, push.y, -1}), 1e-4f);
        EXPECT_EQ(Last("AI_DYNSetFrictionVector", 0), 0.3f);
    }
    heroObjects::g.Touched = {m_Box};
    // The box has not been given the rail's model key, so touching it pushes nobody.
    EXPECT_EQ(fn_bPushAwayFromObject(m_Hero, 0x80), 0);
}

TEST_F(PushPull, TouchedBoxesAreNudgedAwayOnceTheyCount)
{
    OBJ_tdst_GameObject* other = m_Bench->Object(OtherKey, Plain_Vars);
    ModelKey(m_Box, 0xb6002471);
    // One second in the air is too short for a single touched object to count; the three seconds
    // set further down are enough.
    Float("mt_AirStartTime") = g_PCClock.m_f_TotalSeconds - 1.0f;
    // One touched object right after leaving the ground does not count.
    heroObjects::g.Touched = {m_Box};
    EXPECT_EQ(fn_bNudgeTouchedBoxes(m_Hero, 0xc0), 0);
    EXPECT_TRUE(Calls("fn_StartPush").empty());
    // Two do; only the box is pushed, 0.1 away from the hero.
    heroObjects::g.Touched = {other, m_Box};
    EXPECT_EQ(fn_bNudgeTouchedBoxes(m_Hero, 0xc0), 1);
    ASSERT_EQ(Calls("fn_StartPush").size(), 1u);
    EXPECT_EQ(Calls("fn_StartPush")[0].Object, m_Box);
    EXPECT_EQ(Calls("fn_StartPush")[0].Args, (std::vector<double>{0, 0.1f, 0}));
    // Alone again but long in the air: it counts.
    heroObjects::g.Touched = {m_Box};
    Float("mt_AirStartTime") = g_PCClock.m_f_TotalSeconds - 3.0f;
    EXPECT_EQ(fn_bNudgeTouchedBoxes(m_Hero, 0xc0), 1);
}

TEST_F(PushPull, ADroppedDeviceHearsOfItAndGoesBackOntoItsPlane)
{
    OBJ_tdst_GameObject* device = m_Bench->Object(DeviceKey, Plain_Vars);
    Face(device, {0, 1, 0});
    // The bit is added to the flags already there, and before the initial matrix is asked for and
    // filled.
    OBJ_ChangeIdentityFlags(device, device->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos,
                            device->ul_IdentityFlags);
    OBJ_pst_GetInitialMatrix(device)->st_T = {0, 2, 0};
    Place(device, {0.5f, 2.7f, 0.3f});
    At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = device;
    Int("mi_PushedObjectKind") = 9;
    // Set to something other than -1, so that the reset by the drop can be seen.
    Int("mi_LeverPushKind") = 4;
    fn_DropGrabbedObject(m_Hero);
    const std::vector<AI_tdst_Message> got = fix::ScriptBench::Messages(device);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Type, 103);
    EXPECT_EQ(got[0].pst_Object.Get(), m_Hero);
    // The plane goes through the initial position {0, 2, 0} and faces +y. Of {0.5, 2.7, 0.3}, y
    // returns to 2 and z to 0, while the sideways 0.5 along x is kept.
    EXPECT_VEC_NEAR(Pos(device), (MATH_tdst_Vector{0.5f, 2.0f, 0.0f}), 1e-4f);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(Int("mi_LeverPushKind"), -1);
    EXPECT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
}
} // namespace
