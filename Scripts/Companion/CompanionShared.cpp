// The companion's shared steps: her cached references, variable access,
// vector helpers, voice answers and the small state changes every state
// uses.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "IOManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Turns keys, actor codes and objects into what the companion routines work on, and holds the
// state changes they have in common. The table is indexed by Tw_tde_Ref, so its rows must keep the
// order of that enum; a row out of place would hand out the wrong object. Lookups that find no
// object mostly answer with a neutral value instead of failing, whereas helpers that take her
// variables directly expect a valid pointer.
SCR_tdst_ObjectRef g_Refs[Tw_C_RefCount] = {
    {Companion_C_HeroObject},   {Companion_C_ProjectileTemplate},
    {Actor_C_ManagerKey},       {GameFlow_C_SectorManagerKey},
    {Combat_C_ManagerKey},      {Companion_C_GlobalKey},
    {Companion_C_GameStateKey}, {IO_C_ManagerKey},
    {Companion_C_MarkerKey},    {GameFlow_C_CameraManagerKey},
};
} // namespace

OBJ_tdst_GameObject* Tw_pst_Ref(Tw_tde_Ref ref)
{
    // Refreshes the whole table before the entry is read, so callers should ask again instead of
    // keeping the pointer across a world load.
    SCR_b_RefreshObjects(g_Refs);
    return g_Refs[ref].pst_Object;
}

AI_tdst_Function* Tw_pst_Function(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

AI_tdst_Function* Tw_pst_Behaviour()
{
    return AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Behaviour);
}

AI_tdst_Function* Tw_pst_LookAt()
{
    return AI_pst_FunctionOfKey(Companion_C_Key_Taweli_LookAt);
}

// A key without a model answers false, just as a missing object does.
bool Tw_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey)
{
    object = AI_ActorCodeToObject(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(modelKey);
    return object && model && AI_AIHasModel(object, model);
}

char* Tw_pc_Vars(OBJ_tdst_GameObject* object)
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(object));
}

char* Tw_pc_CurrentVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

OBJ_tdst_GameObject* Tw_pst_Hero()
{
    return AI_gapst_MainActors[0];
}

MATH_tdst_Vector Tw_st_Pos(OBJ_tdst_GameObject* object)
{
    // Without an object the result is the world origin, so callers that must tell the two apart
    // have to test the object first.
    MATH_tdst_Vector p = {0, 0, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetPos(object, &p);
    return p;
}

MATH_tdst_Vector Tw_st_Sight(OBJ_tdst_GameObject* object)
{
    // The fallback is a unit vector, so a caller can use it as a direction without dividing by
    // zero.
    MATH_tdst_Vector s = {0, 1, 0};
    if ((object = AI_ActorCodeToObject(object)))
        AI_OBJGetSight(object, &s);
    return s;
}

float Tw_f_Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Tw_f_Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return Tw_f_Length({a.x - b.x, a.y - b.y, a.z - b.z});
}

MATH_tdst_Vector Tw_st_Normalised(const MATH_tdst_Vector& v)
{
    const float l = Tw_f_Length(v);
    // A zero vector comes back unchanged, which avoids the division by zero. For example (3, 0, 4)
    // has length 5 and gives (0.6, 0, 0.8).
    return l > 0.0f ? MATH_tdst_Vector{v.x / l, v.y / l, v.z / l} : v;
}

bool Tw_b_IsZero(const MATH_tdst_Vector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool Tw_b_IsInteractable(OBJ_tdst_GameObject* object)
{
    object = AI_ActorCodeToObject(object);
    // The flag is read only when none of the three models matched. That case includes a missing
    // object, hence the test before the read.
    if (Tw_b_HasModel(object, Companion_C_SwitchModel) || Tw_b_HasModel(object, Companion_C_EdgeModelA) ||
        Tw_b_HasModel(object, Companion_C_EdgeModelB) || (object && AI_OBJTestExtFlagsA(object, 2)))
        return true;
    EmptyRoutine("Taweli : Unknow interaction type");
    return false;
}

float Tw_f_Now()
{
    return AI_TIMEGetTime();
}

// Needs her variables in v, since the voice list is read from them without a test.
void Tw_Say(OBJ_tdst_GameObject* companion, char* v, int32_t line, int32_t mode, float delay, float speech)
{
    fn_StartSpeech(companion, speech);
    AI_SNDPlayVoice(companion, TW_INT(v, "mi_VoiceList"), line, mode, delay);
}

void Tw_ClearFlags(char* v, int32_t clearFlags)
{
    TW_INT(v, "mi_Flags") &= ~clearFlags;
}

float Tw_f_FittedFrequency(float frequency, float duration, float seconds)
{
    // Keeps the division below from a zero or negative time and answers with the highest frequency
    // instead.
    if (seconds <= 0.0f)
        return 255.0f;
    // An item of 2 seconds at 30 that should last 1 second needs 60. To last 0.2 seconds it would
    // need 300, which is cut to 255, so it then runs longer than asked.
    const float f = frequency * duration / seconds;
    return f > 255.0f ? 255.0f : f;
}

// She is alert as long as mf_AlertTime is above 0; without variables she counts as calm.
void fn_iGetIdleAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    char* v = Tw_pc_Vars(companion);
    *out = v && TW_FLOAT(v, "mf_AlertTime") > 0.0f ? 2 : 1;
}

void fn_iGetWalkAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    char* v = Tw_pc_Vars(companion);
    *out = v && TW_FLOAT(v, "mf_AlertTime") > 0.0f ? 4 : 3;
}

void fn_ReturnToBehaviour(OBJ_tdst_GameObject* companion, int32_t action)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    MATH_tdst_Vector force = {0, 0, -25.0f};
    AI_DYNSetForce(guard.pst_Object, &force);
    AI_DYNChangeFlags(guard.pst_Object, 0x40000000, 0);
    // The action, class and sub-state are written before track 2 is set, so the behaviour finds
    // them ready when it runs. The stored move action and the one played below are the same.
    TW_INT(v, "mi_MoveAction") = action;
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassNormal;
    TW_INT(v, "mi_SubState") = 1000;
    AI_ACTSetAction(guard.pst_Object, action);
    AI_AITrackSet(2, Tw_pst_Behaviour());
}

void fn_bIsHeroInReach(OBJ_tdst_GameObject* companion, int32_t* out, float radius, float height)
{
    *out = 0;
    // Resolved first because the object hit by the ray is compared with this pointer further down;
    // an actor code would never match.
    companion = AI_ActorCodeToObject(companion);
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    if (!companion || !hero)
        return;
    const MATH_tdst_Vector her = Tw_st_Pos(companion);
    MATH_tdst_Vector origin = Tw_st_Pos(hero);
    // Measured between the two positions before the height is added, so the height affects only
    // the ray. A distance equal to the radius still counts.
    if (Tw_f_Distance(origin, her) > radius)
        return;
    origin.z += height;
    MATH_tdst_Vector ray = {her.x - origin.x, her.y - origin.y, her.z - origin.z};
    // A ray that hits nothing counts as clear, and so does one that meets her or the hero. A crate
    // between them answers 0.
    OBJ_tdst_GameObject* hit = AI_COLRayCastVector(hero, &origin, &ray, -1, 0, 1, 1);
    *out = !hit || hit == companion || hit == hero ? 1 : 0;
}

void Tw_RestartAction(OBJ_tdst_GameObject* object, int32_t action)
{
    if (!object)
        return;
    // Has to be read before the action is set, since afterwards the current action could no longer
    // show whether it was already playing. Only then is the frame put back to 0.
    const bool same = AI_ACTGetCurrentAction(object) == action;
    AI_ACTSetAction(object, action);
    if (same)
        AI_ACTSetPlayerFrame(object, 0, 0.0f, 0);
}
