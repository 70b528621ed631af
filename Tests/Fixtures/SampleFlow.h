// The sample universe's boot, as script data: the universe's script loads
// the first world list once at boot, and the global texts hold the names
// that the game's interface pages are compared with.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
// Text banks of the global text list whose entries name the game's menus.
inline constexpr uint32_t kMainMenuTextBank = 0x0B0041D2;
inline constexpr uint32_t kGameMenuTextBank = 0x0B00411F;
inline constexpr uint32_t kGlobalTextKey = 1;

// The texts of the game-menu bank, by entry (the pause page is entry 0, the
// game-over page 4, the save prompt 8, the save page 10).
std::vector<std::string> SampleGameMenuTexts();
// The texts of the main-menu bank, by entry: the title menu's pages read
// their titles and items there (entry 0, the main page's title, is the
// front end's too).
std::vector<std::string> SampleTitleTexts();

// Writes the universe's script and the global texts into the bigfile and
// returns the key of the universe's script instance. The universe's script
// loads firstList at boot (0: the universe's own list, the courtyard's).
// The game's pages belong to the level's in-game menu object and the title
// world's object, whose scripts build them.
uint32_t AddSampleFlow(BigFileWriter& writer, UniverseFiles& universe, uint32_t firstList = 0);
} // namespace fix
