// The doubles of HeroMovementDoubles.h. This program links with multiple
// definitions allowed and its own objects first, so these win over the
// library's forms.
#include "HeroMovementDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_prt.h"
#include "AIhook.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"

namespace heroTest
{
// One record serves all the doubles below. They read it at call time, so a test can change an
// answer between two frames.
Doubles g_Doubles;
} // namespace heroTest

using heroTest::g_Doubles;

// The ground state's hand-overs: the tests read what it asked for.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transitionAction, int32_t transitionFlags, int32_t blend, int32_t flags)
{
    // The values go out in parameter order, so a test finds the action in Args[0]. No track is
    // changed here, so the hero keeps the behaviour he had before the call.
    AI_ReportBuiltin("fn_TransitionToFall", hero,
                     {double(action), double(jump), double(jumpToHang), double(transitionAction),
                      double(transitionFlags), double(blend), double(flags)});
}

void fn_OpenDeathMenu(OBJ_tdst_GameObject* global)
{
    AI_ReportBuiltin("fn_OpenDeathMenu", global, {});
}

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return g_Doubles.CurrentAction;
}

void AI_ACTSetAction(OBJ_tdst_GameObject*, int32_t action)
{
    // The log keeps the whole value while the current action keeps the low 16 bits: 0x1002A is
    // logged as given and read back as 42.
    g_Doubles.Started.push_back(action);
    g_Doubles.CurrentAction = action & 0xFFFF;
}

void AI_ACTSetActionEx(OBJ_tdst_GameObject* object, int32_t action, uint16_t, uint8_t, uint8_t)
{
    // Going through the plain form leaves the same record for both; the three extra arguments are
    // dropped.
    AI_ACTSetAction(object, action);
}

int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject*)
{
    return g_Doubles.ItemFlags;
}

int32_t AI_ACTIsChannelUsed(OBJ_tdst_GameObject*, int32_t channel)
{
    return g_Doubles.ChannelUsed && channel == 1 ? 1 : 0;
}

int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // The selectors are compared for equality, not tested as bits, so a combined 0xC0 answers 0.
    return (selector == 0x80 && g_Doubles.Wall) || (selector == 0x40 && g_Doubles.Ground) ? 1 : 0;
}

int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject*, int32_t selector)
{
    return selector == 0x80 ? g_Doubles.WallFlags : 0;
}

int32_t AI_COLGetReportMeanNormal(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* out)
{
    *out = selector == 0x80 ? g_Doubles.WallNormal : MATH_tdst_Vector{0, 0, 1};
    // Success is answered even when Wall is false; a selector other than 0x80 gets a normal
    // pointing straight up.
    return 1;
}

void AI_COLGetReportNormal(OBJ_tdst_GameObject*, int32_t, MATH_tdst_Vector* out)
{
    *out = {0, 0, 1};
}

int32_t AI_COLGetReportMaterialId(OBJ_tdst_GameObject*, int32_t selector)
{
    // The material needs the ground report too: 53 with Ground false answers 0.
    return selector == 0x40 && g_Doubles.Ground ? g_Doubles.GroundMaterial : 0;
}

OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject*, int32_t)
{
    return nullptr;
}

OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject*, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t, int32_t,
                                           int32_t, int32_t, int32_t, OBJ_tdst_GameObject*)
{
    return g_Doubles.RayHit;
}

int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject*, int32_t, MATH_tdst_Vector*, float, float)
{
    // Index 0 is a valid event, so the test is against -1 and not against zero.
    return g_Doubles.NearestLineEvent >= 0 ? 1 : 0;
}

int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject*, int32_t, MATH_tdst_Vector*, int32_t, int32_t mask)
{
    g_Doubles.LineEventMask = mask;
    return g_Doubles.NearestLineEvent;
}

void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    uint32_t& flags = g_Doubles.GeneratorFlags[object];
    // Bits are set before they are cleared, so a bit named in both arguments ends up clear. An
    // object seen for the first time starts from a zero word.
    flags = (flags | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear);
}
