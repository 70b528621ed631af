// The level objects of the Training world and their scripts. Built into the
// sample data tool, not the writers' library: the scripts' variables files
// come from the script models' tables.
#include "TrainingLevel.h"

#include "GameFlowKeys.h"
#include "GameFlowManagers.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "LevelKeys.h"
#include "ObjectsKeys.h"
#include "PulseRequests.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingArea.h"

#include <string>
#include <utility>

namespace fix
{
namespace
{
// Words of the named variables of a variables file; element i of an array.
struct Value
{
    const char* Name;
    uint32_t Word;
    uint32_t Element = 0;
};

VarsFile WithValues(VarsFile vars, std::initializer_list<Value> values)
{
    for (VarFile& v : vars.Vars)
        for (const Value& value : values)
            if (v.Name == value.Name && value.Element < v.Words.size())
                v.Words[value.Element] = value.Word;
    return vars;
}

// A script object without a slab: a small invisible volume.
TrainingScript Volume(uint32_t key, VarsFile vars, std::vector<uint32_t> functions,
                      std::array<float, 3> centre = {0.0f, -3.0f, 0.0f}, std::array<float, 3> half = {0.2f, 0.2f, 0.2f})
{
    TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.FunctionKeys = std::move(functions);
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

// The area's sector: on entering it sends the area (2, 350, 0), event 0 on,
// and (2, 352, 0), run event 0. It stays armed, so each entry sends them.
TrainingScript AreaSector()
{
    TrainingScript s = Volume(kTrainingAreaSector, VarsFileOf(Sector_Vars), SCR_OfcKeys(Sector_KeyList()),
                              kTrainingAreaSectorCentre, kTrainingAreaSectorHalf);
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.InstanceVars = WithValues(VarsFileOf(Sector_Vars), {{"mi_SwitchedOn", 1},
                                                          {"mi_ActionKind", uint32_t(Sector_C_KindPerTarget)},
                                                          {"mi_Event", 0xFFFFFFFFu},
                                                          {"mk_OwnerKey", 0x0E00A0C8u},
                                                          {"mo_Targets", kTrainingArea, 0},
                                                          {"mo_Targets", kTrainingArea, 1},
                                                          {"mi_EnterKinds", uint32_t(C_Msg_EventOn.i_Id), 0},
                                                          {"mi_EnterKinds", uint32_t(C_Msg_EventRun.i_Id), 1}});
    return s;
}

TrainingScript Area()
{
    TrainingScript s =
        Volume(kTrainingArea,
               WithValues(VarsFileOf(TrainingArea_Vars),
                          {{"mk_owner", 0x0E00A0C9u}, {"mo_Block", kTrainingAreaBlock}, {"mk_VoiceLine", kSampleVoice}}),
               {Level_C_Key_TrainingArea_Setup, Level_C_Key_TrainingArea_Enter, Level_C_Key_TrainingArea_Messages});
    s.Vars.CallbackKeys[4] = Level_C_Key_TrainingArea_Enter;
    s.Vars.CallbackKeys[5] = Level_C_Key_TrainingArea_Setup;
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingArea_Messages;
    return s;
}
} // namespace

std::vector<TrainingScript> TrainingLevelScripts()
{
    TrainingScript io = Volume(IO_C_ManagerKey, VarsFileOf(IOManager_Vars),
                               {Objects_C_Key_IO_Manager_Init, Objects_C_Key_IO_Manager_RelayEvents,
                                Objects_C_Key_IO_Manager_OnRemove},
                               {-1.0f, -3.0f, 0.0f});
    io.Vars.CallbackKeys[5] = Objects_C_Key_IO_Manager_Init;

    TrainingScript pulses = Volume(LEV_C_PulseObjectKey, VarsFileOf(PulseRequest_Vars),
                                   {Level_C_Key_PulseRequest_Init, Level_C_Key_PulseRequest_Messages},
                                   {1.0f, -3.0f, 0.0f});
    pulses.Vars.CallbackKeys[5] = Level_C_Key_PulseRequest_Init;
    pulses.Vars.TrackKeys[0] = Level_C_Key_PulseRequest_Messages;

    // A rewind trigger with no destination yet: it registers and waits.
    TrainingScript rewind = Volume(kTrainingRewindTrigger, VarsFileOf(VcrTrigger_Vars),
                                   {GameFlow_C_Key_VCRTrigger_Register, GameFlow_C_Key_VCRTrigger_Messages,
                                    GameFlow_C_Key_VCRTrigger_Action},
                                   {2.0f, -3.0f, 0.0f});
    rewind.Vars.CallbackKeys[5] = GameFlow_C_Key_VCRTrigger_Register;
    rewind.Vars.TrackKeys[0] = GameFlow_C_Key_VCRTrigger_Messages;

    return {io, pulses, rewind, Area(), AreaSector()};
}
} // namespace fix
