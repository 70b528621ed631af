// Each model's one variables table against the offsets the model's second
// description gives its variables by role: every offset both give agrees.
#include "AreaEventVars.h"
#include "LevelToolVars.h"
#include "SCRvars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks variables tables against offsets written out by hand. Each expected entry pairs a role
// with an offset, and the helper looks the role up among the aliases of a table and compares the
// offset found there. No object is created and no script runs, so a failure points at a table or
// at the expectations. Changing the order or size of a variable in a table means checking the
// lists here too.
struct Role
{
    const char* role;
    uint32_t offset;
};

// Taking the table as an array reference deduces its length, so the search covers the whole table
// without a count to keep in step.
template <uint32_t N> void ExpectRoles(const SCR_tdst_Var (&vars)[N], const std::vector<Role>& roles, const char* model)
{
    for (const Role& r : roles)
    {
        const SCR_tdst_Var* found = nullptr;
        // Variables without an alias are skipped before the string is built, as a null pointer may
        // not be passed to it. If two variables shared a role, the later one would be compared.
        for (const SCR_tdst_Var& v : vars)
            if (v.sz_Alias && std::string(v.sz_Alias) == r.role)
                found = &v;
        // A missing role ends this call before the null pointer is read; the calls for the other
        // models still run.
        ASSERT_NE(found, nullptr) << model << ": no variable has the role " << r.role;
        EXPECT_EQ(found->ul_Offset, r.offset) << model << ": " << r.role;
    }
}
} // namespace

TEST(AreaLayouts, EveryOffsetTheSecondDescriptionGivesAgrees)
{
    ExpectRoles(EventScript1100_Vars,
                {{"run flags", 4}, {"on flags", 8}, {"update flags", 12}, {"progress flags", 16}, {"timer A", 20},
                 {"ever-on flags", 24}, {"timer B", 28}, {"owner key", 36}, {"object list", 44}, {"hero", 84},
                 {"companion", 88}},
                "1100");
    ExpectRoles(EventScript1400_Vars,
                {{"run flags", 0}, {"on flags", 4}, {"ever-on flags", 8}, {"owner key", 12}, {"hero", 16}}, "1400");
    ExpectRoles(EventScriptS140_Vars,
                {{"on flags", 0}, {"update flags", 4}, {"ever-on flags", 8}, {"owner key", 12}, {"hero", 16}}, "S140");
    ExpectRoles(EventScriptS163_Vars,
                {{"run flags", 0}, {"on flags", 4}, {"update flags", 8}, {"ever-on flags", 12}, {"timer A", 16},
                 {"owner key", 20}, {"object list", 28}, {"hero", 48}, {"companion", 52}},
                "S163");
    ExpectRoles(EventModel1300_Vars, {{"on flags", 0}, {"ever-on flags", 8}}, "1300");
    ExpectRoles(EventModel4000_Vars, {{"on flag", 4}, {"ever-on flag", 36}, {"speaker", 64}}, "4000");
    ExpectRoles(IdleVoiceReminder_Vars,
                {{"the reminder sound", 0}, {"time of the last reminder", 8}, {"hero", 12}, {"the first sound", 16}},
                "reminder");
    ExpectRoles(CompanionPlacementTool_Vars, {{"interaction targets of spots 3-6", 4}, {"current spot", 24}},
                "placement tool");
    // The object lists' lengths: ten spots of 1100 end where its hero
    // begins, five of S163 at 44 + 4.
    EXPECT_EQ(SCR_Var(EventScript1100_Vars, "mo_Spot").ul_Elements, 10u);
    // Five four-byte references from offset 28 take 20 bytes and end at 48, where the hero of S163
    // begins.
    EXPECT_EQ(SCR_Var(EventScriptS163_Vars, "mo_Spot").ul_Elements, 5u);
}
