// A sector that switches its targets on (message 110) as the hero enters,
// once: the piece each yard's spawner or manager is started by.
#pragma once

#include "SectorKeys.h"
#include "SectorVars.h"
#include "VolumeScripts.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// The sector's volume at the centre, its save record under the owner key.
inline fix::TrainingScript SwitchOnSector(uint32_t key, const std::array<float, 3>& centre,
                                          const std::array<float, 3>& half, uint32_t owner,
                                          std::initializer_list<uint32_t> targets)
{
    fix::TrainingScript s = VolumeScript(key, fix::VarsFileOf(Sector_Vars), centre, half);
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    SetVarWord(own, "mi_SwitchedOn", 1);
    SetVarWord(own, "mi_ActionKind", Sector_C_KindAllOn);
    SetVarWord(own, "mi_Event", 0xFFFFFFFFu);
    SetVarWord(own, "mk_CheckpointMap", fix::kTrainingList);
    SetVarWord(own, "mk_OwnerKey", owner);
    size_t i = 0;
    for (uint32_t target : targets)
        SetVarWord(own, "mo_Targets", target, i++);
    s.InstanceVars = own;
    return s;
}
