// What the area scripts' tests set for their neighbours: whether the hero
// can listen, the voice queue, the objects on the companion's bones, the
// spawner's count, the hero's life and speed, the cloth's contact and
// agitation, and the keyed object of the IO manager.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <vector>

struct OBJ_tdst_GameObject;

namespace areas
{
struct Neighbours
{
    bool HeroAvailable = true;
    bool VoiceQueueEmpty = true;
    std::map<int32_t, OBJ_tdst_GameObject*> Bones;
    int32_t Remaining = 5;
    int32_t HeroLife = 100;
    MATH_tdst_Vector HeroSpeed{};
    OBJ_tdst_GameObject* ClothContact = nullptr;
    float ClothAgitation = 0.0f;
    bool SoundPlaying = false;
    OBJ_tdst_GameObject* KeyedObject = nullptr;
    std::vector<int32_t> Pressed; // pad 0's actions just pressed
    int32_t ExecuteCode = 1000;   // what a routine run at once answers
};
extern Neighbours g;
} // namespace areas
