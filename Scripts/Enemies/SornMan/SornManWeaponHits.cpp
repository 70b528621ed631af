// The contact of a SornMan's weapon turned into hits: the objects its
// blade meets in front of it, the strike's lists of those already met, the
// sparks where the blade touches scenery, and per object met whether the
// blow lands or is deflected.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "CombatManager.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cstdint>

namespace
{
// Finds what a weapon touches and decides what comes of it. fn_CheckWeaponZoneHits collects
// contacts along the weapon's zone box, filters them and hands the rest to fn_ProcessWeaponHit,
// which sends the hit and picks the sound and the follow-up action. mo_StrikeTargets is cleared at
// the end of a check with contacts, while mo_StrikeHistory outlasts the check, so an object
// recorded there is not struck again in later ones. When the weapon meets no zones, the check
// looks for scenery near a point on the blade and feeds the spark generator instead.
constexpr uint32_t HistorySize = 10;
constexpr uint32_t TargetsSize = 5;
// The cosine of about 20 degrees.
constexpr float ConeCosine = 0.9396929f;
constexpr int32_t DeflectAction = 92;
constexpr uint32_t LandedSound = 0xf0030040;
constexpr int32_t HitSoundGroup = 2;
constexpr int32_t SparkRadiusFlag = 32;

// The collectors write objects as 32-bit words, which are widened to pointers here.
OBJ_tdst_GameObject* ObjectOf(uint32_t word)
{
    return reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(word));
}

// A null object would match an empty entry, so callers must rule out null first.
bool Holds(char* v, const char* list, uint32_t size, OBJ_tdst_GameObject* o)
{
    for (uint32_t i = 0; i < size; i++)
        if (SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SornMan_Vars, list), i).Get() == o)
            return true;
    return false;
}

// Puts the object into the first empty entry; false when the list is full.
bool Keep(char* v, const char* list, uint32_t size, OBJ_tdst_GameObject* o)
{
    // Duplicates are not looked for here; the callers ask Holds before they keep an object.
    for (uint32_t i = 0; i < size; i++)
    {
        Ptr32<OBJ_tdst_GameObject>& e = SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SornMan_Vars, list), i);
        if (!e)
        {
            e = o;
            return true;
        }
    }
    return false;
}

bool IsCompanion(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    return companion && AI_ActorCodeToObject(o) == companion;
}
} // namespace

// Kind 1 and kinds above 3 take the default pair. For the companion, kinds 0 and 3 share one
// sound; for others they differ.
uint32_t SornMan_ul_HitSound(int32_t kind, bool companion)
{
    switch (kind)
    {
    case 0:
        return companion ? 0xf0120014 : 0xf0030024;
    case 2:
        return companion ? 0xf0120016 : 0xf0030025;
    case 3:
        return companion ? 0xf0120014 : 0xf0030041;
    default:
        return companion ? 0xf0120015 : 0xf0030024;
    }
}

void fn_PlayHitSound(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* struck, int32_t kind)
{
    SM_ENTER(sornMan, );
    static_cast<void>(v);
    AI_SNDPlay(self, HitSoundGroup, static_cast<int32_t>(SornMan_ul_HitSound(kind, IsCompanion(struck))));
}

// Returns 1 as soon as the segment met a zone, even if the filters then dropped every contact, and
// 0 otherwise, sparks included. The local point is given along the weapon's own axes and is read
// for the sparks alone.
int32_t fn_CheckWeaponZoneHits(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* weapon,
                               const MATH_tdst_Vector* localPoint)
{
    SM_ENTER(sornMan, 0);
    weapon = AI_ActorCodeToObject(weapon);
    if (!weapon)
        return 0;
    // Both bits of 0x30 must be set to widen the test. A limit of 0 then accepts what lies in the
    // half-plane ahead, but not what is exactly to the side, because the test below rejects
    // equality.
    const float cone = (AI_ACTGetNextItemFlags(self) & 0x30) == 0x30 ? 0.0f : ConeCosine;
    MATH_tdst_Vector lo{}, hi{};
    AI_COLGetZoneBoxMin(weapon, 3, &lo);
    AI_COLGetZoneBoxMax(weapon, 3, &hi);
    uint32_t met[SornMan_C_MaxContacts] = {};
    const int32_t n = AI_COLCollectZonesOnSegment(weapon, met, SornMan_C_MaxContacts, &lo, &hi, 2, 3, 0, 1);
    if (n > 0)
    {
        OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
        const MATH_tdst_Vector pos = SM_VEC("mv_Position");
        // The collector's result is bounded to the array before it is used as a loop limit.
        const int32_t count = n < SornMan_C_MaxContacts ? n : SornMan_C_MaxContacts;
        for (int32_t i = 0; i < count; i++)
        {
            OBJ_tdst_GameObject* o = ObjectOf(met[i]);
            if (!o)
                continue;
            const MATH_tdst_Vector d = SM_st_Flat(SM_st_Sub(SM_st_Pos(o), pos));
            // An object at the actor's own flat position gives no direction to compare with the
            // sight, so it is skipped along with the actor itself and objects already in the
            // history.
            if (SM_b_IsZero(d) || SM_f_Dot(d, SM_VEC("mv_Sight")) <= cone || o == SM_OBJ("mo_Self").Get() ||
                Holds(v, "mo_StrikeHistory", HistorySize, o))
                continue;
            const int32_t value = AI_COLGetZoneValue(o, 2) & 0xff;
            if (value == 4 || value == 8)
                continue;
            // Objects of value 64 get their hit message here and bypass both lists, so one that
            // stays in contact is sent another on the next check.
            if (value == 64)
            {
                const MATH_tdst_Vector zero = {0, 0, 0};
                fn_SendHitMessage(self, o, 0, 2, 5, 4, 2, SM_INT("mi_HitStrength"), 9999.0f, &zero, 0.0f);
                continue;
            }
            if (fn_iGetActorReactionCode(manager, o) == 2)
                continue;
            // With a teleport delay of 0, an object not on the other side is spared while it has
            // fewer than 10 life points: 9 is skipped, 10 goes on.
            if (SM_FLOAT("mf_TeleportDelay") == 0.0f && !fn_bIsOtherSide(manager, SM_INT("mi_AllyZone"), o) &&
                fn_iGetActorLifePoints(manager, o) < 10)
                continue;
            // One object can be collected more than once. This list stops the second contact even
            // when the history is full; if this list itself is full, the object is reported and
            // still processed.
            if (Holds(v, "mo_StrikeTargets", TargetsSize, o))
                continue;
            if (!Keep(v, "mo_StrikeTargets", TargetsSize, o))
                SM_Report("Array our of bound", self);
            fn_ProcessWeaponHit(self, o);
        }
        fn_ClearStrikeTargets(self);
        return 1;
    }
    OBJ_tdst_GameObject* generator = SM_OBJ("mo_EffectGenerator");
    if (!generator)
        return 0;
    MATH_tdst_Vector x{}, y{}, z{};
    AI_OBJGetHorizontal(weapon, &x);
    AI_OBJGetSight(weapon, &y);
    AI_OBJGetUp(weapon, &z);
    // Turns the local point into a world point: (0, 0.8, 0) lies 0.8 along the weapon's sight from
    // its position.
    MATH_tdst_Vector w = SM_st_Add(SM_st_Pos(weapon), SM_st_Add(SM_st_Add(SM_st_Scale(x, localPoint->x),
                                                                          SM_st_Scale(y, localPoint->y)),
                                                                SM_st_Scale(z, localPoint->z)));
    const int32_t flags = AI_COLGetZoneFlags(self);
    // The flag is added to the actor for this one query and its old flags are put back right
    // after, so later collision work does not see it.
    AI_COLSetZoneFlags(self, flags | SparkRadiusFlag);
    uint32_t touched[10] = {};
    const int32_t t = AI_COLCollectObjectsNearColMaps(self, touched, &w, 0.1f, 0, 0, 0, 0, 10);
    AI_COLSetZoneFlags(self, flags);
    for (int32_t i = 0; i < t && i < 10; i++)
    {
        OBJ_tdst_GameObject* o = ObjectOf(touched[i]);
        if (!o || o == SM_OBJ("mo_Self").Get() || o == weapon || o == SM_pst_Target(v))
            continue;
        MATH_tdst_Vector sight = SM_st_Sight(weapon);
        AI_OBJGeneratorAddElement(generator, &w, &sight, nullptr, nullptr, nullptr);
    }
    return 0;
}

// The hit message goes out once per object in the history, whether or not the blow lands. Landing
// decides just the sound, the recorded category and the follow-up action.
void fn_ProcessWeaponHit(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* o)
{
    SM_ENTER(sornMan, );
    if (!o)
        return;
    OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
    fn_SetHeroAttackTime(manager, o);
    const bool lands = SM_INT("mb_HitAnySide") == 1 || fn_bIsOtherSide(manager, SM_INT("mi_AllyZone"), o);
    if (!Holds(v, "mo_StrikeHistory", HistorySize, o))
    {
        // A full history is reported but does not hold back the hit; the object is then unknown to
        // later checks and can be struck again.
        if (!Keep(v, "mo_StrikeHistory", HistorySize, o))
            SM_Report("ZDE history is out of bound. Need to use a bigger array", self);
        fn_SendStrikeHit(self, o);
    }
    if (!lands)
        return;
    const int32_t category = fn_iGetActorCombatCategory(manager, o);
    // Goes into the first entry, where CameraShake looks for category 70.
    SM_INT("mi_StruckCategories") = category;
    const int32_t next = AI_ACTGetNextItemFlags(self);
    const bool hard = category == 70 || category == 230 || category == 512;
    // A hard category deflects the blow unless the next item carries a bit of 0xc00. An actor
    // already in the deflect action does not start it again and goes on as if the blow had landed.
    if (AI_ACTGetCurrentAction(self) != DeflectAction && hard && !(next & 0xc00))
    {
        // The sound kind sits in bits 7 to 9 of the item flags: 0x180 gives 3.
        const int32_t k = (next >> 7) & 7;
        fn_PlayHitSound(self, o, k);
        AI_SNDPlay(self, HitSoundGroup, static_cast<int32_t>(SornMan_ul_HitSound(k, IsCompanion(o))));
        fn_DisarmWeaponHits(self);
        fn_SetWeaponTrails(self, 0);
        fn_FeedEffectGenerator(self);
        fn_SetCombatAction(self, DeflectAction);
        fn_ScheduleStanceSwitch(self);
        return;
    }
    AI_SNDPlay(self, HitSoundGroup, static_cast<int32_t>(LandedSound));
    // The low 16 bits of the behaviour word select the follow-up action, and -1 means there is
    // none.
    const int32_t follow = fn_iGetAttackLimit(self, SM_INT("mi_BehaviorWord") & 0xffff);
    if (follow != -1)
    {
        fn_DisarmWeaponHits(self);
        fn_SetCombatAction(self, follow);
    }
}
