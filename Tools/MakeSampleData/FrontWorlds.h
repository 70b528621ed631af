// The sample's flow outside play: the boot world, the title world and the
// credits world, each listed with the Training world, whose game-flow
// objects (the Global, the game state and the in-game menu) they use.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

#include <cstdint>

// The boot's world list: the first the game asks for.
inline constexpr uint32_t kBootList = 0x0b015cea;
inline constexpr uint32_t kBootWorld = 0x0E048000;
inline constexpr uint32_t kTitleWorld = 0x0E048200;
// The credits' list is the map the title's credits commands ask for.
inline constexpr uint32_t kCreditsList = 0x0b00a848;
// The start-up movies the boot sequence plays, by number, in order.
inline constexpr int kStartUpMovies[] = {29, 104, 141, 179};

void AddFrontWorlds(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
