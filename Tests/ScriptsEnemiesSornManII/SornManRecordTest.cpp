// The record's layout for the routines of this program: the roles whose
// names the older description uses for other slots read through their
// other names, the slots the start writes by offset alone, and the arrays
// the start and the registry fill whole.
#include "SornManIIBench.h"

#include <string_view>

namespace
{
struct Row
{
    std::string_view name;
    uint32_t offset;
    uint32_t elements;
};
constexpr Row Rows[] = {
    {"mi_BehaviorWord", 532, 1},
    {"mi_BehaviorBit", 1240, 1},
    {"mi_RulesAIFlags", 1808, 1},
    {"mi_BehaviorClass", 1236, 1},
    {"mi_BehaviorCategory", 1612, 1},
    {"mi_StatusFlags", 436, 1},
    {"mi_InitMarks316", 316, 2},
    {"mi_InitMark556", 556, 1},
    {"mi_InitMark644", 644, 1},
    {"mi_AllyMarks", 1820, 20},
    {"mi_DissolveBone", 2252, 1},
    {"mi_InitMark5088", 5088, 1},
    {"mi_InitMark5732", 5732, 1},
    {"mi_InitMark5872", 5872, 1},
    {"mi_InitMark5900", 5900, 1},
    {"mv_InitCell", 5940, 1},
    {"mo_Allies", 3996, 20},
    {"mb_AllySeen", 5740, 20},
    {"mf_AllyTimes", 2256, 20},
    {"mf_TimeFactorTargets", 1412, 6},
    {"mi_AttackHistory", 2044, 22},
    {"mi_StruckCategories", 1064, 5},
    {"mv_TargetDeltaSamples", 5484, 5},
    {"mv_TargetVelocitySamples", 5164, 5},
};
} // namespace

TEST(SornManRecord, RolesReadThroughTheirNamesAtTheirOffsets)
{
    for (const Row& r : Rows)
    {
        const SCR_tdst_Var& v = SCR_Var(SornMan_Vars, r.name);
        EXPECT_EQ(v.ul_Offset, r.offset) << r.name;
        EXPECT_EQ(v.ul_Elements, r.elements) << r.name;
    }
    // The names the older description gives to other slots stay theirs.
    EXPECT_EQ(SornMan_Var("mi_Behavior").ul_Offset, 1236u);
    EXPECT_EQ(SornMan_Var("mi_BehaviorFlags").ul_Offset, 1612u);
    EXPECT_EQ(SornMan_Var("mi_AIFlags").ul_Offset, 436u);
}
