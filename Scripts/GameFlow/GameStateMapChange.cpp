// The change from one map to another through the game-state object: its
// per-frame routine that loads a requested map, and the map-change volumes
// and map-exit zones that request maps.
#include "AIcompiled.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIlog.h"
#include "GameFlowKeys.h"
#include "GameFlowPrivate.h"
#include "HeroVars.h"
#include "SCRbuiltins.h"

namespace
{
// fn_GoToLatestCheckpoint presets the count with its own copy of this number, so the two must stay
// equal.
constexpr int32_t MapLoadFrames = 3;
} // namespace

// Compares the current map with the requested one on each run. While they differ it counts runs in
// mi_MapRequestFrames, then loads the map and re-initialises the world. Other routines request a
// map just by writing mi_RequestedMap; a current map of 0 marks the very first run.
int32_t GameState_MapChange()
{
    char* s = GF_pc_CurrentVars();
    if (!s)
        return AI_C_Code_CompiledEnd;
    int32_t& current = GF_INT(s, StateVar, "mi_CurrentMap");
    int32_t& requested = GF_INT(s, StateVar, "mi_RequestedMap");
    int32_t& frames = GF_INT(s, StateVar, "mi_MapRequestFrames");
    int32_t& cinematic = GF_INT(s, StateVar, "mi_MapCinematic");
    const bool first = current == 0;
    // The first run overrides any request with the first map, which also loads without the wait.
    if (first)
        requested = GameFlow_C_FirstMap;
    if (current != requested)
    {
        EmptyRoutine("GameState: map change");
        EmptyRoutine("GameState: 0x%08x -> 0x%08x", static_cast<uint32_t>(current), static_cast<uint32_t>(requested));
        if (requested != GameFlow_C_FirstMap)
            AI_VIDStartLoadingMovie();
        // Repeated on each run of the wait, since it stands outside the count test. The cinematic
        // id must therefore survive until the load, where it is set to -1.
        if (cinematic != -1)
            AI_VIDSetNextMovie(1, cinematic);
        // With the count at 0, three runs raise it to 1, 2 and 3 and the fourth loads. A request
        // that presets 3 loads on the first run.
        if (frames == MapLoadFrames || first)
        {
            if (requested == GameFlow_C_TitleMap)
                AI_FactoryClearAll();
            // Set at the load, so that the next run finds both maps equal and does not load again.
            current = requested;
            AI_WORActivateWorld(AI_WORLoadMap(requested));
            // With a checkpoint map recorded, the actors count as not yet placed in the newly
            // loaded map.
            if (GF_INT(s, StateVar, "mi_CheckpointMap") != -1)
                GF_INT(s, StateVar, "mi_ActorsPlaced") = 0;
            if (cinematic != -1)
            {
                EmptyRoutine("GameState: cinematic %d", cinematic);
                AI_VIDPlayMovie(1, cinematic, 1, 0);
                cinematic = -1;
            }
            // The count starts again for the next request, which then waits
            // its three frames too.
            frames = 0;
            // Later loads end here with the re-initialisation and skip the clearing of
            // mi_FrameCleared below; the first load falls through to it.
            if (!first)
                return AI_WORReinit();
        }
        else
            frames++;
    }
    GF_INT(s, StateVar, "mi_FrameCleared") = 0;
    return AI_C_Code_CompiledEnd;
}

// Requests its destination while the hero touches the volume. The request count is left alone, so
// GameState_MapChange goes through its usual wait. Stopping the track makes the request happen
// once.
int32_t MapChangeVolume()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    char* state = GF_pc_StateVars();
    OBJ_tdst_GameObject* hero = GF_pst_Object(Hero_C_Object);
    if (!v || !state || !hero || !AI_COLObjectsIntersect(hero, self))
        return AI_C_Code_CompiledEnd;
    GF_INT(state, StateVar, "mi_RequestedMap") = GF_Ref<int32_t>(v, SCR_Var(MapChangeVolume_Vars, "mi_DestinationMap"));
    return AI_AITrackCurStop();
}

namespace
{
consteval const SCR_tdst_Var& ZoneVar(std::string_view name)
{
    return SCR_Var(MapExitZone_Vars, name);
}

void RequestZoneMap(char* v)
{
    fn_ChangeMap(GF_pst_Object(GameFlow_C_GlobalKey), GF_INT(v, ZoneVar, "mi_DestinationMap"),
                 GF_INT(v, ZoneVar, "mi_DestinationCheckpoint"));
}
} // namespace

// Empties the zone's message queue. Entering the sector starts the hold routine on track 2 and
// leaving stops it. The map-change message requests the destination map and checkpoint through
// fn_ChangeMap.
int32_t MapExitZone_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& inside = GF_INT(v, ZoneVar, "mi_HeroInside");
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == GameFlow_C_MsgSectorEnter)
        {
            inside = 1;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(GameFlow_C_Key_MapExitZone_Hold));
        }
        else if (m.i_Type == GameFlow_C_MsgSectorLeave)
        {
            inside = 0;
            AI_AITrackStop(2);
        }
        else if (m.i_Type == GameFlow_Msg_MapChange.i_Type && m.i_Id == GameFlow_Msg_MapChange.i_Id)
        {
            // Cleared before the track is stopped, because MapExitZone_Hold starts itself again as
            // long as this is 1.
            inside = 0;
            RequestZoneMap(v);
            AI_AITrackStop(2);
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Keeps track 2 alive by setting itself again while the hero is inside. Once the flag is 0 it
// simply ends.
int32_t MapExitZone_Hold()
{
    char* v = GF_pc_CurrentVars();
    if (v && GF_INT(v, ZoneVar, "mi_HeroInside") == 1)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(GameFlow_C_Key_MapExitZone_Hold));
    return AI_C_Code_CompiledEnd;
}

// Needs no message: it tests for itself whether the zone's bounding volume contains the hero, then
// requests the map once and stops its track.
int32_t MapExitZone_Request()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    OBJ_tdst_GameObject* hero = GF_pst_Object(Hero_C_Object);
    if (!v || !hero || !AI_COLBVContainsObject(self, hero))
        return AI_C_Code_CompiledEnd;
    RequestZoneMap(v);
    return AI_AITrackCurStop();
}
