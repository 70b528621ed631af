// The fight framing's targets: the enemies near the hero taken from the
// actor registry, the combat settings of the current zone, where the
// targets lie on screen, which world directions the walls around the hero
// forbid, and the narrowest field of view that keeps his head in the
// picture.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_view.h"
#include "AIlog.h"
#include "ActorManager.h"
#include "CameraFight.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneVars.h"
#include "CombatManager.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "WORdynload.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr float TargetReach = 6.0f;
constexpr float CloseAttacker = 3.0f;
constexpr int32_t AttackingFlags = 16;
constexpr int32_t EnemyList = 1;
constexpr float Pi = std::numbers::pi_v<float>;

// The combat settings in the order they are copied: trajectory top and
// bottom, curve exponent and offset, near and far values; the aim offset
// goes alongside.
struct CombatSettings
{
    float top, bottom, exponent, offset, nearValue, farValue;
    MATH_tdst_Vector aim;
    bool operator==(const CombatSettings& o) const
    {
        return top == o.top && bottom == o.bottom && exponent == o.exponent && offset == o.offset &&
               nearValue == o.nearValue && farValue == o.farValue && aim.x == o.aim.x && aim.y == o.aim.y &&
               aim.z == o.aim.z;
    }
};
constexpr CombatSettings Defaults{4.0f, -4.0f, 1.5f, 0.2f, 1.2f, 3.0f, {0.0f, 0.0f, 2.0f}};

CombatSettings Held(char* v)
{
    return {CAM_FLOAT(v, "mf_CurrentTrajMax"), CAM_FLOAT(v, "mf_CurrentTrajMin"),   CAM_FLOAT(v, "mf_Combat_Exponent"),
            CAM_FLOAT(v, "mf_Combat_Offset"),  CAM_FLOAT(v, "mf_Combat_NearValue"), CAM_FLOAT(v, "mf_Combat_FarValue"),
            CAM_VEC(v, "mv_Combat_Offset")};
}

void Hold(char* v, const CombatSettings& s)
{
    CAM_FLOAT(v, "mf_CurrentTrajMax") = s.top;
    CAM_FLOAT(v, "mf_CurrentTrajMin") = s.bottom;
    CAM_FLOAT(v, "mf_Combat_Exponent") = s.exponent;
    CAM_FLOAT(v, "mf_Combat_Offset") = s.offset;
    CAM_FLOAT(v, "mf_Combat_NearValue") = s.nearValue;
    CAM_FLOAT(v, "mf_Combat_FarValue") = s.farValue;
    CAM_VEC(v, "mv_Combat_Offset") = s.aim;
    CAM_INT(v, "mb_CombatSettingsChanged") = 1;
    CAM_INT(v, "mb_CombatSettingsSet") = 1;
}

CombatSettings OfZone(OBJ_tdst_GameObject* zone)
{
    char* z = SCR_pc_Vars(AI_ActorCodeToInstance(zone));
    auto f = [z](const SCR_tdst_Var& var) { return *SCR_pVar<float>(z, var); };
    return {f(CamZoneVar("mf_Combat_TrajMax")),
            f(CamZoneVar("mf_Combat_TrajMin")),
            f(CamZoneVar("mf_ZoneCombat_Exponent")),
            f(CamZoneVar("mf_ZoneCombat_Offset")),
            f(CamZoneVar("mf_ZoneCombat_NearValue")),
            f(CamZoneVar("mf_ZoneCombat_FarValue")),
            *SCR_pVar<MATH_tdst_Vector>(z, CamZoneVar("mv_ZoneCombat_Offset"))};
}

// The horizontal distance squared: the reach test needs no root.
float FlatSquared(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

MATH_tdst_Vector OnScreen(OBJ_tdst_GameObject* target)
{
    const MATH_tdst_Vector at = Cam_Position(target);
    MATH_tdst_Vector screen{};
    AI_VIEWWorldToScreen(0, &at, &screen);
    return screen;
}

// An enemy of the registry still in play: in the current world's table of
// objects, or, while the current world is the super world, in the table of
// one of the worlds merged into it. A run-time copy made for an object of a
// merged world (a spawner's) leaves the super world's table for that
// world's own, and would otherwise never be framed. Only the tables are
// searched: the pointer itself may be stale.
bool InPlay(OBJ_tdst_GameObject* enemy)
{
    if (AI_OBJIsInCurrentWorld(enemy))
        return true;
    if (!enemy || !WOR_gpst_CurrentWorld || WOR_gpst_CurrentWorld != WOR_gpst_SuperWorld)
        return false;
    const uint32_t ref = host::Addr32(enemy);
    const auto holds = [ref](uint32_t key)
    {
        const WOR_tdst_World* world = WOR_pst_LoadedWorldOfKey(key);
        return world && TAB_PairTable_Find(&world->st_AllWorldObjects, ref);
    };
    for (uint32_t key : WOR_gst_LoadedWorldKeys)
        if (holds(key))
            return true;
    return WOR_gul_MainWorldKey != 0xFFFFFFFFu && holds(WOR_gul_MainWorldKey);
}

// The target of entry i, actor codes resolved; none for a free entry.
OBJ_tdst_GameObject* Target(char* v, uint32_t i)
{
    return AI_ActorCodeToObject(CAM_OBJ(v, "mo_Targets", i).Get());
}

constexpr uint32_t TargetSlots = CameraVar("mo_Targets").ul_Elements;

// The angle of the horizontal direction from the world X axis, in 0-2pi.
float Bearing(const MATH_tdst_Vector& direction)
{
    const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, flat{direction.x, direction.y, 0.0f}, up{0.0f, 0.0f, 1.0f};
    return AI_MATHVecAngleSigned(&x, &flat, &up) + Pi;
}

// The four blocked-direction flags as one index: bit 0 mb_BlockNegX, 1
// mb_BlockPosY, 2 mb_BlockPosX, 3 mb_BlockNegY.
int32_t WallBits(char* v)
{
    return (CAM_INT(v, "mb_BlockNegX") ? 1 : 0) | (CAM_INT(v, "mb_BlockPosY") ? 2 : 0) |
           (CAM_INT(v, "mb_BlockPosX") ? 4 : 0) | (CAM_INT(v, "mb_BlockNegY") ? 8 : 0);
}

bool Blocked(char* v, float x)
{
    return (CAM_INT(v, "mb_BlockNegX") && (x < Pi / 2 || x > 3 * Pi / 2)) || (CAM_INT(v, "mb_BlockPosY") && x > Pi) ||
           (CAM_INT(v, "mb_BlockPosX") && x > Pi / 2 && x < 3 * Pi / 2) || (CAM_INT(v, "mb_BlockNegY") && x < Pi);
}

// Which way to turn out of a forbidden direction, by the flags set and the
// eighth of the circle the direction falls in.
constexpr int8_t EscapeTurns[16][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},    {-1, -1, 0, 0, 0, 0, 1, 1},  {0, 0, 0, 0, 1, 1, -1, -1},  {-1, -1, 0, 0, 1, 1, 1, -1},
    {0, 0, 1, 1, -1, -1, 0, 0},  {-1, 0, 0, 1, -1, 0, 0, 1},  {0, 0, 1, 1, 1, -1, -1, -1}, {-1, 0, 0, 1, 1, 1, -1, -1},
    {1, 1, -1, -1, 0, 0, 0, 0},  {1, -1, -1, -1, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0},    {-1, -1, -1, 0, 0, 1, 1, 1},
    {1, 1, 1, -1, -1, -1, 0, 0}, {1, 1, -1, -1, -1, 0, 0, 1}, {0, 1, 1, 1, -1, -1, -1, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};
} // namespace

bool Camera_b_HeroHoldsSettings(int32_t state)
{
    return state == 1042 || (state >= 1601 && state <= 1603) || (state >= 2201 && state <= 2203);
}

void fnv_UpdateTargetList(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    for (uint32_t i = 0; i < TargetSlots; i++)
        CAM_OBJ(v, "mo_Targets", i) = nullptr;
    int32_t& count = CAM_INT(v, "mi_TargetCount");
    count = 0;
    // Run every frame, also outside the fight frame's scope: the keys it
    // asks are then remembered from frame to frame.
    const SCR_tdst_KeyScope keys;
    OBJ_tdst_GameObject* registry = SCR_pst_ObjectOfKey(Actor_C_ManagerKey);
    const MATH_tdst_Vector hero = CAM_VEC(v, "mv_TargetPoint");
    // The registry's list read in place: nothing in the loop changes it.
    int32_t enemies = 0;
    const Ptr32<OBJ_tdst_GameObject>* listed = fn_pst_ActiveActors(registry, EnemyList, &enemies);
    for (int32_t i = 0; i < enemies; i++)
    {
        OBJ_tdst_GameObject* enemy = AI_ActorCodeToObject(listed[i].Get());
        if (!enemy || !InPlay(enemy))
        {
            EmptyRoutine("Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid");
            continue;
        }
        // The slots were emptied above and fill in order: the next free one
        // is the count.
        if (count >= static_cast<int32_t>(TargetSlots) ||
            FlatSquared(Cam_Position(enemy), hero) >= TargetReach * TargetReach)
            continue;
        CAM_OBJ(v, "mo_Targets", static_cast<uint32_t>(count++)) = enemy;
    }
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get());
    if (count == 0 || !zone || !SCR_pc_Vars(AI_ActorCodeToInstance(zone)))
        return;
    // The hero's state matters only when the settings would change: most
    // frames hold the zone's settings already.
    const auto holding = []
    {
        char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
        return hv && Camera_b_HeroHoldsSettings(*SCR_pVar<int32_t>(hv, CamHeroVar("mi_State")));
    };
    const bool zoneSettings = Cam_i_VarAt(zone, CamZoneVar("mb_ZoneEnabled").ul_Offset) &&
                              Cam_i_VarAt(zone, CamZoneVar("mb_HasCombatSettings").ul_Offset);
    if (zoneSettings)
    {
        const CombatSettings wanted = OfZone(zone);
        if ((!(wanted == Held(v)) || CAM_INT(v, "mb_RestartBlend")) && !holding())
        {
            Hold(v, wanted);
            CAM_INT(v, "mb_RestartBlend") = 0;
            float& top = CAM_FLOAT(v, "mf_CurrentTrajMax");
            float& bottom = CAM_FLOAT(v, "mf_CurrentTrajMin");
            if (top < bottom)
            {
                EmptyRoutine("=====> Error in cam zone, mf_Combat_TrajMax < mf_Combat_TrajMin. Inverting but may "
                             "crash soon or have strange behavior <======");
                std::swap(top, bottom);
            }
        }
    }
    else if (!(Held(v) == Defaults) && !holding())
        Hold(v, Defaults);
}

void fn_bIsTarget(OBJ_tdst_GameObject* camera, int32_t* out, OBJ_tdst_GameObject* object)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* wanted = AI_ActorCodeToObject(object);
    if (!g || !wanted)
        return;
    for (uint32_t i = 0; i < TargetSlots; i++)
        if (Target(g.Vars(), i) == wanted)
            *out = 1;
}

void fn_bAttackerClose(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* combat = Cam_pst_CombatManager();
    if (!g || !combat)
        return;
    char* v = g.Vars();
    for (uint32_t i = 0; i < TargetSlots; i++)
    {
        OBJ_tdst_GameObject* target = Target(v, i);
        if (target && fn_iGetActorStateFlags(combat, target) == AttackingFlags &&
            Cam_Length(Cam_Sub(Cam_Position(target), CAM_VEC(v, "mv_TargetPoint"))) < CloseAttacker)
        {
            *out = 1;
            return;
        }
    }
}

void fni_GetTargetsScreenSide(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = -1;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    int32_t side = -1;
    for (uint32_t i = 0; i < TargetSlots; i++)
    {
        OBJ_tdst_GameObject* target = Target(g.Vars(), i);
        if (!target)
            continue;
        const float x = OnScreen(target).x;
        const bool left = x > 0.0f && x<0.5f, right = x> 0.5f && x < 1.0f;
        if (side < 0)
            side = left ? 0 : 1;
        else if ((side == 1 && left) || (side == 0 && right))
            return;
    }
    *out = side;
}

void fn_bTargetsInFrame(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    for (uint32_t i = 0; i < TargetSlots; i++)
        if (OBJ_tdst_GameObject* target = Target(g.Vars(), i))
        {
            const MATH_tdst_Vector s = OnScreen(target);
            if (s.x < 0.1f || s.x > 0.9f || s.y < 0.1f || s.y > 0.9f)
                return;
        }
    *out = 1;
}

bool Cam_b_TargetsOnScreen(char* v)
{
    bool all = true;
    for (uint32_t i = 0; i < TargetSlots; i++)
        if (OBJ_tdst_GameObject* target = Target(v, i))
        {
            const MATH_tdst_Vector s = OnScreen(target);
            if (s.x >= 0.0f && s.x <= 1.0f && s.y >= 0.0f && s.y <= 1.0f)
                continue;
            CAM_INT(v, "mi_TargetOffscreen", i) = s.x < 0.0f ? 1 : s.x > 1.0f ? 2 : 3;
            all = false;
        }
    return all;
}

void fn_bTargetsOnScreen(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_b_TargetsOnScreen(g.Vars()) ? 1 : 0;
}

bool Cam_b_DirectionAllowed(char* v)
{
    return WallBits(v) == 0 || !Blocked(v, Bearing(Cam_Sub(CAM_VEC(v, "mv_TargetPoint"), CAM_VEC(v, "mv_DesiredPos"))));
}

void fn_bDirectionAllowed(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 1;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_b_DirectionAllowed(g.Vars()) ? 1 : 0;
}

int32_t Cam_i_EscapeTurn(OBJ_tdst_GameObject* camera, char* v)
{
    // With no wall flagged every eighth answers no turn: no bearing needed.
    const int32_t walls = WallBits(v);
    if (walls == 0)
        return 0;
    const float x = Bearing(Cam_Sub(CAM_VEC(v, "mv_TargetPoint"), Cam_Position(camera)));
    const int32_t sector = std::min(7, std::max(0, static_cast<int32_t>(x / (Pi / 4))));
    return EscapeTurns[walls][sector];
}

void fni_GetEscapeTurn(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_i_EscapeTurn(g.pst_Object, g.Vars());
}

void fn_ComputeFocalLimit(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    float& limit = CAM_FLOAT(v, "mf_FocalLimit");
    if (limit != -1.0f)
        return;
    OBJ_tdst_GameObject* self = g.pst_Object;
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(self, &sight);
    const MATH_tdst_Vector hero = CAM_VEC(v, "mv_TargetPoint");
    const MATH_tdst_Vector look = Cam_Sub({hero.x, hero.y, hero.z + 1.45f}, Cam_Position(self));
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    if (look.x != 0.0f || look.y != 0.0f || look.z != 0.0f)
        AI_OBJSetSightAndUp(self, &look, &up);
    const MATH_tdst_Vector top{hero.x, hero.y, hero.z + 1.85f};
    constexpr float Step = 0.05f;
    float focal = CAM_FLOAT(v, "mf_ViewFocal") + Step;
    while (focal >= Step)
    {
        focal -= Step;
        AI_VIEWSetFocal(0, focal);
        MATH_tdst_Vector screen{};
        AI_VIEWWorldToScreen(0, &top, &screen);
        // Screen y grows upwards: the point's height below the top edge.
        if (1.0f - screen.y <= Step)
            break;
    }
    AI_VIEWSetFocal(0, CAM_FLOAT(v, "mf_ViewFocal"));
    AI_OBJSetSightAndUp(self, &sight, &up);
    limit = focal + Step;
}

void fn_bIsFramingTargets(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mi_FramingMode") != 0 ? 1 : 0;
}
