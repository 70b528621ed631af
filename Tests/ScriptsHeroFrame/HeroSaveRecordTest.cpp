// The hero's save record, his debug trace, the interface's timed display
// and the button sequences.
#include "DYNmain.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_objhier.h"
#include "GameFlowManagers.h"
#include "InterfaceVars.h"
#include "HeroFrameBench.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "INOjoy.h"
#include "OBJstruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using herobench::Var;

namespace
{
// The hero's records are filed under this key. The value is free as long as it isn't -1, which
// stands for having no owner.
constexpr int32_t Owner = 0x7a000123;

// The fields are filled by position, in Put's and Get's order, so a new or moved field must change
// in both, in the comparison and in each braced list. Fields left out are zero, so {} means seven
// zeros.
struct Counters
{
    int32_t Parts, Charges, Tanks, Units, UnitsMax, CounterE, Weapon;
};

void Put(OBJ_tdst_GameObject* hero, const Counters& c)
{
    Var<int32_t>(hero, "mi_PowerTankParts") = c.Parts;
    Var<int32_t>(hero, "mi_RewindCharges") = c.Charges;
    Var<int32_t>(hero, "mi_PowerTanks") = c.Tanks;
    Var<int32_t>(hero, "mi_PowerUnits") = c.Units;
    Var<int32_t>(hero, "mi_PowerUnitsMax") = c.UnitsMax;
    Var<int32_t>(hero, "mi_SavedCounterE") = c.CounterE;
    Var<int32_t>(hero, "mi_WeaponIndex") = c.Weapon;
}

Counters Get(OBJ_tdst_GameObject* hero)
{
    return {Var<int32_t>(hero, "mi_PowerTankParts"), Var<int32_t>(hero, "mi_RewindCharges"),
            Var<int32_t>(hero, "mi_PowerTanks"),     Var<int32_t>(hero, "mi_PowerUnits"),
            Var<int32_t>(hero, "mi_PowerUnitsMax"),  Var<int32_t>(hero, "mi_SavedCounterE"),
            Var<int32_t>(hero, "mi_WeaponIndex")};
}

// A field missing here would let a round trip that loses it pass.
bool operator==(const Counters& a, const Counters& b)
{
    return a.Parts == b.Parts && a.Charges == b.Charges && a.Tanks == b.Tanks && a.Units == b.Units &&
           a.UnitsMax == b.UnitsMax && a.CounterE == b.CounterE && a.Weapon == b.Weapon;
}

// Gives each test a hero with an owner, 60 of 100 life points and a save extra of 6. The three
// values differ, so words stored in each other's place would show.
class HeroSaveRecord : public herobench::HeroFrame
{
protected:
    void SetUp() override
    {
        HeroFrame::SetUp();
        m_Hero = MakeHero();
        Var<int32_t>(m_Hero, "mk_OwnerKey") = Owner;
        Var<int32_t>(m_Hero, "mi_LifePoints") = 60;
        Var<int32_t>(m_Hero, "mi_MaxLifePoints") = 100;
        Var<int32_t>(m_Hero, "mi_SaveExtra") = 6;
    }
    // Zeroes the hero's variables but leaves his record alone, so what a later load brings back
    // can only have come from the record.
    void Clear()
    {
        Put(m_Hero, {});
        Var<int32_t>(m_Hero, "mi_LifePoints") = Var<int32_t>(m_Hero, "mi_MaxLifePoints") = 0;
        Var<int32_t>(m_Hero, "mi_SaveExtra") = 0;
    }
    // Reads one word of the hero's record: 0 is life, 1 the maximum, 2 the packed counters.
    int32_t Word(int32_t i) { return AI_FACTGetValue(m_Hero, i); }

    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace

TEST_F(HeroSaveRecord, TheCountersPackIntoWordTwoAndComeBack)
{
    const Counters saved = {5, 9, 4, 30, 31, 2, 3};
    Put(m_Hero, saved);
    fn_SaveHeroState(m_Hero);
    ASSERT_TRUE(fix::ScriptBench::FactoryHolds(Owner));
    // Parts, then charges, tanks, units, their maximum, counter E, and the
    // weapon from bit 29: the record's layout in the save games.
    const uint32_t packed = 5u + 8u * (9u + 16u * (4u + 16u * (30u + 32u * (31u + 32u * (2u + 256u * 3u)))));
    // The factors 8, 16, 16, 32, 32 and 256 give widths of 3, 4, 4, 5, 5 and 8 bits, so the fields
    // start at bits 0, 3, 7, 11, 16, 21 and 29. These counters make 1616900685.
    EXPECT_EQ(static_cast<uint32_t>(Word(2)), packed);
    EXPECT_EQ(Word(0), 60);
    EXPECT_EQ(Word(1), 100);

    Clear();
    fn_LoadHeroState(m_Hero);
    EXPECT_TRUE(Get(m_Hero) == saved);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_LifePoints"), 60);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_MaxLifePoints"), 100);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SaveExtra"), 6);
}

TEST_F(HeroSaveRecord, AReviveSavesTheRaisedMaximumCappedAt250)
{
    // 100 is stored as 115, below the cap, while 240 would be raised past it and is stored as 250.
    for (const auto& [max, stored] : {std::pair{240, 250}, std::pair{100, 115}})
    {
        // Behaviour class 24 is what makes the save count as a revive. Both words then hold the
        // raised maximum, and the current 60 life points are not what is stored.
        Var<int32_t>(m_Hero, "mi_BehaviourClass") = 24;
        Var<int32_t>(m_Hero, "mi_MaxLifePoints") = max;
        fn_SaveHeroState(m_Hero);
        EXPECT_EQ(Word(0), stored) << max;
        EXPECT_EQ(Word(1), stored) << max;
    }
}

TEST_F(HeroSaveRecord, WithoutAnOwnerNothingIsWrittenOrRead)
{
    // With -1 the save must create no record, and the load must leave the variables as they are
    // instead of filling them with zeros.
    Var<int32_t>(m_Hero, "mk_OwnerKey") = -1;
    Put(m_Hero, {1, 2, 3, 4, 5, 6, 1});
    fn_SaveHeroState(m_Hero);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
    EXPECT_TRUE(Calls("AI_FACTAttachOrCreate").empty());
    fn_LoadHeroState(m_Hero);
    EXPECT_TRUE(Get(m_Hero) == (Counters{1, 2, 3, 4, 5, 6, 1}));
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_LifePoints"), 60);
}

TEST_F(HeroSaveRecord, AnOversizeCounterStaysInItsOwnBits)
{
    // Parts 9 would add one to the charges, weapon 5 would spill past bit 31.
    Put(m_Hero, {9, 9, 4, 30, 31, 2, 5});
    fn_SaveHeroState(m_Hero);
    Clear();
    fn_LoadHeroState(m_Hero);
    // Parts have three bits, so 9 (binary 1001) comes back as 1 and the charges stay 9 instead of
    // becoming 10. Weapon 5 (binary 101) comes back as its low two bits, 1.
    EXPECT_TRUE(Get(m_Hero) == (Counters{1, 9, 4, 30, 31, 2, 1}));
}

TEST_F(HeroSaveRecord, AFreshRecordLoadsZeros)
{
    // Nothing is saved first. The values are nonzero so that the zeros after the load prove it
    // wrote them, unlike the load without an owner.
    Put(m_Hero, {1, 2, 3, 4, 5, 6, 1});
    fn_LoadHeroState(m_Hero);
    EXPECT_TRUE(Get(m_Hero) == Counters{});
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_LifePoints"), 0);
}

TEST_F(HeroSaveRecord, TheTraceReportsEveryTenthFrameWhenEnabled)
{
    // The hierarchy line needs a father to report.
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x11000020);
    AI_OBJSetFather(m_Hero, father);
    // A dynamics record with the sticking flag, taken back at the end.
    DYN_tdst_Dyna* dyna = DYN_Alloc();
    dyna->ul_Flags = 0x40000000;
    m_Hero->pst_Base->pst_Dyna = dyna;
    // The hierarchy line is matched by its beginning alone, since rfind from position 0 is a
    // prefix test. The sticking line must match whole.
    auto reports = [&]
    {
        return std::count_if(m_Bench->Log.begin(), m_Bench->Log.end(),
                             [](const std::string& l)
                             { return l.rfind("Hierarchy is set to :", 0) == 0 || l == "Sticking is set"; });
    };
    // With the trace off the counter still runs, but the tenth call reports nothing.
    for (int i = 0; i < 10; i++)
        fn_TraceHierarchyAndSticking(m_Hero);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_TraceCounter"), 10);
    EXPECT_EQ(reports(), 0);

    Var<int32_t>(m_Hero, "mi_TraceHierarchy") = 1;
    for (int i = 0; i < 9; i++)
        fn_TraceHierarchyAndSticking(m_Hero);
    // The count goes on from 10, so nine more calls are silent and the tenth writes one line of
    // each kind, which makes 2.
    EXPECT_EQ(reports(), 0);
    fn_TraceHierarchyAndSticking(m_Hero);
    EXPECT_EQ(reports(), 2);
    // Detached before it is freed, so that the hero never points at a released record.
    m_Hero->pst_Base->pst_Dyna = nullptr;
    DYN_Free(dyna);
}

TEST_F(HeroSaveRecord, ASecondTimedDisplayKeepsTheFirst)
{
    char* v = fix::ScriptBench::Vars(m_Interface);
    // These are references into the interface's own variables, so the checks below read the
    // current values, not copies.
    float& start = *SCR_pVar<float>(v, SCR_Var(Interface_Vars, "mt_DisplayStart"));
    float& duration = *SCR_pVar<float>(v, SCR_Var(Interface_Vars, "mf_DisplayDuration"));
    // A negative start marks that no display is running, which the first call needs in order to
    // take effect.
    ASSERT_LT(start, 0.0f);
    fn_StartTimedDisplay(m_Interface, 0.5f);
    const float first = Now();
    EXPECT_FLOAT_EQ(start, first);
    EXPECT_FLOAT_EQ(duration, 0.5f);
    // Only 0.2 of the 0.5 seconds have passed, so the first display is still running when the
    // second is asked for.
    Step(0.2f);
    fn_StartTimedDisplay(m_Interface, 2.0f);
    EXPECT_FLOAT_EQ(start, first);
    EXPECT_FLOAT_EQ(duration, 0.5f);
}

namespace
{
class HeroButtonSequences : public HeroSaveRecord
{
protected:
    void SetUp() override
    {
        HeroSaveRecord::SetUp();
        // Buttons 0-3 are pad actions 0-3; action 11 is held meanwhile.
        const float buttons[5] = {0, 1, 2, 3, 11};
        for (uint32_t i = 0; i < 5; i++)
            Var<float>(m_Hero, "mf_SequenceButtons", i) = buttons[i];
        // Each row holds eight indices into the button table and a closing -1. Row 0 is the one
        // that fills life, row 3 the one that fills the powers.
        const int32_t sequences[5][9] = {
            {0, 0, 1, 1, 2, 2, 3, 3, -1}, {3, 3, 3, 3, 3, 3, 3, 3, -1}, {2, 2, 2, 2, 2, 2, 2, 2, -1},
            {1, 1, 1, 1, 0, 0, 0, 0, -1}, {3, 2, 3, 2, 3, 2, 3, 2, -1},
        };
        // The script's array is flat, nine entries to a row: step 2 of row 3 lands at 2 + 9 * 3 =
        // 29.
        for (uint32_t j = 0; j < 5; j++)
            for (uint32_t i = 0; i < 9; i++)
                Var<int32_t>(m_Hero, "mi_ButtonSequences", i + 9 * j) = sequences[j][i];
    }
    // The steps of a sequence pressed with that gap, action 11 held or not.
    void Enter(std::initializer_list<int32_t> buttons, float gap, bool held)
    {
        const uint32_t hold = held ? 1u << 11 : 0u;
        for (int32_t b : buttons)
        {
            // The frame without the button comes first, so that a repeated button such as 0, 0
            // counts as two presses. Presses lie gap + 1/60 s apart: about 0.117 s for a gap of
            // 0.1, and 0.617 s for the one that is too slow.
            Step(gap, hold);
            Step(1.0f / 60.0f, hold | 1u << b);
            fn_CheckButtonSequences(m_Hero);
        }
    }
};
} // namespace

TEST_F(HeroButtonSequences, ACompletedSequenceGrantsItsBonus)
{
    struct Case
    {
        const char* What;
        std::initializer_list<int32_t> Buttons;
        float Gap;
        bool Held, PowerItem;
        int32_t Life, Tanks;
    };
    // Life starts at 60 and tanks at 4, so 100 or 10 means the bonus was given and 60 with 4 that
    // it was refused. The wrong sequence differs from the right one in its fourth button only.
    const Case cases[] = {
        {"full life", {0, 0, 1, 1, 2, 2, 3, 3}, 0.1f, true, false, 100, 4},
        {"too slow", {0, 0, 1, 1, 2, 2, 3, 3}, 0.6f, true, false, 60, 4},
        {"11 not held", {0, 0, 1, 1, 2, 2, 3, 3}, 0.1f, false, false, 60, 4},
        {"a wrong step", {0, 0, 1, 2, 2, 2, 3, 3}, 0.1f, true, false, 60, 4},
        {"full powers", {1, 1, 1, 1, 0, 0, 0, 0}, 0.1f, true, true, 60, 10},
        {"powers need the item", {1, 1, 1, 1, 0, 0, 0, 0}, 0.1f, true, false, 60, 4},
    };
    for (const Case& c : cases)
    {
        Var<int32_t>(m_Hero, "mi_LifePoints") = 60;
        Var<int32_t>(m_Hero, "mi_PowerTanks") = 4;
        Var<int32_t>(m_Hero, "mi_HasPowerItem") = c.PowerItem;
        // Let any earlier progress lapse.
        Step(1.0f);
        // The check runs once after the pause, so the lapse is noticed before the first new press.
        fn_CheckButtonSequences(m_Hero);
        Enter(c.Buttons, c.Gap, c.Held);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_LifePoints"), c.Life) << c.What;
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerTanks"), c.Tanks) << c.What;
    }
}
