// Camera inserts: while the camera frames a fight it may cut away for a
// moment to a dramatic shot of the hero's move, chosen by chance (the
// insert frequency of the options) or forced, and cut back behind him when
// the move ends. The solver builds up to four shots for the kind of move,
// drops those whose view is blocked and keeps the one nearest the camera.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
// Runs one insert at a time from fields kept in the camera's variables. While mi_InsertKind is 0,
// Cam_UpdateInsert lets TryInsert read the hero's state and action, weigh the chance and ask
// fn_bFindInsertView for a place, and a success moves the camera at once. The stored kind then
// stays until MoveGoesOn reports the move over; the update resets the time scale, places the
// camera behind the target and asks for a cut. A refusal stores the kind too, with
// mb_InsertRefused, so that one move is not weighed again frame after frame.
constexpr float InsertPause = 2.0f;
constexpr float HeldMove = 0.5f;
constexpr uint32_t HeroCombatTarget = 860; // the hero's combat target
// Game-state flags: kinds 1, 2 and 4 (A) or kind 3 (B) forced, in slow motion.
constexpr uint32_t SlowInsertRequestA = SCR_Var(GameState_Vars, "mb_SlowInsertRequestA").ul_Offset;
// TryInsert uses offset 0 to mean no request, so neither flag may lie at the very start of the
// game state's variables.
constexpr uint32_t SlowInsertRequestB = SCR_Var(GameState_Vars, "mb_SlowInsertRequestB").ul_Offset;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f}, Down{0.0f, 0.0f, -1.0f};

// Stored in mi_InsertKind, where 0 means that no insert runs and no refusal is being remembered.
enum : int32_t
{
    Kind_Circle = 1,
    Kind_Front = 2,
    Kind_Target = 3,
    Kind_Above = 4,
    Kind_Finish = 6,
};

// The hero as looked up for one update; either pointer may be null. The fallbacks, state 0 and
// action -1, lie outside the ranges tested below, so without a hero no insert starts and a running
// one ends, kind 2 once its grace has run out.
struct Hero
{
    OBJ_tdst_GameObject* object;
    char* v;
    int32_t State() const { return v ? *SCR_pVar<int32_t>(v, CamHeroVar("mi_State")) : 0; }
    int32_t Class() const { return v ? *SCR_pVar<int32_t>(v, CamHeroVar("mi_BehaviourClass")) : 0; }
    int32_t Action() const { return object ? AI_ACTGetCurrentAction(object) : -1; }
};

Hero TheHero()
{
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    return {hero, SCR_pc_Vars(AI_ActorCodeToInstance(hero))};
}

// Null without a game state. Flag turns that into false, so write through the pointer only after
// Flag has returned true for the same offset, as TryInsert does.
int32_t* StateFlag(uint32_t offset)
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState()));
    return state ? reinterpret_cast<int32_t*>(state + offset) : nullptr;
}

bool Flag(uint32_t offset)
{
    const int32_t* flag = StateFlag(offset);
    return flag && *flag != 0;
}

MATH_tdst_Vector Turned(const MATH_tdst_Vector& v, const MATH_tdst_Vector& axis, float angle)
{
    MATH_tdst_Vector a = axis, out{};
    AI_MATHVecRotateAxis(&v, &a, angle, &out);
    return out;
}

MATH_tdst_Vector Scale(const MATH_tdst_Vector& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}

MATH_tdst_Vector Z(float h)
{
    return {0.0f, 0.0f, h};
}

bool IsZero(const MATH_tdst_Vector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Whether the move that gave the running insert goes on.
bool MoveGoesOn(char* v, const Hero& hero, int32_t kind, float dt)
{
    // Also asked for a refused kind, so a refusal lasts until its move is over. The ranges are
    // wider than those that start an insert: kind 1 starts in state 1143 but goes on through 1145,
    // and kind 3 starts in 1601 but goes on through 1603 and in 1042.
    const int32_t state = hero.State(), action = hero.Action();
    const bool fighting = state >= 1143 && state <= 1145;
    switch (kind)
    {
    case Kind_Circle:
        if (!fighting)
            CAM_FLOAT(v, "mf_InsertHoldTime") = 0.0f;
        return fighting;
    case Kind_Front:
    {
        if (fighting)
            return true;
        // The field that times the hold for kind 1 counts here the time spent outside the fight
        // states. It starts from 0, because KindOfMove clears it in states 1144 and 1145. A return
        // to the fight does not clear it, so gaps add up: 0.3 out, back in, then 0.3 out makes 0.6
        // and ends the insert.
        float& grace = CAM_FLOAT(v, "mf_InsertHoldTime");
        grace += dt;
        if (grace <= HeldMove)
            return true;
        grace = 0.0f;
        return false;
    }
    case Kind_Target:
        return (state >= 1601 && state <= 1603) || state == 1042;
    case Kind_Above:
        if (action >= 565 && action <= 568)
            return true;
        // KindOfMove does not run while a kind is stored, so the time that started this insert is
        // still above HeldMove. Left there, it could start the next one without a new hold.
        CAM_FLOAT(v, "mf_InsertActionTime") = 0.0f;
        return false;
    case Kind_Finish:
        return state >= 2200 && state <= 2204;
    default:
        return false;
    }
}

// The kind of insert the hero's move calls for; 0 for none.
int32_t KindOfMove(char* v, const Hero& hero, float dt)
{
    const int32_t state = hero.State(), action = hero.Action();
    // Grows only in updates that reach KindOfMove, so the pause after an insert does not count
    // towards the hold. With a dt of 0.25 it reads 0.25, 0.5 and 0.75, and the third update gives
    // Kind_Circle, since 0.5 is not above HeldMove.
    float& held = CAM_FLOAT(v, "mf_InsertHoldTime");
    if (state == 1143 && action > 605 && action < 618)
    {
        held += dt;
        if (held > HeldMove)
            return Kind_Circle;
    }
    else
        held = 0.0f;
    if ((state == 1144 || state == 1145) && action == 591)
        return Kind_Front;
    if (state == 1601)
        return Kind_Target;
    float& acting = CAM_FLOAT(v, "mf_InsertActionTime");
    if (action >= 565 && action <= 568)
    {
        acting += dt;
        if (acting > HeldMove)
            return Kind_Above;
    }
    else
        acting = 0.0f;
    if (state == 2204)
        return Kind_Finish;
    return 0;
}

// These kinds roll against mf_InsertWeight instead of mf_InsertChance, can be forced by
// mb_LastEnemy or request A, and are refused when the target is near the hero.
bool UsesWeight(int32_t kind)
{
    return kind == Kind_Circle || kind == Kind_Front || kind == Kind_Above;
}

// Leaves mi_InsertKind as TryInsert set it. Cam_UpdateInsert relies on that: it needs a nonzero
// kind to wait for the end of the move and then clear both fields.
void Refuse(char* v, int32_t* ended)
{
    CAM_INT(v, "mb_InsertRefused") = 1;
    *ended = 0;
}

void TryInsert(OBJ_tdst_GameObject* self, char* v, const Hero& hero, float dt, int32_t* ended)
{
    // Holds the timer at the threshold instead of letting it grow through frames without a fitting
    // move; the next update still passes the test.
    CAM_FLOAT(v, "mf_InsertTimer") = InsertPause;
    const int32_t kind = KindOfMove(v, hero, dt);
    if (kind == 0)
        return;
    // Asked only once a move calls for an insert: the answer decides
    // nothing else, and most frames call for none.
    int32_t near = 0;
    fn_bIsTargetNearHero(self, &near);
    CAM_INT(v, "mi_InsertKind") = kind;
    const float r = AI_MATHRandomFloat(0.0f, 1.0f);
    bool forced = false;
    float chance = CAM_FLOAT(v, "mf_InsertChance");
    if (UsesWeight(kind))
    {
        chance = CAM_FLOAT(v, "mf_InsertWeight");
        forced = CAM_INT(v, "mb_LastEnemy") || Flag(SlowInsertRequestA);
    }
    else if (kind == Kind_Target)
        forced = Flag(SlowInsertRequestB);
    OBJ_tdst_GameObject* combat = Cam_pst_CombatManager();
    const bool slowOrPower =
        kind != Kind_Finish && combat && (fn_bIsSlowMotionActive(combat) || fn_bIsHeroPowerActive(combat));
    // Forcing replaces the roll alone: a near target still refuses kinds 1, 2 and 4, and slow
    // motion or hero power still refuses every kind but Kind_Finish. With a weight of 0.3, a roll
    // of 0.29 passes and one of 0.35 does not unless forced.
    if (!(r < chance || forced) || (UsesWeight(kind) && near) || slowOrPower)
    {
        Refuse(v, ended);
        return;
    }
    // Read before the search for a view, which can set the focal itself; the additions further
    // down start from this saved value.
    CAM_FLOAT(v, "mf_SequenceFocal") = AI_VIEWGetFocal(0);
    int32_t found = 0;
    fn_bFindInsertView(self, &found, kind);
    if (!found)
    {
        Refuse(v, ended);
        return;
    }
    const uint32_t slowFlag = UsesWeight(kind) ? SlowInsertRequestA : kind == Kind_Target ? SlowInsertRequestB : 0;
    // Kind_Finish has no request and so never slows time here. The request is cleared only after a
    // view was found, so a refusal leaves it waiting for a later move.
    if (slowFlag && Flag(slowFlag))
    {
        fn_SetTimeScale(self, 0.25f, 0);
        *StateFlag(slowFlag) = 0;
    }
    const MATH_tdst_Vector at = CAM_VEC(v, "mv_InsertPos");
    fn_SetCameraPosition(self, &at);
    MATH_tdst_Vector& sight = CAM_VEC(v, "mv_Sight");
    sight = CAM_VEC(v, "mv_InsertSight");
    AI_OBJSetSightAndUp(self, &sight, &Up);
    if (kind == Kind_Circle)
        AI_VIEWSetFocal(0, CAM_FLOAT(v, "mf_SequenceFocal") + 0.2f);
    else if (kind == Kind_Target)
        AI_VIEWSetFocal(0, CAM_FLOAT(v, "mf_SequenceFocal") + 0.4f);
    // Lets the last enemy force one insert at most; a refusal returns earlier and keeps the flag.
    if (UsesWeight(kind))
        CAM_INT(v, "mb_LastEnemy") = 0;
    *ended = 0;
}
} // namespace

void fn_bUpdateCameraInsert(OBJ_tdst_GameObject* camera, int32_t* ended)
{
    float dt = 0.0f;
    fn_fGetCameraFrameTime(camera, &dt);
    *ended = 0;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        Cam_UpdateInsert(g.pst_Object, g.Vars(), dt, ended);
}

void Cam_UpdateInsert(OBJ_tdst_GameObject* self, char* v, float dt, int32_t* ended)
{
    *ended = 0;
    float& timer = CAM_FLOAT(v, "mf_InsertTimer");
    timer += dt;
    const Hero hero = TheHero();
    int32_t& kind = CAM_INT(v, "mi_InsertKind");
    if (kind == 0 && !CAM_INT(v, "mb_InsertRefused") && timer >= InsertPause)
    {
        TryInsert(self, v, hero, dt, ended);
        return;
    }
    if (kind == 0 || MoveGoesOn(v, hero, kind, dt))
        return;
    // A refused kind never moved the camera, so there is nothing to cut back from. The timer keeps
    // its value, and the next move can be weighed without another pause.
    if (CAM_INT(v, "mb_InsertRefused"))
    {
        kind = 0;
        CAM_INT(v, "mb_InsertRefused") = 0;
        return;
    }
    timer = 0.0f;
    fn_SetTimeScale(self, 1.0f, 0);
    // Needs the kind, so it must come before the kind is cleared.
    fn_PlaceBehindTarget(self, kind);
    kind = 0;
    CAM_INT(v, "mi_CutReason") = 6;
    CAM_INT(v, "mb_CutStart") = 1;
    // In every hero class: with the cut asked but not started the camera
    // would stay on the shot.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
    *ended = 1;
}

// Leaves found at 0, and mv_InsertPos and mv_InsertSight as they were, when the guard fails, the
// hero has no combat target, the kind has no shots or every shot is blocked.
void fn_bFindInsertView(OBJ_tdst_GameObject* camera, int32_t* found, int32_t kind)
{
    *found = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    constexpr uint32_t Slots = 4;
    // A zero position marks an unused slot. Kinds 2 and 3 fill fewer than four, so without this
    // the shots of an earlier call would compete with the new ones.
    for (uint32_t i = 0; i < Slots; i++)
        CAM_VEC(v, "mv_InsertPositions", i) = CAM_VEC(v, "mv_InsertLooks", i) = {};
    const Hero hero = TheHero();
    OBJ_tdst_GameObject* enemy = hero.object ? Cam_pst_VarAt(hero.object, HeroCombatTarget) : nullptr;
    if (!enemy)
        return;
    MATH_tdst_Vector t{}, s{};
    fn_GetTargetPoint(self, &t, CAM_OBJ(v, "mg_Target").Get());
    AI_OBJGetSight(hero.object, &s);
    const MATH_tdst_Vector h = CAM_VEC(v, "mv_HeroPos"), q = Cam_Position(enemy);
    uint32_t n = 0;
    // Slots follow the order of the calls, and n is not checked, so a kind may put at most four
    // shots. The look keeps its full length from place to aim for the ray test: place (1, 0, 2)
    // and aim (4, 0, 1) give (3, 0, -1).
    auto put = [&](const MATH_tdst_Vector& p, const MATH_tdst_Vector& look)
    {
        CAM_VEC(v, "mv_InsertPositions", n) = p;
        CAM_VEC(v, "mv_InsertLooks", n) = Cam_Sub(look, p);
        n++;
    };
    auto around = [&](float height, float length, float angle)
    { return Cam_Add(Cam_Add(t, Z(height)), Scale(Turned(s, Down, angle), length)); };
    switch (kind)
    {
    case Kind_Circle:
    {
        const MATH_tdst_Vector look = Cam_Add(q, Z(0.5f));
        put(around(1.0f, 1.5f, 1.57077f), look);
        put(Cam_Add(around(2.0f, 0.625f, 0.785385f), Scale(s, 0.5f)), look);
        put(around(0.55f, 2.5f, 0.52359f), look);
        put(around(0.55f, 2.25f, -0.436325f), look);
        break;
    }
    case Kind_Front:
    {
        const MATH_tdst_Vector middle = Cam_Add(Cam_Add(t, Scale(Cam_Sub(q, t), 0.5f)), Z(0.75f));
        put(Cam_Add(Cam_Add(t, Z(1.25f)), Scale(s, 2.25f)), Cam_Add(t, Z(1.25f)));
        put(around(0.55f, 2.0f, 1.30897f), middle);
        put(around(0.55f, 2.0f, -1.30897f), middle);
        break;
    }
    case Kind_Target:
    {
        const MATH_tdst_Vector w = Cam_Scaled(Cam_Add(Cam_Sub(h, q), Z(0.55f)), 2.5f);
        put(Cam_Add(q, Turned(w, Down, 1.57077f)), Cam_Add(q, Z(1.5f)));
        put(Cam_Add(q, Turned(w, Down, -1.57077f)), Cam_Add(q, Z(1.5f)));
        // The 0.1 offsets give a look of (-0.1, -0.1, -5.5), which is not parallel to the Up
        // vector that TryInsert sets along with it.
        if (!Flag(SlowInsertRequestB))
            put(Cam_Add(q, {0.1f, 0.1f, 5.5f}), q);
        break;
    }
    case Kind_Above:
        put(Cam_Add(t, Z(4.0f)), Cam_Add(h, Scale(Cam_Sub(q, h), 1.5f)));
        put(Cam_Add(Cam_Add(t, Z(0.55f)), Scale(s, 3.0f)), Cam_Add(t, Z(1.75f)));
        put(around(3.0f, 2.0f, -2.356155f), Cam_Add(q, Z(0.5f)));
        put(around(2.0f, 1.75f, 1.91983f), Cam_Add(q, Z(0.5f)));
        break;
    case Kind_Finish:
    {
        const MATH_tdst_Vector fight = Cam_Add(h, Scale(Cam_Sub(q, h), 0.75f));
        put(Cam_Add(t, Z(4.0f)), fight);
        // Looks back over the enemy from beyond him. With t at (0, 0, 1) and q at (4, 0, 0),
        // raised is (4, 0, 3) and away (4, 0, 2), so the place is (12, 0, 7) and the aim (8, 0,
        // 5).
        const MATH_tdst_Vector raised = Cam_Add(q, Z(3.0f)), away = Cam_Sub(raised, t);
        put(Cam_Add(raised, Scale(away, 2.0f)), Cam_Add(raised, away));
        // Two side views from the midpoint, as far out as the fighters stand apart. With h at the
        // origin and q at (4, 0, 0), both a and m are (2, 0, 0), and the places are about (2, 4,
        // 2.05) and (2, -4, 2.05).
        const MATH_tdst_Vector a = Scale(Cam_Sub(q, h), 0.5f), m = Cam_Add(h, a);
        for (float angle : {1.5707960f, -1.5707960f})
            put(Cam_Add(Cam_Add(Cam_Add(m, Z(0.55f)), Scale(Turned(a, Up, angle), 2.0f)), Z(1.5f)),
                Cam_Add(fight, Z(1.5f)));
        break;
    }
    default:
        return;
    }

    const MATH_tdst_Vector here = Cam_Position(self);
    int32_t chosen = -1;
    float best = 0.0f;
    for (uint32_t i = 0; i < Slots; i++)
    {
        MATH_tdst_Vector& p = CAM_VEC(v, "mv_InsertPositions", i);
        MATH_tdst_Vector& look = CAM_VEC(v, "mv_InsertLooks", i);
        if (IsZero(p))
            continue;
        // Adding the look to the place gives the aim point again, so the ray runs from there back
        // to the camera's place.
        const MATH_tdst_Vector from = Cam_Add(p, look), back = Scale(look, -1.0f);
        int32_t hit = 0;
        fn_bTestCameraRay(self, &hit, -1, &from, &back, -1, 0, 0, 0x61);
        if (hit)
        {
            p = look = {};
            continue;
        }
        const float d = Cam_Length(Cam_Sub(p, here));
        if (chosen < 0 || d < best)
        {
            chosen = static_cast<int32_t>(i);
            best = d;
        }
    }
    if (chosen < 0)
        return;
    // Slot 2 is the overhead shot because it is put third; changing the order of the puts would
    // give this focal to another shot.
    if (kind == Kind_Target && chosen == 2)
        AI_VIEWSetFocal(0, 1.6f);
    const uint32_t c = static_cast<uint32_t>(chosen);
    CAM_VEC(v, "mv_InsertPos") = CAM_VEC(v, "mv_InsertPositions", c);
    MATH_tdst_Vector& look = CAM_VEC(v, "mv_InsertLooks", c);
    // Made unit length only now, since the loop needed the full vector to reach the aim point.
    look = Cam_Unit(look);
    CAM_VEC(v, "mv_InsertSight") = look;
    *found = 1;
}
