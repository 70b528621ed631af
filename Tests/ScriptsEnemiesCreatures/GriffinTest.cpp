// The griffin's guard (attacks by bearing, turn blend), its weapons, its
// hits, the point of its reach nearest the hero and the struggle's pull.
#include "AIfunctions_msg.h"
#include "CreaturesBench.h"
#include "CreaturesKomodoProcs.h"

#include <cmath>

namespace
{
// Checks the griffin by placing the hero at a chosen distance and bearing, running frames, and
// reading the action, turn blend, pull or reach point its routines leave in its variables. Guard
// and struggle states run on track 2, the weapon placement on track 1. Weapon tests call the
// functions directly, with the objects in reach and their zone values supplied through g_World.
// Struggle tests set the action and the resistance start by hand, because they begin in the middle
// of that state.
class Griffin : public CreaturesBench
{
protected:
    // A griffin at home at the origin looking along +y, on the guard state.
    OBJ_tdst_GameObject* MakeGriffin(uint32_t state = CreaturesKomodo_C_Key_st_SornGriffin_Guard)
    {
        OBJ_tdst_GameObject* g = Make(Griffin_Vars, {0, 0, state});
        // Looking along +y makes bearing 0 straight ahead, which is what HeroAt counts from.
        Vec(g, "mv_Facing") = {0, 1, 0};
        return g;
    }
    // The hero at the distance from home, at the bearing (radians; positive
    // toward +x).
    void HeroAt(float distance, float bearing, float height = 0.0f)
    {
        // Sine goes to x and cosine to y, so a bearing of a quarter turn puts the hero on +x.
        Place(m_Hero, {distance * std::sin(bearing), distance * std::cos(bearing), height});
    }
    static int32_t& Int(OBJ_tdst_GameObject* g, std::string_view name, uint32_t i = 0)
    {
        return V<int32_t>(g, Griffin_Vars, name, i);
    }
    static float& Float(OBJ_tdst_GameObject* g, std::string_view name) { return V<float>(g, Griffin_Vars, name); }
    static MATH_tdst_Vector& Vec(OBJ_tdst_GameObject* g, std::string_view name)
    {
        return V<MATH_tdst_Vector>(g, Griffin_Vars, name);
    }
    MATH_tdst_Vector HeroPull()
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Hero), {"", 252, SCR_C_Vector});
    }
};
} // namespace

TEST_F(Griffin, AttacksByTheHerosBearingWithinFiveMetres)
{
    struct Case
    {
        float distance, bearing;
        int32_t action;
    };
    // The 5 m limit is exclusive: 4.9 attacks, 5.0 keeps action 2. Up to about 30 degrees (0.5236)
    // either side gives 6, then 8 or 7 by side, and past a quarter turn (1.5708) 10 or 9.
    for (const Case c : {Case{4.9f, 0.0f, 6}, Case{5.0f, 0.0f, 2}, Case{4.0f, 0.5235f, 6}, Case{4.0f, -0.5235f, 6},
                         Case{4.0f, 0.53f, 8}, Case{4.0f, -0.53f, 7}, Case{4.0f, 1.6f, 10}, Case{4.0f, -1.6f, 9},
                         Case{4.0f, 3.1f, 10}})
    {
        OBJ_tdst_GameObject* g = MakeGriffin();
        // A leftover count, so that the reset by an attack can be told from a count that was 0 all
        // along.
        Int(g, "mi_HitCount") = 3;
        HeroAt(c.distance, c.bearing);
        Run(2.0f / 60.0f);
        EXPECT_EQ(Int(g, "mi_Action"), c.action) << c.distance << " " << c.bearing;
        // An attack starts with an empty hit list.
        EXPECT_EQ(Int(g, "mi_HitCount"), c.action == 2 ? 3 : 0);
    }
}

TEST_F(Griffin, TurnBlendFollowsTheBearingUpToAQuarterTurn)
{
    // The blend is the bearing over a quarter turn, kept within -1 and 1: 0.785398 / 1.570796 =
    // 0.5, while 2.5 gives 1.59 and is cut to 1.
    for (const auto& [bearing, blend] : {std::pair{0.785398f, 0.5f}, std::pair{-0.785398f, -0.5f},
                                         std::pair{1.570796f, 1.0f}, std::pair{2.5f, 1.0f}, std::pair{-2.5f, -1.0f}})
    {
        OBJ_tdst_GameObject* g = MakeGriffin();
        // 20 m keeps it out of attack range, and the height of 3 must not affect the bearing.
        HeroAt(20.0f, bearing, 3.0f);
        Run(2.0f / 60.0f);
        EXPECT_NEAR(Float(g, "mf_TurnBlend"), blend, 1e-5f) << bearing;
    }
}

TEST_F(Griffin, WeaponIndicesOutsideTheTwelveAreReportedAndChangeNothing)
{
    OBJ_tdst_GameObject* g = MakeGriffin();
    // 12 is the first index past the end, and -2 lies just below -1, which is accepted and means
    // all weapons.
    for (int32_t bad : {12, -2, 1000})
    {
        // Emptied on each pass so that every bad index has to be reported for itself.
        m_Bench->Log.clear();
        fn_SetGriffinWeaponActivation(g, bad, 1);
        EXPECT_TRUE(Logged("SornGriffin->fn_SetWeaponActivation : Invalid weapon index.")) << bad;
    }
    for (uint32_t i = 0; i < Griffin_C_Weapons; i++)
        EXPECT_EQ(Int(g, "mb_WeaponOn", i), 0);
    fn_SetGriffinWeaponActivation(g, 11, 1);
    EXPECT_EQ(Int(g, "mb_WeaponOn", 11), 1);
    EXPECT_EQ(Int(g, "mb_WeaponOn", 10), 0);
    fn_SetGriffinWeaponActivation(g, -1, 1);
    for (uint32_t i = 0; i < Griffin_C_Weapons; i++)
        EXPECT_EQ(Int(g, "mb_WeaponOn", i), 1);
    fn_SetGriffinWeaponActivation(g, -1, 0);
    for (uint32_t i = 0; i < Griffin_C_Weapons; i++)
        EXPECT_EQ(Int(g, "mb_WeaponOn", i), 0);
}

TEST_F(Griffin, AnAttackHitsEachObjectOnceAndAtMostFive)
{
    OBJ_tdst_GameObject* g = MakeGriffin();
    OBJ_tdst_GameObject* weapon = Plain();
    // Weapon 4 needs both an object and its switch on for the check to use it.
    V<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Weapons", 4) = weapon;
    fn_SetGriffinWeaponActivation(g, 4, 1);
    std::vector<OBJ_tdst_GameObject*> victims;
    for (int i = 0; i < 7; i++)
    {
        victims.push_back(Make(Griffin_Vars));
        // Victim 1 alone gets the value that cannot be hurt. That leaves six that can, one more
        // than an attack may hit.
        creaturesTest::g_World.ZoneValues[victims.back()] = i == 1 ? 0x10 : 0x40;
    }
    // The griffin gets a value that can be hurt, so being itself is the only reason to skip it.
    creaturesTest::g_World.ZoneValues[g] = 0x40;
    // Itself, a repeat, and one whose zone cannot be hurt are skipped.
    creaturesTest::g_World.Collected = {g, victims[0], victims[0], victims[1], victims[2], victims[3],
                                        victims[4], victims[5], victims[6]};
    fn_CheckGriffinWeapons(g);
    EXPECT_EQ(Int(g, "mi_HitCount"), 5);
    for (int i : {0, 2, 3, 4, 5})
    {
        const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(victims[static_cast<size_t>(i)]);
        // Exactly one message, even for victim 0, who is collected twice.
        ASSERT_EQ(box.size(), 1u) << i;
        EXPECT_EQ(box[0].i_Type, 1);
        EXPECT_EQ(box[0].f_ValueA, 10.0f);
        EXPECT_EQ(box[0].i_Id, 20);
        EXPECT_EQ(box[0].pst_Sender.Get(), g);
    }
    EXPECT_TRUE(fix::ScriptBench::Messages(victims[1]).empty());
    // Victim 6 is the sixth that could be hurt and comes after the limit of five is reached.
    EXPECT_TRUE(fix::ScriptBench::Messages(victims[6]).empty());
    // The same attack goes on: nothing more is hit.
    fn_CheckGriffinWeapons(g);
    // The hit list lasts between calls, so victim 0 gets no second message.
    EXPECT_EQ(fix::ScriptBench::Messages(victims[0]).size(), 1u);
}

TEST_F(Griffin, PullGrowsByTwoPerSecondToSixAndAHalfAndResistanceTakesSeven)
{
    OBJ_tdst_GameObject* g = MakeGriffin(CreaturesKomodo_C_Key_st_SornGriffin_Struggle);
    Int(g, "mi_Action") = 4;
    Float(g, "mf_ResistStart") = 100.0f;
    // Straight along +y from the griffin, so the whole pull shows in y and none in x.
    Place(m_Hero, {0, 10, 0});
    Run(1.0f);
    EXPECT_NEAR(Float(g, "mf_Pull"), 2.0f, 0.01f);
    EXPECT_NEAR(HeroPull().y, Float(g, "mf_Pull"), 1e-5f);
    EXPECT_EQ(HeroPull().x, 0.0f);
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), {"", 1832, SCR_C_Int}), 1);
    // Four seconds at 2 per second would make 8, so this reaches the limit of 6.5.
    Run(3.0f);
    EXPECT_FLOAT_EQ(Float(g, "mf_Pull"), 6.5f);
    // Marks the action as down in this frame and the last one, so it reads as held and not as
    // newly pressed.
    Hold(15);
    // Half a second of resistance takes off 3.5, leaving 6.5 - 3.5 = 3.0. Another full second
    // would go to -4, but the pull stops at 0.
    Run(0.5f);
    EXPECT_NEAR(Float(g, "mf_Pull"), 3.0f, 0.01f);
    Run(1.0f);
    EXPECT_EQ(Float(g, "mf_Pull"), 0.0f);
    EXPECT_EQ(Int(g, "mb_Resisting"), 1);
}

TEST_F(Griffin, OneReleasedFrameRestartsTheFourSecondsOfResistance)
{
    OBJ_tdst_GameObject* g = MakeGriffin(CreaturesKomodo_C_Key_st_SornGriffin_Struggle);
    Int(g, "mi_Action") = 4;
    Float(g, "mf_ResistStart") = 100.0f;
    Place(m_Hero, {0, 10, 0});
    Run(1.0f / 60.0f);
    Hold(15);
    Run(3.9f);
    Release(15);
    // The release has to last through a frame, or the script would not see it.
    Run(1.0f / 60.0f);
    Hold(15);
    Run(3.9f);
    // Held for 7.8 s in all but only 3.9 s without a break, so the struggle goes on. The next 0.2
    // s makes 4.1 s and ends it with action 19.
    EXPECT_EQ(Int(g, "mi_Action"), 4);
    Run(0.2f);
    EXPECT_EQ(Int(g, "mi_Action"), 19);
}

TEST_F(Griffin, GameActionOneSendsItToItsAnchorIntoTheStruggle)
{
    OBJ_tdst_GameObject* g = MakeGriffin(CreaturesKomodo_C_Key_st_SornGriffin_Guard2);
    OBJ_tdst_GameObject* anchor = Plain();
    Place(anchor, {30, 4, 1});
    V<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Anchor") = anchor;
    // Far enough ahead that the guard does not attack before the button is pressed.
    HeroAt(20.0f, 0.0f);
    Run(1.0f / 60.0f);
    // Down now but not in the last frame, which is what a new press looks like to the script.
    Press(1);
    Run(2.0f / 60.0f);
    EXPECT_EQ(TrackOf(g, 2), Routine(CreaturesKomodo_C_Key_st_SornGriffin_Struggle));
    const MATH_tdst_Vector at = Pos(g);
    // It is put 15 m short of the anchor in x, 30 - 15, and level with it in y.
    EXPECT_FLOAT_EQ(at.x, 15.0f);
    EXPECT_FLOAT_EQ(at.y, 4.0f);
    EXPECT_EQ(Int(g, "mi_Action"), 4);
    // The clock started at 100, so a later value shows that the time was stamped on entering the
    // struggle.
    EXPECT_GT(Float(g, "mf_StruggleStart"), 100.0f);
    // Two frames ran after the press, yet the controller may be applied only once.
    EXPECT_EQ(m_Bench->CallsOf("fn_ApplyGriffinController").size(), 1u);
}

TEST_F(Griffin, ItsReachPointIsTheHerosNearestOnTheLineFromItsBodyToItsFirstWeapon)
{
    struct Case
    {
        MATH_tdst_Vector hero;
        bool firstWeapon;
        MATH_tdst_Vector reach;
    };
    // Its body at the origin; the frame puts its first weapon 0.8 m behind
    // bone 30 at (0, 4.8, 0) looking along +y: at (0, 4, 0).
    for (const Case c :
         {Case{{2, 2, 0}, true, {0, 2, 0}}, Case{{-1, -3, 0}, true, {0, 0, 0}}, Case{{0, 9, 1}, true, {0, 4, 0}},
          Case{{-3, 4, 2}, true, {0, 4, 0}}, Case{{2, 2, 0}, false, {0, 0, 0}}})
    {
        OBJ_tdst_GameObject* g = Make(Griffin_Vars, {0, CreaturesKomodo_C_Key_st_SornGriffin_Weapons});
        Place(g, {0, 0, 0});
        OBJ_tdst_GameObject* bone = Plain();
        Place(bone, {0, 4.8f, 0});
        const MATH_tdst_Vector north = {0, 1, 0};
        AI_OBJSetSight(bone, &north);
        V<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Bones", 0) = bone;
        OBJ_tdst_GameObject* weapon = c.firstWeapon ? Plain() : nullptr;
        V<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Weapons", 0) = weapon;
        V<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Hero") = m_Hero;
        Place(m_Hero, c.hero);
        Run(2.0f / 60.0f);
        // The weapon moved off since: the reach follows where this frame puts it.
        if (weapon)
            Place(weapon, {0, -6, 0});
        // A value no case expects, so the next frame must write the point again. Had it used the
        // moved weapon at (0, -6, 0), the hero at (2, 2, 0) would give the origin and not (0, 2,
        // 0).
        Vec(g, "mv_ReachPoint") = {9, 9, 9};
        Run(1.0f / 60.0f);
        const MATH_tdst_Vector at = Vec(g, "mv_ReachPoint");
        EXPECT_NEAR(at.x, c.reach.x, 1e-4f) << c.hero.x << " " << c.hero.y << " " << c.firstWeapon;
        EXPECT_NEAR(at.y, c.reach.y, 1e-4f) << c.hero.x << " " << c.hero.y << " " << c.firstWeapon;
        EXPECT_NEAR(at.z, c.reach.z, 1e-4f) << c.hero.x << " " << c.hero.y << " " << c.firstWeapon;
    }
}
