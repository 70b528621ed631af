// The weapons of the channels, their hit windows, and the hits of a blade
// that meets objects in front of the SornMan.
#include "SornManIIIBench.h"

#include "AIfunctions_ai.h"

namespace
{
// Covers a weapon's life from creation to removal and the way a blow picks its targets. The
// fixture's SornMan is on side 1 and has a plain object for a blade; a test lists the objects the
// blade meets in Segment, calls Strike and counts the hurt messages they received. The strike
// history lives in the SornMan's variables and outlasts a call, so a target already struck is
// passed over until NewStrike empties it. Sounds and combat actions also pile up within a test,
// which is why later checks look at the last sound or at an unchanged count.
class SornManWeapons : public SornManIII
{
protected:
    void SetUp() override
    {
        SornManIII::SetUp();
        m_Sm = SornMan();
        Int(m_Sm, "mi_Side") = 1;
        Int(m_Sm, "mb_WeaponTrails") = 1;
        m_Blade = m_Bench->Plain(m_NextKey++);
    }
    // An actor of the other side at the point.
    OBJ_tdst_GameObject* Foe(MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* o = SornMan(at);
        W().Side[o] = 2;
        return o;
    }
    // Counts messages of the hurt type alone, so other messages to the object do not pass for
    // blows.
    static size_t Hurts(OBJ_tdst_GameObject* o)
    {
        size_t n = 0;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            n += m.i_Type == SornMan_C_HurtType;
        return n;
    }
    // One call stands for one frame of the blade's check. Calling it again without NewStrike
    // continues the same strike.
    int32_t Strike()
    {
        const MATH_tdst_Vector tip = {0, 0, 1};
        return fn_CheckWeaponZoneHits(m_Sm, m_Blade, &tip);
    }
    // Clears the ten history slots, the same number that the full-list test fills. A slot left
    // over would keep its object from being hurt again.
    void NewStrike()
    {
        for (uint32_t i = 0; i < 10; i++)
            V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_StrikeHistory", i) = nullptr;
    }
    // Leaves out sounds started on other objects and keeps the order of the bench's list, so
    // back() is the SornMan's latest.
    std::vector<uint32_t> Sounds() const
    {
        std::vector<uint32_t> out;
        for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
            if (e.Object == m_Sm)
                out.push_back(e.Event);
        return out;
    }
    OBJ_tdst_GameObject* m_Sm = nullptr;
    OBJ_tdst_GameObject* m_Blade = nullptr;
};

TEST_F(SornManWeapons, OneWeaponPerChannelHiddenKeptAndDestroyed)
{
    OBJ_tdst_GameObject* bone = m_Bench->Plain(m_NextKey++);
    W().Bones[{m_Sm, 5}] = bone;
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_WeaponTemplates", 0) = m_Bench->Plain(m_NextKey++);
    Int(m_Sm, "mi_WeaponBones", 0) = 5;
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_WeaponTemplates", 1) = m_Bench->Plain(m_NextKey++);
    Int(m_Sm, "mi_WeaponBones", 1) = 9; // no such bone

    // The second call must find channel 0 already filled and make nothing. Channel 1 has a
    // template but no bone, so it yields the log line and an empty slot instead of a weapon.
    fn_CreateWeapons(m_Sm);
    fn_CreateWeapons(m_Sm);
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 1u);
    EXPECT_TRUE(Logged("Shape Channel is not set"));
    OBJ_tdst_GameObject* weapon = V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 0);
    ASSERT_NE(weapon, nullptr);
    EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 1));

    // Hidden: the weapon and the out flag stay, and nothing is made again.
    Int(m_Sm, "mb_WeaponHitFlags", 0) = 1;
    // With 0 as the last argument the weapon is hidden and its hit window closed, but the object
    // stays in its slot for reuse.
    fn_RemoveWeapons(m_Sm, 0);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 0).Get(), weapon);
    EXPECT_EQ(Int(m_Sm, "mb_WeaponsOut"), 1);
    EXPECT_EQ(Int(m_Sm, "mb_WeaponHitFlags", 0), 0);
    fn_CreateWeapons(m_Sm);
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 1u);

    // The hit windows open by the items' flags, channel by channel.
    W().CurrentFlags[m_Sm] = 128;
    fn_ArmWeaponHits(m_Sm);
    EXPECT_EQ(Int(m_Sm, "mb_WeaponHitFlags", 0), 1);
    EXPECT_EQ(Int(m_Sm, "mb_WeaponHitFlags", 1), 0) << "no weapon on channel 1";

    // The lookup goes from bone id to channel: 5 was stored for channel 0, while 77 belongs to no
    // channel and gives -1 with a log line.
    EXPECT_EQ(fn_iGetWeaponChannel(m_Sm, 5), 0);
    EXPECT_EQ(fn_iGetWeaponChannel(m_Sm, 77), -1);
    EXPECT_TRUE(Logged("AI Error: Enemy is trying to use a invalid Weapon channel"));

    // With 1 the weapon is destroyed, its slot emptied and the out flag dropped.
    fn_RemoveWeapons(m_Sm, 1);
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);
    EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 0));
    EXPECT_EQ(Int(m_Sm, "mb_WeaponsOut"), 0);
}

TEST_F(SornManWeapons, OnlyObjectsInFrontAreStruckAndOncePerStrike)
{
    // The SornMan stands at the origin and looks along -y. The three objects are all 2 away, since
    // the root of 1.732² + 1² is 2, so only their direction tells them apart.
    OBJ_tdst_GameObject* ahead = Foe({0, -2, 0});
    OBJ_tdst_GameObject* behind = Foe({0, 2, 0});
    OBJ_tdst_GameObject* aside = Foe({1.7320508f, -1, 0}); // 60 degrees off the sight
    W().Segment = {ahead, behind, aside};
    EXPECT_EQ(Strike(), 1);
    // The result is 1 again although nobody new is hurt, so it must not be read as a count of
    // fresh blows.
    EXPECT_EQ(Strike(), 1);
    EXPECT_EQ(Hurts(ahead), 1u) << "the strike's history holds it";
    EXPECT_EQ(Hurts(behind), 0u);
    EXPECT_EQ(Hurts(aside), 0u);
    EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_StrikeTargets", 0)) << "emptied after each call";

    // Both bits 0x30 of the next item: the whole front half-plane.
    NewStrike();
    W().NextFlags[m_Sm] = 0x30;
    Strike();
    // At 60 degrees the object lies within the 90 degrees to either side that the bits allow; the
    // one at 180 degrees stays out.
    EXPECT_EQ(Hurts(aside), 1u);
    EXPECT_EQ(Hurts(behind), 0u);
}

TEST_F(SornManWeapons, AFriendBelowTenIsSparedOnlyWithoutTeleportDelay)
{
    OBJ_tdst_GameObject* friendly = SornMan({0, -2, 0});
    W().Side[friendly] = 1;
    // Just below the limit of ten, and on the same side as the striker.
    W().Life[friendly] = 9;
    W().Segment = {friendly};
    Strike();
    EXPECT_EQ(Hurts(friendly), 0u);
    // There is no NewStrike before the second blow. It can land only because the spared friend was
    // not entered in the history; once hurt, it takes slot 0.
    Float(m_Sm, "mf_TeleportDelay") = 1.0f;
    Strike();
    EXPECT_EQ(Hurts(friendly), 1u);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_StrikeHistory", 0).Get(), friendly);
}

TEST_F(SornManWeapons, HardTargetsDeflectTheBladeUnlessAlreadyDeflecting)
{
    OBJ_tdst_GameObject* shield = Foe({0, -2, 0});
    W().Category[shield] = 70;
    W().Segment = {shield};
    // The 3 in these bits agrees with kind 3 in the table below, whose sound for anybody but the
    // companion is the 0xf0030041 expected here.
    W().NextFlags[m_Sm] = 3 << 7;
    V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_Weapons", 0) = m_Blade;
    // The hit window is opened by hand, so that finding it at 0 after the blow shows that the
    // deflection closed it.
    Int(m_Sm, "mb_WeaponHitFlags", 0) = 1;
    Strike();
    ASSERT_EQ(W().CombatActions.size(), 1u);
    EXPECT_EQ(W().CombatActions[0].second, 92);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf0030041, 0xf0030041}));
    EXPECT_EQ(Int(m_Sm, "mb_WeaponHitFlags", 0), 0);
    EXPECT_EQ(Int(m_Sm, "mi_StruckCategories"), 70);

    // During action 92 the same blow lands; no follow-up leaves the action.
    NewStrike();
    Strike();
    EXPECT_EQ(W().CombatActions.size(), 1u);
    EXPECT_EQ(Sounds().back(), 0xf0030040u);

    // The deflection sound by kind, for the companion and for anybody else.
    OBJ_tdst_GameObject* companion = SornMan({0, -3, 0});
    AI_AISetMainActor(companion, 1);
    const struct
    {
        // Kind 7 sounds like kind 1 for both listeners. Kinds 0 and 3 share the companion's sound
        // but differ for the others.
        int32_t Kind;
        uint32_t Companion, Other;
    } table[] = {{0, 0xf0120014, 0xf0030024}, {2, 0xf0120016, 0xf0030025}, {3, 0xf0120014, 0xf0030041},
                 {1, 0xf0120015, 0xf0030024}, {7, 0xf0120015, 0xf0030024}};
    for (const auto& row : table)
    {
        fn_PlayHitSound(m_Sm, companion, row.Kind);
        EXPECT_EQ(Sounds().back(), row.Companion) << row.Kind;
        fn_PlayHitSound(m_Sm, shield, row.Kind);
        EXPECT_EQ(Sounds().back(), row.Other) << row.Kind;
    }
}

TEST_F(SornManWeapons, SmallObjectsTakeTheCrushEveryFrameAndMarkedZonesAreLeftAlone)
{
    OBJ_tdst_GameObject* crate = SornMan({0, -2, 0});
    OBJ_tdst_GameObject* marked4 = SornMan({0.2f, -2, 0});
    OBJ_tdst_GameObject* marked8 = SornMan({-0.2f, -2, 0});
    // The marked objects stand 0.2 to the side at a distance of 2, about 6 degrees off the sight,
    // so their marks and not their direction should be what spares them.
    W().ZoneValue = {{crate, 64}, {marked4, 4}, {marked8, 8}};
    W().Segment = {crate, marked4, marked8};
    Strike();
    Strike();
    const std::vector<AI_tdst_Message> got = fix::ScriptBench::Messages(crate);
    // Two strikes without NewStrike give two messages. The crush does not enter the crate in the
    // history, as the empty slot 0 below confirms, so nothing stops it from repeating.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].f_ValueA, 9999.0f);
    EXPECT_EQ(Hurts(marked4) + Hurts(marked8), 0u);
    EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_StrikeHistory", 0));
}

TEST_F(SornManWeapons, FullListsAreReportedAndTheBlowGoesOn)
{
    OBJ_tdst_GameObject* foe = Foe({0, -2, 0});
    // Ten strangers fill the history, leaving no slot for the foe. The blow must still land,
    // though it cannot be recorded.
    for (uint32_t i = 0; i < 10; i++)
        V<Ptr32<OBJ_tdst_GameObject>>(m_Sm, "mo_StrikeHistory", i) = m_Bench->Plain(m_NextKey++);
    fn_ProcessWeaponHit(m_Sm, foe);
    EXPECT_TRUE(Logged("ZDE history is out of bound. Need to use a bigger array"));
    EXPECT_EQ(Hurts(foe), 1u);

    // More touching bodies than the list holds: reported, the rest dropped.
    for (int i = 0; i < 30; i++)
        W().Touching.push_back(m_Bench->Plain(m_NextKey++));
    // Thirty bodies overflow the list, yet the call still reports a crush with 1; with no bodies
    // touching it returns 0.
    EXPECT_EQ(fn_bCrushTouchingObjects(m_Sm, m_Sm), 1);
    EXPECT_TRUE(Logged("AI Error: Too many body collision for the AI"));
    W().Touching.clear();
    EXPECT_EQ(fn_bCrushTouchingObjects(m_Sm, m_Sm), 0);
}
} // namespace
