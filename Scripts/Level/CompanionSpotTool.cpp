// The companion placement tool (CompanionPlacementTool, also called
// CompanionSpotSelector): while
// enabled by the level data, the pad steps the companion through nine
// spots with the hero hidden and carried on her position; action 0 sends
// her into the spot's errand. Disabled, it only places her at its spot
// when it starts. fn_PlaceCompanion is also called fn_PlaceCompanionAtSpot,
// fn_PlaceCompanionAndSend fn_SendCompanionToSpot, and the companion's
// reset fn_ResetCompanion is her fn_ResetToDefaultState.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "CompanionProcs.h"
#include "HeroProcs.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr uint32_t HiddenObjects[] = {0x130033fd, 0x057cc800, 0x3f000e2f, 0x2e010f40};
constexpr uint32_t HeroKey = 0xcc000431;
constexpr int32_t FirstInteractionSpot = 3, LastInteractionSpot = 6;
constexpr int32_t Spots = LEV_C_PlacementSpots;

const SCR_tdst_Var& V(std::string_view name)
{
    return SCR_Var(CompanionPlacementTool_Vars, name);
}
OBJ_tdst_GameObject* Obj(OBJ_tdst_GameObject* self, std::string_view name, uint32_t i = 0)
{
    const auto* p = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, V(name), i);
    return p ? AI_ActorCodeToObject(p->Get()) : nullptr;
}
bool ValidSpot(int32_t i)
{
    return i >= 0 && i < Spots;
}
} // namespace

// Reset, put on the spot's place and turned to +x.
void fn_PlaceCompanion(OBJ_tdst_GameObject* object, int32_t index)
{
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* companion = Obj(guard.pst_Object, "mo_Companion");
    if (!companion || !ValidSpot(index))
        return;
    fn_CancelAllInteractions(companion, 0);
    fn_ResetToDefaultState(companion);
    fn_TeleportToObject(companion, Obj(guard.pst_Object, "mo_SpotPlaceAndTarget", 2 * index));
    constexpr MATH_tdst_Vector PlusX{1.0f, 0.0f, 0.0f};
    AI_OBJSetSight(companion, &PlusX);
}

// Placed, then led to the spot's interaction target (spots 3-6) or sent
// to its walk target.
void fn_PlaceCompanionAndSend(OBJ_tdst_GameObject* object, int32_t index)
{
    fn_PlaceCompanion(object, index);
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* companion = Obj(guard.pst_Object, "mo_Companion");
    if (!companion || !ValidSpot(index))
        return;
    if (index >= FirstInteractionSpot && index <= LastInteractionSpot)
        fn_GoToInteractionObject(companion,
                                 Obj(guard.pst_Object, "mo_InteractionTargets", index - FirstInteractionSpot));
    else
        fn_GoToObject(companion, Obj(guard.pst_Object, "mo_SpotPlaceAndTarget", 2 * index + 1));
}

int32_t CompanionPlacementTool_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    auto* hero = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, V("mo_Hero"));
    auto* companion = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, V("mo_Companion"));
    const int32_t* index = GameFlow_pObjectVar<int32_t>(self, V("mi_WarpIndex"));
    if (!hero || !companion || !index)
        return AI_C_Code_CompiledEnd;
    *hero = AI_AIGetMainActor(0);
    *companion = AI_AIGetMainActor(1);
    fn_PlaceCompanion(self, *index);
    return AI_C_Code_CompiledEnd;
}

namespace
{
// The hero hidden and carried on her position, facing her way; he is told
// (type 2, id 0) that the tool holds him.
void CarryHero(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* hero = Obj(self, "mo_Hero");
    if (hero)
        AI_OBJSetHidden(hero, 1);
    for (uint32_t key : HiddenObjects)
        if (OBJ_tdst_GameObject* o = SCR_pst_ObjectOfKey(key))
            AI_OBJSetHidden(o, 1);
    OBJ_tdst_GameObject* companion = Obj(self, "mo_Companion");
    if (OBJ_tdst_GameObject* heroObject = SCR_pst_ObjectOfKey(HeroKey); heroObject && companion)
    {
        MATH_tdst_Vector position, sight;
        AI_OBJGetPos(companion, &position);
        AI_OBJGetSight(companion, &sight);
        fn_TeleportHero(heroObject, &position, &sight);
    }
    if (hero)
    {
        AI_tdst_Message m{};
        m.pst_Sender = self;
        m.pst_Object = self;
        m.i_Type = 2;
        AI_MSGSend(hero, &m);
    }
}

void EndThisFrame()
{
    if (Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode)
        *marker = Ptr32<AI_tdst_Node>::FromRaw(0xFFFFFFFFu);
}
} // namespace

int32_t CompanionPlacementTool_Update()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const int32_t* enabled = GameFlow_pObjectVar<int32_t>(self, V("mi_Enabled"));
    int32_t* index = GameFlow_pObjectVar<int32_t>(self, V("mi_WarpIndex"));
    if (!enabled || !index || !*enabled)
    {
        EndThisFrame();
        return AI_C_Code_CompiledEnd;
    }
    CarryHero(self);
    // The first action found wins: action 0 with action 2 only sends her.
    if (AI_INOIsJustPressed(0, 0))
        fn_PlaceCompanionAndSend(self, *index);
    else
    {
        if (AI_INOIsJustPressed(0, 2))
            *index = *index + 1 >= Spots ? 0 : *index + 1;
        else if (AI_INOIsJustPressed(0, 1))
        {
        }
        else if (AI_INOIsJustPressed(0, 3))
            *index = *index - 1 < 0 ? Spots - 1 : *index - 1;
        else
            return AI_C_Code_CompiledEnd;
        fn_PlaceCompanion(self, *index);
    }
    EndThisFrame();
    return AI_C_Code_CompiledEnd;
}
