// The west yard's save point: a vision trigger out of sight that takes the
// Training checkpoint and asks the player to save, once, and the hero's
// sector west of area 2500's event 32 that tells it.
#include "TrainingScripts.h"

#include "SavePointKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingArea2500.h"
#include "TrainingAreaParts.h"
#include "VisionTrigger.h"

#include <utility>

namespace
{
// The set-up routine that opens an object's message box.
constexpr uint32_t MessageBoxSetUp = 0x3201001c;
} // namespace

void AddTrainingArea2500SaveScripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript save = YardVolume(fix::kTrainingArea2500SaveTrigger, fix::VarsFileOf(VisionTrigger_Vars),
                                          {-19.5f, -28.0f, fix::kTrainingFloorZ + 0.5f});
    save.Vars.CallbackKeys[5] = MessageBoxSetUp;
    save.Vars.TrackKeys[0] = SavePoint_C_Key_VisionTrigger_Start;
    save.FunctionKeys = {MessageBoxSetUp, SavePoint_C_Key_VisionTrigger_Start, SavePoint_C_Key_VisionTrigger_Messages,
                         SavePoint_C_Key_VisionTrigger_Sequence};
    YardSet(save.Vars, "mi_MessageFilter",
            static_cast<uint32_t>(C_Msg_EventOn.i_Type) | static_cast<uint32_t>(C_Msg_EventOn.i_Id) << 16);
    YardSet(save.Vars, "mi_SavePointGroup", 1);
    YardSet(save.Vars, "mi_SavePointNumber", 2);
    YardSet(save.Vars, "mi_SequenceState", VisionTrigger_C_Armed);
    YardSet(save.Vars, "mo_Checkpoint", fix::kTrainingCheckpointSector);
    scripts.push_back(std::move(save));
    scripts.push_back(YardSector(fix::kTrainingArea2500SaveSector, fix::kTrainingArea2500SaveSectorCentre,
                                 {{fix::kTrainingArea2500SaveTrigger, C_Msg_EventOn.i_Id, 0}},
                                 fix::kTrainingArea2500SaveSectorHalf));
}
