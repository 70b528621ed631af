// The neighbours' procedures and the side models: the sway of a grabbed
// hang object, the combat music's end, the combat manager's reset and slot
// reset, the expanding sphere, the hand-over zone and the ring wave.
#include "AIfunctions_msg.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "GameFlowManagers.h"
#include "HeroEdges.h"
#include "HeroObjectsBench.h"
#include "HeroProcs.h"
#include "OBJstruct.h"
#include "SwingPole.h"

#include <cmath>

namespace
{
constexpr uint32_t PoleKey = 0x0e022030, PelvisKey = 0x0e022031, SphereKey = 0x0e022032;
constexpr uint32_t ZoneKey = 0x0e022033, NotifiedKey = 0x0e022034, TargetKey = 0x0e022035;
constexpr uint32_t WaveKey = 0x0e022036, CopyKeys = 0x0e022040;
// Only the object notified in the hand-over test is made with this table, and no test reads the
// word itself.
constexpr SCR_tdst_Var Plain_Vars[] = {{"mi_Word", 0, SCR_C_Int}};

// Angle in radians from the dot product over the product of the lengths, so the inputs need not be
// unit vectors. A zero vector gives 0/0, which the clamp turns into -1, so the result is then pi
// and not NaN.
float AngleBetween(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) /
                    std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    // Rounding can push the cosine of two nearly parallel vectors just past 1, where acos would
    // return NaN.
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, c)));
}

class SideModels : public HeroObjects
{
protected:
    // Each match overwrites the one before, so the arguments of the object's latest recorded call
    // remain. The result is empty when there was no such call, so a caller that indexes it relies
    // on the call having been made.
    std::vector<double> LastFor(const std::string& name, OBJ_tdst_GameObject* o) const
    {
        std::vector<double> args;
        for (const fix::BuiltinCall& c : Calls(name))
            if (c.Object == o)
                args = c.Args;
        return args;
    }
    size_t CountFor(const std::string& name, OBJ_tdst_GameObject* o) const
    {
        size_t n = 0;
        for (const fix::BuiltinCall& c : Calls(name))
            n += c.Object == o;
        return n;
    }
};

TEST_F(SideModels, TheWobbleOfAGrabbedPoleDiesOutHalfASecondAfterTheGrab)
{
    OBJ_tdst_GameObject* pole = m_Bench->Object(PoleKey, SwingPole_Vars);
    OBJ_tdst_GameObject* pelvis = m_Bench->Plain(PelvisKey);
    Place(pole, {0, 0, 3});
    Face(pole, {1, 0, 0});
    Place(pelvis, {0, 0, 1});
    // The rest sight equals the sight he is given above, so any angle from +X measured later comes
    // from the sway alone.
    VarOf<MATH_tdst_Vector>(pole, SwingPole_Vars, "mv_RestSight") = {1, 0, 0};
    fn_StartHangObjectSway(m_Hero, pole);
    EXPECT_EQ(VarOf<float>(pole, SwingPole_Vars, "mf_SwingIntensity"), 1.0f);
    EXPECT_EQ(fix::ScriptBench::Instance(pole)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_SwingPole_Swing));
    const float frame = 1.0f / 60.0f;
    float wobbled = 0.0f;
    // 30 frames of 1/60 s make the half second after which the wobble must be gone.
    for (int32_t i = 0; i < 30; i++)
    {
        // The sway procedure is called directly here, so the test moves the clock on itself before
        // each call.
        SetClock(g_PCClock.m_f_TotalSeconds + frame, frame);
        fn_SwayHangObjectToward(m_Hero, pole, pelvis);
        const float lean = VarOf<float>(pole, SwingPole_Vars, "mf_SwingLean");
        // 0.087266 rad is 5 degrees, the tilt for a lean of 1. What the measured angle has beyond
        // the lean's share is wobble, and the largest value is kept because a wobble may be near
        // zero in any single frame.
        wobbled = std::fmax(wobbled, std::fabs(AngleBetween(Sight(pole), {1, 0, 0}) - lean * 0.087266f));
    }
    // Without this check a pole that never wobbled would pass the rest of the test.
    EXPECT_GT(wobbled, 0.01f);
    EXPECT_EQ(VarOf<float>(pole, SwingPole_Vars, "mf_SwingIntensity"), 0.0f);
    // Only the lean toward the hanging hero stays, tipping the pole down.
    const float lean = VarOf<float>(pole, SwingPole_Vars, "mf_SwingLean");
    // With 5 degrees for a lean of 1, these bounds put the final tilt between 2.5 and 4 degrees.
    EXPECT_GT(lean, 0.5f);
    EXPECT_LT(lean, 0.8f);
    EXPECT_NEAR(AngleBetween(Sight(pole), {1, 0, 0}), lean * 0.087266f, 1e-4f);
    // The angle has no sign, so the height of the sight is what tells tipping down from tipping
    // up.
    EXPECT_LT(Sight(pole).z, 0.0f);
}

TEST_F(SideModels, CombatMusicEndsOnlyWhenOnAndAskedToEnd)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
    // Returns a reference, so the same call both sets a variable and reads it back.
    const auto I = [&](std::string_view name) -> int32_t& { return VarOf<int32_t>(manager, Combat_Vars, name); };
    struct Case
    {
        int32_t Music, Asked, Stopped;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        m_Bench->Calls.clear();
        I("mi_BattleMusic") = c.Music;
        // Cleared for each case, so the check after the request sees only what this case asked
        // for.
        I("mi_StopRequested") = 0;
        // Set beforehand so that its clearing by a successful stop can be seen.
        I("mi_FightOver") = 1;
        if (c.Asked)
            fn_RequestCombatMusicEnd(manager);
        EXPECT_EQ(I("mi_StopRequested"), c.Asked);
        // -1 is neither expected answer, so the procedure must write its result even when it
        // refuses to stop.
        int32_t stopped = -1;
        fn_bStopCombatMusic(manager, &stopped);
        EXPECT_EQ(stopped, c.Stopped);
        EXPECT_EQ(Calls("AI_SNDMusicPlayKind").size(), size_t(c.Stopped));
        if (c.Stopped)
        {
            EXPECT_EQ(Last("AI_SNDMusicPlayKind"), 5);
            // The OR is 0 only if all three words are 0, so one check covers them together.
            EXPECT_EQ(I("mi_BattleMusic") | I("mi_StopRequested") | I("mi_FightOver"), 0);
        }
    }
}

TEST_F(SideModels, ResetSlotsChangesTheMusicOnlyWhenTheBattleStateChanged)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
    const auto I = [&](std::string_view name, uint32_t i = 0) -> int32_t& {
        return VarOf<int32_t>(manager, Combat_Vars, name, i);
    };
    // (music set for, battle now) and the music kind played (-1 none).
    const int32_t cases[][3] = {{0, 1, 3}, {1, 0, 0}, {1, 1, -1}, {0, 0, -1}};
    for (const auto& c : cases)
    {
        m_Bench->Calls.clear();
        I("mi_BattleMusic") = c[0];
        I("mi_InBattle") = c[1];
        // Preset to 1 as a marker: it is cleared in the cases that change the music and survives
        // in the others.
        I("mi_HeroDied") = 1;
        I("mi_SlotMode", 7) = 3;
        I("mi_RecountNow") = 0;
        Run(manager, HeroSide_C_Key_Combat_Manager_ResetSlots);
        EXPECT_EQ(I("mi_SlotMode", 7), 0);
        EXPECT_EQ(I("mi_RecountNow"), 1);
        // Whether or not music was played, the stored music state ends equal to the battle state,
        // so a second reset with the same state would be a case without a change.
        EXPECT_EQ(I("mi_BattleMusic"), c[1]);
        // Kind 0 is really played when a battle ends, so "none" has to be negative.
        if (c[2] < 0)
        {
            EXPECT_TRUE(Calls("AI_SNDMusicPlayKind").empty());
            EXPECT_EQ(I("mi_HeroDied"), 1);
        }
        else
        {
            EXPECT_EQ(Last("AI_SNDMusicPlayKind"), c[2]);
            EXPECT_EQ(I("mi_HeroDied"), 0);
        }
    }
}

TEST_F(SideModels, TheCombatManagersResetEmptiesItsListsAndSlots)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
    OBJ_tdst_GameObject* state = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    // Entries well past the first are filled, so a reset that cleared only the start of a list
    // would fail.
    VarOf<Ptr32<OBJ_tdst_GameObject>>(manager, Combat_Vars, "mo_AttackerList", 19) = m_Hero;
    VarOf<Ptr32<OBJ_tdst_GameObject>>(manager, Combat_Vars, "mo_TargetList", 4) = m_Hero;
    VarOf<MATH_tdst_Vector>(manager, Combat_Vars, "mv_SlotRayPoint") = {1, 2, 3};
    VarOf<float>(manager, Combat_Vars, "mf_SlotDistance", 1) = 4.0f;
    VarOf<int32_t>(manager, Combat_Vars, "mi_StopRequested") = 1;
    Run(manager, HeroSide_C_Key_Combat_Manager_Reset);
    EXPECT_EQ(VarOf<Ptr32<OBJ_tdst_GameObject>>(manager, Combat_Vars, "mo_AttackerList", 19).Get(), nullptr);
    EXPECT_EQ(VarOf<Ptr32<OBJ_tdst_GameObject>>(manager, Combat_Vars, "mo_TargetList", 4).Get(), nullptr);
    EXPECT_VEC_NEAR(VarOf<MATH_tdst_Vector>(manager, Combat_Vars, "mv_SlotRayPoint"), (MATH_tdst_Vector{0, 0, 0}), 0);
    EXPECT_EQ(VarOf<float>(manager, Combat_Vars, "mf_SlotDistance", 1), 0.0f);
    EXPECT_EQ(VarOf<int32_t>(manager, Combat_Vars, "mi_StopRequested"), 0);
    EXPECT_EQ(VarOf<int32_t>(manager, Combat_Vars, "mi_RecountNow"), 1);
    EXPECT_EQ(VarOf<Ptr32<OBJ_tdst_GameObject>>(manager, Combat_Vars, "mo_SkipActor").Get(), manager);
    // The reset also writes to the game state object, which is why the test creates one before
    // running it.
    EXPECT_EQ(VarOf<int32_t>(state, GameState_Vars, "mi_StateWord304"), 1);
    EXPECT_TRUE(m_Bench->Log.empty());
    // Run on another object it says so in the script log.
    OBJ_tdst_GameObject* other = m_Bench->Object(0x0e022037, Combat_Vars);
    Run(other, HeroSide_C_Key_Combat_Manager_Reset);
    EXPECT_FALSE(m_Bench->Log.empty());
}

TEST_F(SideModels, TheSphereGrowsToEightInHalfASecondAndTwelveInOneThenVanishes)
{
    OBJ_tdst_GameObject* sphere = m_Bench->Object(SphereKey, EffectSphere_Vars, {HeroSide_C_Key_EffectSphere_Start});
    Place(m_Hero, {3, 4, 5});
    // With the start word still unset, a tenth of a second passes without any scaling.
    Frames(0.1f);
    EXPECT_TRUE(Calls("AI_OBJSetScale").empty());
    VarOf<int32_t>(sphere, EffectSphere_Vars, "mi_SphereStart") = 1;
    Frames(1.0f / 60.0f);
    EXPECT_EQ(LastFor("AI_OBJSetScale", sphere)[0], 0.001f);
    // The sphere is put at the hero's position, raised by 0.001.
    EXPECT_VEC_NEAR(Pos(sphere), (MATH_tdst_Vector{3, 4, 5.001f}), 1e-5f);
    EXPECT_EQ(fix::ScriptBench::Instance(sphere)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(HeroSide_C_Key_EffectSphere_Grow));
    Frames(0.5f);
    EXPECT_NEAR(LastFor("AI_OBJSetScale", sphere)[0], 8.0f, 0.01f);
    Frames(0.5f);
    // The second half adds only 4 to the scale, against 8 in the first, and the colour value
    // checked next has reached 0 by its end.
    EXPECT_NEAR(LastFor("AI_OBJSetScale", sphere)[0], 12.0f, 0.01f);
    EXPECT_NEAR(LastFor("AI_GROSetMaterialColor", sphere)[0], 0.0, 1e-9);
    // Two frames past the full second let the sphere shrink back and return to waiting for its
    // start word.
    Frames(2.0f / 60.0f);
    EXPECT_EQ(LastFor("AI_OBJSetScale", sphere)[0], 0.001f);
    EXPECT_EQ(fix::ScriptBench::Instance(sphere)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(HeroSide_C_Key_EffectSphere_Start));
    // Calls are not cleared during this test, so the count covers the whole run: exactly two of
    // the effect calls carry 0 as their second argument.
    size_t off = 0;
    for (const fix::BuiltinCall& c : Calls("AI_GFXSetScreenEffect"))
        off += c.Args[1] == 0;
    EXPECT_EQ(off, 2u);
}

TEST_F(SideModels, TheHandOverZoneSendsOnceThenWaitsForTheHeroToSettle)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(ZoneKey, SideProps_Vars, {HeroSide_C_Key_HandOverZone_Wait});
    OBJ_tdst_GameObject* notified = m_Bench->Object(NotifiedKey, Plain_Vars);
    OBJ_tdst_GameObject* target = m_Bench->Plain(TargetKey);
    // The target's sight is expected back in the message's second vector.
    Face(target, {0, -1, 0});
    VarOf<Ptr32<OBJ_tdst_GameObject>>(zone, SideProps_Vars, "mo_HandOverTarget") = target;
    VarOf<Ptr32<OBJ_tdst_GameObject>>(zone, SideProps_Vars, "mo_NotifyObject") = notified;
    Int("mi_Settled") = 0;
    Frames(0.1f);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Hero).empty());
    heroObjects::g.InZone = true;
    // The hero stays in the zone for many frames, yet exactly one message may arrive.
    Frames(0.2f);
    const std::vector<AI_tdst_Message> sent = fix::ScriptBench::Messages(m_Hero);
    // An ASSERT, because the lines below index the first message and must not run on an empty
    // list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Type, 2);
    EXPECT_EQ(sent[0].i_Id, 241);
    EXPECT_EQ(sent[0].i_Param, 19);
    EXPECT_EQ(sent[0].pst_Sender.Get(), zone);
    EXPECT_EQ(sent[0].pst_Object.Get(), target);
    EXPECT_VEC_NEAR(sent[0].st_VectorB, (MATH_tdst_Vector{0, -1, 0}), 1e-5f);
    EXPECT_TRUE(fix::ScriptBench::Messages(notified).empty());
    Int("mi_Settled") = 1;
    Frames(0.1f);
    const std::vector<AI_tdst_Message> notices = fix::ScriptBench::Messages(notified);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].i_Type, 110);
    // The hero is still in the zone, so this shows that his settling does not set off a second
    // sending.
    EXPECT_EQ(fix::ScriptBench::Messages(m_Hero).size(), 1u);
}

TEST_F(SideModels, ARingWavePlacedInTheLevelStopsWithoutACopyMade)
{
    OBJ_tdst_GameObject* wave = m_Bench->Object(WaveKey, RingWave_Vars, {HeroSide_C_Key_RingWave_Start});
    Frames(1.0f / 60.0f);
    // An empty track 0 means the wave's procedure has stopped. The next test sets identity flag
    // 0x20000 on its wave, which this one leaves unset.
    EXPECT_EQ(fix::ScriptBench::Instance(wave)->apst_Tracks[0].Get(), nullptr);
    EXPECT_TRUE(Calls("AI_OBJCreateCopy").empty());
    EXPECT_TRUE(Calls("AI_GFXSetScreenEffect").empty());
}

TEST_F(SideModels, TheRingsShrinkAndFadeOneAfterAnother)
{
    OBJ_tdst_GameObject* prototype = m_Bench->Plain(HeroSide_C_RingPrototype);
    m_Bench->Plain(HeroSide_C_WaveObject);
    // One object for each of the four copy calls checked below.
    for (uint32_t i = 0; i < 4; i++)
        heroObjects::g.Copies.push_back(m_Bench->Plain(CopyKeys + i));
    OBJ_tdst_GameObject* wave = m_Bench->Object(WaveKey, RingWave_Vars, {HeroSide_C_Key_RingWave_Start});
    wave->ul_IdentityFlags |= 0x20000;
    Place(wave, {1, 2, 3});
    VarOf<float>(wave, RingWave_Vars, "mf_WaveRadius") = 4.0f;
    Frames(1.0f / 60.0f);
    EXPECT_EQ(Calls("AI_OBJCreateCopy").size(), 4u);
    EXPECT_VEC_NEAR(Pos(prototype), (MATH_tdst_Vector{1, 2, 3.05f}), 1e-5f);
    // The radius of 4 set above appears in all three sizes.
    EXPECT_EQ(LastFor("AI_COLSetZoneSize", wave), (std::vector<double>{3, 4, 4, 4}));
    EXPECT_EQ(LastFor("AI_GROSetLayerMode", prototype), (std::vector<double>{0, 0, 220}));
    EXPECT_EQ(LastFor("AI_MSGBroadcast", wave), (std::vector<double>{1, 0x200002}));
    // Each frame t is the time before the frame's step.
    const float frame = 1.0f / 60.0f;
    // The animation's first frame has t = 0, so after 22 frames the last one ran with t = 21/60 =
    // 0.35.
    Frames(22 * frame);
    EXPECT_NEAR(LastFor("AI_OBJSetScale", prototype)[0], 35.0f, 1.0f);
    // t = 0.85: fading from 220 since 0.84.
    Frames(30 * frame);
    // A drop of 13 in 0.01 s would, at a steady rate, use up 220 in about 0.17 s, just before the
    // last check at 1.017.
    EXPECT_NEAR(LastFor("AI_GROSetLayerMode", prototype)[2], 207.0, 1.0);
    // t = 0.933: nearly shrunk away; past 0.945 it shrinks no more.
    Frames(5 * frame);
    EXPECT_LT(LastFor("AI_OBJSetScale", prototype)[0], 1.0f);
    // The last scale alone could not show that scaling has ended, so the number of calls is kept
    // and compared after more frames.
    const size_t shrinks = CountFor("AI_OBJSetScale", prototype);
    // t = 1.017: faded out.
    Frames(5 * frame);
    EXPECT_EQ(CountFor("AI_OBJSetScale", prototype), shrinks);
    EXPECT_EQ(LastFor("AI_GROSetLayerMode", prototype)[2], 0.0);
    // The first ring being gone does not end the wave: its procedure stays on the track.
    EXPECT_EQ(fix::ScriptBench::Instance(wave)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(HeroSide_C_Key_RingWave_Animate));
}

TEST_F(SideModels, TheDistortionFollowsItsWindowsTheLaterOneWinning)
{
    // Pairs of time and expected strength. The two products are an amount times a fraction of a
    // time span: at 0.3 it is -0.4 x 0.132 / 0.252, about -0.21, and at 0.45 about -0.068. By 0.8
    // the distortion is 0.
    const std::pair<float, float> cases[] = {
        {0.056f, -0.3f}, {0.14f, -0.3f}, {0.3f, -0.4f * 0.132f / 0.252f}, {0.45f, -0.2f * 0.128f / 0.378f},
        {0.7175f, -0.1f}, {0.8f, 0.0f}};
    for (const auto& [t, strength] : cases)
        EXPECT_NEAR(RingWave_f_Strength(t), strength, 1e-5f) << "t " << t;
}
} // namespace

// A hand-over dresses him from its source; 0 and -1, or no source, keep
// what he wears.
TEST_F(SideModels, TheEquipmentHandedOverDressesHimOnlyFromASourceWithAValue)
{
    OBJ_tdst_GameObject* source = m_Bench->Plain(0x0e022050);
    const struct
    {
        bool Source;
        int32_t Value;
        bool Dressed;
    } cases[] = {{true, 1, true}, {true, 3, true}, {true, 0, false}, {true, -1, false}, {false, 2, false}};
    for (const auto& c : cases)
    {
        // Without clearing, a case that dresses nobody would find the call of the case before it.
        m_Bench->Calls.clear();
        fn_SetHeroEquipment(m_Hero, c.Source ? source : nullptr, c.Value);
        const std::vector<double> args = LastFor("fn_ApplyEquipmentSet", m_Hero);
        // Ends the test on a mismatch, so the first argument is never read from an empty list.
        ASSERT_EQ(!args.empty(), c.Dressed) << c.Source << " " << c.Value;
        if (c.Dressed)
        {
            // The first argument is 1 for value 1 and for value 3 alike, so it does not carry the
            // value.
            EXPECT_EQ(args[0], 1.0) << "not dressed from the source";
        }
    }
}
