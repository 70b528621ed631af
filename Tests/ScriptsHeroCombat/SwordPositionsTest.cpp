// Where the weapons hang, the weapon cycle and the carriers.
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "HeroProcs.h"

#include <gtest/gtest.h>

namespace
{
// Checks the hero's weapon and carrier routines through his script variables and the father links
// of the objects. Each test starts from a standing hero whose two hand slots and mo_SwordObject
// hold plain objects made here. m_Other is what fills mo_SwordObject, while m_Sword comes from the
// base fixture, so the father of each tells which weapon was drawn.
class SwordPositions : public combat::CombatTest
{
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        Stand();
        m_Hand = m_Bench->Plain(0x0e011400);
        m_OtherHand = m_Bench->Plain(0x0e011401);
        m_Other = m_Bench->Plain(0x0e011402);
        char* v = fix::ScriptBench::Vars(m_Hero);
        HERO_OBJ(v, "mo_HandObjects", 0) = m_Hand;
        HERO_OBJ(v, "mo_HandObjects", 1) = m_OtherHand;
        HERO_OBJ(v, "mo_SwordObject") = m_Other;
    }
    OBJ_tdst_GameObject* m_Hand = nullptr;
    OBJ_tdst_GameObject* m_OtherHand = nullptr;
    OBJ_tdst_GameObject* m_Other = nullptr;
};

TEST_F(SwordPositions, DrawingTheSwordLeavesTheOtherWeapon)
{
    fn_SnapSword(m_Hero, 1, 2);
    EXPECT_EQ(Father(m_Other), m_Hand);
    EXPECT_EQ(Father(m_Sword), nullptr);
    EXPECT_EQ(Int("mi_SwordInHand"), 1);
    EXPECT_EQ(Int("mi_DrawnWeapons"), 2);

    // The second draw adds to the first: 2 and then 1 leave 3 in mi_DrawnWeapons, and m_Sword goes
    // to hand 1.
    fn_SnapSword(m_Hero, 1, 1);
    EXPECT_EQ(Father(m_Sword), m_OtherHand);
    EXPECT_EQ(Int("mi_DrawnWeapons"), 3);
}

TEST_F(SwordPositions, AnUnknownPositionOnlyTurnsTheTrailsOff)
{
    // Starting from 0 exposes a position taken by mistake, since a draw at position 1 leaves 1
    // here.
    Int("mi_SwordInHand") = 0;
    fn_SnapSword(m_Hero, 2, 3);
    EXPECT_EQ(Father(m_Other), nullptr);
    EXPECT_EQ(Father(m_Sword), nullptr);
    EXPECT_EQ(Int("mi_SwordInHand"), 0);
    EXPECT_EQ(Int("mi_DrawnWeapons"), 0);
}

TEST_F(SwordPositions, CyclingFromTheFourthWeaponGivesTheFirst)
{
    OBJ_tdst_GameObject* weapons[4];
    for (uint32_t i = 0; i < 4; i++)
    {
        weapons[i] = m_Bench->Plain(0x0e011410 + i);
        HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_ItemTable", i) = weapons[i];
    }
    Int("mi_WeaponIndex") = 3;
    fn_CycleSecondaryWeapon(m_Hero);
    EXPECT_EQ(Int("mi_WeaponIndex"), 0);
    EXPECT_EQ(HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_Weapon").Get(), weapons[0]);
    EXPECT_EQ(HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_LastWeapon").Get(), weapons[0]);
    fn_CycleSecondaryWeapon(m_Hero);
    EXPECT_EQ(Int("mi_WeaponIndex"), 1);
    // No table index is -1, so a call that leaves kind unwritten fails the check.
    int32_t kind = -1;
    fn_iGetWeaponKind(m_Hero, &kind);
    EXPECT_EQ(kind, 1);
}

TEST_F(SwordPositions, ACarrierThatRefusesDetachesTheHero)
{
    OBJ_tdst_GameObject* carrier = m_Bench->Plain(0x0e011420);
    AI_OBJSetExtFlagsA(carrier, 1, 0);
    fn_AttachToCarrier(m_Hero, carrier);
    EXPECT_EQ(Father(m_Hero), carrier);
    int32_t on = 0;
    fn_bIsOnCarrier(m_Hero, &on);
    EXPECT_EQ(on, 1);

    // The hero is still attached and on still holds 1, so the refusal has to clear his father and
    // write 0.
    AI_OBJSetExtFlagsA(carrier, 16, 0);
    fn_AttachToCarrier(m_Hero, carrier);
    EXPECT_EQ(Father(m_Hero), nullptr);
    fn_bIsOnCarrier(m_Hero, &on);
    EXPECT_EQ(on, 0);
}
} // namespace
