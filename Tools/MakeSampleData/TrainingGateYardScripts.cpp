// The gate yard of the Training world: the area scripts 7200 and 7300, their
// spots, the four sectors on the way in, the relays that give the sectors'
// messages the areas' event numbers, and the holders of the two voice
// lists. The script objects are small volumes at the yard's west side, out
// of the way in.
#include "TrainingScripts.h"

#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "ObjectsKeys.h"
#include "RelayVars.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingArea2500.h"
#include "TrainingAreaParts.h"
#include "TrainingEventRelay.h"
#include "TrainingGateYard.h"

#include <utility>

void AddTrainingGateYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript a7200 =
        YardVolume(fix::kTrainingArea7200, fix::VarsFileOf(EventScript7200_Vars), WestSide(-18.0f));
    YardSet(a7200.Vars, "mk_owner", fix::kTrainingArea7200Owner);
    for (uint32_t k = 0; k < 3; k++)
        YardSet(a7200.Vars, "mo_Spot", fix::kTrainingYardSpots + k, k);
    a7200.Vars.CallbackKeys[5] = YardAreaInit;
    a7200.Vars.TrackKeys[0] = Level_C_Key_EventScript7200_Messages;
    a7200.Vars.TrackKeys[2] = Level_C_Key_TrainingArea7200_Start;
    a7200.FunctionKeys = {Level_C_Key_TrainingArea7200_Start,   YardAreaInit,
                          Level_C_Key_EventScript7200_Register, Level_C_Key_EventScript7200_Remove,
                          Level_C_Key_EventScript7200_Messages, Level_C_Key_EventScript7200_SaveNow};

    fix::TrainingScript a7300 =
        YardVolume(fix::kTrainingArea7300, fix::VarsFileOf(EventScript7300_Vars), WestSide(-18.5f));
    YardSet(a7300.Vars, "mk_owner", fix::kTrainingArea7300Owner);
    for (uint32_t k = 0; k < 5; k++)
        YardSet(a7300.Vars, "mo_Spot", fix::kTrainingYardSpots + 3 + k, k);
    a7300.Vars.CallbackKeys[5] = YardAreaInit;
    a7300.Vars.TrackKeys[0] = Level_C_Key_EventScript7300_Messages;
    a7300.Vars.TrackKeys[1] = Level_C_Key_EventScript7300_Update;
    a7300.Vars.TrackKeys[2] = Level_C_Key_TrainingArea7300_Start;
    a7300.FunctionKeys = {Level_C_Key_TrainingArea7300_Start,   YardAreaInit,
                          Level_C_Key_EventScript7300_Register, Level_C_Key_EventScript7300_Remove,
                          Level_C_Key_EventScript7300_Messages, Level_C_Key_EventScript7300_Update,
                          Level_C_Key_EventScript7300_SaveNow};
    scripts.push_back(std::move(a7200));
    scripts.push_back(std::move(a7300));

    // The spots: inert markers across the yard's far end (a relay's
    // variables, no routines).
    for (uint32_t k = 0; k < 8; k++)
    {
        fix::TrainingScript spot =
            YardVolume(fix::kTrainingYardSpots + k, fix::VarsFileOf(TrainingEventRelay_Vars),
                       {-5.0f + 1.2f * static_cast<float>(k), -27.5f, fix::kTrainingFloorZ + 0.1f});
        spot.Vars.WithCallbacks = false;
        spot.Vars.CallbackKeys.clear();
        scripts.push_back(std::move(spot));
    }

    const int32_t on = C_Msg_EventOn.i_Id, off = C_Msg_EventOff.i_Id, run = C_Msg_EventRun.i_Id;
    scripts.push_back(Relay(fix::kTrainingYardLineRelay, fix::kTrainingArea7200, 7200, -20.0f));
    scripts.push_back(Relay(fix::kTrainingYardGateRelay, fix::kTrainingArea7200, 7203, -20.5f));
    scripts.push_back(Relay(fix::kTrainingYardEntranceRelay, fix::kTrainingArea7300, 7300, -21.0f));
    scripts.push_back(Relay(fix::kTrainingYardEntranceLineRelay, fix::kTrainingArea7300, 7305, -21.5f));
    scripts.push_back(YardSector(fix::kTrainingYardClosedLineSector, fix::kTrainingYardClosedLineCentre,
                                 {{fix::kTrainingYardLineRelay, on, off}}, fix::kTrainingYardSectorHalf));
    scripts.push_back(YardSector(fix::kTrainingYardLineSector, fix::kTrainingYardLineCentre,
                                 {{fix::kTrainingYardLineRelay, on, off}}, fix::kTrainingYardSectorHalf));
    scripts.push_back(YardSector(fix::kTrainingYardGateSector, fix::kTrainingYardGateCentre,
                                 {{fix::kTrainingYardGateRelay, run, 0}}, fix::kTrainingYardSectorHalf));
    scripts.push_back(
        YardSector(fix::kTrainingYardEntranceSector, fix::kTrainingYardEntranceCentre,
                   {{fix::kTrainingYardEntranceRelay, on, off}, {fix::kTrainingYardEntranceLineRelay, on, off}},
                   fix::kTrainingYardEntranceHalf));
    // 7200's event 0 plays line 0 of 720101 on the companion; 7300's event 5
    // lines 1 (the hero) and 0 (the companion) of 730102.
    scripts.push_back(Voices(fix::kTrainingYardVoices7200, fix::kTrainingYardVoiceList7200, {0}, -22.0f));
    scripts.push_back(Voices(fix::kTrainingYardVoices7300, fix::kTrainingYardVoiceList7300, {0, 1}, -22.5f));
}

void AddTrainingGateYardSideScripts(std::vector<fix::TrainingScript>& scripts)
{
    const int32_t on = C_Msg_EventOn.i_Id, off = C_Msg_EventOff.i_Id, run = C_Msg_EventRun.i_Id;
    scripts.push_back(
        YardSector(fix::kTrainingYardSideDoorSector, fix::kTrainingYardSideDoorCentre,
                   {{fix::kTrainingYardEntranceRelay, on, off}, {fix::kTrainingYardEntranceLineRelay, on, off}},
                   fix::kTrainingYardSideHalf));
    scripts.push_back(YardSector(fix::kTrainingYardSideGateSector, fix::kTrainingYardSideGateCentre,
                                 {{fix::kTrainingYardGateRelay, run, 0}}, fix::kTrainingYardSideHalf));
}

namespace
{
// The area's state holder: its owner key, the key of the record that keeps
// the area's high words.
constexpr SCR_tdst_Var StateHolder_Vars[] = {{"mk_owner", 0, SCR_C_Int, 1, 0, 0, "owner key"}};

// An inert marker on the west yard's floor.
fix::TrainingScript WestMarker(uint32_t key, std::array<float, 3> at)
{
    fix::TrainingScript spot = YardVolume(key, fix::VarsFileOf(TrainingEventRelay_Vars), at);
    spot.Vars.WithCallbacks = false;
    spot.Vars.CallbackKeys.clear();
    return spot;
}

// Out of the way at the west yard's far side.
std::array<float, 3> WestFarSide(float x)
{
    return {x, -28.5f, fix::kTrainingFloorZ + 0.5f};
}
} // namespace

void AddTrainingArea2500Scripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript area =
        YardVolume(fix::kTrainingArea2500, fix::VarsFileOf(EventScript2500_Vars), WestFarSide(-19.5f));
    YardSet(area.Vars, "mk_owner", fix::kTrainingArea2500Owner);
    YardSet(area.Vars, "mo_StateHolder", fix::kTrainingArea2500Store);
    const uint32_t spots[3] = {1, 19, 20};
    for (uint32_t k = 0; k < 3; k++)
        YardSet(area.Vars, "mo_Spot", fix::kTrainingArea2500Spots + k, spots[k]);
    // The first pass takes up a run pending at a save. The start enters
    // and then sets the message and update tracks.
    YardSet(area.Vars, "mi_ResumePending", 1);
    area.Vars.CallbackKeys[5] = YardAreaInit;
    area.Vars.TrackKeys[0] = Level_C_Key_TrainingArea2500_Start;
    area.FunctionKeys = {Level_C_Key_TrainingArea2500_Start,   YardAreaInit,
                         Level_C_Key_EventScript2500_Register, Level_C_Key_EventScript2500_Remove,
                         Level_C_Key_EventScript2500_Messages, Level_C_Key_EventScript2500_Update,
                         Level_C_Key_EventScript2500_SaveNow};
    scripts.push_back(std::move(area));

    fix::TrainingScript store = YardVolume(fix::kTrainingArea2500Store, fix::VarsFileOf(StateHolder_Vars),
                                           WestFarSide(-19.0f));
    store.Vars.WithCallbacks = false;
    store.Vars.CallbackKeys.clear();
    YardSet(store.Vars, "mk_owner", fix::kTrainingArea2500StoreOwner);
    scripts.push_back(std::move(store));
    for (uint32_t k = 0; k < 3; k++)
        scripts.push_back(WestMarker(fix::kTrainingArea2500Spots + k, fix::kTrainingArea2500SpotAt[k]));

    // The keyed spot 2506: registered with the IO manager under its key.
    fix::TrainingScript keyed = YardVolume(fix::kTrainingArea2500KeyedSpot, fix::VarsFileOf(Spot_Vars),
                                           fix::kTrainingArea2500KeyedSpotAt);
    YardSet(keyed.Vars, "mi_SpotKey", static_cast<uint32_t>(fix::kTrainingArea2500KeyedSpotKey));
    keyed.Vars.TrackKeys[0] = Objects_C_Key_IO_RegisteredSpot_Enter;
    keyed.FunctionKeys = {Objects_C_Key_IO_RegisteredSpot_Enter, Objects_C_Key_IO_RegisteredSpot_Leave};
    scripts.push_back(std::move(keyed));

    const int32_t on = C_Msg_EventOn.i_Id, off = C_Msg_EventOff.i_Id, run = C_Msg_EventRun.i_Id;
    fix::TrainingScript entry = Relay(fix::kTrainingArea2500EntryRelay, fix::kTrainingArea2500, 2501, 0.0f);
    entry.Centre = WestFarSide(-18.5f);
    fix::TrainingScript errand = Relay(fix::kTrainingArea2500ErrandRelay, fix::kTrainingArea2500, 2506, 0.0f);
    errand.Centre = WestFarSide(-18.0f);
    scripts.push_back(std::move(entry));
    scripts.push_back(std::move(errand));
    scripts.push_back(YardSector(fix::kTrainingArea2500EntrySector, fix::kTrainingArea2500EntryCentre,
                                 {{fix::kTrainingArea2500EntryRelay, on, off}}, fix::kTrainingArea2500SectorHalf));
    scripts.push_back(YardSector(fix::kTrainingArea2500ErrandSector, fix::kTrainingArea2500ErrandCentre,
                                 {{fix::kTrainingArea2500ErrandRelay, run, 0}}, fix::kTrainingArea2500SectorHalf));
    // Event 1's line on the hero; run 19's five lines, on her and him in
    // turn.
    fix::TrainingScript voices1 = Voices(fix::kTrainingArea2500Voices1, fix::kTrainingArea2500VoiceList1, {0}, 0.0f);
    voices1.Centre = WestFarSide(-17.5f);
    fix::TrainingScript voices2 =
        Voices(fix::kTrainingArea2500Voices2, fix::kTrainingArea2500VoiceList2, {3, 4, 5, 6, 7}, 0.0f);
    voices2.Centre = WestFarSide(-17.0f);
    scripts.push_back(std::move(voices1));
    scripts.push_back(std::move(voices2));

    // Event 32 leads her to the keyed object 2519, the plate's door (a door
    // registers under its event number); from then until run 19 has run a
    // save takes run 19 up again after the load.
    fix::TrainingScript event32 = Relay(fix::kTrainingArea2500Event32Relay, fix::kTrainingArea2500, 2532, 0.0f);
    event32.Centre = WestFarSide(-16.5f);
    scripts.push_back(std::move(event32));
    scripts.push_back(YardSector(fix::kTrainingArea2500Event32Sector, fix::kTrainingArea2500Event32Centre,
                                 {{fix::kTrainingArea2500Event32Relay, on, off}}, fix::kTrainingArea2500SectorHalf));
}
