// Doubles of the level puzzles' tests: a ray cast over flat round panels
// (each an object, a centre, a normal, a radius and material flags), bones
// by table, and recorders of the material layers and the neighbours'
// procedures (their calls reach the bench's call list).
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;

namespace puzzles
{
struct Panel
{
    OBJ_tdst_GameObject* Object = nullptr;
    MATH_tdst_Vector Centre{};
    MATH_tdst_Vector Normal{};
    float Radius = 1.0f;
    int32_t Material = 0;
};
struct Bone
{
    OBJ_tdst_GameObject* Owner = nullptr;
    int32_t Id = 0;
    OBJ_tdst_GameObject* Object = nullptr;
};

// The object a collision-zone test of the key object finds first.
struct ZoneHit
{
    OBJ_tdst_GameObject* Object = nullptr;
    OBJ_tdst_GameObject* Found = nullptr;
};

// Cleared by Reset (each test's set-up).
extern std::vector<Panel> g_Panels;
extern std::vector<ZoneHit> g_ZoneHits;
// Zone-2 values by object (AI_COLGetZoneValue reads -1 for others).
extern std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> g_ZoneValues;
extern std::vector<Bone> g_Bones;
extern int32_t g_Casts;
// Particle-generator flag words by object.
extern std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> g_GeneratorFlags;
int32_t GeneratorFlags(OBJ_tdst_GameObject* object);
// The hero settled (fn_bIsHeroSettled), and whether tracked plays still
// play (SOUND_IsPlaying); tracked plays get ids 100, 101 ...
extern bool g_HeroSettled;
extern bool g_PlaysPlaying;
// Event tracks still playing (AI_EVEAreTracksStopped answers the opposite).
extern bool g_EventTracksPlaying;
void Reset();
} // namespace puzzles
