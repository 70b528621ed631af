// Procedures other models call on an enemy-side object: the SornMan's push,
// the companion's held object, the turn toward a point, the griffin
// controller, the boss copy's weapon test, the griffin's registration.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIobject.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "CreatureProcs.h"
#include "EnemyModels.h"
#include "SornManPrivate.h"
#include "AIcontext.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The companion's variables used here.
constexpr SCR_tdst_Var CompanionHeld_Vars[] = {{"mi_CompanionMode", 168, SCR_C_Int},
                                               {"mo_HeldObject", 1860, SCR_C_Object},
                                               {"mo_HandObject", 1876, SCR_C_Object}};
// The griffin's and its controller's.
constexpr SCR_tdst_Var Griffin_Vars[] = {{"mi_ControllerMode", 140, SCR_C_Int},
                                         {"mo_Anchor", 156, SCR_C_Object},
                                         {"mi_ControllerValue", 172, SCR_C_Int}};
// The controller keeps the same three values at other offsets than the griffin does, so
// fn_ApplyGriffinController copies them one by one by name.
constexpr SCR_tdst_Var GriffinController_Vars[] = {
    {"mo_ControllerAnchor", 4, SCR_C_Object}, {"mi_Mode", 8, SCR_C_Int}, {"mi_Value", 12, SCR_C_Int}};
// The boss copy's.
constexpr SCR_tdst_Var BossCopy_Vars[] = {{"mb_WeaponOn", 0, SCR_C_Int},
                                          {"mst_SelfMessage", 16, SCR_C_Message},
                                          {"mb_HeroGuards", 156, SCR_C_Int},
                                          {"mi_AttackAction", 616, SCR_C_Int},
                                          {"mo_Weapon", 1260, SCR_C_Object},
                                          {"mo_Orvane", 1296, SCR_C_Object}};
// The villain's (the turn reads its sight and position).
constexpr SCR_tdst_Var Turner_Vars[] = {{"mv_Sight", 4, SCR_C_Vector}, {"mv_Position", 84, SCR_C_Vector}};
// Each table is checked against itself only: two rows sharing bytes would let a write to one
// variable change the other, and the build stops instead.
static_assert(!SCR_b_VarsOverlap(CompanionHeld_Vars) && !SCR_b_VarsOverlap(Griffin_Vars) &&
              !SCR_b_VarsOverlap(GriffinController_Vars) && !SCR_b_VarsOverlap(BossCopy_Vars) &&
              !SCR_b_VarsOverlap(Turner_Vars));

// Answers a reference into the block, so assigning to the result writes the object's variable. T
// has to match the kind given in the row.
template <class T, uint32_t N> T& At(char* v, const SCR_tdst_Var (&vars)[N], std::string_view name)
{
    return SM_Ref<T>(v, SCR_Var(vars, name));
}

constexpr uint32_t HeroModel = Enemy_C_ModelHero;
constexpr int32_t FightingMode = 5;

// May be null; both callers test it.
OBJ_tdst_GameObject* Companion()
{
    return AI_AIGetMainActor(1);
}
} // namespace

// A running push is never restarted or lengthened: a second request is dropped until
// SM_UpdateRepulse clears mb_Repulsing.
void fn_RequestRepulse(OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* direction, float seconds, float speed)
{
    SM_ENTER(actor, );
    if (SM_INT("mb_Repulsing") || SM_INT("mi_SubState") != 0)
        return;
    // Height is dropped before normalising, so the push is level and its strength comes from the
    // speed alone.
    MATH_tdst_Vector d = {direction->x, direction->y, 0.0f};
    AI_MATHVecNormalizeXY(&d);
    SM_VEC("mv_RepulseDir") = d;
    SM_INT("mb_Repulsing") = 1;
    SM_FLOAT("mf_RepulseTime") = seconds;
    SM_FLOAT("mf_RepulseSpeed") = speed;
    SM_FLOAT("mf_RepulseRamp") = 0.0f;
}

// The combat manager's push of an actor near a point.
void fn_SornManRepulse(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* away, float seconds, float speed)
{
    fn_RequestRepulse(sornMan, away, seconds, speed);
}

// Runs one frame of the push and must be called each frame while it lasts, since the time left and
// the ramp advance only here.
void SM_UpdateRepulse(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mb_Repulsing") != 1)
        return;
    const float dt = SM_f_FrameTime();
    float& left = SM_FLOAT("mf_RepulseTime");
    // Time is taken off before pushing, so the frame that reaches zero sets no speed. With 0.05 s
    // left and frames of 0.02 s, two frames push and the third ends it.
    left = std::max(left - dt, 0.0f);
    if (left == 0.0f)
    {
        SM_INT("mb_Repulsing") = 0;
        return;
    }
    float& ramp = SM_FLOAT("mf_RepulseRamp");
    // The ramp grows by 10 per second, reaching full strength after 0.1 s: at 0.02 s a frame it
    // goes 0.2, 0.4 and so on up to 1.
    if (ramp < 1.0f)
        ramp = std::min(ramp + 10.0f * dt, 1.0f);
    MATH_tdst_Vector speed = SM_st_Scale(SM_st_Normalised(SM_VEC("mv_RepulseDir")), dt * SM_FLOAT("mf_RepulseSpeed") * ramp);
    AI_DYNSetSpeed(self, &speed);
}

void fn_UpdateRepulse(OBJ_tdst_GameObject* actor)
{
    SM_ENTER(actor, );
    SM_UpdateRepulse(self, v);
}

void fn_ResetSightLock(OBJ_tdst_GameObject* actor)
{
    SM_ENTER(actor, );
    SM_INT("mb_SightLock") = 0;
}

// Only records the reference; the parenting is done by fn_AttachToCompanionHand. Null empties the
// slot.
void fn_SetCompanionHeldObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        At<Ptr32<OBJ_tdst_GameObject>>(v, CompanionHeld_Vars, "mo_HeldObject") = object;
}

// With nothing held the answer is the origin, which a caller cannot tell from an object lying
// there.
void fn_GetCompanionHeldObjectPos(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out)
{
    *out = {0, 0, 0};
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        if (OBJ_tdst_GameObject* held = At<Ptr32<OBJ_tdst_GameObject>>(v, CompanionHeld_Vars, "mo_HeldObject"))
            *out = SM_st_Pos(held);
}

void fn_bIsCompanionInSpecialAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    const int32_t action = AI_ACTGetCurrentAction(guard.pst_Object);
    *out = action >= 71 && action <= 73 ? 1 : 0;
}

void fn_GetCompanionHandObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        *out = At<Ptr32<OBJ_tdst_GameObject>>(v, CompanionHeld_Vars, "mo_HandObject");
}

// Outside mode 5 the category is 0. In it, action 72 gives 110 and action 70 gives 50.
void fn_iGetCompanionCombatCategory(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || At<int32_t>(v, CompanionHeld_Vars, "mi_CompanionMode") != FightingMode)
        return;
    int32_t special = 0;
    fn_bIsCompanionInSpecialAction(guard.pst_Object, &special);
    *out = special ? 110 : 50;
}

void fn_AttachToCompanionHand(OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* companion = Companion();
    if (!companion || !object)
        return;
    OBJ_tdst_GameObject* hand = nullptr;
    fn_GetCompanionHandObject(companion, &hand);
    // The stored hand goes through the actor code lookup before use. If that yields nothing, the
    // object keeps its father and the held slot is not changed.
    if (!(hand = AI_ActorCodeToObject(hand)))
        return;
    // The father is set first because the matrix that follows is local to it: no offset from the
    // hand, with the first and third axes exchanged.
    AI_OBJSetFather(object, hand);
    const MATH_tdst_Vector zero = {0, 0, 0}, first = {0, 0, 1}, second = {0, 1, 0}, third = {1, 0, 0};
    AI_OBJSetLocalMatrix(object, &zero, &first, &second, &third);
    fn_SetCompanionHeldObject(companion, object);
}

// The slot is cleared whichever object it names, so call this for the object she really holds. A
// null object still clears it.
void fn_ReleaseFromCompanion(OBJ_tdst_GameObject* object)
{
    if (object)
        AI_OBJDetachFromFather(object);
    if (OBJ_tdst_GameObject* companion = Companion())
        fn_SetCompanionHeldObject(companion, nullptr);
}

int32_t st_CompanionCarried_Release()
{
    fn_ReleaseFromCompanion(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t st_CompanionCarried_Attach()
{
    fn_AttachToCompanionHand(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Meant to be called each frame until done is 1. It starts from the position and sight kept in the
// object's variables, so these must be up to date.
void fn_TurnTowardPoint(OBJ_tdst_GameObject* object, int32_t* done, const MATH_tdst_Vector* point, float rate)
{
    *done = 0;
    SCR_tdst_ProcGuard guard(object);
    char* v = guard.Vars();
    if (!v)
        return;
    const MATH_tdst_Vector pos = At<MATH_tdst_Vector>(v, Turner_Vars, "mv_Position");
    const MATH_tdst_Vector d = SM_st_Normalised({point->x - pos.x, point->y - pos.y, 0.0f});
    const MATH_tdst_Vector s = SM_st_Normalised(At<MATH_tdst_Vector>(v, Turner_Vars, "mv_Sight"));
    MATH_tdst_Vector n = s;
    // The step scales with frame time: at 0.02 s and rate 1 the blend argument is about 0.047.
    AI_MATHVecSlerp(&s, &d, SM_f_FrameTime() * 2.356194f * rate, &n);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. The
    // test below would then fail although the object faces the point.
    const float c = std::clamp(SM_f_Dot(SM_st_Normalised(n), d), -1.0f, 1.0f);
    // About one degree, measured after this frame's step. Within it, the exact facing is left to
    // fnv_Face_Now and the turn is over.
    if (std::acos(c) < 0.017453f)
    {
        fnv_Face_Now(guard.pst_Object, guard.pst_Object, point, &pos);
        *done = 1;
        return;
    }
    const MATH_tdst_Vector up = {0, 0, 1};
    // A blend that comes out as zero gives no direction, so the old orientation is kept for this
    // frame.
    if (!SM_b_IsZero(n))
        AI_OBJSetSightAndUp(guard.pst_Object, &n, &up);
}

void fn_ApplyGriffinController(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* griffin)
{
    char* c = SM_pc_Vars(controller);
    SCR_tdst_ProcGuard guard(griffin);
    char* g = guard.Vars();
    if (!c || !g)
        return;
    const int32_t mode = At<int32_t>(c, GriffinController_Vars, "mi_Mode");
    At<int32_t>(g, Griffin_Vars, "mi_ControllerMode") = mode;
    // Any other mode passes on the mode alone, and the griffin keeps its earlier value and anchor.
    if (mode != 0)
        return;
    At<int32_t>(g, Griffin_Vars, "mi_ControllerValue") = At<int32_t>(c, GriffinController_Vars, "mi_Value");
    At<Ptr32<OBJ_tdst_GameObject>>(g, Griffin_Vars, "mo_Anchor") =
        At<Ptr32<OBJ_tdst_GameObject>>(c, GriffinController_Vars, "mo_ControllerAnchor");
}

// Tests a segment along the weapon against collision zones and lets one armed swing strike the
// hero once. With the weapon off, out stays 0.
void fnb_Check_Weapon_Hit(OBJ_tdst_GameObject* copy, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(copy);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* weapon = AI_ActorCodeToObject(At<Ptr32<OBJ_tdst_GameObject>>(v, BossCopy_Vars, "mo_Weapon"));
    if (!weapon)
        return;
    MATH_tdst_Vector up = {0, 0, 0};
    AI_OBJGetUp(weapon, &up);
    const MATH_tdst_Vector pos = SM_st_Pos(weapon);
    // The segment runs one up vector to each side of the weapon's position: at (3, 0, 1) with up
    // (0, 0, 1) it goes from (3, 0, 0) to (3, 0, 2). Both ends are then put in the weapon's own
    // space for the query.
    const MATH_tdst_Vector lowWorld = SM_st_Sub(pos, up), highWorld = SM_st_Add(pos, up);
    MATH_tdst_Vector low = lowWorld, high = highWorld;
    AI_MATHVecWorldToLocal(weapon, &lowWorld, &low);
    AI_MATHVecWorldToLocal(weapon, &highWorld, &high);
    uint32_t met[5] = {};
    // The count is held to the five entries of met, so the loop cannot read past the array.
    const int32_t n = std::clamp(AI_COLCollectZonesOnSegment(weapon, met, 5, &low, &high, 2, -1, 0, 0), 0, 5);
    AI_tdst_Model* hero = SCR_pst_ModelOfKey(HeroModel);
    // A reference, so that clearing it in the loop disarms the weapon for later calls and for the
    // remaining entries too.
    int32_t& on = At<int32_t>(v, BossCopy_Vars, "mb_WeaponOn");
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(met[i]);
        if (!o || !hero || !AI_AIHasModel(o, hero) || on != 1)
            continue;
        *out = 1;
        // A guarded hit is reported to the copy itself and answered as 0, except during action 26.
        // The hero still receives the hit message below.
        if (At<int32_t>(v, BossCopy_Vars, "mb_HeroGuards") == 1 && At<int32_t>(v, BossCopy_Vars, "mi_AttackAction") != 26)
        {
            AI_tdst_Message& report = At<AI_tdst_Message>(v, BossCopy_Vars, "mst_SelfMessage");
            // The message lives in the copy's variables and keeps its last contents, so it is
            // blanked before being filled.
            report = AI_tdst_Message{};
            report.pst_Sender = AI_gpst_CurrentGameObject;
            report.i_Type = 10006;
            report.i_Id = 100005;
            AI_MSGSend(self, &report);
            *out = 0;
        }
        if (OBJ_tdst_GameObject* orvane = At<Ptr32<OBJ_tdst_GameObject>>(v, BossCopy_Vars, "mo_Orvane"))
            fnv_Orvane_Copy_Hits(orvane, self);
        AI_tdst_Message hit{};
        fnv_Build_Hit_Message(self, &hit);
        AI_MSGSend(o, &hit);
        // Disarms after the first hit: if the hero appears twice in met, the second entry fails
        // the test on this flag.
        on = 0;
    }
}

// Registers one fixed object, found by its key, with both managers. If it is not found, the state
// ends with neither told.
int32_t st_SornGriffin_Register()
{
    OBJ_tdst_GameObject* griffin = SCR_pst_ObjectOfKey(Creature_C_GriffinRegistered);
    if (!griffin)
        return AI_C_Code_CompiledEnd;
    fn_RegisterCombatActor(SM_pst_Ref(SM_C_RefCombatManager), griffin, 1);
    fn_AddActor(SM_pst_Ref(SM_C_RefActorManager), griffin, 1);
    return AI_C_Code_CompiledEnd;
}
