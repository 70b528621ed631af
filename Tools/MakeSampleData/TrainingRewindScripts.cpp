// The rewind yard's two volumes, the death trap (a hurt zone that is on
// from the start) and the power font, and the death trap under the level's
// floors.
#include "TrainingScripts.h"

#include "HurtZone.h"
#include "LevelKeys.h"
#include "ObjectsKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingRewind.h"

#include <bit>

namespace
{
// How often the trap looks for actors in it, in seconds.
constexpr float kTrapPeriod = 0.25f;

// A death trap: a hurt zone on from the start whose hurt shape is the
// death trap's, whatever the hero's life.
fix::TrainingScript DeathTrap(uint32_t key, uint32_t owner, const std::array<float, 3>& centre,
                              const std::array<float, 3>& half)
{
    fix::TrainingScript trap;
    trap.ObjectKey = key;
    trap.Vars = fix::VarsFileOf(HurtZone_Vars);
    trap.Vars.WithCallbacks = true;
    trap.Vars.CallbackKeys = {0, 0, 0, 0, Objects_C_Key_IO_HurtZone_Start, Objects_C_Key_IO_HurtZone_Init};
    trap.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    trap.Volume = true;
    trap.Centre = centre;
    trap.Half = half;
    for (fix::VarFile& v : trap.Vars.Vars)
        if (v.Name == "mi_HurtOn")
            v.Words = {1};
        else if (v.Name == "mi_HurtShape")
            v.Words = {static_cast<uint32_t>(IO_C_HurtShapeDefault)};
        else if (v.Name == "mf_HurtPeriod")
            v.Words = {std::bit_cast<uint32_t>(kTrapPeriod)};
        else if (v.Name == "mk_owner")
            v.Words = {owner};
    return trap;
}
} // namespace

void AddTrainingRewindScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The yard's trap, set up (5) and started (4).
    const fix::TrainingScript trap = DeathTrap(fix::kTrainingRewindTrap, fix::kTrainingRewindTrapOwner,
                                               fix::kTrainingRewindTrapCentre, fix::kTrainingRewindTrapHalf);
    // The trap under the floors' edges.
    const fix::TrainingScript fall = DeathTrap(fix::kTrainingFallTrap, fix::kTrainingFallTrapOwner,
                                               fix::kTrainingFallTrapCentre, fix::kTrainingFallTrapHalf);

    // The font: its one routine on track 0.
    fix::TrainingScript font;
    font.ObjectKey = fix::kTrainingRewindFont;
    font.Vars.WithCallbacks = true;
    font.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    font.Vars.TrackKeys[0] = Level_C_Key_TrainingPowerFont_Main;
    font.FunctionKeys = {Level_C_Key_TrainingPowerFont_Main};
    font.Volume = true;
    font.Centre = fix::kTrainingRewindFontCentre;
    font.Half = fix::kTrainingRewindFontHalf;

    scripts.insert(scripts.end(), {trap, fall, font});
}
