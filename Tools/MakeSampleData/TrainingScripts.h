// The behaviour models the sample gives the Training list's objects: the
// hero, the sector manager and two sectors.
#pragma once

#include "SampleTraining.h"

#include <vector>

std::vector<fix::TrainingScript> TrainingScripts();
// The camera object, the CAM_Manager and the camera zones.
std::vector<fix::TrainingScript> TrainingCameraScripts();
// The in-game menu object, which pauses the game on its key.
fix::TrainingScript TrainingMenu();
// The sample's flow commands: the pad's key that sends the companion.
fix::TrainingScript TrainingCommandScript();
// The interactive objects' models: the lever and its door, the plate and
// its door.
std::vector<fix::TrainingScript> TrainingObjectScripts();
// The hero's sword and the objects his hands hold it by, in his variables.
void SetTrainingSwordVars(fix::VarsFile& hero);
// The hand objects that follow his hand bones and the dummy's recorder.
void AddTrainingSwordScripts(std::vector<fix::TrainingScript>& scripts);
// Adds the Global, the game-state, rewind-manager and interface-manager
// objects, and the mark the start checkpoint places the hero at.
void AddTrainingFlowScripts(std::vector<fix::TrainingScript>& scripts);
void AddTrainingSornManScripts(std::vector<fix::TrainingScript>& scripts);
// The SornMan a spawner copies, kept at the place given: the Training
// spawner's, or another of the same kind.
fix::TrainingScript TrainingSpawnSornManScript(uint32_t key, const std::array<float, 3>& at);
// The SornMan given the spawner's cut: the body copy its cut leaves, both
// halves dissolving by the pelvis.
fix::TrainingScript WithTrainingCutCopy(fix::TrainingScript templ);
// The actor registry, the stand-in foe, its spawner and the sector that
// starts it.
void AddTrainingSpawnerScripts(std::vector<fix::TrainingScript>& scripts);
// The sector, cinematic trigger and scripted path behind the far wall.
void AddTrainingCinematicScripts(std::vector<fix::TrainingScript>& scripts);
// The area script 1100 and the holder of its voice list.
void AddTrainingArea1100Scripts(std::vector<fix::TrainingScript>& scripts);
void AddTrainingArea200Scripts(std::vector<fix::TrainingScript>& scripts);
void AddTrainingGateYardScripts(std::vector<fix::TrainingScript>& scripts);
// The gate yard's side door into 7300 and its second gate sector.
void AddTrainingGateYardSideScripts(std::vector<fix::TrainingScript>& scripts);
// The west yard's area 2500: the area and its state holder, its spots, the
// keyed spot, two sectors and the voice lists' holders; its plate and door.
void AddTrainingArea2500Scripts(std::vector<fix::TrainingScript>& scripts);
void AddTrainingArea2500ObjectScripts(std::vector<fix::TrainingScript>& scripts);
// The hint manager and two hint zones.
void AddTrainingHintScripts(std::vector<fix::TrainingScript>& scripts);
// The movie trigger and its one-shot sector on the floor beyond the far corner.
void AddTrainingMovieScripts(std::vector<fix::TrainingScript>& scripts);
// The navigation zone among the fight's spots.
void AddTrainingNavZoneScripts(std::vector<fix::TrainingScript>& scripts);
// The light-beam room: its puzzle, the carrier the hero turns, the door
// and the relay that opens it.
void AddTrainingBeamRoomScripts(std::vector<fix::TrainingScript>& scripts);
// The rewind yard's death trap and power font.
void AddTrainingRewindScripts(std::vector<fix::TrainingScript>& scripts);
// The box yard's box and lever.
void AddTrainingBoxYardScripts(std::vector<fix::TrainingScript>& scripts);
// The trap yard's blade trap, jar and box.
void AddTrainingTrapYardScripts(std::vector<fix::TrainingScript>& scripts);
// The lift yard's shaft lift, use point, lever and debris fountain.
void AddTrainingLiftYardScripts(std::vector<fix::TrainingScript>& scripts);
// The fight area's area scripts S198 and 2200, their relays, sector and
// voice lists; it opens their registry gates and makes 2200 the spawner's
// second listener (after AddTrainingSpawnerScripts).
void AddTrainingFightAreaScripts(std::vector<fix::TrainingScript>& scripts);
// A camera zone of the Training camera's kind, for the worlds listed with
// the Training level.
namespace fix
{
struct TrainingCameraZone;
}
fix::TrainingScript TrainingCameraZoneScript(const fix::TrainingCameraZone& zone);
// The flyer yard's flyer template, its spawner and the sector that starts it.
void AddTrainingFlyerYardScripts(std::vector<fix::TrainingScript>& scripts);
// The flock yard's flock manager, its bat template and the sector that
// switches it on.
void AddTrainingFlockYardScripts(std::vector<fix::TrainingScript>& scripts);
// The west yard's save point beside area 2500's event 32.
void AddTrainingArea2500SaveScripts(std::vector<fix::TrainingScript>& scripts);
// The north-east yard's areas 1400 and S163.
void AddTrainingNorthEastAreaScripts(std::vector<fix::TrainingScript>& scripts);
