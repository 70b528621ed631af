// What each area saves under its owner key and reads back as it enters,
// word by word, and what it leaves out; and each variables table against
// the offsets the second description gives by role.
#include "AreasVBench.h"
#include "SCRvars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks two things about the area scripts: which variables survive a save and reload, and whether
// the variable tables have the expected offsets. The first test fills the listed words of each
// area with distinct values, saves, commits, zeroes them, restores and registers, then expects
// each value back or zero according to its saved mark. The second works on the tables alone,
// looking variables up by their alias and comparing offsets and list lengths. Both take a table as
// a pointer with a separate count, so the count written beside a table has to match its length.
struct Saved
{
    const char* name;
    bool saved;
};

// The first entry of words must be a saved one, because the check without an owner key uses it to
// notice an unwanted load.
struct Model
{
    const char* model;
    const SCR_tdst_Var* vars;
    uint32_t count;
    uint32_t reg, saveNow;
    std::vector<Saved> words;
};

// Adds nothing to the base fixture. MakeArea is not used here, since the test makes several areas
// and finds their offsets through OffsetOf.
class SavedState : public areas_v::AreaVTest
{
};

// An unknown name fails the test but still returns 0, so the caller goes on with whatever variable
// lies at offset 0.
uint32_t OffsetOf(const Model& m, const char* name)
{
    for (uint32_t i = 0; i < m.count; i++)
        if (std::string(m.vars[i].sz_Name) == name)
            return m.vars[i].ul_Offset;
    ADD_FAILURE() << m.model << ": no variable " << name;
    return 0;
}
} // namespace

TEST_F(SavedState, EachAreaReadsBackTheWordsItSavedAndNoOthers)
{
    const Model models[] = {
        {"3100", EventScript3100_Vars, 14, Level_C_Key_EventScript3100_Register, Level_C_Key_EventScript3100_SaveNow,
         {{"mi_DoneBits", true},
          {"mi_OnWaitBits", true},
          {"mi_RunBits", true},
          {"mi_StepBits", true},
          {"mi_OnBits", false},
          {"mi_On3Armed", false}}},
        {"7400", EventScript7400_Vars, 12, Level_C_Key_EventScript7400_Register, Level_C_Key_EventScript7400_SaveNow,
         {{"mi_DoneBits", true},
          {"mi_OnWaitBits", true},
          {"mi_RunWaitBits", true},
          {"mi_RunBits", true},
          {"mi_StepBits", true},
          {"mf_ReminderCount", true},
          {"mi_OnBits", false}}},
        {"200", EventScript200_Vars, 3, Level_C_Key_EventScript200_Register, Level_C_Key_EventScript200_SaveNow,
         {{"mi_RunBits", true}}},
        {"7200", EventScript7200_Vars, 8, Level_C_Key_EventScript7200_Register, Level_C_Key_EventScript7200_SaveNow,
         {{"mi_DoneBits", true}, {"mi_RunBits", true}, {"mi_StepBits", true}, {"mi_OnBits", false}}},
        {"7300", EventScript7300_Vars, 10, Level_C_Key_EventScript7300_Register, Level_C_Key_EventScript7300_SaveNow,
         {{"mi_DoneBits", true},
          {"mi_OnWaitBits", true},
          {"mi_RunBits", true},
          {"mi_StepBits", true},
          {"mi_OnBits", false}}},
    };
    SetFlag(25, true); // 7300 keeps its ever-on bits as loaded
    uint32_t key = 0x0E032610;
    for (const Model& m : models)
    {
        SCOPED_TRACE(m.model);
        OBJ_tdst_GameObject* area = m_Bench->Object(key, m.vars, m.count);
        // Each area gets an owner key of its own, one above its object key: 0x0E032610 is paired
        // with 0x0E032611, and the next area starts at 0x0E032620. This keeps the areas' saved
        // states apart.
        Field(area, OffsetOf(m, "mk_owner")) = static_cast<int32_t>(key + 1);
        key += 0x10;
        // Values count up from 0x51 so that two swapped words would show. For 3100, mi_OnWaitBits
        // gets 0x52 and must return as 0x52, while mi_OnBits gets 0x55 and must return as 0.
        int32_t value = 0x51;
        for (const Saved& w : m.words)
            Field(area, OffsetOf(m, w.name)) = value++;
        Run(area, m.saveNow);
        AI_FactoryCommitAll();
        // Without this the old values would still be in place and a load that did nothing would
        // pass.
        for (const Saved& w : m.words)
            Field(area, OffsetOf(m, w.name)) = 0;
        AI_FactoryRestoreAll();
        Run(area, m.reg);
        value = 0x51;
        for (const Saved& w : m.words)
        {
            EXPECT_EQ(Field(area, OffsetOf(m, w.name)), w.saved ? value : 0) << w.name;
            value++;
        }
        // Without an owner key nothing is loaded.
        Field(area, OffsetOf(m, "mk_owner")) = -1;
        // The load above left 0x51 in this word. Cleared first, it stays 0 only if the second
        // Register reads nothing back.
        Field(area, OffsetOf(m, m.words[0].name)) = 0;
        Run(area, m.reg);
        EXPECT_EQ(Field(area, OffsetOf(m, m.words[0].name)), 0);
    }
}

namespace
{
struct Role
{
    const char* role;
    uint32_t offset;
};

// Finds each role through the variable's alias, skipping variables that have none. If two
// variables shared a role, the later one would be compared. A missing role ends this call alone,
// so the caller still checks its remaining tables. Variables whose role is not listed go
// unchecked.
void ExpectRoles(const SCR_tdst_Var* vars, uint32_t count, const std::vector<Role>& roles, const char* model)
{
    for (const Role& r : roles)
    {
        const SCR_tdst_Var* found = nullptr;
        for (uint32_t i = 0; i < count; i++)
            if (vars[i].sz_Alias && std::string(vars[i].sz_Alias) == r.role)
                found = &vars[i];
        ASSERT_NE(found, nullptr) << model << ": no variable has the role " << r.role;
        EXPECT_EQ(found->ul_Offset, r.offset) << model << ": " << r.role;
    }
}
} // namespace

TEST(AreaVLayouts, EveryOffsetTheSecondDescriptionGivesAgrees)
{
    ExpectRoles(EventScript3100_Vars, 14,
                {{"run flags", 4}, {"on flags", 8}, {"update flags", 16}, {"progress flags", 20}, {"timer A", 24},
                 {"ever-on flags", 28}, {"timer B", 32}, {"owner key", 44}, {"object list", 52}, {"hero", 76},
                 {"companion", 80}},
                "3100");
    // The object list at 40 ends at the hero at 44, which leaves room for one 4-byte reference,
    // the single spot the 7400 tests use.
    ExpectRoles(EventScript7400_Vars, 12,
                {{"run flags", 4}, {"on flags", 8}, {"run-update flags", 12}, {"update flags", 16},
                 {"progress flags", 20}, {"timer A", 24}, {"ever-on flags", 28}, {"owner key", 32},
                 {"object list", 40}, {"hero", 44}, {"companion", 48}},
                "7400");
    ExpectRoles(EventScript200_Vars, 3, {{"run flags", 0}, {"owner key", 4}, {"hero", 8}}, "200");
    ExpectRoles(EventScript7200_Vars, 8,
                {{"run flags", 0}, {"on flags", 4}, {"progress flags", 8}, {"ever-on flags", 12}, {"owner key", 16},
                 {"object list", 24}, {"hero", 36}, {"companion", 40}},
                "7200");
    ExpectRoles(EventScript7300_Vars, 10,
                {{"run flags", 0}, {"on flags", 4}, {"update flags", 12}, {"progress flags", 16}, {"timer A", 20},
                 {"ever-on flags", 24}, {"owner key", 28}, {"object list", 36}, {"hero", 56}, {"companion", 60}},
                "7300");
    ExpectRoles(EventScript2600_Vars, 12,
                {{"on", 4}, {"run walk polled", 32}, {"time", 56}, {"run", 116}, {"update", 144}, {"ever-on", 172},
                 {"set by event 2", 196}, {"timer A", 200}, {"object list", 208}, {"hero", 232},
                 {"companion", 236}, {"walk's second step started", 240}},
                "2600");
    // The object lists end where the next variable begins.
    EXPECT_EQ(SCR_Var(EventScript3100_Vars, "mo_Spot").ul_Elements, 6u);
    // The counts follow from the offsets above at 4 bytes a reference. For 7200 the list runs from
    // 24 to 36, so 12 bytes hold 3 spots; for 7300 it runs from 36 to 56, so 20 bytes hold 5.
    EXPECT_EQ(SCR_Var(EventScript7200_Vars, "mo_Spot").ul_Elements, 3u);
    EXPECT_EQ(SCR_Var(EventScript7300_Vars, "mo_Spot").ul_Elements, 5u);
    EXPECT_EQ(SCR_Var(EventScript2600_Vars, "mo_Spot").ul_Elements, 6u);
}
