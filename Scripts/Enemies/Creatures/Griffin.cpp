// The SornGriffin: it watches from its home position turning toward the
// hero, attacks by his bearing when he comes close, carries twelve weapon
// objects on its bones, and drags the hero in a struggle once the player
// sets it off.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "EnemyModels.h"
#include "CreaturesKomodoProcs.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// These macros use a local named v, the variables of the object at hand, so they work only where v
// is in scope. __VA_OPT__ adds the comma only when an array index is given.
#define GR_INT(name, ...) CRK_Ref<int32_t>(v, Griffin_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GR_FLOAT(name, ...) CRK_Ref<float>(v, Griffin_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GR_VEC(name, ...) CRK_Ref<MATH_tdst_Vector>(v, Griffin_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GR_OBJ(name, ...) CRK_Ref<CRK_Obj>(v, Griffin_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// The controller model keeps its griffin in its first variable.
constexpr SCR_tdst_Var Controller_Vars[] = {{"mo_Griffin", 0, SCR_C_Object}};
// Hero variables the struggle writes: the pull on him and the pulled flag.
constexpr SCR_tdst_Var PulledHero_Vars[] = {{"mv_GriffinPull", 252, SCR_C_Vector}, {"mi_GriffinPulled", 1832, SCR_C_Int}};
// Stops the build if two entries of a table share storage, which would let one write spoil the
// other.
static_assert(!SCR_b_VarsOverlap(Controller_Vars) && !SCR_b_VarsOverlap(PulledHero_Vars));

constexpr float HalfPi = 1.570796f;
// A sixth of pi: 30 degrees to either side counts as in front.
constexpr float FrontLimit = 0.523599f;
constexpr float AttackRange = 5.0f;
constexpr int32_t IdleAction = 2;
constexpr int32_t StruggleAction = 4;
constexpr int32_t ReleaseAction = 19;
constexpr int32_t LeaveAction = 4;
// Goes through an unsigned value because 0x80000000 does not fit a positive int32_t.
constexpr int32_t Bit31 = static_cast<int32_t>(0x80000000u);
constexpr int32_t WeaponZoneBit = 8;
constexpr int32_t ZoneHurtable = 0x43;
// Unresisted, the pull climbs from 0 to 6.5 in 3.25; resisted, it falls from 6.5 to 0 in about
// 0.93.
constexpr float PullGrowth = 2.0f;
constexpr float PullResisted = 7.0f;
constexpr float PullMost = 6.5f;
constexpr float ResistToRelease = 4.0f;
// Runs in step with WeaponKeys: entry i of both describes weapon i, so a change of order has to be
// made in both.
constexpr int32_t BoneIds[Griffin_C_Weapons] = {30, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr uint32_t WeaponKeys[Griffin_C_Weapons] = {0x0a000799, 0x0a00079a, 0x33000e8c, 0x0a00079b,
                                                    0x33000e8d, 0x0a00079c, 0x0a00079d, 0x0a00079e,
                                                    0x33000e94, 0x33000e95, 0x33000e96, 0x33000e97};
// The collection writes at most this many objects.
constexpr int32_t CollectedMax = 255;

// The attack by the hero's bearing (0 at exactly +-pi/2: none).
int32_t AttackByBearing(float bearing)
{
    // The front is tested first and includes its limits. A bearing of 0.3 gives 6, -1.0 gives 7,
    // 1.0 gives 8, -2.0 gives 9 and 2.0 gives 10.
    if (std::fabs(bearing) <= FrontLimit)
        return 6;
    if (bearing > -HalfPi && bearing < -FrontLimit)
        return 7;
    if (bearing > FrontLimit && bearing < HalfPi)
        return 8;
    if (bearing < -HalfPi)
        return 9;
    if (bearing > HalfPi)
        return 10;
    return 0;
}

// Shared body of the two guard states, which differ only in how far along x from the anchor the
// griffin is set when the struggle begins.
int32_t Guard(float anchorOffset)
{
    CRK_CURRENT();
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    // Kept for fn_GriffinUpdateC, which does nothing until a hero is stored.
    GR_OBJ("mo_Hero") = hero;
    // Bearing and distance are taken from the home position, not from where the griffin stands
    // now. The bearing ignores height, but the range test on d includes it.
    const MATH_tdst_Vector d = Sub(CRK_st_Pos(hero), GR_VEC("mv_Home"));
    MATH_tdst_Vector flat = Unit(MATH_tdst_Vector{d.x, d.y, 0.0f});
    MATH_tdst_Vector up = {0, 0, 1};
    const float bearing = AI_MATHVecAngleSigned(&flat, &GR_VEC("mv_Facing"), &up);
    // Brings the bearing into -1 to 1: 0.785 gives about 0.5, and 2.0 is cut to a quarter turn and
    // gives 1.
    GR_FLOAT("mf_TurnBlend") = std::clamp(bearing, -HalfPi, HalfPi) / HalfPi;

    // No new action is chosen while this holds, so an action under way is not replaced on the next
    // run.
    if (!CRK_b_ItemHolds(self, 1))
    {
        if (Length(d) < AttackRange)
        {
            // A result of 0 starts nothing and leaves the current action as it is.
            if (const int32_t attack = AttackByBearing(bearing))
                fn_StartGriffinAction(self, attack);
        }
        else
            fn_SetGriffinAction(self, IdleAction);
    }
    // Only the idle action is blended with a turn. The channels are reset first so that the side
    // used on the last run keeps no weight; then the sign picks channel 1 or 2 and the size of the
    // blend becomes its weight.
    if (GR_INT("mi_Action") == IdleAction)
    {
        const float blend = GR_FLOAT("mf_TurnBlend");
        AI_ACTResetChannels(self);
        AI_ACTSetChannelWeight(self, blend < 0.0f ? 1 : 2, std::fabs(blend));
        AI_ACTSetBlendMode(self, 1);
        AI_ACTUpdatePoseNow(self);
    }
    // The press hands over to the struggle: the griffin is set beside the anchor, facing +x, and
    // the track changes state.
    if (AI_INOIsJustPressed(0, 1))
    {
        fn_ApplyGriffinController(GR_OBJ("mo_Controller"), self);
        MATH_tdst_Vector at = Sub(CRK_st_Pos(GR_OBJ("mo_Anchor")), MATH_tdst_Vector{anchorOffset, 0, 0});
        AI_OBJSetPos(self, &at);
        // The previous zone position is set to the same spot, so no travel lies between the old
        // place and the new one.
        AI_COLSetZonePrevPosition(self, &at);
        const MATH_tdst_Vector sight = {1, 0, 0};
        AI_OBJSetSightAndUp(self, &sight, &up);
        fn_SetGriffinAction(self, LeaveAction);
        GR_INT("mb_Resisting") = 0;
        // Both clocks start with the struggle, so time spent on guard does not count toward the
        // release.
        GR_FLOAT("mf_ResistStart") = GR_FLOAT("mf_StruggleStart") = CRK_f_Now();
        AI_COLActivateZones(self, 0, 1);
        AI_COLChangeActiveCobs(self, 0, -1);
        AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_st_SornGriffin_Struggle));
    }
    return AI_C_Code_CompiledEnd;
}

// Bits 0-2, 3-5 and 6-8 of the next item's flags make the hit's kind.
int32_t HitId(OBJ_tdst_GameObject* self)
{
    // The three fields land in bits 8-10, 12-14 and 17-19, clear of each other and of the base 20.
    // Flags of 83 hold 3, 2 and 1, which gives 20 + 768 + 8192 + 131072 = 140052.
    const int32_t flags = AI_ACTGetNextItemFlags(self);
    return 20 + 256 * (flags & 7) + 4096 * ((flags >> 3) & 7) + 131072 * ((flags >> 6) & 7);
}

bool AlreadyHit(char* v, OBJ_tdst_GameObject* o)
{
    // The count is limited before use, so an out-of-range value cannot lead the search past the
    // list.
    const int32_t n = std::clamp(GR_INT("mi_HitCount"), 0, static_cast<int32_t>(Griffin_C_HitList));
    for (int32_t i = 0; i < n; i++)
        if (GR_OBJ("mo_HitList", static_cast<uint32_t>(i)).Get() == o)
            return true;
    return false;
}
} // namespace

// Sets the action and records what really plays. The hit list is left alone; fn_StartGriffinAction
// is the one that clears it.
void fn_SetGriffinAction(OBJ_tdst_GameObject* griffin, int32_t action)
{
    CRK_ENTER(griffin, );
    // Has to be read before AI_ACTSetAction, or it could already give the new action.
    GR_INT("mi_PrevAction") = AI_ACTGetCurrentAction(self);
    GR_FLOAT("mf_ActionTime") = CRK_f_Now();
    AI_ACTSetAction(self, action);
    // When the action is left pending, the one queued next is recorded instead of the one asked
    // for. Bit 31 is then masked off, so mi_Action can be compared with plain action numbers.
    const int32_t played = AI_ACTHasPendingAction(self) ? AI_ACTGetNextAction(self) : action;
    GR_INT("mi_Action") = played & 0x7fffffff;
}

void fn_ResetGriffinHits(OBJ_tdst_GameObject* griffin)
{
    CRK_ENTER(griffin, );
    GR_INT("mi_HitCount") = 0;
    for (uint32_t i = 0; i < Griffin_C_HitList; i++)
        GR_OBJ("mo_HitList", i) = nullptr;
}

// Begins an action with an empty hit list, so objects struck by the last attack can be struck
// again.
void fn_StartGriffinAction(OBJ_tdst_GameObject* griffin, int32_t action)
{
    fn_ResetGriffinHits(griffin);
    fn_SetGriffinAction(griffin, action);
}

// Switches one weapon's hit zone, or with -1 all of them, and keeps mb_WeaponOn in step for
// fn_CheckGriffinWeapons. Another index is reported and changes nothing.
void fn_SetGriffinWeaponActivation(OBJ_tdst_GameObject* griffin, int32_t index, int32_t on)
{
    CRK_ENTER(griffin, );
    // Only -1 (all) and the twelve weapons name something.
    if (index < -1 || index >= static_cast<int32_t>(Griffin_C_Weapons))
    {
        CRK_Report("SornGriffin->fn_SetWeaponActivation : Invalid weapon index.", self);
        return;
    }
    const uint32_t first = index < 0 ? 0 : static_cast<uint32_t>(index);
    // One loop serves both cases: index 3 runs from 3 up to 4, and -1 runs over all the weapons.
    const uint32_t last = index < 0 ? Griffin_C_Weapons : first + 1;
    for (uint32_t i = first; i < last; i++)
    {
        // The second argument holds the zone bits to switch on and the third those to switch off,
        // so the two swap with the flag.
        if (OBJ_tdst_GameObject* weapon = GR_OBJ("mo_Weapons", i))
            AI_COLActivateZones(weapon, on ? WeaponZoneBit : 0, on ? 0 : WeaponZoneBit);
        GR_INT("mb_WeaponOn", i) = on ? 1 : 0;
    }
}

// Moves the weapon objects to their bones. It has to run before fn_CheckGriffinWeapons, which
// collects what the weapons touch where they stand.
void fn_PlaceGriffinWeapons(OBJ_tdst_GameObject* griffin)
{
    CRK_ENTER(griffin, );
    for (uint32_t i = 0; i < Griffin_C_Weapons; i++)
    {
        OBJ_tdst_GameObject* weapon = GR_OBJ("mo_Weapons", i);
        OBJ_tdst_GameObject* bone = GR_OBJ("mo_Bones", i);
        if (!weapon || !bone)
            continue;
        const MATH_tdst_Vector pos = CRK_st_Pos(bone);
        // The first weapon sits 0.8 behind its bone along the bone's sight and faces the opposite
        // way.
        if (i == 0)
        {
            const MATH_tdst_Vector sight = CRK_st_Sight(bone);
            const MATH_tdst_Vector at = Sub(pos, Scaled(sight, 0.8f));
            const MATH_tdst_Vector back = Scaled(sight, -1.0f);
            AI_OBJSetPos(weapon, &at);
            AI_OBJSetSight(weapon, &back);
            continue;
        }
        MATH_tdst_Vector axis = {1, 0, 0};
        AI_OBJGetHorizontal(bone, &axis);
        AI_OBJSetPos(weapon, &pos);
        // The middle weapons look along the bone's horizontal axis. The last one looks against it,
        // with its up vector opposite to the bone's sight.
        if (i + 1 < Griffin_C_Weapons)
            AI_OBJSetSight(weapon, &axis);
        else
        {
            const MATH_tdst_Vector sight = Scaled(axis, -1.0f);
            const MATH_tdst_Vector up = Scaled(CRK_st_Sight(bone), -1.0f);
            AI_OBJSetSightAndUp(weapon, &sight, &up);
        }
    }
}

// Hits what the switched-on weapons touch. The hit list is shared by all weapons and lasts until
// the next fn_StartGriffinAction, so an object touched by two weapons, or over several frames, is
// hit once per attack.
void fn_CheckGriffinWeapons(OBJ_tdst_GameObject* griffin)
{
    CRK_ENTER(griffin, );
    for (uint32_t w = 0; w < Griffin_C_Weapons; w++)
    {
        OBJ_tdst_GameObject* weapon = GR_OBJ("mo_Weapons", w);
        if (!GR_INT("mb_WeaponOn", w) || !weapon)
            continue;
        uint32_t collected[CollectedMax + 1] = {};
        // The result is limited to what the buffer can hold, since the loop below uses it as its
        // bound.
        const int32_t n = std::min(AI_COLCollectObjects(weapon, collected, 3, 2, 1, 0, 1), CollectedMax);
        if (n <= 0)
            continue;
        // The hit carries the griffin's own position and sight, not the weapon's.
        MATH_tdst_Vector at = CRK_st_Pos(self), sight = CRK_st_Sight(self);
        const int32_t id = HitId(self);
        for (int32_t k = 0; k < n; k++)
        {
            OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(collected[k]);
            // Having one of the 0x43 bits in zone value 2 is enough to be hurtable. The griffin
            // itself is left out, as its weapons can touch its own body.
            if (!o || o == self || !(AI_COLGetZoneValue(o, 2) & ZoneHurtable) || AlreadyHit(v, o))
                continue;
            // The list holds five: further objects of the attack are spared.
            if (GR_INT("mi_HitCount") < 0 || GR_INT("mi_HitCount") >= static_cast<int32_t>(Griffin_C_HitList))
                break;
            GR_OBJ("mo_HitList", static_cast<uint32_t>(GR_INT("mi_HitCount")++)) = o;
            AI_MSGSendFull(o, 1, self, nullptr, &at, &sight, 10.0f, 0.0f, id, 0);
        }
    }
}

int32_t st_SornGriffin_Init()
{
    CRK_CURRENT();
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    AI_DYNChangeFlags(self, 4, 0);
    MATH_tdst_Vector down = {0, 0, -25};
    AI_DYNSetForce(self, &down);
    // The weapons must be stored before the call below switches them off, since a missing weapon
    // only has its flag cleared and its zone is not touched.
    for (uint32_t i = 0; i < Griffin_C_Weapons; i++)
    {
        GR_OBJ("mo_Weapons", i) = SCR_pst_ObjectOfKey(WeaponKeys[i]);
        GR_OBJ("mo_Bones", i) = AI_ACTGetBone(self, BoneIds[i]);
    }
    fn_SetGriffinWeaponActivation(self, -1, 0);
    fn_SetGriffinAction(self, IdleAction);
    AI_OBJSetTimeFactor(self, 1.0f);
    AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_st_SornGriffin_Guard));
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornGriffin_Guard()
{
    return Guard(16.0f);
}

int32_t st_SornGriffin_Guard2()
{
    return Guard(15.0f);
}

// The order matters: the weapons are placed first, then checked where they now stand, and the
// reach is last because it reads the first weapon's new position.
int32_t st_SornGriffin_Weapons()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    fn_GriffinUpdateA(self);
    fn_GriffinUpdateB(self);
    fn_GriffinUpdateC(self);
    return AI_C_Code_CompiledEnd;
}

void fn_GriffinUpdateA(OBJ_tdst_GameObject* griffin)
{
    fn_PlaceGriffinWeapons(griffin);
}

void fn_GriffinUpdateB(OBJ_tdst_GameObject* griffin)
{
    fn_CheckGriffinWeapons(griffin);
}

// Its reach runs from its body out to its first weapon, the one set off
// its bone 30; without that weapon it is the body alone.
void fn_GriffinUpdateC(OBJ_tdst_GameObject* griffin)
{
    CRK_ENTER(griffin, );
    OBJ_tdst_GameObject* hero = GR_OBJ("mo_Hero");
    if (!hero)
        return;
    const MATH_tdst_Vector body = CRK_st_Pos(self), heroPos = CRK_st_Pos(hero);
    OBJ_tdst_GameObject* first = GR_OBJ("mo_Weapons", 0);
    const MATH_tdst_Vector tip = first ? CRK_st_Pos(first) : body;
    MATH_tdst_Vector nearest = body;
    // Takes the point on the line from body to tip that lies closest to the hero. Without a first
    // weapon both ends are the body, and so is the result.
    AI_MATHClosestPointOnSegment(&heroPos, &body, &tip, &nearest);
    GR_VEC("mv_ReachPoint") = nearest;
}

// Runs the pulling contest: the griffin follows the hero along y, the pull on him grows or shrinks
// with the held button, and resisting long enough brings the release action.
int32_t st_SornGriffin_Struggle()
{
    CRK_CURRENT();
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    const MATH_tdst_Vector heroPos = CRK_st_Pos(hero), home = GR_VEC("mv_Home");
    // In proportion to his offset from home along y: 2.0 gives a speed of 3.0, and a negative
    // offset gives a negative speed.
    GR_FLOAT("mf_PullSpeed") = (heroPos.y - home.y) * 1.5f;
    if (GR_INT("mi_Action") != ReleaseAction)
    {
        MATH_tdst_Vector speed = {0, GR_FLOAT("mf_PullSpeed"), 0};
        AI_DYNSetSpeed(self, &speed);
    }
    // In spite of its name this runs from home to the hero, so the pull written below points away
    // from home.
    const MATH_tdst_Vector toHome = {heroPos.x - home.x, heroPos.y - home.y, 0.0f};
    const int32_t zoneFlags = AI_COLGetZoneFlags(self);
    // Flag 32 is raised only around the button test and the old flags are put back right after, so
    // the rest of the frame sees them unchanged.
    AI_COLSetZoneFlags(self, zoneFlags | 32);
    GR_INT("mb_Resisting") = AI_INOIsPressed(0, 15) ? 1 : 0;
    AI_COLSetZoneFlags(self, zoneFlags);

    const float dt = CRK_f_FrameTime();
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    if (GR_INT("mb_Resisting"))
        GR_FLOAT("mf_Pull") = std::max(0.0f, GR_FLOAT("mf_Pull") - dt * PullResisted);
    else
    {
        // Letting go restarts the clock, so the release needs the button held for 4.0 without a
        // break.
        GR_FLOAT("mf_ResistStart") = CRK_f_Now();
        GR_FLOAT("mf_Pull") = std::min(PullMost, GR_FLOAT("mf_Pull") + dt * PullGrowth);
        if (hv)
            CRK_Ref<int32_t>(hv, PulledHero_Vars[1]) = 1;
    }
    // Written on resisted runs too, so the hero sees the pull fade while the button is held.
    if (hv)
        CRK_Ref<MATH_tdst_Vector>(hv, PulledHero_Vars[0]) = Scaled(Unit(toHome), GR_FLOAT("mf_Pull"));

    if (!CRK_b_ItemHolds(self, 1))
    {
        if (CRK_f_Now() - GR_FLOAT("mf_ResistStart") >= ResistToRelease)
        {
            GR_INT("mb_Resisting") = 0;
            // Restarting the clock makes a second release need another full 4.0.
            GR_FLOAT("mf_ResistStart") = CRK_f_Now();
            fn_StartGriffinAction(self, ReleaseAction);
        }
        else
            AI_ACTSetActionEx(self, StruggleAction | Bit31, 4, 16, 0);
    }
    return AI_C_Code_CompiledEnd;
}

namespace
{
// A function of its own because CRK_ENTER sets up the variables of the griffin, while the caller's
// v belongs to the controller.
void TakeController(OBJ_tdst_GameObject* griffin, OBJ_tdst_GameObject* controller)
{
    CRK_ENTER(griffin, );
    GR_OBJ("mo_Controller") = controller;
}
} // namespace

// Makes the controller known to its griffin, which passes it to fn_ApplyGriffinController when the
// struggle is set off.
int32_t st_GriffinController_Register()
{
    CRK_CURRENT();
    TakeController(CRK_Ref<CRK_Obj>(v, Controller_Vars[0]), self);
    return AI_C_Code_CompiledEnd;
}
