// The places an attacking flyer flies to near the hero: its spawn group's,
// fixed offsets by what the hero does, or the Combat_Manager's slot.
#include "AIfunctions_math.h"
#include "CombatManager.h"
#include "SornFlyerPrivate.h"
#include "SpawnGroupVars.h"

namespace
{
// Both macros expect a local g holding the group's variables, as the FL_ macros expect v.
#define GRP_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(g, SCR_Var(SpawnGroup_Vars, name) __VA_OPT__(, ) __VA_ARGS__)
#define GRP_VEC(name) SM_Ref<MATH_tdst_Vector>(g, SCR_Var(SpawnGroup_Vars, name))

// The first place from the anchor that is free or already the actor's:
// the actor takes it. Zero when none.
MATH_tdst_Vector Claim(char* g, OBJ_tdst_GameObject* actor, MATH_tdst_Vector offset, float step, int32_t places)
{
    const MATH_tdst_Vector anchor = SM_st_Pos(GRP_OBJ("mo_Anchor"));
    // The actor and each owner are turned into objects before they are compared, so the match is
    // by object and not by stored value.
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(actor);
    for (int32_t i = 0; i < places && i < SpawnGroup_C_Places; i++)
    {
        // A reference into the group's variables, so the assignment below records the claim for
        // later calls.
        Ptr32<OBJ_tdst_GameObject>& owner = GRP_OBJ("mo_PlaceOwners", static_cast<uint32_t>(i));
        if (!owner)
            owner = actor;
        if (AI_ActorCodeToObject(owner) == who)
            return SM_st_Add(anchor, offset);
        MATH_tdst_Vector axis = {0, 0, 1};
        MATH_tdst_Vector turned = offset;
        // Turns the offset about the vertical, so height and distance stay the same. With a step
        // of 0.785398 the places lie 0, 45 and 90 degrees from the first.
        AI_MATHVecRotateAxis(&offset, &axis, step, &turned);
        offset = turned;
    }
    return {0, 0, 0};
}
} // namespace

void fn_GetGroupPlace(OBJ_tdst_GameObject* group, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor)
{
    *out = {0, 0, 0};
    SCR_tdst_ProcGuard guard(group);
    char* g = guard.Vars();
    if (!g)
        return;
    const MATH_tdst_Vector d = GRP_VEC("mv_PlaceDir");
    // Without a direction there is no place, and the caller gets zero.
    if (SM_b_IsZero(d))
        return;
    *out = Claim(g, actor, SM_st_Add(SM_st_Scale(d, 4.0f), {0, 0, 2.0f}), 0.0f, 1);
}

// The hero's class chooses the layout: three places from behind the anchor for 7, 8 and 9, four at
// quarter turns starting in front for 15, otherwise the single place along mv_PlaceDir. All
// layouts use the same owner slots, so a flyer's slot moves with the class. mo_Anchor must be set.
void fn_GetGroupPlaceByHeroClass(OBJ_tdst_GameObject* group, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor)
{
    *out = {0, 0, 0};
    SCR_tdst_ProcGuard guard(group);
    char* g = guard.Vars();
    if (!g)
        return;
    const MATH_tdst_Vector s = SM_st_Sight(GRP_OBJ("mo_Anchor"));
    const MATH_tdst_Vector d = GRP_VEC("mv_PlaceDir");
    const int32_t c = FL_i_HeroClass();
    if (c == 7 || c == 8)
        *out = Claim(g, actor, SM_st_Add(SM_st_Scale(s, -4.0f), {0, 0, 0.8f}), 0.785398f, 3);
    else if (c == 9)
        *out = Claim(g, actor, SM_st_Add(SM_st_Scale(s, -4.0f), {0, 0, 1.5f}), 0.785398f, 3);
    else if (c == 15)
        *out = Claim(g, actor, SM_st_Add(SM_st_Scale(s, 4.0f), {0, 0, 1.2f}), 1.570796f, 4);
    else if (!SM_b_IsZero(d))
        *out = Claim(g, actor, SM_st_Add(SM_st_Scale(d, 4.0f), {0, 0, 1.5f}), 0.0f, 1);
}

void fn_SornFlyerGetAttackPlace(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out)
{
    *out = {0, 0, 0};
    FL_ENTER(flyer, );
    if (OBJ_tdst_GameObject* group = FL_OBJ("mo_PlaceGroup"))
    {
        MATH_tdst_Vector place = {0, 0, 0};
        fn_GetGroupPlaceByHeroClass(group, &place, self);
        // Stored even when it is zero; the fallbacks below write only *out.
        FL_VEC("mv_FlyTarget") = place;
        if (!SM_b_IsZero(place))
        {
            *out = place;
            return;
        }
    }
    const MATH_tdst_Vector h = FL_st_HeroPos();
    const MATH_tdst_Vector s = FL_st_HeroSight();
    const int32_t c = FL_i_HeroClass();
    // The fallback offsets are measured from the hero and claim no slot, so several flyers can get
    // the same point.
    if (c == 7 || c == 8)
        *out = SM_st_Add(SM_st_Sub(h, SM_st_Scale(s, 4.0f)), {0, 0, 1.0f});
    else if (c == 9)
        *out = SM_st_Add(SM_st_Sub(h, SM_st_Scale(s, 4.0f)), {0, 0, 1.5f});
    else if (c == 15)
        *out = SM_st_Add(SM_st_Add(h, SM_st_Scale(s, 4.0f)), {0, 0, 1.5f});
    else
    {
        OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
        // The marker query names neither hero nor flyer, so it depends on the search made just
        // before it.
        fn_FindFormationSlot(manager, SM_pst_Ref(SM_C_RefHero), self, 63);
        MATH_tdst_Vector a = {0, 0, 0}, b = {0, 0, 0};
        fn_GetChosenMarkerPos(manager, &a);
        fn_GetChosenMarkerPos(manager, &b);
        MATH_tdst_Vector p = SM_b_IsZero(a) || SM_b_IsZero(b) ? SM_st_Add(h, SM_st_Scale(s, 5.0f))
                                                              : SM_st_Scale(SM_st_Add(a, b), 0.5f);
        // Pushes the point 4 further from the hero. With the hero at the origin, sight (1, 0, 0)
        // and no marker, p goes from (5, 0, 0) to (9, 0, 0), and the result is (9, 0, 3.5).
        p = SM_st_Add(p, SM_st_Scale(SM_st_Normalised(SM_st_Sub(p, h)), 4.0f));
        *out = SM_st_Add(p, {0, 0, 3.5f});
    }
}
