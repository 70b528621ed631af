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
#include "ScriptVarsWriter.h"

#include <array>
#include <utility>

namespace fix
{
namespace
{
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

    return {io, pulses, rewind};
}
} // namespace fix
