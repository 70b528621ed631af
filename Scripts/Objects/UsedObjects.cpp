// Queries of the objects the hero uses, breaks or pushes, and of the
// IO_Manager about the object he is about to use.
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "IOManagerVars.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRvars.h"

#include <algorithm>
#include <cmath>

namespace
{
// The used objects of kind 38, and the ones that restrict the hero's moves
// (another model: its places overlap the first one's).
constexpr SCR_tdst_Var Used_Vars[] = {
    {"mi_InUse", 4, SCR_C_Int},     {"mf_Reserve", 84, SCR_C_Float},      {"mk_UseSound", 220, SCR_C_Int},
    {"mi_UseAction", 284, SCR_C_Int}, {"mk_UseLoopSound", 356, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Used_Vars));
// The indexes of mi_AllowedMoves run from 0 to 5 with no bytes in front of the elements, unlike
// the arrays marked with a trailing 1, so the six values fill bytes 72 to 95.
constexpr SCR_tdst_Var Moves_Vars[] = {
    {"mf_Blocked28", 28, SCR_C_Float},
    {"mi_Mode48", 48, SCR_C_Int},
    {"mi_AllowedMoves", 72, SCR_C_Int, 6},
    {"mi_RestrictMoves", 260, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Moves_Vars));
// A third layout, for breakable objects. It has a single entry, which is why its reader takes
// element 0 instead of looking up a name.
constexpr SCR_tdst_Var Breakable_Vars[] = {{"mi_RequiredWeaponLevel", 708, SCR_C_Int}};

// Reads one variable of another object by name, with N taken from the table passed in. An object
// without a variable buffer gives T{}, so the getters built on this report 0 or 0.0f and their
// callers cannot tell that from a stored zero.
template <class T, size_t N> T Read(OBJ_tdst_GameObject* object, const SCR_tdst_Var (&vars)[N], std::string_view name)
{
    SCR_tdst_ProcGuard g(object);
    // The value is copied into the result before the guard is destroyed, so no pointer into the
    // object's buffer outlives its context.
    return g.Vars() ? *SCR_pVar<T>(g.Vars(), SCR_Var(vars, name)) : T{};
}
} // namespace

void fn_iIsObjectInUse(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Read<int32_t>(object, Used_Vars, "mi_InUse");
}

void fn_SetObjectInUse(OBJ_tdst_GameObject* object, int32_t inUse)
{
    SCR_tdst_ProcGuard g(object);
    // Without a variable buffer the request is dropped silently.
    if (g.Vars())
        *SCR_pVar<int32_t>(g.Vars(), SCR_Var(Used_Vars, "mi_InUse")) = inUse;
}

void fn_fGetReserve(OBJ_tdst_GameObject* object, float* out)
{
    *out = Read<float>(object, Used_Vars, "mf_Reserve");
}

// Takes at most what is there and reports the amount really removed. With a reserve of 5 and an
// amount of 8, left is 0 and taken is 5; with 10 and 4, left is 6 and taken is 4.
void fn_fTakeFromReserve(OBJ_tdst_GameObject* object, float* taken, float amount)
{
    *taken = 0.0f;
    SCR_tdst_ProcGuard g(object);
    if (!g.Vars())
        return;
    // A reference into the script buffer, so the assignment at the end changes the object itself.
    // It is valid while the guard lives.
    float& reserve = *SCR_pVar<float>(g.Vars(), SCR_Var(Used_Vars, "mf_Reserve"));
    const float left = std::max(reserve - amount, 0.0f);
    *taken = reserve - left;
    reserve = left;
}

void fn_iGetUseAction(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Read<int32_t>(object, Used_Vars, "mi_UseAction");
}

void fn_iGetUseSound(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Read<int32_t>(object, Used_Vars, "mk_UseSound");
}

void fn_iGetUseLoopSound(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Read<int32_t>(object, Used_Vars, "mk_UseLoopSound");
}

// Answers with the wanted move if the object permits it and with the fallback otherwise. The
// fallback is stored first, so each early return below leaves a valid answer.
void fn_iGetAllowedMove(OBJ_tdst_GameObject* object, int32_t* out, int32_t wanted, int32_t fallback)
{
    *out = fallback;
    SCR_tdst_ProcGuard g(object);
    char* v = g.Vars();
    // These cases refuse the wanted move before the list is looked at: no variables, mf_Blocked28
    // at 1 or more, or mi_Mode48 equal to 8.
    if (!v || *SCR_pVar<float>(v, SCR_Var(Moves_Vars, "mf_Blocked28")) >= 1.0f ||
        *SCR_pVar<int32_t>(v, SCR_Var(Moves_Vars, "mi_Mode48")) == 8)
        return;
    // With the restriction off, the six entries are not consulted and the wanted move passes.
    if (!*SCR_pVar<int32_t>(v, SCR_Var(Moves_Vars, "mi_RestrictMoves")))
    {
        *out = wanted;
        return;
    }
    // With entries 3, 5, 0, 0, 0, 0 a wanted 5 passes, while a wanted 4 leaves the fallback.
    // Unused entries count too: here a wanted 0 would also match.
    for (uint32_t i = 0; i < 6; i++)
        if (*SCR_pVar<int32_t>(v, SCR_Var(Moves_Vars, "mi_AllowedMoves"), i) == wanted)
            *out = wanted;
}

void fn_iGetRequiredWeaponLevel(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard g(object);
    *out = g.Vars() ? *SCR_pVar<int32_t>(g.Vars(), Breakable_Vars[0]) : 0;
}

// The direction comes from the manager's own table through IOVar. A manager without variables
// gives the zero vector, which has no direction, so a caller has to allow for that before
// normalising.
void fn_GetUseDirection(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard g(manager);
    *out = g.Vars() ? *SCR_pVar<MATH_tdst_Vector>(g.Vars(), IOVar("mv_UseDirection")) : MATH_tdst_Vector{0, 0, 0};
}

void fn_fGetManagerEventLength(OBJ_tdst_GameObject* manager, float* out)
{
    SCR_tdst_ProcGuard g(manager);
    *out = g.Vars() ? *SCR_pVar<float>(g.Vars(), IOVar("mf_EventLength")) : 0.0f;
}
