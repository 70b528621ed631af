// Event messages to the hero: animation event tracks, level scripts and
// objects switch his weapons, make his footsteps, hand him over, count the
// parts of the power item and make him stand up.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "GameInterface.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t SoundPowerPart = 0xf00300ed;
constexpr int32_t SoundGroupEffects = 2;
// Compared with a material id, not with the material byte that the particles use.
constexpr int32_t SpecialMaterial = 53;
constexpr int32_t GroundReport = 64;
constexpr int32_t WallReport = 128;
constexpr int32_t MaxLife = 250;
constexpr int32_t MaxTanks = 10;
// The eighth part completes a tank and sets the part count back to 0.
constexpr int32_t PartsPerTank = 8;
constexpr int32_t ParticleHidden = 0x40000;
constexpr int32_t HeightParameter = 23;
constexpr AI_tdst_MessageKind C_Msg_PowerPartTaken{Hero_C_EventType, 215};
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Down = {0, 0, -1};

// The values index g_Refs, so an entry added here needs its key at the same place in that table.
enum Ref : uint32_t
{
    Interface,
    Global,
    ClimbSteps,
    HiddenGround,
    ContactDrop,
    PowerGlow,
    RefillSplash,
    RayTest,
    SpecialHit,
    Drip,
};
// Drip has the key that the arcs and the foot trail in HeroEffects.cpp use as well, so its
// parameters cannot be expected to keep their values between calls.
SCR_tdst_ObjectRef g_Refs[] = {
    {GameFlow_C_InterfaceManagerKey}, {GameFlow_C_GlobalKey}, {0x2e004f22}, {0x2e010ecf}, {0x2e005b3a},
    {Hero_C_PowerItemGlow},           {Hero_C_ParticleObject}, {Hero_C_RayTestObject}, {0x2e004efd}, {0x8700536e},
};
uint32_t g_ul_ResolvedLoad = 0;

void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
}

OBJ_tdst_GameObject* Ref(Ref r)
{
    return g_Refs[r].pst_Object;
}

// A null object gives the origin; a missing bone therefore places its effect there rather than
// failing.
MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = Zero;
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
{
    // Preset to the y axis, so the vector is defined before the engine call fills it.
    MATH_tdst_Vector s = {0, 1, 0};
    AI_OBJGetSight(o, &s);
    return s;
}

void Particles(int32_t type, int32_t material, const MATH_tdst_Vector& at, const MATH_tdst_Vector& direction)
{
    fn_GenerateEnvironmentParticles(Ref(Global), type, material, &at, &direction);
}

// An element at the generator with the given axes (none: its own).
void Element(OBJ_tdst_GameObject* generator, MATH_tdst_Vector at, const MATH_tdst_Vector* axes = nullptr)
{
    // Effects whose generator did not resolve are skipped here, which spares the callers a check
    // of their own.
    if (!generator)
        return;
    if (!axes)
    {
        AI_OBJGeneratorAddElement(generator, &at, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // The axes are copied because the table passed in is constant while the call takes pointers to
    // writable vectors.
    MATH_tdst_Vector x = axes[0], y = axes[1], z = axes[2];
    AI_OBJGeneratorAddElement(generator, &at, &x, &y, &z, nullptr);
}

// Weapon selector of events 213 and 214: the feet use slot 2, 3 slot 1.
int32_t Slot(int32_t selector)
{
    // Selectors 1 and 2 both become 2, and 3 becomes 1; 0 and other values pass through unchanged.
    return selector == 1 || selector == 2 ? 2 : selector == 3 ? 1 : selector;
}

void PowerPart(OBJ_tdst_GameObject* hero, char* v)
{
    int32_t& tanks = HERO_INT(v, "mi_PowerTanks");
    // With ten tanks no further part is counted and the gauge is not updated, yet the refill, the
    // sound and the message below still follow.
    if (tanks < MaxTanks)
    {
        int32_t& parts = HERO_INT(v, "mi_PowerTankParts");
        parts += 1;
        int32_t kind = 1;
        // With 7 parts held, the next one makes 8: one more tank, 0 parts, and kind 2 instead of 1
        // for the gauge.
        if (parts >= PartsPerTank)
        {
            tanks += 1;
            parts = 0;
            kind = 2;
        }
        fn_UpdateHudGauges(Ref(Interface), kind);
    }
    // The charges are set from the tank count after it may have grown, so a part that completes a
    // tank also gives the new charge at once.
    HERO_INT(v, "mi_RewindCharges") = tanks;
    HERO_INT(v, "mi_PowerUnits") = HERO_INT(v, "mi_PowerUnitsMax");
    AI_SNDPlay(hero, SoundGroupEffects, SoundPowerPart);
    Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
    // The object has to be told before the reference is cleared, since the reference is the only
    // way to it here.
    if (OBJ_tdst_GameObject* object = AI_ActorCodeToObject(held))
        SCR_Send(object, C_Msg_PowerPartTaken);
    held = nullptr;
}

// A ground step by the rule of the classes without their own: particles
// of the ground under the step, and the marks of special ground.
void GroundStep(OBJ_tdst_GameObject* hero, char* v, const MATH_tdst_Vector& at, int32_t bit, bool mark)
{
    // Steps of this kind depend on the hero's current ground contact; a step event in the air
    // leaves nothing.
    if (!AI_COLHasReport(hero, GroundReport))
        return;
    const int32_t material = AI_COLGetReportMaterialByte(hero, GroundReport);
    if (material != -1)
        Particles(0, material, at, Down);
    OBJ_tdst_GameObject* ground = AI_COLGetReportObject(hero, GroundReport);
    // Flagged ground gets an additional element half a unit below the step; the particles above do
    // not depend on this flag.
    if (ground && AI_OBJTestExtFlagsA(ground, 0x10))
        Element(Ref(HiddenGround), {at.x, at.y, at.z - 0.5f});
    // Marks are recorded off special ground, within ten seconds of mt_OnSpecialMaterial. The bits
    // are added with OR, so the left and right step do not erase each other.
    if (mark && !HERO_INT(v, "mi_OnSpecialMaterial") && !AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_OnSpecialMaterial"), 10.0f))
        HERO_INT(v, "mi_MaterialEventBits") |= bit;
}

void Step(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* bone, int32_t bit)
{
    const MATH_tdst_Vector at = Pos(bone);
    const MATH_tdst_Vector sight = Sight(hero);
    // Classes 7 and 8 use the materials remembered by the probes, classes 15 and 5 read the
    // present collision report, and class 9 uses no material. Only the default case can leave
    // marks.
    switch (HERO_INT(v, "mi_BehaviourClass"))
    {
    case 7:
        if (HERO_INT(v, "mi_GroundMaterial") != -1)
            Particles(3, HERO_INT(v, "mi_GroundMaterial"), at, sight);
        return;
    case 9:
        // In other climb modes the step event has no effect.
        if (HERO_INT(v, "mi_ClimbSubMode") == 2)
        {
            static constexpr MATH_tdst_Vector Axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            Element(Ref(ClimbSteps), at, Axes);
        }
        return;
    case 8: {
        const int32_t wall = HERO_INT(v, "mi_WallMaterial");
        if (wall == -1)
            return;
        Particles(0, wall, at, Down);
        // The second burst is moved a quarter unit against the sight, away from where the hero
        // faces.
        Particles(2, wall, {at.x - 0.25f * sight.x, at.y - 0.25f * sight.y, at.z - 0.25f * sight.z}, Down);
        return;
    }
    case 15: {
        if (!AI_COLHasReport(hero, GroundReport))
            return;
        const int32_t material = AI_COLGetReportMaterialByte(hero, GroundReport);
        if (material == -1)
            return;
        Particles(0, material, at, Down);
        MATH_tdst_Vector side;
        AI_OBJGetHorizontal(hero, &side);
        // The draw decides on which side of the step the second burst appears, 0.15 along the
        // hero's horizontal axis or against it.
        const float k = AI_MATHRandomInt(0, 2) ? 0.15f : -0.15f;
        Particles(2, material, {at.x + k * side.x, at.y + k * side.y, at.z + k * side.z}, Down);
        return;
    }
    case 5: {
        if (!AI_COLHasReport(hero, WallReport))
            return;
        const int32_t material = AI_COLGetReportMaterialByte(hero, WallReport);
        if (material == -1)
            return;
        const MATH_tdst_Vector& facing = HERO_VEC(v, "mv_Class5Facing");
        // State 1056 turns the particles against the stored facing; the other states of this class
        // send them along the sight.
        Particles(3, material, at, HERO_INT(v, "mi_State") == 1056 ? MATH_tdst_Vector{-facing.x, -facing.y, -facing.z} : sight);
        return;
    }
    default:
        GroundStep(hero, v, at, bit, true);
        return;
    }
}

// The held object of the push-and-pull class is let go as its state asks.
void LetGoInHoldClass(OBJ_tdst_GameObject* hero, char* v)
{
    if (HERO_INT(v, "mi_BehaviourClass") == 25)
        Hero_LetGoOfHeldObject(hero, v);
}

void HandOver(OBJ_tdst_GameObject* hero, char* v, const AI_tdst_Message& m)
{
    // Done before the transition and before mo_HangObject is replaced, so the release still works
    // on the hero's state from before the hand-over.
    LetGoInHoldClass(hero, v);
    HERO_INT(v, "mi_HandedOver") = 1;
    HERO_INT(v, "mi_Settled") = 0;
    HERO_INT(v, "mi_HandOverFlags") = m.i_Param;
    // Only this bit of the parameter matters here: 4 and 6 start the transition, 3 does not. The
    // whole value is kept in mi_HandOverFlags.
    if (m.i_Param & 4)
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
    OBJ_tdst_GameObject* second = AI_ActorCodeToObject(m.pst_Object);
    HERO_OBJ(v, "mo_HangObject") = m.pst_Object;
    const MATH_tdst_Vector at = Pos(hero), to = Pos(second);
    // The height difference is set to zero before the call, so the direction towards the object
    // stays level even when it stands higher or lower.
    HERO_VEC(v, "mv_MoveDirection") = Hero_st_Flat({to.x - at.x, to.y - at.y, 0.0f});
    HERO_VEC(v, "mv_HandOverPoint") = m.st_VectorB;
    // Control is withdrawn at the end of the hand-over; event 234 can set it again through its
    // parameter.
    fn_SetPlayerControl(hero, 0);
}

void StandUp(OBJ_tdst_GameObject* hero, char* v)
{
    fn_EndPowerState(hero, 1);
    const float now = AI_TIMEGetTime();
    // Read after fn_EndPowerState, so a class changed by that call decides which branch runs.
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    if (behaviour == 3)
    {
        AI_ACTSetSecondaryAction(hero, 437);
        HERO_INT(v, "mi_SwordInHand") = 0;
        HERO_FLOAT(v, "mt_StandUp") = now;
        HERO_INT(v, "mi_StandUpClearB") = HERO_INT(v, "mi_StandUpClearC") = 0;
        // The start is set back by the head start: at time 100 with a head start of 0.5 it becomes
        // 99.5, as if the move had already run that long.
        HERO_FLOAT(v, "mt_EdgeMoveStart") = now - HERO_FLOAT(v, "mf_EdgeMoveHeadStart");
        HERO_INT(v, "mi_StandUpClearA") = 0;
        const int32_t row = HERO_INT(v, "mi_OnSpecialMaterial") ? 2 : 0;
        HERO_INT(v, "mi_StandUpRow") = row;
        // The clamp keeps the index within the three columns of a row, whatever move mode is
        // stored.
        const int32_t mode = std::clamp(HERO_INT(v, "mi_MoveMode"), 0, 2);
        // The table is laid out in rows of three: mode 1 gives index 1 on ordinary ground and 1 +
        // 3 * 2 = 7 on special ground.
        AI_ACTSetAction(hero, HERO_INT(v, "mi_StandUpActions", static_cast<uint32_t>(mode + 3 * row)));
    }
    else if (behaviour == 10)
    {
        // Target and attack object are dropped before the transition, so the movement starts
        // without a combat partner.
        HERO_OBJ(v, "mo_CombatTarget") = nullptr;
        HERO_OBJ(v, "mo_AttackObject") = nullptr;
        HERO_INT(v, "mi_MoveMode") = 0;
        fn_TransitionToMovement(hero, 0, 23, 16, 10);
    }
    // These two are cleared for the other classes too, which otherwise only have their power state
    // ended.
    HERO_INT(v, "mi_StandUpClearB") = HERO_INT(v, "mi_StandUpClearC") = 0;
}

void WeaponImpact(OBJ_tdst_GameObject* hero, char* v)
{
    OBJ_tdst_GameObject* weapon = AI_ActorCodeToObject(HERO_OBJ(v, "mo_Weapon"));
    if (!weapon)
        return;
    MATH_tdst_Vector up;
    AI_OBJGetUp(weapon, &up);
    MATH_tdst_Vector from = Pos(weapon);
    // The ray starts half a unit along the weapon's own up axis, then goes straight down for half
    // a unit, whichever way the weapon is tilted.
    from = {from.x + 0.5f * up.x, from.y + 0.5f * up.y, from.z + 0.5f * up.z};
    MATH_tdst_Vector ray = {0, 0, -0.5f};
    if (!AI_COLRayCastVectorEx(Ref(RayTest), &from, &ray, AI_COLGetZoneFlags(hero), 0, 0, 0, 0, hero))
        return;
    MATH_tdst_Vector hit;
    AI_COLGetRayHitPoint(hero, &hit);
    // The special material is tested first and gets its own element, 0.25 above the hit. Other
    // surfaces get ordinary particles, unless their byte is -1.
    if (AI_COLGetReportMaterialId(Ref(RayTest), 0xffff) == SpecialMaterial)
        Element(Ref(SpecialHit), {hit.x, hit.y, hit.z + 0.25f});
    else if (const int32_t material = AI_COLGetReportMaterialByte(Ref(RayTest), 0xffff); material != -1)
        Particles(1, material, hit, Sight(hero));
}

// Contact of a hand or foot (event 245): body layers cleaned and a drop.
void Contact(char* v, int32_t contact, float amount)
{
    // Layers cleaned by each contact; -1 none.
    static constexpr int32_t Layers[4][2] = {{2, 4}, {0, 3}, {5, -1}, {1, -1}};
    // Guards the table access below: the parameter comes straight from the message and may lie
    // outside the four rows.
    if (contact < 0 || contact > 3)
        return;
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    // Contact 0 cleans layers 2 and 4, while contact 2 cleans layer 5 alone because its second
    // entry is -1.
    for (int32_t layer : Layers[contact])
        if (layer >= 0)
            fn_ReduceBodyLayerLevel(hero, layer, amount);
    static constexpr MATH_tdst_Vector Axes[3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    // Contacts 0 and 3 place the drop at mo_Bone10, 1 and 2 at mo_Bone20.
    const bool feet = contact == 0 || contact == 3;
    Element(Ref(ContactDrop), Pos(AI_ActorCodeToObject(feet ? HERO_OBJ(v, "mo_Bone10") : HERO_OBJ(v, "mo_Bone20"))), Axes);
}

void Splash(OBJ_tdst_GameObject* hero, char* v, int32_t right)
{
    OBJ_tdst_GameObject* generator = Ref(Drip);
    if (!generator)
        return;
    // Both parameters are written before the element is added, because this generator is shared
    // with other effects that use different values.
    AI_OBJGeneratorSetParam(generator, HeightParameter, Pos(hero).z + 0.3f);
    AI_OBJGeneratorSetParam(generator, 1, 0.15f);
    OBJ_tdst_GameObject* bone = AI_ActorCodeToObject(right ? HERO_OBJ(v, "mo_Bone14") : HERO_OBJ(v, "mo_Bone13"));
    Element(generator, Pos(bone));
}

void RefillParticles(OBJ_tdst_GameObject* hero, char* v, int32_t on)
{
    OBJ_tdst_GameObject* generator = Ref(RefillSplash);
    if (!generator)
        return;
    if (on)
    {
        AI_OBJGeneratorSetFlags(generator, ParticleHidden, 0);
        return;
    }
    // This part is reached with on at zero. The height follows the hero's position at the moment
    // of the message and is not updated afterwards.
    AI_OBJGeneratorSetFlags(generator, 0, ParticleHidden);
    AI_OBJGeneratorSetParam(generator, HeightParameter,
                            Pos(hero).z + (HERO_INT(v, "mi_OnSpecialMaterial") ? 0.3f : 0.65f));
}

void Handle(OBJ_tdst_GameObject* hero, char* v, const AI_tdst_Message& m)
{
    const int32_t p = m.i_Param;
    switch (m.i_Id)
    {
    case 202:
        fn_ReleaseHeldObject(hero);
        break;
    case 213:
        // In this state the activation is ignored entirely: no foot zone, no cleared list, no
        // weapon.
        if (HERO_INT(v, "mi_State") == 1140)
            break;
        if (p == 1 || p == 2)
            fn_SnapFootZDE(hero, p);
        // The list is emptied before the weapon becomes active, so objects hit by an earlier swing
        // do not count as already hit.
        fn_ClearWeaponHitList(hero);
        fn_SetWeaponActivation(hero, Slot(p), 1);
        break;
    case 214:
        // Looked at before the list is cleared, so it still speaks of the swing that ends here:
        // one without a hit breaks the chain.
        if (HERO_INT(v, "mi_NbHitObjects") == 0)
            HERO_INT(v, "mi_ChainHits") = 0;
        fn_ClearWeaponHitList(hero);
        fn_SetWeaponActivation(hero, Slot(p), 0);
        break;
    case 215:
        if (OBJ_tdst_GameObject* held = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject")))
        {
            static constexpr MATH_tdst_Vector At = {0.0409f, 0.0377f, 0.27f};
            Hero_Attach(held, AI_ACTGetBone(hero, 4), At, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
        }
        break;
    case 216:
        if (OBJ_tdst_GameObject* held = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject")))
        {
            // The object is detached from the bone before it is destroyed, so the bone does not
            // keep a link to it.
            Hero_Detach(held);
            AI_OBJDestroy(held);
        }
        // Outside the test, so a reference that no longer resolves is cleared as well.
        HERO_OBJ(v, "mo_HangObject") = nullptr;
        break;
    case 217:
        if (HERO_INT(v, "mi_InteractionKind") == 2)
            PowerPart(hero, v);
        break;
    case 218:
    case 219:
        // Event 218 steps with mo_Bone5 and bit 1, event 219 with mo_Bone6 and bit 2; the separate
        // bits keep the two feet apart in mi_MaterialEventBits.
        Step(hero, v, AI_ActorCodeToObject(m.i_Id == 218 ? HERO_OBJ(v, "mo_Bone5") : HERO_OBJ(v, "mo_Bone6")),
             m.i_Id == 218 ? 1 : 2);
        break;
    case 224:
    case 225:
        fn_SetWeaponTrailActivation(hero, p, m.i_Id == 224 ? 1 : 0);
        break;
    case 226:
        fn_ClearWeaponHitList(hero);
        break;
    case 229:
    case 230:
        fn_SnapSword(hero, m.i_Id == 229 ? 0 : 1, p);
        break;
    case 232:
        fn_SetReferenceBlendMode(hero, p, m.f_ValueA, 0);
        break;
    case 233:
        fn_SetSecondaryReferenceBlendMode(hero, p, m.f_ValueA);
        break;
    case 234:
        fn_SetPlayerControl(hero, p);
        break;
    case 235:
        SetupZde(hero, p);
        // Comes after SetupZde, so during action 42 the blend zones are handled on top of the set
        // just chosen.
        if (AI_ACTGetCurrentAction(hero) == 42)
            AI_COLActivateZones(hero, Hero_C_BlendZoneMask, 0);
        break;
    case 236:
        HERO_INT(v, "mi_Message236Value") = p;
        break;
    case 237:
        HERO_FLOAT(v, "mt_EventStamp") = AI_TIMEGetTime();
        break;
    case 238:
        // The release time is noted only if the stick was clearly pushed before, beyond 0.25; the
        // quadrants are cleared either way.
        if (HERO_FLOAT(v, "mf_StickMagnitudePrev") > 0.25f)
            HERO_FLOAT(v, "mt_StickReleased") = AI_TIMEGetTime();
        HERO_INT(v, "mi_StickQuadrant") = HERO_INT(v, "mi_StickHeroQuadrant") = 0;
        HERO_INT(v, "mi_StickCameraQuadrant") = 0;
        break;
    case 241:
        HandOver(hero, v, m);
        break;
    case 242:
        // Only the object that is the present attack object can remove itself; a late message from
        // an earlier one changes nothing.
        if (HERO_OBJ(v, "mo_AttackObject") == m.pst_Sender)
            HERO_OBJ(v, "mo_AttackObject") = nullptr;
        break;
    case 243:
        // An object in the message goes first; without one, the appearance stored by event 244 is
        // applied. That one stays stored, so a repeated message applies it again.
        if (m.pst_Object)
            fn_ApplyAppearanceSet(hero, AI_ActorCodeToObject(m.pst_Object));
        else if (OBJ_tdst_GameObject* pending = AI_ActorCodeToObject(HERO_OBJ(v, "mo_PendingAppearance")))
            fn_ApplyAppearanceSet(hero, pending);
        break;
    case 244:
        HERO_OBJ(v, "mo_PendingAppearance") = m.pst_Object;
        break;
    case 245:
        Contact(v, p, m.f_ValueA);
        break;
    case 246:
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(hero, 22))
            AI_OBJShareGraphicObject(bone, nullptr);
        break;
    case 247: {
        const MATH_tdst_Vector shift = p ? MATH_tdst_Vector{0, 0.3f, 0} : Zero;
        fn_ShiftCollisionZones(hero, &shift, 0.2f);
        break;
    }
    case 249: {
        int32_t& max = HERO_INT(v, "mi_MaxLifePoints");
        // Each event adds 15 up to the limit: 230 becomes 245, and the next one stops at 250. Life
        // is then filled to the new maximum.
        max = std::min(max + 15, MaxLife);
        HERO_INT(v, "mi_LifePoints") = max;
        fn_UpdateHudGauges(Ref(Interface), 0);
        break;
    }
    case 254:
        HERO_INT(v, "mi_HasPowerItem") = p;
        // Item and glow object are switched by the same value, so the glow is not shown without
        // the item.
        Hero_Show(AI_ActorCodeToObject(HERO_OBJ(v, "mo_PowerItem")), p != 0);
        Hero_Show(Ref(PowerGlow), p != 0);
        break;
    case 255:
    case 256:
        HERO_INT(v, "mi_Message255Mode") = m.i_Id == 255 ? 2 : 0;
        break;
    case 257:
        // Bit 0 and a false mark give the particles of a step at the hero's own position without
        // recording anything for the trail.
        GroundStep(hero, v, Pos(hero), 0, false);
        break;
    case 258:
    case 259: {
        const int32_t wall = HERO_INT(v, "mi_WallMaterial");
        // Belongs to class 7 alone and needs a wall found by an earlier probe; no new ray is cast
        // here.
        if (HERO_INT(v, "mi_BehaviourClass") != 7 || wall == -1)
            break;
        const MATH_tdst_Vector at =
            Pos(AI_ActorCodeToObject(m.i_Id == 258 ? HERO_OBJ(v, "mo_Bone10") : HERO_OBJ(v, "mo_Bone20")));
        Particles(0, wall, at, Down);
        Particles(2, wall, at, Down);
        break;
    }
    case 262: {
        const MATH_tdst_Vector at = Pos(hero);
        // Forced, so the material read next belongs to this spot and not to a probe made up to
        // three seconds ago.
        fn_ProbeGroundMaterial(hero, &at, 1);
        if (HERO_INT(v, "mi_GroundMaterial") != -1)
            Particles(3, HERO_INT(v, "mi_GroundMaterial"), at, Sight(hero));
        break;
    }
    case 263:
        StandUp(hero, v);
        break;
    case 264:
        fn_SpawnSwordSparkles(hero);
        break;
    case 265:
        RefillParticles(hero, v, p);
        break;
    case 266:
        HERO_INT(v, "mi_Message266Flag") = 1;
        break;
    case 267:
        // The same bit goes into one argument or the other, so each message makes a definite
        // choice instead of toggling.
        AI_DYNChangeFlags(hero, p ? 0x40000 : 0, p ? 0 : 0x40000);
        break;
    case 268:
        WeaponImpact(hero, v);
        break;
    case 269:
        Splash(hero, v, p);
        break;
    case 270:
        fn_SpawnGroundImpactEffects(hero, 4);
        break;
    case 700:
        HERO_INT(v, "mi_Message700Received") = 1;
        break;
    default:
        break;
    }
}
} // namespace

void ProcessEventMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // Without the hero's variables the message stays unhandled, and handled keeps the 0 written at
    // the top. Both pointers are used unchecked and must be valid.
    if (!v)
        return;
    Resolve();
    if (message->i_Type != Hero_C_EventType)
        EmptyRoutine("Varek->ProcessEventMessages : Message ID is not Event type.");
    // Once this point is reached, handled becomes 1 even for an id that the switch does not know.
    Handle(g.pst_Object, v, *message);
    *handled = 1;
}
