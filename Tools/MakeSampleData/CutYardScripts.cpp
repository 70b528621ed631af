// The cut yard's SornMan: a copy of the Training spawner's (its sword, its
// body and the copy its cut leaves), made by a spawner of its own as soon
// as the hero stands at his start, so that it joins the fight's registries
// as every spawned SornMan does. Its life is not counted in armour.
#include "CutYardScripts.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "ScriptVarsWriter.h"
#include "SpawnerVars.h"
#include "SwitchOnSector.h"
#include "TrainingCutYard.h"
#include "TrainingScripts.h"
#include "TrainingSornManBody.h"
#include "TrainingSpawner.h"
#include "VolumeScripts.h"

namespace
{
fix::TrainingScript SornMan()
{
    fix::TrainingScript s =
        WithTrainingCutCopy(TrainingSpawnSornManScript(fix::kCutYardSornMan, fix::kCutYardSornManAt));
    // Counted in armour, the stun would empty it and the next blow would
    // kill it rather than cut it.
    SetVarWord(*s.InstanceVars, "mi_CountedLife", 0);
    return s;
}

// Set up (5) and started (4), out of sight under the floor: one entry.
fix::TrainingScript Spawner()
{
    const auto& at = fix::kCutYardSornManAt;
    fix::TrainingScript s = VolumeScript(fix::kCutYardSpawner, fix::VarsFileOf(Spawner_Vars),
                                         {at[0] + 1.0f, at[1], at[2]}, {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    s.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    SetVarWord(s.Vars, "mo_EntryTemplate", fix::kCutYardSornMan);
    SetVarWord(s.Vars, "mo_EntrySpot", fix::kCutYardSpot);
    SetVarWord(s.Vars, "mi_MaxAlive", 1);
    SetVarWord(s.Vars, "mk_SpawnerKey", fix::kCutYardSpawnerOwner);
    return s;
}
} // namespace

void AddCutYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {SornMan(), Spawner(),
                                   SwitchOnSector(fix::kCutYardSector, fix::kCutYardSectorCentre,
                                                  fix::kCutYardSectorHalf, fix::kCutYardSectorOwner,
                                                  {fix::kCutYardSpawner})});
}

void FurnishCutYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe, fix::UniverseWorld& world)
{
    // The spawner's SornMan's body; the copy its cut leaves is the Training
    // spawner's, loaded with the level.
    constexpr uint32_t kBodyMaterial = 1;
    constexpr fix::SornManBody kBody{fix::kCutYardBodyFiles, fix::kCutYardBodyKit, fix::kCutYardBodySkeleton, 0, 0,
                                     true};
    for (fix::UniverseObject& o : world.Objects)
        if (o.Key == fix::kCutYardSornMan)
        {
            fix::FurnishTrainingSpawnSornManZone(writer, o.Object, fix::kCutYardZoneFiles);
            fix::FurnishSornManBody(writer, universe, o.Object, kBody);
            // A plain material: the hero's rays meet it (his zones pass
            // only the companion fight's flagged one).
            fix::AddTrainingSpawnSornManBox(writer, o.Object, fix::kCutYardMaterialTable, kBodyMaterial,
                                            fix::kCutYardBoxFiles);
        }
    fix::ByteWriter table;
    fix::WriteGameMaterialTable(table, {{kBodyMaterial}});
    writer.AddFile(fix::kCutYardMaterialTable, table.TakeBuffer());
    fix::UniverseObject spot{fix::kCutYardSpot, {}};
    spot.Object.IdentityFlags = fix::kGaoIdBaseBlocks;
    const auto& at = fix::kCutYardSpotAt;
    spot.Object.ObjectMatrix = fix::Matrix::Translated(at[0], at[1], at[2]);
    world.Objects.push_back(spot);
}
