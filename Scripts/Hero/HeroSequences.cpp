// Sequence messages bracket the scripted sequences and cinematics: a start
// takes the pad from the hero and parks him, the end of the outermost
// sequence gives it back with the counters the sequence asks for.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Handles the hero's save and sequence messages, and supplies the routine that runs while a
// sequence holds him. A start message takes control away, raises mi_SequenceDepth, applies the
// start flags and puts track 2 on that routine, which stops him again on each run. An end message
// lowers the depth, and the closing steps run only once it is down to zero. The message's
// parameter then decides how much is given back before he goes on to movement or combat. The start
// and end flags are read from the hero's variables, so they must be set before the message is
// handled.
enum : int32_t
{
    SaveState = 1,
    SequenceStart = 2,
    SequenceEnd = 3,
    SequenceNote = 5,
    SequenceClass = 17,
    SequenceState = 1700,
    HoldClass = 25,
};

// Flags of mi_SequenceStartFlags and mi_SequenceEndFlags.
enum : int32_t
{
    NoPowerItem = 1 << 0,
    NoWeapon = 1 << 1,
    ResetCharges = 1 << 2,
    SwordOnBack = 1 << 3,
    FullLife = 1 << 4,
    FullPower = 1 << 5,
    EquipFirstItem = 0x40,
    NoPower = 1 << 7,
};

constexpr MATH_tdst_Vector Zero = {0, 0, 0};

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_PowerItemGlow}};
AI_tdst_Function* g_Sequence = nullptr;
uint32_t g_ul_ResolvedLoad = 0;

// Looks the routine up again when Hero_b_RefreshRefs returns true or none is cached yet, so a
// lookup that gave null is tried again on the next message.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad) && g_Sequence)
        return;
    g_Sequence = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Sequence);
}

void Still(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector zero = Zero;
    AI_DYNSetSpeed(hero, &zero);
    AI_DYNSetForce(hero, &zero);
}

// Bits 0 and 1 take the power item and the weapon away (or give them back).
void ItemsByFlags(char* v, int32_t flags)
{
    // A clear bit only sets the variable back to 1; nothing is shown again here.
    HERO_INT(v, "mi_HasPowerItem") = (flags & NoPowerItem) ? 0 : 1;
    if (flags & NoPowerItem)
        Hero_Show(AI_ActorCodeToObject(HERO_OBJ(v, "mo_PowerItem")), false);
    if (!HERO_INT(v, "mi_HasPowerItem"))
        Hero_Show(g_Refs[0].pst_Object, false);
    HERO_INT(v, "mi_HasWeapon") = (flags & NoWeapon) ? 0 : 1;
    if (flags & NoWeapon)
        Hero_Show(AI_ActorCodeToObject(HERO_OBJ(v, "mo_Weapon")), false);
}

void Start(OBJ_tdst_GameObject* hero, char* v, int32_t param)
{
    fn_SetPlayerControl(hero, 0);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_ResetControlState(hero);
    // Parameter 1 stops here: control is off and the power state ended, but the depth is not
    // raised and the hero is not parked on the sequence routine.
    if (param == 1)
    {
        fn_EndPowerState(hero, 1);
        return;
    }
    fn_EndPowerState(hero, 0);
    SetupZde(hero, 0);
    HERO_INT(v, "mi_SequenceDepth") += 1;
    AI_COLActivateZones(hero, 0, Hero_C_BlendZoneMask);
    Still(hero);
    // Must be tested before mi_BehaviourClass is overwritten below, or the held object would no
    // longer be noticed.
    if (HERO_INT(v, "mi_BehaviourClass") == HoldClass)
        Hero_LetGoOfHeldObject(hero, v);
    const int32_t flags = HERO_INT(v, "mi_SequenceStartFlags");
    // Equipping comes before ItemsByFlags, so mi_HasWeapon ends up as the NoWeapon bit says,
    // whatever was equipped.
    if (flags & EquipFirstItem)
        fn_EquipWeapon(hero, AI_ActorCodeToObject(HERO_OBJ(v, "mo_ItemTable", 0)), 0);
    ItemsByFlags(v, flags);
    if (flags & SwordOnBack)
        fn_SnapSword(hero, 0, 3);
    HERO_INT(v, "mi_HandedOver") = HERO_INT(v, "mi_Settled") = 0;
    if (AI_ACTGetCurrentAction(hero) != 0)
        AI_ACTSetAction(hero, 1);
    fn_SetReferenceBlendMode(hero, 0, -1.0f, 0);
    HERO_INT(v, "mi_BehaviourClass") = SequenceClass;
    HERO_INT(v, "mi_State") = SequenceState;
    AI_AITrackSet(2, g_Sequence);
}

// False while an outer sequence stays open.
bool End(OBJ_tdst_GameObject* hero, char* v, int32_t param)
{
    int32_t& depth = HERO_INT(v, "mi_SequenceDepth");
    // The depth stops at zero, so an end without a counted start still runs the closing steps.
    // From depth 2, the first end leaves 1 and returns false, and the second reaches 0 and carries
    // on.
    if (depth > 0)
        depth -= 1;
    if (depth > 0)
        return false;
    if (HERO_INT(v, "mi_SwordInHand"))
        HERO_FLOAT(v, "mt_EdgeMoveStart") = AI_TIMEGetTime();
    HERO_INT(v, "mi_StandUpClearB") = HERO_INT(v, "mi_StandUpClearC") = HERO_INT(v, "mi_StandUpClearA") = 0;
    HERO_FLOAT(v, "mf_EdgeMoveHeadStart") = 10.0f;
    // Bit 1 closes the sequence without returning control. Bit 0 returns control but leaves items,
    // counters and movement alone. Bit 1 is tested first, so 3 acts like 2.
    if (param & 2)
        return true;
    fn_SetPlayerControl(hero, 1);
    if (param & 1)
        return true;
    Ptr32<OBJ_tdst_GameObject>& appearance = HERO_OBJ(v, "mo_PendingAppearance");
    if (OBJ_tdst_GameObject* set = AI_ActorCodeToObject(appearance))
        fn_ApplyAppearanceSet(hero, set);
    // Cleared so that a pending appearance is applied by one end only.
    appearance = nullptr;

    const int32_t flags = HERO_INT(v, "mi_SequenceEndFlags");
    ItemsByFlags(v, flags);
    // The order of these tests matters when flags are combined. ResetCharges with FullPower gives
    // 4 charges, since the 3 set here is replaced by the new tank count; NoPower comes last and
    // brings charges and units to 0 whatever the others set.
    if (flags & ResetCharges)
    {
        HERO_INT(v, "mi_RewindCharges") = 3;
        HERO_INT(v, "mi_PowerTanks") = 4;
    }
    if (flags & FullLife)
        HERO_INT(v, "mi_LifePoints") = HERO_INT(v, "mi_MaxLifePoints");
    if (flags & FullPower)
    {
        HERO_INT(v, "mi_RewindCharges") = HERO_INT(v, "mi_PowerTanks");
        HERO_INT(v, "mi_PowerUnits") = HERO_INT(v, "mi_PowerUnitsMax");
    }
    if (flags & NoPower)
        HERO_INT(v, "mi_RewindCharges") = HERO_INT(v, "mi_PowerUnits") = 0;

    // The start made this call with the two masks the other way round.
    AI_COLActivateZones(hero, Hero_C_BlendZoneMask, 0);
    // Still zeroed the force on each run of the sequence, so the downward pull has to be put back
    // before he moves.
    MATH_tdst_Vector gravity = {0, 0, -25.0f};
    AI_DYNSetForce(hero, &gravity);
    fn_SetReferenceBlendMode(hero, 1, 1.0f, 0);
    int32_t& mode = HERO_INT(v, "mi_SequenceEndMode");
    if (mode == 2)
        fn_TransitionToCombat(hero, 450);
    else
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
    // Reset through the reference, so a later end goes to movement unless mode 2 is asked for
    // again.
    mode = 0;
    return true;
}
} // namespace

void fn_bProcessSequenceMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Comes before the switch because Start hands g_Sequence to the track.
    Resolve();
    switch (message->i_Id)
    {
    case SaveState:
        fn_SaveHeroState(g.pst_Object);
        *handled = 1;
        break;
    case SequenceStart:
        Start(g.pst_Object, v, message->i_Param);
        *handled = 1;
        break;
    // An end that only closes an inner sequence is reported as not handled.
    case SequenceEnd:
        *handled = End(g.pst_Object, v, message->i_Param) ? 1 : 0;
        break;
    case SequenceNote:
        *handled = 1;
        break;
    default:
        break;
    }
}

// While a sequence plays the hero stands where it parked him; the
// sequence's end moves him on.
int32_t Varek_Sequence()
{
    // Repeated on each run, so speed or force picked up in between does not carry him off.
    if (OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject)
        Still(hero);
    return 1000;
}
