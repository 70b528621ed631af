// The cinematic of the Training world: the sector that arms the trigger,
// the cinematic camera trigger, and the scripted path it hands the camera
// to, each an invisible volume.
#include "TrainingScripts.h"

#include "CinematicKeys.h"
#include "CinematicTriggerVars.h"
#include "ScriptVarsWriter.h"
#include "ScriptedPathVars.h"
#include "SwitchOnSector.h"
#include "TrainingCinematic.h"
#include "VolumeScripts.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// Sets the first element of the named variable; a name the table lacks
// stops the tool rather than leave the value unset.
void Set(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.empty())
                v.Words.resize(1);
            v.Words[0] = word;
            return;
        }
    throw std::invalid_argument(std::string("the cinematic's models have no variable ") + name);
}

} // namespace

void AddTrainingCinematicScripts(std::vector<fix::TrainingScript>& scripts)
{
    constexpr std::array<float, 3> small{0.1f, 0.1f, 0.1f};

    // The path: set up (5) and started (4); of the kind the player may
    // skip, and keyed so that its played state is kept. It stands at its
    // first waypoint.
    fix::TrainingScript path = VolumeScript(fix::kTrainingCinematicPath, fix::VarsFileOf(ScriptedPath_Vars),
                                            fix::kTrainingCinematicWaypoints[0], small);
    path.Vars.CallbackKeys = {0, 0, 0, 0, Cinematic_C_Key_ScriptedPath_Start, Cinematic_C_Key_ScriptedPath_SetUp};
    path.FunctionKeys = SCR_OfcKeys(Cinematic_KeyList());
    Set(path.Vars, "mk_owner", fix::kTrainingCinematicPathOwner);
    Set(path.Vars, "mi_SaveMode", 1);

    // The trigger waits on track 0 for the sector's message, once.
    fix::TrainingScript trigger = VolumeScript(fix::kTrainingCinematicTrigger, fix::VarsFileOf(CinematicTrigger_Vars),
                                               {-4.0f, 20.0f, -20.0f}, small);
    trigger.Vars.TrackKeys[0] = Cinematic_C_Key_CinematicTrigger_Arm;
    trigger.FunctionKeys = SCR_OfcKeys(Cinematic_KeyList());
    Set(trigger.Vars, "mo_CamTarget", fix::kTrainingCinematicPath);
    Set(trigger.Vars, "mi_StartKey", fix::kTrainingCinematicArmKey);
    Set(trigger.Vars, "mi_EndKey", fix::kTrainingCinematicExitKey);
    Set(trigger.Vars, "mi_UsesLeft", 1);

    // The sector switches its target on (message 110) when the hero enters.
    const fix::TrainingScript sector = SwitchOnSector(
        fix::kTrainingCinematicSector, fix::kTrainingCinematicSectorCentre, fix::kTrainingCinematicSectorHalf,
        fix::kTrainingCinematicSectorOwner, {fix::kTrainingCinematicTrigger});

    scripts.insert(scripts.end(), {path, trigger, sector});
}
