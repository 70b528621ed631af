/*
 * Builds the arena's watch object, which runs one function on track 0, and fills its variables by
 * name with the boss room's villain and manager keys and its own rest position.
 */
#include "ArenaScripts.h"

#include "BossRoom.h"
#include "ScriptVarsWriter.h"
#include "TrainingArena.h"
#include "VillainKeys.h"
#include "VillainVars.h"

#include <algorithm>
#include <bit>
#include <string>

fix::TrainingScript ArenaWatchScript()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kArenaWatch;
    s.Vars = fix::VarsFileOf(ArenaWatch_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Villain_C_Key_Arena_WatchVillain;
    s.FunctionKeys = {Villain_C_Key_Arena_WatchVillain};
    s.Centre = fix::kArenaWatchRest;
    s.Half = {0.1f, 0.1f, 0.1f};
    // Variable words are raw 32-bit values, so floats go in as bit patterns: 1.0f becomes
    // 0x3F800000.
    const uint32_t rest[3] = {std::bit_cast<uint32_t>(fix::kArenaWatchRest[0]),
                              std::bit_cast<uint32_t>(fix::kArenaWatchRest[1]),
                              std::bit_cast<uint32_t>(fix::kArenaWatchRest[2])};
    // A name not in the table, or one with too few words, is passed over silently; mv_Rest needs
    // three because the copy writes three.
    for (fix::VarFile& v : s.Vars.Vars)
        if (v.Name == std::string("mo_Villain") && !v.Words.empty())
            v.Words[0] = fix::kBossRoomVillain;
        else if (v.Name == std::string("mo_Manager") && !v.Words.empty())
            v.Words[0] = fix::kBossRoomManager;
        else if (v.Name == std::string("mv_Rest") && v.Words.size() >= 3)
            std::copy(rest, rest + 3, v.Words.begin());
    return s;
}
