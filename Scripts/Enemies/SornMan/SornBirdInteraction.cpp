// The interaction answers of the SornBird (which also starts its reaction)
// and of the SornKomodo (which only keeps a flag).
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "SornManNeighbours.h"
#include "SornFlyerKeys.h"
#include "SornManPrivate.h"

namespace
{
// These are rows of SornFlyer_Vars under their older names: 56 is mb_RetrieveRequested, 176
// mi_Status, 312 mv_Pos and 360 mo_Pelvis. The assertion below checks for overlaps within a table
// but does not compare the two tables, so a moved offset has to be changed in both places.
constexpr SCR_tdst_Var Bird_Vars[] = {{"mi_RetrieveRequested", 56, SCR_C_Int},
                                      {"mi_BirdState", 176, SCR_C_Int},
                                      {"mv_RefPoint", 312, SCR_C_Vector},
                                      {"mo_Carried", 360, SCR_C_Object}};
constexpr SCR_tdst_Var Komodo_Vars[] = {{"mi_KomodoFlags", 80, SCR_C_Int}};
static_assert(!SCR_b_VarsOverlap(Bird_Vars) && !SCR_b_VarsOverlap(Komodo_Vars));

// Needs a local v that points to the bird's variables, and suits integer rows alone.
#define BIRD(name) SM_Ref<int32_t>(v, SCR_Var(Bird_Vars, name))
constexpr uint32_t BirdWallState = 0x6c0001cd;
constexpr int32_t BirdFrozenState = 8;
// Despite its name this is stored as the whole state word, just as BirdFrozenState is compared
// with the whole word. The values 4 and 8 match SornFlyer_C_StatusRetrieved and
// SornFlyer_C_StatusFrozen.
constexpr int32_t BirdRetrievedFlag = 4;
constexpr int32_t KomodoRetrieveRequested = 0x04;

// The carried object dissolves into the hero's power item.
void DissolveCarried(char* v)
{
    OBJ_tdst_GameObject* carried =
        AI_ActorCodeToObject(SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Bird_Vars, "mo_Carried")));
    // The object comes from offset 360, which the flyer's own code uses as the pelvis. A bird
    // without one is still retrieved, just without the dissolve.
    if (!carried)
        return;
    AI_MDFTextureDissolveTrigger(carried, 0, 0);
    char* hero = SM_pc_Vars(SM_pst_Ref(SM_C_RefHero));
    OBJ_tdst_GameObject* item =
        hero ? AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(hero, SCR_Var(Hero_Vars, "mo_PowerItem")))
             : nullptr;
    AI_MDFTextureDissolveSetObject(carried, 0, 0, item);
}

// Serves both retrieve interactions, which differ in the action and in the state they end in.
// Writing the state word drops a frozen state, so a later Frozen_Status question is answered with
// 0.
void Retrieved(OBJ_tdst_GameObject* bird, char* v, int32_t action, uint32_t state)
{
    BIRD("mi_BirdState") = BirdRetrievedFlag;
    AI_ACTSetAction(bird, action);
    DissolveCarried(v);
    fn_SornBirdLeaveGroup(bird);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(state));
}

void WallAttack(OBJ_tdst_GameObject* bird, char* v)
{
    AI_ACTSetAction(bird, 19);
    // The direction runs from the stored reference point to the hero and is worked out before the
    // bird is moved, so the placement below does not change it.
    const MATH_tdst_Vector ref = SM_Ref<MATH_tdst_Vector>(v, SCR_Var(Bird_Vars, "mv_RefPoint"));
    const MATH_tdst_Vector sight = SM_st_Sub(SM_st_Pos(SM_pst_Ref(SM_C_RefHero)), ref);
    // The ray starts 1 above the bird and reaches 49 below it. With the bird at height 10 and a
    // floor at 2, it runs from 11 down to -39, hits at 2 and the bird is placed at 3. Without a
    // hit the bird stays where it is.
    MATH_tdst_Vector origin = SM_st_Add(SM_st_Pos(bird), {0, 0, 1});
    MATH_tdst_Vector ray = {0, 0, -50};
    if (AI_COLRayCastVector(bird, &origin, &ray, -1, 0, 1, 1))
    {
        MATH_tdst_Vector hit = {0, 0, 0};
        AI_COLGetRayHitPoint(bird, &hit);
        const MATH_tdst_Vector placed = SM_st_Add(hit, {0, 0, 1});
        AI_OBJSetPos(bird, &placed);
    }
    const MATH_tdst_Vector up = {0, 0, 1};
    // A zero vector gives no direction to face, so the bird then keeps its orientation.
    if (!SM_b_IsZero(sight))
        AI_OBJSetSightAndUp(bird, &sight, &up);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(BirdWallState));
}
} // namespace

// Answers 1 when the interaction is accepted and 0 when it is unknown or the bird has no
// variables. Frozen_Status is a question and changes nothing.
int32_t fn_SornBirdAcceptInteraction(OBJ_tdst_GameObject* sornBird, int32_t interaction)
{
    SCR_tdst_ProcGuard guard(sornBird);
    char* v = guard ? guard.Vars() : nullptr;
    if (!v)
        return 0;
    OBJ_tdst_GameObject* bird = guard.pst_Object;
    switch (interaction)
    {
    case C_ActorInteraction_Counter:
        SM_Report("C_ActorInteraction_Counter", bird);
        fn_SornBirdCountered(bird);
        return 1;
    case C_ActorInteraction_WallingAttack:
        SM_Report("C_ActorInteraction_WallingAttack", bird);
        WallAttack(bird, v);
        return 1;
    case C_ActorInteraction_Retrieve:
        SM_Report("C_ActorInteraction_Retrieve", bird);
        Retrieved(bird, v, 15, Creature_C_Key_st_SornFlyer_Retrieved);
        return 1;
    // A request just leaves a mark for other code to read. Retrieve neither tests nor clears it,
    // and a cancel sets it back to 0.
    case C_ActorInteraction_Retrieve_Request:
        SM_Report("C_ActorInteraction_Retrieve_Request", bird);
        BIRD("mi_RetrieveRequested") = 1;
        return 1;
    case C_ActorInteraction_Retrieve_Cancel:
        SM_Report("C_ActorInteraction_Retrieve_Cancel", bird);
        BIRD("mi_RetrieveRequested") = 0;
        return 1;
    case C_ActorInteraction_Frozen_Status:
        SM_Report("C_ActorInteraction_Frozen_Status", bird);
        return BIRD("mi_BirdState") == BirdFrozenState ? 1 : 0;
    case C_ActorInteraction_RetrieveStanding:
        SM_Report("C_ActorInteraction_RetrieveStanding", bird);
        Retrieved(bird, v, 20, Creature_C_Key_st_SornFlyer_RetrievedStanding);
        return 1;
    // Accepted without any change; mi_RetrieveRequested keeps its value.
    case C_ActorInteraction_RetrieveStanding_Cancel:
        SM_Report("C_ActorInteraction_RetrieveStanding_Cancel", bird);
        return 1;
    default:
        return 0;
    }
}

int32_t fn_SornKomodoAcceptInteraction(OBJ_tdst_GameObject* sornKomodo, int32_t interaction)
{
    SCR_tdst_ProcGuard guard(sornKomodo);
    char* v = guard ? guard.Vars() : nullptr;
    if (!v)
        return 0;
    // A reference into the komodo's variables. The request is one bit of a shared word, so it is
    // set and cleared by mask and the other bits survive.
    int32_t& flags = SM_Ref<int32_t>(v, Komodo_Vars[0]);
    switch (interaction)
    {
    case C_ActorInteraction_Retrieve_Request:
        flags |= KomodoRetrieveRequested;
        return 1;
    case C_ActorInteraction_Retrieve_Cancel:
        flags &= ~KomodoRetrieveRequested;
        return 1;
    // Both are answered with 1 whatever the flags hold; unlike the bird, the komodo does not check
    // for a frozen state here.
    case C_ActorInteraction_Retrieve:
    case C_ActorInteraction_Frozen_Status:
        return 1;
    // Known interactions that the komodo refuses. They are listed apart from the default so that
    // they are not reported as unsupported.
    case C_ActorInteraction_Counter:
    case C_ActorInteraction_WallingAttack:
    case C_ActorInteraction_RetrieveStanding:
    case C_ActorInteraction_RetrieveStanding_Cancel:
        return 0;
    default:
        SM_Report("Interaction not supported", guard.pst_Object);
        return 0;
    }
}
