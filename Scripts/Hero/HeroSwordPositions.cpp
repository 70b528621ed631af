// Where the hero's weapons hang (hands or sheaths), which of the four
// weapons he uses, the equipment set he wears, the sparks at the sword's
// point and the carrier that moves him. The current weapon is slot 0 of
// the weapon slots; the sword of the sheath on his back is the other.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grp.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "HeroCombat.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Hangs the sword and the secondary weapon on the hands or the sheaths and keeps the variables
// that describe them in step. Choosing, cycling or equipping a weapon ends in MakeCurrent, which
// records it and lets fn_SnapSword attach it according to mi_SwordInHand. Separate procedures
// dress the hero from the variables of an equipment object, feed four particle generators, set or
// clear his carrier as father, and send a hurt message to touched objects. They share the hero's
// variable block, and the old weapon has to be hidden before mo_Weapon is overwritten.
constexpr uint32_t WeaponHolder = 0x3f000e2f;
constexpr uint32_t EquipmentExtra = 0x130033fd;
constexpr uint32_t PointGenerators[4] = {0x2e010525, 0x2e01051b, 0x2e010528, 0x2e01051c};
// Bits of the weapons mask of fn_SnapSword and of mi_DrawnWeapons; 3 means both weapons.
constexpr int32_t DrawnSecondary = 0x1;
constexpr int32_t DrawnSword = 0x2;
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr int32_t PushModelKey = 0x0800146e;

// The variable holds a 32-bit reference, which is resolved to an object here; i selects the
// element of an array variable.
OBJ_tdst_GameObject* Obj(char* v, const char* name, uint32_t i = 0)
{
    return AI_ActorCodeToObject(Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Hero_Var(name), i));
}

void SetSwordInHand(char* v, int32_t value)
{
    HERO_INT(v, "mi_SwordInHand") = value;
    // The enemies read the stance at its own place.
    HERO_INT(v, "mi_SwordInHand") = value;
}

// The current weapon becomes the weapon of slot 0 (hit zone and trail).
void MakeCurrent(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* weapon, int32_t index)
{
    // The references must be written before fn_SnapSword runs, because it takes the weapon to
    // attach from mo_Weapon.
    HERO_INT(v, "mi_WeaponIndex") = index;
    HERO_OBJ(v, "mo_LastWeapon") = weapon;
    HERO_OBJ(v, "mo_Weapon") = weapon;
    HERO_OBJ(v, "mo_WeaponCopy") = weapon;
    fn_SetWeaponActivation(hero, 0, 0);
    Hero_Show(weapon, true);
    // Mask 3 hangs both weapons anew, so the sword and the new weapon end up on the same side:
    // hands if mi_SwordInHand is set, sheaths if not.
    fn_SnapSword(hero, HERO_INT(v, "mi_SwordInHand") ? 1 : 0, 3);
    // The holder's action number is the weapon index itself, so the holder needs one action for
    // each index.
    if (OBJ_tdst_GameObject* holder = HeroCombat_pst_Object(WeaponHolder))
        AI_ACTSetAction(holder, index);
}

// Works on whatever mo_Weapon names at that moment, so it has to run before MakeCurrent replaces
// it.
void PutAway(OBJ_tdst_GameObject* hero, char* v)
{
    fn_SetWeaponActivation(hero, 0, 0);
    Hero_Show(Obj(v, "mo_Weapon"), false);
}

// Bones 50-57 disabled (1) or enabled (0) by equipment kind.
constexpr int32_t KindModifiers[5][8] = {
    {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 0, 1, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 0},
};
constexpr const char* EffectObjects[4] = {"mo_Bone3", "mo_Bone21", "mo_Bone16", "mo_Bone17"};
} // namespace

// Position 1 means hands and 0 means sheaths; with another value only the weapon trails are
// switched off. The mask limits which weapons are moved, while mi_SwordInHand follows the position
// whatever the mask.
void fn_SnapSword(OBJ_tdst_GameObject* hero, int32_t position, int32_t weapons)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    fn_SetWeaponTrailActivation(hero, -1, 0);
    OBJ_tdst_GameObject* sword = Obj(v, "mo_SwordObject");
    OBJ_tdst_GameObject* secondary = Obj(v, "mo_Weapon");
    if (position == 1)
    {
        HERO_INT(v, "mi_DrawnWeapons") |= weapons;
        SetSwordInHand(v, 1);
        if (weapons & DrawnSword)
            Hero_Attach(sword, Obj(v, "mo_HandObjects", 0), Zero, {0, -1, 0}, {-1, 0, 0}, {0, 0, -1});
        if (weapons & DrawnSecondary)
            Hero_Attach(secondary, Obj(v, "mo_HandObjects", 1), Zero, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    }
    else if (position == 0)
    {
        // Clears just the named bits: with 3 drawn and mask 1, the sword's bit 2 remains.
        HERO_INT(v, "mi_DrawnWeapons") &= ~weapons;
        SetSwordInHand(v, 0);
        if (weapons & DrawnSword)
            Hero_Attach(sword, AI_ACTGetBone(hero, 18), Zero, {0, -1, 0}, {-1, 0, 0}, {0, 0, -1});
        if (weapons & DrawnSecondary)
        {
            OBJ_tdst_GameObject* holder = HeroCombat_pst_Object(WeaponHolder);
            // The secondary hangs on bone 0 of the holder, not on the hero; without a holder it is
            // attached to null.
            Hero_Attach(secondary, holder ? AI_ACTGetBone(holder, 0) : nullptr, Zero, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        }
    }
}

void fn_SelectSecondaryWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, int32_t index)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || !weapon)
        return;
    // With no weapon yet there is nothing to hide, so the first selection goes straight to
    // MakeCurrent.
    if (Obj(v, "mo_Weapon"))
        PutAway(g.pst_Object, v);
    MakeCurrent(g.pst_Object, v, weapon, index);
}

void fn_CycleSecondaryWeapon(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    PutAway(g.pst_Object, v);
    // Runs through 0 to 3: index 2 gives 3, and 3 wraps to 0.
    const int32_t index = HERO_INT(v, "mi_WeaponIndex") >= 3 ? 0 : HERO_INT(v, "mi_WeaponIndex") + 1;
    MakeCurrent(g.pst_Object, v, Obj(v, "mo_ItemTable", static_cast<uint32_t>(index)), index);
}

void fn_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, int32_t index)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    MakeCurrent(g.pst_Object, v, AI_ActorCodeToObject(weapon), index);
}

// Gives the stored weapon index. A result of 0 can mean weapon 0 or a hero without variables.
void fn_iGetWeaponKind(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(hero);
    if (char* v = g.Vars())
        *out = HERO_INT(v, "mi_WeaponIndex");
}

// A source puts its set on; a null source takes the worn set off. kindToRemove matters only for
// taking off.
void fn_ApplyEquipmentSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t kindToRemove)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    OBJ_tdst_GameObject* extra = HeroCombat_pst_Object(EquipmentExtra);
    source = AI_ActorCodeToObject(source);
    if (!source)
    {
        // -1 removes whatever is worn; another value removes the set only when it equals the worn
        // kind, so a request for kind 2 leaves kind 3 on.
        if (kindToRemove != -1 && kindToRemove != HERO_INT(v, "mi_EquipmentKind"))
            return;
        for (uint32_t i = 0; i < 6; i++)
            AI_GRPSetBoneGroup(hero, HERO_INT(v, "mi_BoneIds", i), nullptr);
        AI_OBJShareGraphicObject(AI_ACTGetBone(hero, 22), nullptr);
        AI_OBJShareGraphicObject(AI_ACTGetBone(hero, 23), nullptr);
        Hero_Show(extra, false);
        // Without a set, the modifiers of all eight bones are disabled.
        for (int32_t b = 50; b <= 57; b++)
            if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(hero, b))
                AI_OBJDisableModifiers(bone, 0, -1, 1);
        return;
    }
    // The source's variables: one word of its own, six parts, the kind and
    // two visual sources.
    char* sv = SCR_pc_Vars(AI_ActorCodeToInstance(source));
    if (!sv)
        return;
    // References are 4 bytes wide and start at byte 4, so parts 0 to 5 lie at bytes 4 to 24. Index
    // 6 would be byte 28, which holds the kind; the visual sources are therefore 7 and 8, at bytes
    // 32 and 36.
    const auto part = [&](uint32_t i)
    { return AI_ActorCodeToObject(reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(sv + 4 + 4 * i)->Get()); };
    int32_t kind = 0;
    std::memcpy(&kind, sv + 28, sizeof kind);
    HERO_INT(v, "mi_EquipmentKind") = kind;
    for (uint32_t i = 0; i < 6; i++)
        AI_GRPSetBoneGroup(hero, HERO_INT(v, "mi_BoneIds", i), part(i));
    AI_OBJShareGraphicObject(AI_ACTGetBone(hero, 22), part(7));
    AI_OBJShareGraphicObject(AI_ACTGetBone(hero, 23), part(8));
    Hero_Show(extra, kind > 0);
    // Keeps the row inside the table; another kind leaves the bone modifiers as they were. For
    // kind 2, bones 52, 53 and 57 are enabled and the other five disabled.
    if (kind >= 0 && kind <= 4)
        for (int32_t b = 50; b <= 57; b++)
            if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(hero, b))
                AI_OBJDisableModifiers(bone, 0, -1, KindModifiers[kind][b - 50]);
    for (const char* name : EffectObjects)
        if (OBJ_tdst_GameObject* o = Obj(v, name))
            AI_OBJDisableModifiers(o, 23, 0, 1);
}

void fn_EmitSwordPointParticles(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    OBJ_tdst_GameObject* sword = v ? Obj(v, "mo_SwordObject") : nullptr;
    if (!sword)
        return;
    // In the sword's own frame, so the point follows the blade however it is turned.
    const MATH_tdst_Vector local = {-0.022f, -0.088f, 0.1f};
    MATH_tdst_Vector p;
    AI_MATHPointLocalToWorld(sword, &local, &p);
    for (uint32_t key : PointGenerators)
        if (OBJ_tdst_GameObject* generator = HeroCombat_pst_Object(key))
        {
            AI_OBJSetPos(generator, &p);
            // The call takes a changeable pointer; a fresh copy keeps p the same for the next
            // generator.
            MATH_tdst_Vector at = p;
            AI_OBJGeneratorAddElement(generator, &at, nullptr, nullptr, nullptr, nullptr);
        }
}

void fn_AttachToCarrier(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* carrier)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    carrier = AI_ActorCodeToObject(carrier);
    // A carrier needs extended flag 1 and must not have flag 16. Anything else, null included,
    // takes him off his present father, if he has one.
    if (carrier && AI_OBJTestExtFlagsA(carrier, 1) && !AI_OBJTestExtFlagsA(carrier, 16))
        Hero_SetFather(g.pst_Object, carrier);
    else if (Hero_pst_FatherIfChild(g.pst_Object))
        Hero_Detach(g.pst_Object);
}

void fn_bIsOnCarrier(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    // Asks for flag 1 alone, so flag 16 set on the father after attaching does not change the
    // answer.
    OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(g.pst_Object);
    *out = father && AI_OBJTestExtFlagsA(father, 1) ? 1 : 0;
}

void fn_SheatheSword(OBJ_tdst_GameObject* hero, int32_t i_Action)
{
    fn_PlaySheatheOverlay(hero, i_Action);
}

void fn_SpawnSwordSparkles(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    OBJ_tdst_GameObject* item = v ? Obj(v, "mo_PowerItem") : nullptr;
    if (!item)
        return;
    for (uint32_t key : PointGenerators)
        if (OBJ_tdst_GameObject* generator = HeroCombat_pst_Object(key))
        {
            // The element is placed at the power item, but unlike fn_EmitSwordPointParticles this
            // does not move the generators themselves.
            MATH_tdst_Vector at = HeroCombat_st_Pos(item);
            AI_OBJGeneratorAddElement(generator, &at, nullptr, nullptr, nullptr, nullptr);
        }
}

// Returns 1 if at least one message was sent. At most ten contacts are requested, and only objects
// carrying the push model are struck.
int32_t fn_bStrikeTouchedObjects(OBJ_tdst_GameObject* hero, int32_t filter, int32_t flag)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    hero = g.pst_Object;
    uint32_t touched[10] = {};
    const int32_t n = AI_COLGetReportObjects(hero, touched, 10, filter);
    // With flag set a single contact is not enough; two are needed before anything is struck.
    if (n < (flag ? 2 : 1))
        return 0;
    AI_tdst_Model* push = HeroCombat_pst_Model(PushModelKey);
    int32_t sent = 0;
    for (int32_t i = 0; i < n; i++)
    {
        // Contacts are reported as 32-bit addresses and are widened before use as pointers.
        OBJ_tdst_GameObject* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(touched[i]));
        if (!push || !AI_AIHasModel(o, push))
            continue;
        AI_tdst_Message m = {};
        m.i_Type = Hero_C_HurtType;
        m.i_Id = 788;
        m.f_ValueA = 1000.0f;
        m.pst_Sender = HeroCombat_pst_Object(Hero_C_Object);
        AI_MSGSend(o, &m);
        sent = 1;
    }
    return sent;
}

void fn_TransitionToCombat(OBJ_tdst_GameObject* hero, int32_t action)
{
    fn_TransitionToAttack(hero, action);
}

void fn_AttachToMovingSupport(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* support)
{
    fn_AttachToCarrier(hero, support);
}
