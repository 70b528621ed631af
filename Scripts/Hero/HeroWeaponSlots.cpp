// The hero's three weapon slots (sword, power item, kick): their hit zones
// and trails, the list of objects one blow has hit, and the frame's weapon
// hits, which stop the blade at walls and hand each new victim its hurt.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroCombat.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr int32_t SlotCount = 3;
// Bounds both the victims remembered for a blow and the objects collected from one blade in a
// frame.
constexpr int32_t HitListSize = 10;
constexpr int32_t BladeZone = 8;
constexpr uint32_t SoundBlade = 0xf006007f;
constexpr uint32_t SoundDeflect = 0xf0030024;
constexpr uint32_t SoundHit = 0xf0030040;
constexpr uint32_t SoundFreeze = 0xf0030005;
constexpr int32_t MaterialSparks = 64;

// Anything but 0 or 1 falls to the third slot, so the index must be checked beforehand, as
// ForSlots does. Callers test the result for null.
OBJ_tdst_GameObject* HitObject(char* v, int32_t slot)
{
    switch (slot)
    {
    case 0:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_LastWeapon"));
    case 1:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_PowerItemRef"));
    default:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_Item5"));
    }
}

OBJ_tdst_GameObject* TrailObject(char* v, int32_t slot)
{
    switch (slot)
    {
    case 0:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_WeaponCopy"));
    case 1:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_WeaponBoneA"));
    default:
        return AI_ActorCodeToObject(HERO_OBJ(v, "mo_WeaponBoneB"));
    }
}

// Runs the switch on one slot or on all three; false for a bad slot.
template <class F> bool ForSlots(int32_t slot, F&& f)
{
    // -1 stands for all the slots: the loop then runs 0 to 2, while slot 1 runs 1 to 1. A bad
    // index is reported and the switch is not run.
    if (slot < -1 || slot >= SlotCount)
    {
        EmptyRoutine("Varek->fn_SetWeaponActivation : Invalid weapon index.");
        return false;
    }
    for (int32_t s = slot < 0 ? 0 : slot; s <= (slot < 0 ? SlotCount - 1 : slot); s++)
        f(s);
    return true;
}

bool InHitList(char* v, OBJ_tdst_GameObject* o)
{
    const int32_t n = HERO_INT(v, "mi_NbHitObjects");
    // Bounded by the list size as well as by the count, so a count out of range cannot read past
    // the array.
    for (int32_t i = 0; i < n && i < HitListSize; i++)
        if (AI_ActorCodeToObject(HERO_OBJ(v, "mo_HitObjects", static_cast<uint32_t>(i))) == o)
            return true;
    return false;
}

int32_t RequiredLevel(OBJ_tdst_GameObject* o)
{
    // Starts at 0 so that the level is defined even if the call leaves it alone; 0 passes every
    // weapon index from 0 up.
    int32_t level = 0;
    fn_iGetRequiredWeaponLevel(o, &level);
    return level;
}

bool Breakable(OBJ_tdst_GameObject* o)
{
    return HeroCombat_b_HasModel(o, HeroCombat_C_BreakableModel);
}

// The wall test of one slot; true when the blade stopped (the frame's
// weapon step ends).
bool BladeStopped(OBJ_tdst_GameObject* hero, char* v, int32_t slot)
{
    OBJ_tdst_GameObject* h = HitObject(v, slot);
    if (!h)
        return false;
    const MATH_tdst_Vector up = HeroCombat_st_Up(h);
    // Each slot has a pair in the table: an offset along the weapon's up axis and a signed length
    // from there. Slot 1 uses elements 2 and 3.
    MATH_tdst_Vector start = Add(HeroCombat_st_Pos(h), Scaled(up, HERO_FLOAT(v, "mf_WallTestSegments", 2 * slot)));
    MATH_tdst_Vector ray = Scaled(up, HERO_FLOAT(v, "mf_WallTestSegments", 2 * slot + 1));
    // A ray pointing against the hero's sight is turned round over the same segment, so the cast
    // runs away from him and meets the near face first. From 0 with ray -1 it becomes from -1 with
    // ray +1.
    if (Dot(ray, HeroCombat_st_Sight(hero)) < 0.0f)
    {
        start = Add(start, ray);
        ray = Scaled(ray, -1.0f);
    }
    const int32_t flags = AI_COLGetZoneFlags(hero);
    // The zone flags are widened just for this cast, which reads them back as its filter, and are
    // restored before the first return so the hero's own collision is unchanged.
    AI_COLSetZoneFlags(hero, flags | (slot == 1 ? 160 : 672));
    OBJ_tdst_GameObject* caster = HeroCombat_pst_Object(Hero_C_RayTestObject);
    OBJ_tdst_GameObject* hit =
        caster ? AI_COLRayCastVectorEx(caster, &start, &ray, AI_COLGetZoneFlags(hero), 0, 0, 0, 0, hero) : nullptr;
    AI_COLSetZoneFlags(hero, flags);
    if (!hit)
        return false;
    // The sword goes through a breakable its level can break, leaving that object to Collect. One
    // that needs a higher level stops the blade like a wall.
    if (slot == 0 && Breakable(hit) && RequiredLevel(hit) <= HERO_INT(v, "mi_WeaponIndex"))
        return false;
    MATH_tdst_Vector point, normal;
    AI_COLGetRayHitPoint(hero, &point);
    AI_COLGetRayHitNormal(hero, &normal);
    MATH_tdst_Vector flat = Hero_st_Flat(normal);
    if (flat.x == 0.0f && flat.y == 0.0f)
        flat = {1, 0, 0};
    const bool wall = Dot(normal, flat) > 0.707107f;
    // Surfaces within 45 degrees of upright stop the blade anywhere: normal (0.8,0,0.6) gives 0.8
    // and is a wall. Flatter ones stop it only when struck more than 0.5 above or below the hero's
    // position, so a swing may graze the floor at his feet.
    if (!wall && std::fabs(point.z - HeroCombat_st_Pos(hero).z) <= 0.5f)
        return false;

    fn_ClearWeaponHitList(hero);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    // Clears the slot's active flag too, so the next frame does not run the wall test again and
    // restart the recoil.
    fn_SetWeaponActivation(hero, slot, 0);
    AI_ACTSetAction(hero, HERO_INT(v, "mi_RecoilActions", static_cast<uint32_t>(slot)));
    HeroCombat_Pulse(1, 0.1f, 180.0f, 180.0f);
    HERO_INT(v, "mi_ChainHits") = 0;
    // The sword keeps its combo step; the other two slots start over.
    if (slot != 0)
        HERO_INT(v, "mi_ComboStep") = -1;
    HERO_INT(v, "mi_State") = 1139;
    HeroCombat_Sound(hero, SoundBlade);
    const int32_t material = AI_COLGetReportMaterialByte(hero, 0xffff);
    if (material != -1)
        HeroCombat_Particles(1, material, point, Scaled(normal, -1.0f));
    return true;
}

// The sparks of a deflected blow, at the slot's weapon.
void DeflectionSparks(OBJ_tdst_GameObject* hero, char* v, int32_t slot)
{
    OBJ_tdst_GameObject* at = slot == 0   ? AI_ActorCodeToObject(HERO_OBJ(v, "mo_Weapon"))
                              : slot == 1 ? AI_ActorCodeToObject(HERO_OBJ(v, "mo_PowerItem"))
                                          : HeroCombat_pst_Object(Hero_C_Item5Object);
    static constexpr float Along[SlotCount] = {0.7f, 0.5f, 0.3f};
    HeroCombat_Sound(hero, slot == 2 ? SoundHit : SoundDeflect);
    if (at)
        HeroCombat_Particles(1, MaterialSparks, Add(HeroCombat_st_Pos(at), Scaled(HeroCombat_st_Up(at), Along[slot])),
                             Scaled(HeroCombat_st_Sight(at), -1.0f));
}

// Ends a blow the victim turned away: the hit list, trails and this slot's zones are reset before
// a recoil is chosen. Only result 4 opens the counter window, with its input time set back to -1;
// any other result closes it.
void Deflected(OBJ_tdst_GameObject* hero, char* v, int32_t slot, int32_t result)
{
    HeroCombat_Pulse(0, 0.1f, 40.0f, 40.0f);
    HeroCombat_Pulse(1, 0.1f, 140.0f, 140.0f);
    HERO_INT(v, "mi_CounterWindow") = 0;
    if (result == 4)
    {
        HERO_FLOAT(v, "mt_CounterInput") = -1.0f;
        HERO_INT(v, "mi_CounterWindow") = 1;
    }
    HERO_INT(v, "mi_ChainHits") = 0;
    fn_ClearWeaponHitList(hero);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_SetWeaponActivation(hero, slot, 0);
    fn_SnapSword(hero, 1, 3);
    // Class 9 leaves before the fight class and recoil state are written, so they do not overwrite
    // what the fall transition sets up.
    if (HERO_INT(v, "mi_BehaviourClass") == 9)
    {
        fn_TransitionToFall(hero, -2, 0, 0, -2, 0, 0, 0);
        return;
    }
    HERO_INT(v, "mi_BehaviourClass") = HeroCombat_C_ClassFight;
    HERO_INT(v, "mi_State") = 1139;
    const int32_t action = AI_ACTGetCurrentAction(hero);
    // These six actions have recoils of their own, entered through the combat transition; the rest
    // take the slot's entry in the recoil table.
    if (action == 481 || action == 506 || action == 523)
        fn_TransitionToCombat(hero, 593);
    else if (action == 482 || action == 507 || action == 524)
        fn_TransitionToCombat(hero, 594);
    else
        AI_ACTSetAction(hero, HERO_INT(v, "mi_RecoilActions", static_cast<uint32_t>(slot)));
}

void Freeze(OBJ_tdst_GameObject* hero, char* v, const MATH_tdst_Vector& at)
{
    // The caller must have checked for at least two units, as Collect does, or the count would go
    // below zero.
    HERO_INT(v, "mi_PowerUnits") -= 2;
    if (OBJ_tdst_GameObject* gauges = HeroCombat_pst_Object(HeroCombat_C_InterfaceManager))
        fn_UpdateHudGauges(gauges, 7);
    if (OBJ_tdst_GameObject* effect = HeroCombat_pst_Object(HeroCombat_C_FreezeEffect))
    {
        MATH_tdst_Vector p = at;
        if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(effect, &p, nullptr))
            Hero_MoveToDefaultWorld(copy);
    }
    fn_SetOverlayEffect(hero, 1, 0.8f);
    fn_NotifyCompanion(hero, 343);
    HeroCombat_Sound(hero, SoundFreeze);
}

// Next lets the remaining slots run this frame, even when this one found nothing; Stop ends the
// step for all of them.
enum class SlotEnd
{
    Next,
    Stop,
};

// The objects under one slot's blade; Stop ends the frame's weapon step.
SlotEnd Collect(OBJ_tdst_GameObject* hero, char* v, int32_t slot)
{
    OBJ_tdst_GameObject* h = HitObject(v, slot);
    if (!h)
        return SlotEnd::Next;
    uint32_t found[HitListSize] = {};
    // The two ends of the blade are offsets on z alone, taken in pairs: slot 2 uses elements 4 and
    // 5.
    MATH_tdst_Vector a = {0, 0, HERO_FLOAT(v, "mf_BladeSegmentEnds", 2 * slot)};
    MATH_tdst_Vector b = {0, 0, HERO_FLOAT(v, "mf_BladeSegmentEnds", 2 * slot + 1)};
    const int32_t n = AI_COLCollectZonesOnSegment(h, found, HitListSize, &a, &b, 2, 3, 0, 1);
    if (n <= 0)
        return SlotEnd::Next;

    const int32_t action = AI_ACTGetCurrentAction(hero);
    // The blow is filled once and copied for each victim, so a bonus added for one does not reach
    // the next.
    AI_tdst_Message blow = {};
    blow.i_Type = Hero_C_HurtType;
    blow.pst_Sender = hero;
    blow.st_VectorA = HeroCombat_st_Pos(hero);
    blow.st_VectorB = HeroCombat_st_Sight(hero);
    const int32_t weaponIndex = HERO_INT(v, "mi_WeaponIndex");
    // Read once for the whole sweep: a freeze in the loop lowers the stored units but not the
    // blow's id.
    const int32_t units = HERO_INT(v, "mi_PowerUnits");
    blow.i_Id = HeroCombat_i_BlowId(slot, AI_ACTGetNextItemFlags(hero), weaponIndex, units);
    blow.i_Param = HeroCombat_i_BlowParam(slot, action, weaponIndex);
    // The sword table has four attack sectors per weapon index: index 2 with sector 3 reads
    // element 11. Both are clamped to 0..3, which keeps the read inside its 16 entries. The third
    // slot deals a fixed 20 and the power item 0.
    if (slot == 0)
        blow.f_ValueA =
            static_cast<float>(HERO_INT(v, "mi_SwordDamage",
                                        static_cast<uint32_t>(4 * std::clamp(weaponIndex, 0, 3) +
                                                              std::clamp(HERO_INT(v, "mi_AttackSector"), 0, 3))));
    else
        blow.f_ValueA = slot == 2 ? 20.0f : 0.0f;
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    const bool frontTest = behaviour != 5 && behaviour != 7 && behaviour != 8 && behaviour != 9;

    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o =
            AI_ActorCodeToObject(reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(found[i])));
        if (!o || o == hero || !(AI_COLGetZoneValue(o, 2) & 0x43))
            continue;
        if (slot == 1 && (Breakable(o) || HeroCombat_b_HasModel(o, HeroCombat_C_UnfrozenModel)))
            continue;
        // One blow hurts an object once, however many frames the blade stays in it, until the list
        // is cleared.
        if (InHitList(v, o))
            continue;
        // A breakable too strong for the sword ends this slot's loop, so objects found after it
        // are not struck this frame. It is not listed, and the other slots still run.
        if (slot == 0 && Breakable(o) && RequiredLevel(o) > weaponIndex)
            break;
        // A reference to the stored count, so the increment below is seen at once by InHitList and
        // by the chain test.
        int32_t& count = HERO_INT(v, "mi_NbHitObjects");
        if (count >= HitListSize)
            continue;
        // For unit directions 0.5 is the cosine of 60 degrees, so victims must be within 60
        // degrees of his sight. Those turned down are not listed and can still be hit later in the
        // blow.
        if (frontTest && Dot(HeroCombat_st_FlatToward(hero, HeroCombat_st_Pos(o)), HeroCombat_st_Sight(hero)) <= 0.5f)
            continue;
        // Listed before the hit is delivered, so a victim that ignores the blow is not tried again
        // either.
        HERO_OBJ(v, "mo_HitObjects", static_cast<uint32_t>(count)) = o;
        count++;

        const int32_t category = HeroCombat_i_HitCategory(o);
        // The power item does nothing to this category, and the rest of the slot's finds are
        // dropped with it.
        if (category == 3 && slot == 1)
            return SlotEnd::Next;
        if (category != 2 && category != 3 && (action == 506 || action == 507))
            HERO_INT(v, "mi_SpecialHitLanded") = 1;
        int32_t& chain = HERO_INT(v, "mi_ChainHits");
        // The count already includes this victim, so 1 means the first of the blow. The chain
        // grows only for that one, with item flag 128 set.
        chain = count == 1 && AI_ACTTestCurrentItemFlags(hero, 128) ? chain + 1 : 0;
        // Taken before delivery, because the hit may itself freeze the victim. It decides the
        // sword's bonus here and, below, keeps an already frozen victim from costing units again.
        const bool frozenBefore = HeroCombat_b_Accepts(hero, o, C_ActorInteraction_Frozen_Status);
        AI_tdst_Message m = blow;
        if (slot == 0 && frozenBefore && HeroCombat_b_FrozenBonusAction(action))
            m.i_Param += 256;

        OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat();
        // Without a combat manager the result is 0, and the victim still gets the ordinary sound
        // and pulse unless its state flags deflect the blow.
        const int32_t result = combat ? fn_bDeliverHit(combat, o, &m) : 0;
        if (HeroCombat_i_AttackKind(m.i_Id) == 7 && result == 1)
        {
            HERO_FLOAT(v, "mt_TargetLost") = HeroCombat_f_Now();
            if (behaviour == HeroCombat_C_ClassPower)
                HERO_INT(v, "mi_PowerStrikes")++;
            else
                fn_NotifyCompanion(hero, 344);
        }
        const int32_t flags = HeroCombat_i_StateFlags(o);
        // Results 2 to 4, or state flags of exactly 512 or 128, throw sparks. Result 3 on its own
        // goes no further: the sweep continues, and the usual hit sound is left out because the
        // sparks have played theirs.
        if (result == 2 || result == 3 || result == 4 || flags == 512 || flags == 128)
        {
            DeflectionSparks(hero, v, slot);
            if (result != 3)
            {
                Deflected(hero, v, slot, result);
                return SlotEnd::Stop;
            }
        }
        const bool breakable = Breakable(o);
        if (breakable)
            HeroCombat_Sound(hero, SoundBlade);
        else if (result != 3)
            HeroCombat_Sound(hero, SoundHit);
        HeroCombat_Pulse(1, 0.1f, 140.0f, 140.0f);
        // The effect goes at bone 3 of the victim, or 1.2 above its position when it has no such
        // bone.
        OBJ_tdst_GameObject* bone = AI_ACTGetBone(o, 3);
        MATH_tdst_Vector at = HeroCombat_st_Pos(o);
        if (bone)
            at = HeroCombat_st_Pos(bone);
        else
            at.z += 1.2f;
        // Freezes only a victim that was not frozen before the hit and is now. The units are read
        // afresh each time: with 3, the first victim leaves 1 and a second gets no freeze.
        if (slot == 1 && HERO_INT(v, "mi_PowerUnits") > 1 && !frozenBefore &&
            HeroCombat_b_Accepts(hero, o, C_ActorInteraction_Frozen_Status))
            Freeze(hero, v, at);
    }
    return SlotEnd::Next;
}
} // namespace

void fn_SetWeaponActivation(OBJ_tdst_GameObject* hero, int32_t index, int32_t on)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    ForSlots(index,
             [&](int32_t s)
             {
                 // The same bit goes in the first argument to switch on and in the second to
                 // switch off, leaving the object's other zones alone.
                 if (OBJ_tdst_GameObject* h = HitObject(v, s))
                     AI_COLActivateZones(h, on ? BladeZone : 0, on ? 0 : BladeZone);
                 // Set even when the slot has no object; the wall test and the collection both
                 // check for that and do nothing.
                 HERO_INT(v, "mi_WeaponActive", static_cast<uint32_t>(s)) = on ? 1 : 0;
             });
}

void fn_SetWeaponTrailActivation(OBJ_tdst_GameObject* hero, int32_t index, int32_t on)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    ForSlots(index,
             [&](int32_t s)
             {
                 if (OBJ_tdst_GameObject* t = TrailObject(v, s))
                     AI_MDFEnableTrails(t, 0, on ? 1 : 0);
             });
}

// Until this runs, earlier victims are skipped by InHitList and a filled list takes no more, so it
// has to come between two blows.
void fn_ClearWeaponHitList(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < HitListSize; i++)
        HERO_OBJ(v, "mo_HitObjects", i) = nullptr;
    HERO_INT(v, "mi_NbHitObjects") = 0;
}

// A new attack chain starts with nobody hit.
void fn_ResetAttackChain(OBJ_tdst_GameObject* hero)
{
    fn_ClearWeaponHitList(hero);
}

void fn_DiscardWeaponOnMessages(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    const int32_t count = AI_MSGGetCount(g.pst_Object);
    for (int32_t i = 0; i < count; i++)
    {
        const AI_tdst_Message* m = AI_MSGGetMessage(g.pst_Object, i);
        if (m && m->i_Type == Hero_C_EventType && m->i_Id == 213)
        {
            // Only the weapon-on goes: what was queued after it is kept.
            AI_MSGTakeMessage(g.pst_Object, i);
            // Leaves at once, as the count was read before the message was taken. At most one
            // message goes per call.
            return;
        }
    }
}

void fn_ProcessWeaponHits(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    for (int32_t slot = 0; slot < SlotCount; slot++)
    {
        const bool active = HERO_INT(v, "mi_WeaponActive", static_cast<uint32_t>(slot)) != 0;
        OBJ_tdst_GameObject* target = HeroCombat_pst_Target(v);
        const MATH_tdst_Vector d = Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(hero));
        // Compares squared lengths, so 16 means 4 units: an offset of (3,2,0) gives 13 and is
        // near. No target counts as far.
        const bool farTarget = !target || Dot(d, d) > 16.0f;
        // Walls are tested before victims, but only in the fight class, while nobody has been hit
        // and no target is near, so a wall behind a close opponent does not stop the blow.
        if (active && HERO_INT(v, "mi_NbHitObjects") == 0 &&
            HERO_INT(v, "mi_BehaviourClass") == HeroCombat_C_ClassFight && farTarget && BladeStopped(hero, v, slot))
            return;
        // A deflected blow ends the step here, so later slots do not strike in the same frame.
        if (active && Collect(hero, v, slot) == SlotEnd::Stop)
            return;
    }
}

void fn_UpdateWeaponSweep(OBJ_tdst_GameObject* hero)
{
    fn_ProcessWeaponHits(hero);
}
