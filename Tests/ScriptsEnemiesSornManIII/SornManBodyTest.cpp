// The body effects: wound channels, weapon glow, screen flash; the cut
// down, the body shapes and the quick death.
#include "SornManIIIBench.h"

#include "AIfunctions_ai.h"
#include "SornManNeighbours.h"

namespace
{
// Fixture for the body effects. It keeps one actor whose effect channels are on and whose dissolve
// object is a plain object, the pelvis, on which the wound layers are placed. The tests set the
// actor's variables, call one effect step and read the outcome from those variables or from what
// the bench recorded in W().
class SornManBody : public SornManIII
{
protected:
    void SetUp() override
    {
        // The base class has to set up first, since the actor and the pelvis are made through its
        // bench.
        SornManIII::SetUp();
        m_Sm = SornMan();
        m_Pelvis = m_Bench->Plain(m_NextKey++);
        V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_DissolveObject") = m_Pelvis;
        Int(m_Sm, "mb_EffectChannels") = 1;
    }
    static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0; }
    // The low three bits of a channel hold its phase: 1 starting, 2 rising, 3 decaying, 5 stopped
    // and 0 idle. The bit 0x10 marks an open wound and stays set while the phase changes. The
    // reference lets a test put a channel straight into any phase.
    int32_t& Channel(uint32_t k) { return Int(m_Sm, "mi_WoundChannels", k); }
    OBJ_tdst_GameObject* m_Sm = nullptr;
    OBJ_tdst_GameObject* m_Pelvis = nullptr;
};

TEST_F(SornManBody, SixHitsOfKindThreeOpenFourWoundsThenNoMore)
{
    fn_OpenWound(m_Sm, 3);
    EXPECT_EQ(Channel(0), 0) << "not armed";
    std::vector<uint32_t> opened;
    for (int i = 0; i < 6; i++)
    {
        // Opening a wound uses up the arming, so each blow has to arm again. Kind 3 finds room in
        // channels 0, 1, 4 and 5; the fifth and sixth blow open nothing new, but still disarm.
        fn_ArmBodyHit(m_Sm);
        fn_OpenWound(m_Sm, 3);
        EXPECT_EQ(Int(m_Sm, "mb_WoundArmed"), 0);
    }
    for (uint32_t k = 0; k < 6; k++)
    {
        if (Channel(k) & 0x10)
            opened.push_back(k);
        // Channels 2 and 3 restart as well, although they carry no wound: the phase is 1 in all
        // six, and just the 0x10 bit tells them apart.
        EXPECT_EQ(Channel(k) & 7, 1) << "every channel replays " << k;
        // Channel k draws on layer k + 2 of the pelvis, and that layer exists only where a wound
        // is open.
        EXPECT_EQ(W().Layers.count({m_Pelvis, static_cast<int32_t>(k) + 2}), (Channel(k) & 0x10) ? 1u : 0u);
    }
    EXPECT_EQ(opened, (std::vector<uint32_t>{0, 1, 4, 5}));
}

TEST_F(SornManBody, ALandedBlowArmsTheWoundItsReactionOpensAndTheChargesEndPutsThemOut)
{
    // The hit effect does the arming here, without fn_ArmBodyHit. The second call to fn_OpenWound
    // finds nothing armed and leaves channel 1 without a wound.
    fn_StartHitEffect(m_Sm, 3);
    fn_OpenWound(m_Sm, 3);
    EXPECT_EQ(Channel(0), 0x10 | 1);
    fn_OpenWound(m_Sm, 3);
    EXPECT_EQ(Channel(1) & 0x10, 0) << "one wound a blow";

    // Putting the channels out takes two steps: stopping moves each to phase 5, and the reset then
    // takes it to 0.
    fn_StopDissolveParticles(m_Sm);
    for (uint32_t k = 0; k < 6; k++)
        EXPECT_EQ(Channel(k) & 7, 5) << k;
    fn_ResetEffects(m_Sm);
    for (uint32_t k = 0; k < 6; k++)
        EXPECT_EQ(Channel(k) & 7, 0) << k;
}

TEST_F(SornManBody, AChannelRunsThroughEveryPhaseItsTimesAllowInOneFrame)
{
    // A rise that reaches 1.0 goes on to the decay in the same frame.
    Channel(0) = 0x10 | 2;
    // The rise began 0.3 s ago and is complete at time 100. The channel moves on to phase 3 with
    // its wound bit kept, and its time restarts at 100, so the decay is measured from this frame
    // and not from the start of the rise.
    Float(m_Sm, "mf_WoundTimes", 0) = 100.0f - 0.3f;
    // A decay already over stops in the same frame.
    Channel(1) = 3;
    Float(m_Sm, "mf_WoundTimes", 1) = 99.0f;
    // A channel starting now begins its rise.
    Channel(2) = 1;
    fn_UpdateWoundChannels(m_Sm);
    EXPECT_EQ(Channel(0), 0x10 | 3);
    EXPECT_EQ(Float(m_Sm, "mf_WoundTimes", 0), 100.0f);
    EXPECT_EQ(Channel(1), 5);
    EXPECT_EQ(Channel(2), 2);
    // The update leaves a finished channel at 5; this separate call is what returns it to idle.
    fn_ResetFinishedChannels(m_Sm);
    EXPECT_EQ(Channel(1), 0);

    // Without a pelvis the channels report it and stay.
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_DissolveObject") = nullptr;
    fn_UpdateWoundChannels(m_Sm);
    EXPECT_TRUE(Logged("Graphic object (Pelvis) is invalid"));
    EXPECT_EQ(Channel(2), 2);
}

TEST_F(SornManBody, AWeaponNeverLitGoesDarkAtOnceAndALitOneFadesIn)
{
    OBJ_tdst_GameObject* blade = m_Bench->Plain(m_NextKey++);
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 0) = blade;
    Int(m_Sm, "mb_WeaponsOut") = 1;
    Int(m_Sm, "mb_WeaponTrails") = 1;
    // Mode 2 asks for darkness and mode 1 for light. This weapon was never lit, so one update sets
    // the mode to 0 and writes no layer value.
    fn_SetWeaponGlowMode(m_Sm, 0, 2);
    EXPECT_EQ(Int(m_Sm, "mi_WeaponGlowModes", 0), 2);
    fn_UpdateWeaponGlow(m_Sm);
    EXPECT_EQ(Int(m_Sm, "mi_WeaponGlowModes", 0), 0) << "no fade";
    EXPECT_TRUE(W().LayerValues.empty());

    fn_SetWeaponGlowMode(m_Sm, 0, 1);
    SetClock(100.1f, 1.0f / 60.0f);
    fn_UpdateWeaponGlow(m_Sm);
    ASSERT_EQ(W().LayerValues.size(), 1u);
    // At 0.1 s the fade is halfway through its 0.2 s, which gives 64. Once the time is past,
    // nothing more is written and the mode stays at 1, since the weapon is now lit.
    EXPECT_NEAR(W().LayerValues[0].second, 64, 1);
    SetClock(100.25f, 1.0f / 60.0f);
    fn_UpdateWeaponGlow(m_Sm);
    EXPECT_EQ(W().LayerValues.size(), 1u) << "the fade is over after 0.2 s";
    EXPECT_EQ(Int(m_Sm, "mi_WeaponGlowModes", 0), 1);
    // An index outside the weapon channels must not spill over into channel 0.
    fn_SetWeaponGlowMode(m_Sm, 3, 1);
    EXPECT_EQ(Int(m_Sm, "mi_WeaponGlowModes", 0), 1) << "no channel 3";
}

TEST_F(SornManBody, TheFlashFadesInOverATenthOfASecondAndOutOverHalfThat)
{
    Int(m_Sm, "mb_ScreenFlash") = 1;
    Float(m_Sm, "mf_FlashTime") = 0.0f;
    SetClock(100.0f, 0.025f);
    std::vector<float> strength;
    // A flash time of 0.5 means the flash is over and ends the loop; the limit of eight rounds
    // keeps a flash that never finishes from hanging the test.
    for (int i = 0; i < 8 && Float(m_Sm, "mf_FlashTime") < 0.5f; i++)
    {
        // Clearing the record each round keeps a value from being counted twice and leaves just
        // the last step's entries for the check that the flash was switched off.
        W().Flash.clear();
        fn_UpdateScreenFlash(m_Sm);
        for (const auto& f : W().Flash)
            if (f.first == 5)
                strength.push_back(f.second);
    }
    // 0.025 .. 0.125 s in steps of 0.025: in over 0.1 s, out over 0.05 s.
    const std::vector<float> expect = {-0.125f, -0.25f, -0.375f, -0.5f, -0.25f};
    ASSERT_EQ(strength.size(), expect.size());
    for (size_t i = 0; i < expect.size(); i++)
        EXPECT_NEAR(strength[i], expect[i], 1e-4f) << i;
    EXPECT_EQ(Float(m_Sm, "mf_FlashTime"), 0.5f);
    ASSERT_FALSE(W().Flash.empty());
    EXPECT_EQ(W().Flash.back().first, -1) << "switched off";
}

TEST_F(SornManBody, TheCutKindFollowsTheBehaviourOrTheAttackersSide)
{
    const MATH_tdst_Vector sight = {0, -1, 0};
    const struct
    {
        int32_t Behaviour;
        MATH_tdst_Vector ToAttacker;
        // Behaviours 76 and 121 give kind 3 with the attacker behind or in front. For behaviour 10
        // the direction decides: straight along the line of sight, either way, gives 5. Off to the
        // side, the part along the sight chooses, with -0.6 (towards the back) giving 1 and 0.6
        // (towards the front) giving 2.
        int32_t Kind;
    } table[] = {{76, {0, 1, 0}, 3},    {121, {0, -1, 0}, 3}, {10, {0, 1, 0}, 5},
                 {10, {0, -1, 0}, 5},   {10, {0.8f, 0.6f, 0}, 1}, {10, {0.8f, -0.6f, 0}, 2}};
    for (const auto& row : table)
        EXPECT_EQ(SornMan_i_CutKind(row.Behaviour, sight, row.ToAttacker), row.Kind) << row.Behaviour;
}

TEST_F(SornManBody, ACutDownCopiesTheBodyAndSplitsItByKind)
{
    // The beam is made under its fixed key because the cut finds it by that key; the test never
    // hands it to the actor.
    OBJ_tdst_GameObject* beam = m_Bench->Plain(SornMan_C_SliceBeamKey);
    AI_gul_WorldLoadCounter++;
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_SliceTemplate") = m_Bench->Plain(m_NextKey++);
    Int(m_Sm, "mi_CurrentAction") = 76;
    Vec(m_Sm, "mv_ToAttackerDir") = {1, 0, 0};
    // The first run prepares the cut: action 76 gives kind 3, the copy and the beam are made, and
    // the step ends at 2. The split waits for the second run, in which the actor plays 76 and the
    // copy plays action 3.
    Run(m_Sm, st_SornMan_Sliced);
    EXPECT_EQ(Int(m_Sm, "mi_ReactionParam"), 3);
    EXPECT_EQ(Int(m_Sm, "mi_SliceStep"), 2);
    EXPECT_EQ(Int(m_Sm, "mi_CombatState"), 64);
    OBJ_tdst_GameObject* copy = V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_SliceCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_SliceBeam").Get(), beam);
    EXPECT_TRUE(W().Rotated.empty()) << "an upright cut keeps the beam upright";
    EXPECT_EQ(W().RewindCuts, (std::vector<float>{2.0f}));

    Run(m_Sm, st_SornMan_Sliced);
    EXPECT_EQ(Int(m_Sm, "mi_SliceStep"), 3);
    ASSERT_FALSE(W().CombatActions.empty());
    EXPECT_EQ(W().CombatActions.back(), (std::pair<OBJ_tdst_GameObject*, int32_t>{m_Sm, 76}));
    EXPECT_EQ(W().Action[copy], 3);

    // A horizontal cut turns the beam a quarter.
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_SliceBeam") = nullptr;
    fn_StartSliceBeam(m_Sm, 1);
    EXPECT_EQ(W().Rotated, (std::vector<OBJ_tdst_GameObject*>{beam}));
}

// With no slice template the cut goes on with the actor alone: reported,
// no copy made, and the split still plays its own half.
TEST_F(SornManBody, ACutDownWithoutATemplateCutsTheActorAlone)
{
    AI_gul_WorldLoadCounter++;
    Int(m_Sm, "mi_CurrentAction") = 76;
    Vec(m_Sm, "mv_ToAttackerDir") = {1, 0, 0};
    Run(m_Sm, st_SornMan_Sliced);
    EXPECT_TRUE(Logged("AI Error: No slice template"));
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_SliceCopy").Get(), nullptr);
    // The second run has no copy to play an action on and must still reach step 3 with the actor's
    // own half.
    Run(m_Sm, st_SornMan_Sliced);
    EXPECT_EQ(Int(m_Sm, "mi_SliceStep"), 3);
    ASSERT_FALSE(W().CombatActions.empty());
    EXPECT_EQ(W().CombatActions.back(), (std::pair<OBJ_tdst_GameObject*, int32_t>{m_Sm, 76}));
}

TEST_F(SornManBody, OnlySixShapeSetsExist)
{
    OBJ_tdst_GameObject* bone = m_Bench->Plain(m_NextKey++);
    W().Bones[{m_Sm, 12}] = bone;
    // The table is stored row by row with six sets to a row, so row 1 of set 5 is entry 1 * 6 + 5
    // = 11. It names bone 12, which the bench ties to the object above.
    Int(m_Sm, "mi_ShapeSets", 1 * 6 + 5) = 12; // row 1 of set 5
    for (const int32_t set : {6, -1, 24})
    {
        fn_HideShapeBones(m_Sm, set, m_Sm);
        EXPECT_TRUE(Logged("AI Error: Invalid Shape Selection")) << set;
    }
    // The three refused sets must leave the bone visible; otherwise the last check could not show
    // that set 5 hid it.
    EXPECT_FALSE(Hidden(bone));
    fn_HideShapeBones(m_Sm, 5, nullptr);
    EXPECT_TRUE(Logged("AI Error: Invalid Source Object"));
    fn_HideShapeBones(m_Sm, 5, m_Sm);
    EXPECT_TRUE(Hidden(bone));
}

TEST_F(SornManBody, DyingInPlaceDeactivatesTheActor)
{
    Int(m_Sm, "mi_LifePoints") = 4;
    Run(m_Sm, st_SornMan_WaitAction); // any state: the actor runs
    fn_DieInPlace(m_Sm);
    ASSERT_FALSE(W().CombatActions.empty());
    EXPECT_EQ(W().CombatActions.back().second, 87);
    EXPECT_EQ(Int(m_Sm, "mi_LifePoints"), 0);
    EXPECT_EQ(Int(m_Sm, "mb_Dormant"), 1);
    EXPECT_TRUE(Hidden(m_Sm));
    // The time of death is the bench's current time. Track 2 is also switched to the death state,
    // so the actor does not go on with the wait state it was running.
    EXPECT_EQ(Float(m_Sm, "mf_SliceTime"), 100.0f);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Sm)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState));
}
} // namespace
