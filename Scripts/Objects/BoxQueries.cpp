// What the hero asks of a box before he pushes it: which face he meets,
// whether it is free, the push itself and the lengths it accepts.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "AImain.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SCRvars.h"

#include <cmath>

namespace
{
// Answers questions about one pushable box and starts its push. Each procedure opens a guard on
// the box, takes its variables from the guard and reads or writes them at the byte offsets in this
// table. The push request, its speed and its unit direction pass to the push routine through those
// variables. The length query also clears the busy and request flags, and its result is one of two
// entered lengths, which the other-length query can then swap for its partner.
constexpr SCR_tdst_Var Box_Vars[] = {
    {"mf_EventObjectLength", 0, SCR_C_Float},
    {"mi_Busy", 32, SCR_C_Int},
    // +sight, -sight, +horizontal, -horizontal, +up, -up of the initial matrix.
    {"mi_FaceBlocked", 56, SCR_C_Int, 6},
    {"mf_EventObject_Length_A", 120, SCR_C_Float},
    {"mf_EventObject_Length_B", 136, SCR_C_Float},
    {"mf_PushSpeed", 168, SCR_C_Float},
    {"mi_PushStateA", 240, SCR_C_Int},
    {"mi_BoxBlocked", 252, SCR_C_Int},
    {"mv_PushDirection", 268, SCR_C_Vector},
    {"mi_PushRequested", 312, SCR_C_Int},
    {"mi_PushStateB", 336, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Box_Vars));

constexpr uint32_t PushStateKey = 0xb600246c;
constexpr uint32_t IOManagerKey = 0xb60024a9;
constexpr float LengthTolerance = 0.01f;

// Does no null check of its own, so callers test v first. For an array, i picks the element: the
// fourth face flag is i = 3.
template <class T> T& At(char* v, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(v, SCR_Var(Box_Vars, name), i);
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Names no object, so both callers hold the box's guard first. Values meant for the routine are
// stored before this call.
void RunPushState()
{
    AI_AITrackSet(2, AI_pst_FunctionOfKey(PushStateKey));
}
} // namespace

// Leaves 0 in out when the box has no variables.
void fn_bIsFaceFree(OBJ_tdst_GameObject* box, int32_t* out, const MATH_tdst_Vector* direction)
{
    *out = 0;
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    if (!v)
        return;
    const MATH_tdst_Matrix* initial = AI_OBJGetInitialMatrix(g.pst_Object);
    // The sight is the matrix's second axis turned back, as for any object.
    const MATH_tdst_Vector h = initial->st_X;
    const MATH_tdst_Vector s = {-initial->st_Y.x, -initial->st_Y.y, -initial->st_Y.z};
    MATH_tdst_Vector u;
    AI_OBJGetUp(g.pst_Object, &u);
    // Expects a unit direction, since the dots are compared with 0.707, about the cosine of 45
    // degrees. Up is tested first, then sight; horizontal takes what is left by sign alone. With
    // du = 0.1, ds = 0.6 and dh = -0.79 the face is 3.
    const float du = Dot(u, *direction), ds = Dot(s, *direction), dh = Dot(h, *direction);
    uint32_t face;
    if (std::fabs(du) >= 0.707f)
        face = du >= 0.0f ? 4 : 5;
    else if (std::fabs(ds) >= 0.707f)
        face = ds >= 0.0f ? 0 : 1;
    else
        face = dh >= 0.0f ? 2 : 3;
    *out = At<int32_t>(v, "mi_FaceBlocked", face) ? 0 : 1;
}

void fn_StartPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    if (!v || At<int32_t>(v, "mi_Busy"))
        return;
    At<int32_t>(v, "mi_PushRequested") = 1;
    At<int32_t>(v, "mi_PushStateB") = 0;
    At<float>(v, "mf_PushSpeed") = 0.3f;
    MATH_tdst_Vector d = *direction;
    const float l = std::sqrt(Dot(d, d));
    // A zero direction skips the division and is stored as zero.
    if (l > 0.0f)
        d = {d.x / l, d.y / l, d.z / l};
    At<MATH_tdst_Vector>(v, "mv_PushDirection") = d;
    At<int32_t>(v, "mi_PushStateA") = 0;
    RunPushState();
}

// Answers 0 only when both flags are set; a box without variables counts as free.
void fn_bIsBoxFree(OBJ_tdst_GameObject* box, int32_t* out)
{
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    *out = v && At<int32_t>(v, "mi_BoxBlocked") && At<int32_t>(v, "mi_Busy") ? 0 : 1;
}

// A box tipping over while busy may not be grabbed: its handle moves.
void fn_bIsGrabAllowed(OBJ_tdst_GameObject* box, int32_t* out)
{
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    *out = v && At<int32_t>(v, "mi_BoxBlocked") && At<int32_t>(v, "mi_Busy") ? 0 : 1;
}

void fn_fGetEventObjectLength(OBJ_tdst_GameObject* box, float* out)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    if (!v)
        return;
    At<int32_t>(v, "mi_Busy") = 0;
    At<int32_t>(v, "mi_PushRequested") = 0;
    RunPushState();
    float length = 0.0f;
    fn_fGetManagerEventLength(SCR_pst_ObjectOfKey(IOManagerKey), &length);
    // A reference into the box's variables: when neither length matches, the earlier value stays
    // and is returned.
    float& matched = At<float>(v, "mf_EventObjectLength");
    // Stores the entered length, not the measured one, so later exact comparisons hold. With A =
    // 2.0 and B = 3.0, a measured 2.004 gives 2.0. A wins if both are in tolerance.
    if (std::fabs(length - At<float>(v, "mf_EventObject_Length_A")) <= LengthTolerance)
        matched = At<float>(v, "mf_EventObject_Length_A");
    else if (std::fabs(length - At<float>(v, "mf_EventObject_Length_B")) <= LengthTolerance)
        matched = At<float>(v, "mf_EventObject_Length_B");
    else
        EmptyRoutine("Bad event object length. It does not match the one entered in mf_EventObject_Length_A or "
                     "mf_EventObject_Length_B.");
    *out = matched;
}

// Compares exactly, so pass a length as fn_fGetEventObjectLength returned it. Whatever differs
// from B gets B.
void fn_fGetOtherEventLength(OBJ_tdst_GameObject* box, float* out, float length)
{
    SCR_tdst_ProcGuard g(box);
    char* v = g.Vars();
    if (!v)
    {
        *out = 0.0f;
        return;
    }
    *out = length == At<float>(v, "mf_EventObject_Length_B") ? At<float>(v, "mf_EventObject_Length_A")
                                                             : At<float>(v, "mf_EventObject_Length_B");
}
