// What the Training world's area scripts are made of: small script volumes
// for the areas and their markers, the relays that give a sector's messages
// an area's event numbers, the sectors the hero alone sets off, and the
// holders of the areas' voice lists.
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// The areas' shared init: a message box and execution order 100.
inline constexpr uint32_t YardAreaInit = 0x8a0003f8;

fix::TrainingScript YardVolume(uint32_t key, fix::VarsFile vars, std::array<float, 3> centre,
                               std::array<float, 3> half = {0.1f, 0.1f, 0.1f});
void YardSet(fix::VarsFile& vars, const char* name, uint32_t word, size_t i = 0);
// A point along the gate yard's west side, out of the way in.
std::array<float, 3> WestSide(float y);
// A relay (at the gate yard's west side) that passes an event kind on to
// the target with the parameter.
fix::TrainingScript Relay(uint32_t key, uint32_t target, int32_t param, float y);

// A sector the hero alone sets off: each target gets the kind given on
// entering and, when one is given, the other on leaving. It stays armed.
struct YardTarget
{
    uint32_t Relay;
    int32_t Enter;
    int32_t Leave; // 0: nothing on leaving
};
fix::TrainingScript YardSector(uint32_t key, std::array<float, 3> centre, std::initializer_list<YardTarget> targets,
                               std::array<float, 3> half);
// The holder of a voice list whose lines all play the sample's voice.
fix::TrainingScript Voices(uint32_t key, int32_t list, std::initializer_list<uint32_t> lines, float y);
