// The area script 200 of the Training world, its sector, the relay that
// gives the sector's run message the area's event number, and the holder
// of its voice list. The area and the relay are small volumes out of
// sight; the area enters on its first frame.
#include "TrainingScripts.h"

#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingArea200.h"
#include "TrainingEventRelay.h"
#include "TrainingAreaParts.h"

#include <utility>

namespace
{
// The area's init key: its message box and execution order 100.
constexpr uint32_t Area200Init = 0x8a0003f8;
} // namespace

void AddTrainingArea200Scripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript area =
        YardVolume(fix::kTrainingArea200, fix::VarsFileOf(EventScript200_Vars), {-4.0f, 20.0f, -20.0f});
    YardSet(area.Vars, "mk_owner", fix::kTrainingArea200Owner);
    area.Vars.CallbackKeys[5] = Area200Init;
    area.Vars.TrackKeys[2] = Level_C_Key_TrainingArea200_Start;
    area.Vars.TrackKeys[0] = Level_C_Key_EventScript200_Messages;
    area.FunctionKeys = {Level_C_Key_TrainingArea200_Start, Area200Init, Level_C_Key_EventScript200_Register,
                         Level_C_Key_EventScript200_Remove, Level_C_Key_EventScript200_Messages,
                         Level_C_Key_EventScript200_SaveNow};

    // The relay shares the area's init: a message box at execution order 100.
    fix::TrainingScript relay =
        YardVolume(fix::kTrainingArea200Relay, fix::VarsFileOf(TrainingEventRelay_Vars), {-4.5f, 20.0f, -20.0f});
    YardSet(relay.Vars, "mo_Target", fix::kTrainingArea200);
    YardSet(relay.Vars, "mi_Param", static_cast<uint32_t>(fix::kTrainingArea200Run));
    relay.Vars.CallbackKeys[5] = Area200Init;
    relay.Vars.TrackKeys[0] = Level_C_Key_TrainingEventRelay_Messages;
    relay.FunctionKeys = {Area200Init, Level_C_Key_TrainingEventRelay_Messages};

    // Entering sends the relay (2, 352): a run. It stays armed.
    fix::TrainingScript sector =
        YardVolume(fix::kTrainingArea200Sector, fix::VarsFileOf(Sector_Vars), fix::kTrainingArea200SectorCentre,
               fix::kTrainingArea200SectorHalf);
    sector.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    sector.ModelKey = Sector_C_Model;
    sector.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    YardSet(own, "mi_SwitchedOn", 1);
    YardSet(own, "mi_ActionKind", uint32_t(Sector_C_KindPerTarget));
    YardSet(own, "mi_Event", 0xFFFFFFFFu);
    YardSet(own, "mk_OwnerKey", fix::kTrainingArea200SectorOwner);
    YardSet(own, "mo_Targets", fix::kTrainingArea200Relay);
    YardSet(own, "mi_EnterKinds", uint32_t(C_Msg_EventRun.i_Id));
    YardSet(own, "mi_ActorFilter", 2); // not the companion
    sector.InstanceVars = std::move(own);

    fix::TrainingScript voices =
        YardVolume(fix::kTrainingArea200Voices, fix::VarsFileOf(VoiceListHolder_Vars), {-5.0f, 20.0f, -20.0f});
    YardSet(voices.Vars, "mi_VoiceListKey", static_cast<uint32_t>(fix::kTrainingArea200VoiceList));
    YardSet(voices.Vars, "mk_VoiceEvents", fix::kSampleVoice, 2);
    voices.Vars.CallbackKeys[4] = Level_C_Key_VoiceListHolder_Register;
    voices.FunctionKeys = {Level_C_Key_VoiceListHolder_Register, Level_C_Key_VoiceListHolder_Remove};

    scripts.push_back(std::move(area));
    scripts.push_back(std::move(relay));
    scripts.push_back(std::move(sector));
    scripts.push_back(std::move(voices));
}
