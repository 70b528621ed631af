// The traps' hurting: the hurt zone of the trap and its weapons, the two
// remembered victims, the hurt message, the floor trap's trigger, and the
// weapons made on the trap's bones.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "TrapsPrivate.h"

#include <cmath>
#include <cstring>

namespace
{
// Finds what a trap touches, remembers up to two victims so that they are not hurt on every frame,
// and sends each new one a hurt message. fn_TestTrapHurts drives this: it collects objects in the
// hurt zones, asks fn_bAddHitVictim whether a victim is new, and calls fn_SendTrapHurt if so.
// Remembered victims are dropped by fn_ExpireHitVictims after a time or by fn_ClearHitVictims at
// once. The weapons and victims sit in the trap's own variables, which the functions reach under a
// guard on the trap.
constexpr int32_t HurtZone = 3;
// Bit 3, that is 1 << HurtZone, for the calls that take a mask of zones; the two constants must
// change together.
constexpr int32_t HurtZoneMask = 8;
constexpr int32_t VictimZone = 2;
constexpr int32_t VictimBits = 0x01 | 0x02 | 0x40;
constexpr int32_t TestCode = 2;
constexpr int32_t KindCategory = 1;
constexpr int32_t CategoryActors = 3;
// Size of the callers' result arrays as well as the cap on the count, so loops over the results
// stay inside them.
constexpr uint32_t MostCollected = 255;
constexpr int32_t MoveModeFree = 2;
constexpr int32_t ClassBlocked = 3;

MATH_tdst_Vector Neg(const MATH_tdst_Vector& a)
{
    return {-a.x, -a.y, -a.z};
}

// A victim has zone 2 with one of the victim bits; a zone that maps to no
// zone answers -1 and so counts.
bool Qualifies(OBJ_tdst_GameObject* o)
{
    return (AI_COLGetZoneValue(o, VictimZone) & VictimBits) != 0;
}

// Squared horizontal reach, to be compared without a root: 4, 9, 16 and 100 stand for 2, 3, 4 and
// 10 units.
float Radius2(int32_t kind)
{
    switch (kind)
    {
    case IO_C_TrapFloor:
    case IO_C_TrapStrokeEffect:
        return 4.0f;
    case IO_C_TrapStrokeEffects:
        return 9.0f;
    case IO_C_TrapRam:
        return 16.0f;
    default:
        return 100.0f;
    }
}

// A kind not listed does 0 damage, but its message is still sent.
float Damage(int32_t kind)
{
    switch (kind)
    {
    case IO_C_TrapFloor:
    case IO_C_TrapStrokeEffect:
        return 30.0f;
    case IO_C_TrapTwoWeapons:
        return 40.0f;
    case IO_C_TrapOneWeapon:
    case IO_C_TrapRam:
        return 50.0f;
    case IO_C_TrapStrokeEffects:
        return 20.0f;
    case IO_C_TrapBladeWall:
        return 75.0f;
    default:
        return 0.0f;
    }
}

// The int at the offset of another model's variables, 0 when absent.
int32_t ReadInt(OBJ_tdst_GameObject* o, uint32_t offset)
{
    int32_t value = 0;
    if (const char* p = IO_pc_ObjectVar(o, offset, 4))
        std::memcpy(&value, p, sizeof value);
    return value;
}

// Collects against the object's zone 3 (or 2) into objects; the count.
uint32_t Collect(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, bool actorsOnly)
{
    const int32_t n = actorsOnly ? AI_COLCollectObjects(o, objects, zone, TestCode, CategoryActors, 0, KindCategory)
                                 : AI_COLCollectObjects(o, objects, zone, TestCode, -1, 0, 0);
    // A negative answer counts as nothing found, so the unsigned loops of the callers do not run
    // away.
    return n < 0 ? 0u : (static_cast<uint32_t>(n) > MostCollected ? MostCollected : static_cast<uint32_t>(n));
}

// The mask goes in as the zones to switch on or as the zones to switch off, with 0 for the other.
// The trap and its weapons change together, and both flags are written so that they agree with the
// zones.
void SwitchHurtZone(OBJ_tdst_GameObject* trap, char* v, bool on)
{
    AI_COLActivateZones(trap, on ? HurtZoneMask : 0, on ? 0 : HurtZoneMask);
    for (uint32_t i = 0; i < 3; i++)
        if (OBJ_tdst_GameObject* w = TRAP_OBJ(v, "mo_Weapons", i).Get())
            AI_COLActivateZones(w, on ? HurtZoneMask : 0, on ? 0 : HurtZoneMask);
    TRAP_INT(v, "mi_HurtZoneOn") = TRAP_INT(v, "mi_HurtZoneApplied") = on ? 1 : 0;
}
} // namespace

// Copies the template onto the trap's bone for the channel. The result is null on every failure,
// and the caller has to store the weapon in mo_Weapons for the zone switches and hurt tests here
// to reach it.
void fn_AttachWeapon(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject** out, int32_t channel,
                     OBJ_tdst_GameObject* weaponTemplate)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(trap);
    OBJ_tdst_GameObject* bone = AI_ACTGetBone(guard.pst_Object, channel);
    if (!bone)
    {
        EmptyRoutine("Invalid WEAPON CHANNEL to attach the weapon to");
        EmptyRoutine("IO Traps: trap 0x%08x, channel %d", host::Addr32(guard.pst_Object), channel);
        return;
    }
    if (!weaponTemplate)
    {
        EmptyRoutine("Invalid Weapon Template");
        return;
    }
    MATH_tdst_Vector at, sight, up;
    AI_OBJGetPos(bone, &at);
    OBJ_tdst_GameObject* weapon = AI_OBJCreateCopy(weaponTemplate, &at, guard.pst_Object);
    // A copy may be refused (no room, a template that cannot be copied).
    if (!weapon)
        return;
    AI_OBJMoveToDefaultWorld(weapon);
    // The copy takes the bone's sight and up before it becomes the bone's child, so it starts
    // aligned with it.
    AI_OBJSetUpAndSight(weapon, AI_OBJGetSight(bone, &sight), AI_OBJGetUp(bone, &up));
    AI_OBJSetFather(weapon, bone);
    // A new weapon starts with its hurt zone off and does no harm until fn_HurtZoneOn switches it
    // on.
    AI_COLActivateZones(weapon, 0, HurtZoneMask);
    AI_COLSetZoneValue(weapon, HurtZone, 8);
    *out = weapon;
}

void fn_HurtZoneOn(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (char* v = IO_pc_TrapVars(guard.pst_Object))
        SwitchHurtZone(guard.pst_Object, v, true);
}

void fn_HurtZoneOff(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (char* v = IO_pc_TrapVars(guard.pst_Object))
        SwitchHurtZone(guard.pst_Object, v, false);
}

// One frame of the hurt test. It leaves early unless the hero is near, even though other actors
// can be hurt too; then it tries the trap's own zone and, if that touched nothing, the weapons.
void fn_TestTrapHurts(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = IO_pc_TrapVars(self);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(IO_C_TrapHeroKey);
    if (!v || !hero)
        return;
    MATH_tdst_Vector h, t;
    AI_OBJGetPos(hero, &h);
    AI_OBJGetPos(self, &t);
    const float dx = h.x - t.x, dy = h.y - t.y, dz = h.z - t.z;
    // Distance is taken flat and height apart: for a floor trap, offsets of 1 and 1.5 give 3.25,
    // below 4, so the hero is near if he is also less than 10 units above or below.
    if (!(dx * dx + dy * dy < Radius2(TRAP_INT(v, "mi_TrapKind")) && std::fabs(dz) < 10.0f))
        return;
    uint32_t found[MostCollected];
    const uint32_t n = Collect(self, found, HurtZone, true);
    for (uint32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(found[i]);
        if (!o)
        {
            EmptyRoutine("Invalid object");
            continue;
        }
        int32_t isNew = 0;
        // The comma runs the add first and then tests the isNew it wrote; an object that does not
        // qualify is never added.
        if (Qualifies(o) && (fn_bAddHitVictim(self, &isNew, o), isNew))
            fn_SendTrapHurt(self, o, self);
    }
    // The weapons are tested only when the trap's own zone touched nothing.
    if (n > 0)
        return;
    // The count above takes in actors that did not qualify or are already remembered, so these
    // also keep the weapons from being tested.
    for (uint32_t w = 0; w < 3; w++)
    {
        OBJ_tdst_GameObject* weapon = TRAP_OBJ(v, "mo_Weapons", w).Get();
        if (!weapon)
            continue;
        const uint32_t m = Collect(weapon, found, HurtZone, false);
        for (uint32_t i = 0; i < m; i++)
        {
            OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(found[i]);
            if (!o)
            {
                EmptyRoutine("Invalid object");
                continue;
            }
            if (!Qualifies(o))
                continue;
            // Done before the memory is asked, so a victim already remembered is attached too.
            // fn_ReleaseCarriedVictims undoes it.
            if (TRAP_INT(v, "mi_CarryVictims"))
                AI_OBJSetFather(o, self);
            int32_t isNew = 0;
            // All weapons share the trap's two slots, so a victim remembered from one weapon is
            // not hurt again by the next.
            fn_bAddHitVictim(self, &isNew, o);
            if (isNew)
                fn_SendTrapHurt(self, o, weapon);
        }
    }
}

// Answers 1 for a victim not yet remembered and stores it with the current time. The answer is
// also 1 when both slots are taken.
void fn_bAddHitVictim(OBJ_tdst_GameObject* trap, int32_t* out, OBJ_tdst_GameObject* victim)
{
    *out = 1;
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    if (!victim)
        EmptyRoutine("Invalid Actor");
    // The slots hold the converted object, so the comparison below has to use that form as well.
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(victim);
    // Both slots are searched before one is filled; otherwise a victim in slot 1 would be entered
    // again whenever slot 0 had become free.
    for (uint32_t i = 0; i < 2; i++)
        if (TRAP_OBJ(v, "mo_HitVictims", i).Get() == o && o)
        {
            *out = 0;
            return;
        }
    for (uint32_t i = 0; i < 2; i++)
        if (!TRAP_OBJ(v, "mo_HitVictims", i).Get())
        {
            TRAP_OBJ(v, "mo_HitVictims", i) = o;
            *SCR_pVar<float>(v, TrapVar("mf_HitTimes"), i) = AI_TIMEGetTime();
            return;
        }
    // Hurt all the same, but not remembered: hurt again on the next frame.
    EmptyRoutine("No more place in the array");
}

// The trap is the sender, and the hurter is whatever touched the victim: the trap itself or one of
// its weapons. The trap's kind decides where the hurt comes from, its direction and its damage.
void fn_SendTrapHurt(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* victim, OBJ_tdst_GameObject* hurter)
{
    SCR_tdst_ProcGuard guard(trap);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = IO_pc_TrapVars(self);
    if (!v || !victim)
        return;
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    AI_tdst_Message m;
    AI_MSGClear(self, &m);
    m.pst_Sender = self;
    m.pst_Object = hurter;
    MATH_tdst_Vector position = {0.0f, 0.0f, 0.0f}, direction = {0.0f, 0.0f, 0.0f};
    switch (kind)
    {
    case IO_C_TrapFloor:
    case IO_C_TrapRam:
    case IO_C_TrapStrokeEffect:
        AI_OBJGetPos(self, &position);
        AI_OBJGetSight(self, &direction);
        break;
    case IO_C_TrapTwoWeapons:
        AI_OBJGetPos(hurter, &position);
        AI_OBJGetHorizontal(self, &direction);
        // Weapon 0 hurts along the trap's horizontal, and any other hurter along its opposite.
        if (hurter != TRAP_OBJ(v, "mo_Weapons", 0).Get())
            direction = Neg(direction);
        break;
    case IO_C_TrapOneWeapon:
        AI_OBJGetPos(hurter, &position);
        // The middle frame is a whole-number half: with 31 frames it is 15, so the direction turns
        // only once the player is past frame 15.
        AI_OBJGetHorizontal(hurter, &direction);
        // The swing comes back past the animation's middle frame.
        if (AI_ACTGetPlayerFrame(self, 0) > static_cast<float>(AI_ACTGetPlayerFrameCount(self, 0) / 2))
            direction = Neg(direction);
        break;
    case IO_C_TrapStrokeEffects:
        AI_OBJGetPos(hurter, &position);
        AI_OBJGetSight(hurter, &direction);
        break;
    case IO_C_TrapBladeWall:
        AI_OBJGetPos(hurter, &position);
        AI_OBJGetHorizontal(hurter, &direction);
        // Stored before the id is built below, which reads it. The other kinds use the variant
        // already in the variables.
        TRAP_INT(v, "mi_HurtVariant") = TRAP_INT(v, "mi_SwingB") == 0 ? 2 : 1;
        break;
    default:
        break;
    }
    m.st_VectorA = position;
    m.st_VectorB = direction;
    m.f_ValueA = Damage(kind);
    // Packs the hurt code from bit 4 and the variant from bit 12: code 2 and variant 1 give 1 + 32
    // + 4096 * 513 = 2101281. A code above 255 would spill into the variant.
    m.i_Id = 1 + 16 * TRAP_INT(v, "mi_HurtCode") + 4096 * (TRAP_INT(v, "mi_HurtVariant") + 512);
    m.i_Param = kind == IO_C_TrapTwoWeapons || kind == IO_C_TrapRam ? TRAP_INT(v, "mi_HurtParameter") : 0;
    m.i_Type = 1;
    AI_MSGSend(victim, &m);
}

// Frees a slot once mf_HitMemory has passed since its hit, after which the same victim counts as
// new and can be hurt again.
void fn_ExpireHitVictims(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    for (uint32_t i = 0; i < 2; i++)
    {
        float& at = *SCR_pVar<float>(v, TrapVar("mf_HitTimes"), i);
        if (AI_TIMEIsElapsed(at, TRAP_FLOAT(v, "mf_HitMemory")))
        {
            TRAP_OBJ(v, "mo_HitVictims", i) = nullptr;
            at = 0.0f;
        }
    }
}

void fn_ClearHitVictims(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    for (uint32_t i = 0; i < 2; i++)
    {
        TRAP_OBJ(v, "mo_HitVictims", i) = nullptr;
        *SCR_pVar<float>(v, TrapVar("mf_HitTimes"), i) = 0.0f;
    }
}

// Detaches the remembered victims that hang from this trap or its weapons. It finds them through
// the two slots, so it must run before fn_ClearHitVictims empties them.
void fn_ReleaseCarriedVictims(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    for (uint32_t i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* victim = AI_ActorCodeToObject(TRAP_OBJ(v, "mo_HitVictims", i).Get());
        OBJ_tdst_GameObject* father = victim ? AI_OBJGetFatherIfChild(victim) : nullptr;
        // Leaving here without a father also keeps an empty weapon slot from matching a null
        // father below.
        if (!father)
            continue;
        // A victim that hangs from some other object is left attached to it.
        bool ours = father == guard.pst_Object;
        for (uint32_t w = 0; w < 3; w++)
            ours = ours || father == TRAP_OBJ(v, "mo_Weapons", w).Get();
        if (ours)
            AI_OBJDetachFromFather(victim);
    }
}

// Answers 1 for a floor trap when the hero is within 3 units, an actor touches the trap's zone 2,
// and the hero is alive and not in the blocked state. Other kinds answer 0.
void fn_bIsFloorTrapTriggered(OBJ_tdst_GameObject* trap, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(trap);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = IO_pc_TrapVars(self);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(IO_C_TrapHeroKey);
    if (!v || !hero || TRAP_INT(v, "mi_TrapKind") != IO_C_TrapFloor)
        return;
    // The limit is squared, so 9 is 3 units; this cheap test spares the collection when the hero
    // is far off.
    if (!(AI_OBJGetSqrDist(hero, self) < 9.0f))
        return;
    uint32_t found[MostCollected];
    if (Collect(self, found, VictimZone, true) == 0)
        return;
    // Raised as soon as an actor is touched, before the hero's state and life are looked at, so it
    // may be set even when the answer is 0.
    if (char* flag = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey),
                                     SCR_Var(Global_Vars, "mi_FrameFlag").ul_Offset, 4))
    {
        const int32_t one = 1;
        std::memcpy(flag, &one, sizeof one);
    }
    // Both conditions are needed to hold the trap back. A variable that is absent reads as 0,
    // which is not ClassBlocked, so it does not block.
    if (ReadInt(hero, Hero_Var("mi_MoveMode").ul_Offset) != MoveModeFree &&
        ReadInt(hero, Hero_Var("mi_BehaviourClass").ul_Offset) == ClassBlocked)
        return;
    int32_t life = 0;
    fn_iGetLifePoints(hero, &life);
    *out = life > 0 ? 1 : 0;
}

// Answers 1 when the trap is no longer triggered, or when half a second has passed since
// mf_TriggerTime even though it still is.
void fn_bIsFloorTrapDone(OBJ_tdst_GameObject* trap, int32_t* out)
{
    int32_t triggered = 0;
    // This is the full trigger test, so asking whether the trap is done can raise the frame flag
    // as well.
    fn_bIsFloorTrapTriggered(trap, &triggered);
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    *out = !triggered || (v && AI_TIMEIsElapsed(TRAP_FLOAT(v, "mf_TriggerTime"), 0.5f)) ? 1 : 0;
}
