// Worlds for the game's flow outside play: each is a world list of the
// worlds it shares (a level whose game-flow objects it needs) and a world of
// its own, last, whose objects carry compiled scripts and whose text list
// holds the banks its scripts read.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fix
{
// An object with no script of its own that owns texts drawn by others.
struct FrontPlainObject
{
    uint32_t Key = 0;
};

struct FrontWorld
{
    uint32_t ListKey = 0;
    uint32_t WorldKey = 0;
    const char* Name = "";
    uint32_t BackgroundColour = 0xFF000000;
    // Worlds of other lists loaded before this one.
    std::vector<uint32_t> SharedWorlds;
    // The world's own files (object list, scripts, text objects and its
    // text list) take keys from here on.
    uint32_t KeyBase = 0;
    // Each script object gets a text object of its own, so it can draw
    // strings.
    std::vector<TrainingScript> Scripts;
    std::vector<FrontPlainObject> Plain;
    // Text banks by key, their entries and data at the two keys after.
    std::vector<std::pair<uint32_t, std::vector<std::string>>> TextBanks;
    // The letters' material, a font of a shared world; 0: blocks of the
    // letters' colours.
    uint32_t LetterMaterial = 0;
};

// Adds the list (named in the world-list index by its world's name), its
// world and their files.
void AddFrontWorld(BigFileWriter& writer, UniverseFiles& universe, const FrontWorld& world);
} // namespace fix
