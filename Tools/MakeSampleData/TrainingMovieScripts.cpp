// The movie corner of the Training world: the movie trigger, and the
// one-shot sector that tells it to play when the hero walks in.
#include "TrainingScripts.h"

#include "CinematicKeys.h"
#include "CinematicModelsVars.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingMovie.h"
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
    throw std::invalid_argument(std::string("the movie corner's models have no variable ") + name);
}

} // namespace

void AddTrainingMovieScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The trigger, out of the way under the floor, plays on the sector's
    // message (type 110, any id).
    fix::TrainingScript trigger = VolumeScript(fix::kTrainingMovieTrigger, fix::VarsFileOf(MovieTrigger_Vars),
                                               {12.0f, 8.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    trigger.Vars.TrackKeys[0] = Cinematic_C_Key_MovieTrigger_Init;
    trigger.FunctionKeys = SCR_OfcKeys(Cinematic_KeyList());
    Set(trigger.Vars, "mi_MovieKind", fix::kTrainingMovieKind);
    Set(trigger.Vars, "mi_MovieGroup", fix::kTrainingMovieGroup);
    Set(trigger.Vars, "mi_MovieUnit", fix::kTrainingMovieUnit);
    Set(trigger.Vars, "mi_TriggerMessage", Sector_C_MsgOn);

    // A one-shot sector: it switches its target on the first time only.
    fix::TrainingScript sector = VolumeScript(fix::kTrainingMovieSector, fix::VarsFileOf(Sector_Vars),
                                              fix::kTrainingMovieSectorCentre, fix::kTrainingMovieSectorHalf);
    sector.ModelKey = Sector_C_Model;
    sector.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    sector.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    Set(own, "mi_SwitchedOn", 1);
    Set(own, "mi_OneShot", 1);
    Set(own, "mi_ActionKind", Sector_C_KindAllOn);
    // The hero's walk plays it, not the companion left wandering behind him.
    Set(own, "mi_ActorFilter", 2);
    Set(own, "mi_Event", 0xFFFFFFFFu);
    Set(own, "mk_CheckpointMap", fix::kTrainingList);
    Set(own, "mk_OwnerKey", fix::kTrainingMovieSectorOwner);
    Set(own, "mo_Targets", fix::kTrainingMovieTrigger);
    sector.InstanceVars = own;

    scripts.insert(scripts.end(), {trigger, sector});
}
