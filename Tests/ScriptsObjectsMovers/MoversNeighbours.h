// Recording stand-ins for what the movers and zones ask of the hero, the
// rewind manager, the world and the screen effects.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;

namespace movers
{
// What AI_COLCollectObjectsInZone answers.
extern std::vector<OBJ_tdst_GameObject*> InZone;
// Holds of each rewind cut, oldest first.
extern std::vector<float> RewindCuts;
// Heroes teleported and where to.
extern std::vector<std::pair<OBJ_tdst_GameObject*, MATH_tdst_Vector>> Teleports;
// Objects moved into the world of another.
extern std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> WorldChanges;
// First values of the screen effects restarted.
extern std::vector<int32_t> EffectResets;
// Second-group parameters written on particle modifiers, oldest first.
struct ColourWrite
{
    OBJ_tdst_GameObject* Object;
    int32_t Parameter, Value;
};
extern std::vector<ColourWrite> Colours;
// Uniform scales set on objects, oldest first.
extern std::vector<std::pair<OBJ_tdst_GameObject*, float>> Scales;
// Whether each object was last hidden (1) or shown (0).
extern std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Hidden;
int32_t HiddenNow(OBJ_tdst_GameObject* object); // -1: never set
// Makes the run-time copy of a source (reported as AI_OBJCreateCopy);
// the copy is placed at the position given.
extern std::function<OBJ_tdst_GameObject*(OBJ_tdst_GameObject*)> Copier;
// Generator flag writes (object, set, clear) and generators given their own
// copy, oldest first.
struct GeneratorWrite
{
    OBJ_tdst_GameObject* Object;
    int32_t Set, Clear;
};
extern std::vector<GeneratorWrite> Generators;
extern std::vector<OBJ_tdst_GameObject*> GeneratorClones;
// Collision objects switched: (object, on), oldest first.
extern std::vector<std::pair<OBJ_tdst_GameObject*, bool>> Cobs;
// What AI_VCRIsInState5 answers.
extern bool RewindInState5;
void Reset();
} // namespace movers
