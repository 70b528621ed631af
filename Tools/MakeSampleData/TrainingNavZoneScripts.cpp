// The navigation zone of the Training world: a free area (mode 2) whose
// set-up runs at load.
#include "TrainingScripts.h"

#include "NavZoneVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingNavZone.h"

#include <bit>

// Appends a single script object, the navigation zone, to the caller's list. It starts from the
// model's variable table, overwrites the mode and the radius by name, and names the set-up
// function in the last callback slot.
void AddTrainingNavZoneScripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript zone;
    zone.ObjectKey = fix::kTrainingNavZone;
    zone.ModelKey = NavZone_C_Model;
    zone.Vars = fix::VarsFileOf(NavZone_Vars);
    zone.Vars.WithCallbacks = true;
    zone.Vars.CallbackKeys = {0, 0, 0, 0, 0, NavZone_C_Key_NavZone_Init};
    for (fix::VarFile& v : zone.Vars.Vars)
    {
        if (v.Name == "mi_NavMode")
            v.Words = {static_cast<uint32_t>(NavZone_C_AreaMode)};
        // Variables are stored as 32-bit words, so the float radius goes in as its bit pattern; a
        // plain cast would cut it to an integer.
        if (v.Name == "mf_ZoneRadius")
            v.Words = {std::bit_cast<uint32_t>(fix::kTrainingNavZoneRadius)};
    }
    zone.FunctionKeys = SCR_OfcKeys(NavZone_KeyList());
    zone.Volume = true;
    zone.Centre = fix::kTrainingNavZoneAt;
    zone.Half = {0.1f, 0.1f, 0.1f};
    scripts.push_back(zone);
}
