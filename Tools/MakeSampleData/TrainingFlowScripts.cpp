// The game-flow objects of the Training list: the Global, the game-state
// object, the rewind manager and the heads-up interface manager, each with
// its model's variables file.
#include "TrainingScripts.h"

#include "GameFlowKeys.h"
#include "GameFlowManagers.h"
#include "InterfaceKeys.h"
#include "InterfaceVars.h"
#include "ScriptVarsWriter.h"

#include <bit>
#include <utility>

namespace
{
constexpr uint32_t kTrainingHeroStartMark = 0x0E01C000;

// A volume far below the floor: these objects show nothing of their own.
fix::TrainingScript Manager(uint32_t key, fix::VarsFile vars, float x)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Volume = true;
    s.Centre = {x, 20.0f, -20.0f};
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}
} // namespace

void AddTrainingFlowScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The rewind manager, started by its initialisation (callback 4).
    fix::TrainingScript rewind = Manager(GameFlow_C_VcrManagerKey, fix::VarsFileOf(VcrManager_Vars), 1.0f);
    rewind.Vars.WithCallbacks = true;
    rewind.Vars.CallbackKeys = {0, 0, 0, 0, GameFlow_C_Key_VCR_Init, 0};
    rewind.FunctionKeys = SCR_OfcKeys(GameFlow_KeyList());
    // It steers the rewind while one plays, when the world's scripts stand.
    rewind.FlagWordB = fix::kTrainingScriptOnlyRecorded;

    // The interface manager: its initialisation on its display track makes
    // the heads-up display and goes on to the main state after 2 s.
    fix::TrainingScript hud = Manager(Interface_C_ManagerKey, fix::VarsFileOf(Interface_Vars), 2.0f);
    hud.Vars.TrackKeys[2] = Interface_C_Key_GameInterface_Init;
    hud.FunctionKeys = SCR_OfcKeys(Interface_KeyList());
    // The display follows the rewind gauge while a rewind plays.
    hud.FlagWordB = fix::kTrainingScriptOnlyRecorded;
    // The world's data makes one long show request from the start, so the
    // display comes up when the main state first runs; a change later
    // replaces it with the usual short ones.
    for (fix::VarFile& v : hud.Vars.Vars)
    {
        if (v.Name == "mt_ShowStart")
            v.Words = {std::bit_cast<uint32_t>(0.0f)};
        else if (v.Name == "mt_ShowHold")
            v.Words = {std::bit_cast<uint32_t>(100000.0f)};
        else if (v.Name == "mt_FadeOutDuration")
            v.Words = {std::bit_cast<uint32_t>(1.0f)};
    }

    // The Global, one of the world's placeholder cubes: its initialisation
    // on track 0 resets the pad and goes on to the main routine, which runs
    // first in every frame.
    fix::TrainingScript global;
    global.ObjectKey = GameFlow_C_GlobalKey;
    global.Vars = fix::VarsFileOf(Global_Vars);
    global.Vars.TrackKeys[0] = GameFlow_C_Key_Global_Init;
    global.FunctionKeys = SCR_OfcKeys(GameFlow_KeyList());

    // The game-state object, another placeholder cube: its map change on
    // track 0 loads the maps asked for. The world counts as the map already
    // loaded, so a run started here stays here (with no map at all it would
    // ask for the game's first one).
    fix::TrainingScript state;
    state.ObjectKey = GameFlow_C_GameStateKey;
    state.Vars = fix::VarsFileOf(GameState_Vars);
    state.Vars.TrackKeys[0] = GameFlow_C_Key_GameState_MapChange;
    state.FunctionKeys = SCR_OfcKeys(GameFlow_KeyList());
    // The hero carries the power item here: his rewind and the display's
    // power gauges come with it.
    for (fix::VarFile& v : state.Vars.Vars)
        if (v.Name == "mi_GameStateFlags")
            v.Words = {static_cast<uint32_t>(GameFlow_C_FlagPowerItem)};
        else if (v.Name == "mi_CurrentMap" || v.Name == "mi_RequestedMap")
            v.Words = {fix::kTrainingList};
        // The fighters' bookkeeping is on, as the combat manager's reset
        // leaves it in a level: a SornMan that dies leaves the manager's
        // lists and slots (the Training manager keeps its level's rings,
        // which that reset would clear).
        else if (v.Name == "mi_StateWord304")
            v.Words = {1};

    // With the game state present the start checkpoint places the hero as
    // the world starts, and again after a death: at a mark where he starts,
    // his feet on the floor, facing as he does.
    fix::TrainingScript mark = Manager(kTrainingHeroStartMark, fix::VarsFile{}, 0.0f);
    mark.Centre = {0.0f, fix::kTrainingHeroY, fix::kTrainingFloorZ};
    for (fix::TrainingScript& s : scripts)
        if (s.ObjectKey == fix::kTrainingCheckpointSector && s.InstanceVars)
            for (fix::VarFile& v : s.InstanceVars->Vars)
                if (v.Name == "mo_HeroPlace")
                    v.Words = {kTrainingHeroStartMark};

    scripts.insert(scripts.end(), {rewind, hud, global, state, mark});
}
