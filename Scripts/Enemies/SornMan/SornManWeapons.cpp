// A SornMan's weapons, one per weapon channel: run-time copies of the
// channel's template on the channel's bone, created, hidden and destroyed
// here, with their hit windows opened from the action items' flags, their
// trails, the particle generator fed on a deflection, and the small
// objects its body crushes.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "SornManActs.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cstdint>

namespace
{
// Manages up to three weapon copies, one per channel, through parallel arrays of template, bone,
// weapon and hit flag. fn_CreateWeapons fills the weapon slots, and the arming, disarming and
// trail methods pass over channels without one. fn_RemoveWeapons either hides the copies and keeps
// them in their slots or destroys them and empties the slots, and mb_WeaponsOut stays 1 until
// destruction has gone through. The crushing of touched objects shares the actor's hit strength
// but none of the weapon slots.
constexpr uint32_t Channels = 3;
constexpr int32_t Proceed = 1000;
constexpr float StaggerLieTime = 7.0f;
// The item flag that opens each channel's hit window: the playing item's
// flag byte for channels 0 and 1, the next item's first word for 2.
constexpr int32_t HitFlags[Channels] = {128, 64, 4096};
} // namespace

// Can be called again: a channel that still holds a weapon, a hidden one included, is passed over,
// while a channel whose bone or copy failed earlier is tried anew.
void fn_CreateWeapons(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_WeaponsOut") = 1;
    for (uint32_t i = 0; i < Channels; i++)
    {
        OBJ_tdst_GameObject* templ = SM_OBJ("mo_WeaponTemplates", i);
        if (!templ || SM_OBJ("mo_Weapons", i))
            continue;
        OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, SM_INT("mi_WeaponBones", i));
        // The weapon is placed and parented from its bone: without the bone
        // the channel gets no weapon.
        if (!bone)
        {
            SM_Report("Shape Channel is not set", self);
            continue;
        }
        MATH_tdst_Vector pos = SM_st_Pos(bone);
        OBJ_tdst_GameObject* w = AI_OBJCreateCopy(templ, &pos, SM_OBJ("mo_Self"));
        if (!w)
            continue;
        AI_OBJSetPos(w, &pos);
        // The zone's previous position is set as well, so the new weapon does not appear to have
        // moved here from somewhere else.
        AI_COLSetZonePrevPosition(w, &pos);
        AI_OBJSetWorldFromObject(w, SM_OBJ("mo_Self"));
        AI_OBJMoveToDefaultWorld(w);
        MATH_tdst_Vector axis{}, up{};
        AI_OBJGetHorizontal(bone, &axis);
        AI_OBJGetUp(bone, &up);
        // The bone's horizontal axis becomes the weapon's sight. The orientation is set in the
        // world before the weapon is attached to the bone.
        AI_OBJSetSightAndUp(w, &axis, &up);
        AI_OBJSetFather(w, bone);
        AI_COLActivateZones(w, 0, 8);
        AI_OBJSetHidden(w, 0);
        if (SM_INT("mb_WeaponTrails"))
            AI_MDFEnableTrails(w, 0, 0);
        SM_OBJ("mo_Weapons", i) = w;
    }
}

// Hiding leaves mb_WeaponsOut at 1, so a later call can still destroy the hidden weapons. Both
// ways close the hit flag of the channel.
void fn_RemoveWeapons(OBJ_tdst_GameObject* sornMan, int32_t destroy)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_WeaponsOut") != 1)
        return;
    for (uint32_t i = 0; i < Channels; i++)
    {
        OBJ_tdst_GameObject* w = SM_OBJ("mo_Weapons", i);
        if (!w)
            continue;
        if (!destroy)
        {
            SM_Report("Hide Weapon", self);
            AI_OBJSetHidden(w, 1);
        }
        else
        {
            SM_Report("Destroy Weapon", self);
            AI_OBJSetFather(w, nullptr);
            // If the destruction does not report Proceed, the method stops with this slot and
            // mb_WeaponsOut untouched, so the next call comes back to this weapon.
            if (AI_OBJDestroy(w) != Proceed)
                return;
            SM_OBJ("mo_Weapons", i) = nullptr;
        }
        SM_INT("mb_WeaponHitFlags", i) = 0;
    }
    if (destroy)
        SM_INT("mb_WeaponsOut") = 0;
}

// Opens windows but does not close them; that is left to fn_DisarmWeaponHits and fn_RemoveWeapons.
// Current item flags of 192 open channels 0 and 1 together (128 + 64), while channel 2 needs 4096
// in the next item's flags.
void SM_ArmWeaponHits(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t current = AI_ACTGetCurrentItemFlags(self);
    const int32_t next = AI_ACTGetNextItemFlags(self);
    for (uint32_t i = 0; i < Channels; i++)
    {
        const int32_t flags = i < 2 ? current : next;
        if (SM_OBJ("mo_Weapons", i) && (flags & HitFlags[i]))
            SM_INT("mb_WeaponHitFlags", i) = 1;
    }
}

void fn_ArmWeaponHits(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ArmWeaponHits(self, v);
}

void fn_DisarmWeaponHits(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    for (uint32_t i = 0; i < Channels; i++)
        if (SM_OBJ("mo_Weapons", i))
            SM_INT("mb_WeaponHitFlags", i) = 0;
}

void fn_SetWeaponTrails(OBJ_tdst_GameObject* sornMan, int32_t on)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_WeaponTrails") || !SM_INT("mb_WeaponsOut"))
        return;
    // A value other than 1 counts as off. Modes 1 and 2 are the same two that messages 224 and 225
    // choose for a single bone.
    for (uint32_t i = 0; i < Channels; i++)
        if (SM_OBJ("mo_Weapons", i))
            fn_SetWeaponGlowMode(self, static_cast<int32_t>(i), on == 1 ? 1 : 2);
}

// Returns the first channel on the bone, or -1 after a report, so callers must check the result
// before using it as an index.
int32_t fn_iGetWeaponChannel(OBJ_tdst_GameObject* sornMan, int32_t bone)
{
    SM_ENTER(sornMan, -1);
    for (uint32_t i = 0; i < Channels; i++)
        if (SM_INT("mi_WeaponBones", i) == bone)
            return static_cast<int32_t>(i);
    SM_Report("AI Error: Enemy is trying to use a invalid Weapon channel", self);
    return -1;
}

void fn_FeedEffectGenerator(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* generator = SM_OBJ("mo_EffectGenerator");
    if (!generator)
        return;
    // The point is one sight vector ahead and 1 up: from (2, 3, 0) with sight (0, 1, 0) it is (2,
    // 4, 1). The axes passed on are the world's, not the actor's.
    MATH_tdst_Vector at = SM_st_Add(SM_st_Add(SM_VEC("mv_Position"), SM_VEC("mv_Sight")), {0, 0, 1});
    MATH_tdst_Vector x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    AI_OBJGeneratorAddElement(generator, &at, &x, &y, &z, nullptr);
}

// The result tells whether something was touched, not whether it was crushed: it is 1 even if no
// object had the crushable model.
int32_t fn_bCrushTouchingObjects(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* reference)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* ref = AI_ActorCodeToObject(reference);
    if (!ref)
        return 0;
    // The collector writes as many as it finds (up to its own capacity);
    // the first 25 are handled.
    uint32_t objects[SornMan_C_CollectCapacity] = {};
    int32_t n = AI_COLCollectObjects(ref, objects, 0, 2, -1, 0, 0);
    if (n <= 0)
        return 0;
    // Exactly 25 objects are reported too, although none is dropped then.
    if (n >= SornMan_C_MaxContacts)
    {
        SM_Report("AI Error: Too many body collision for the AI", self);
        n = SornMan_C_MaxContacts;
    }
    const MATH_tdst_Vector zero = {0, 0, 0};
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(objects[i]));
        if (o && SM_b_HasModel(o, SornMan_C_CrushModel))
            fn_SendHitMessage(self, o, 0, 2, 5, 4, 2, SM_INT("mi_HitStrength"), 9999.0f, &zero, 0.0f);
    }
    return 1;
}

void fn_SetStaggerLieTime(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_StaggerLieTime") = StaggerLieTime;
}

void fn_ClearStrikeTargets(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    // Null marks a free entry for Keep. The 5 must match TargetsSize in the weapon hit code, or
    // old targets would stay in the list.
    for (uint32_t i = 0; i < 5; i++)
        SM_OBJ("mo_StrikeTargets", i) = nullptr;
}
