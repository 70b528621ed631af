// Save game built-ins. The save buffer is the whole save game: a header,
// the universe's saved variables and the factory's saved slots, which the
// factory keeps in place in the buffer.
#include "AIfunctions_sav.h"

#include "AIfactory.h"
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIstruct.h"

#include "PCClock.h"
#include "PCHD.h"
#include "PCMenuGlue.h"
#include "WORworldlist.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace
{
struct LevelEntry
{
    uint16_t uw_Code;
    uint16_t uw_Percent; // what the save page shows of the save point
};

constexpr LevelEntry s_ast_Levels[] = {
    {0, 0},    {11, 2},   {111, 5},  {112, 7},  {121, 10}, {131, 12}, {141, 14}, {151, 17}, {211, 19},
    {212, 21}, {213, 24}, {221, 28}, {223, 28}, {222, 33}, {241, 33}, {242, 33}, {243, 33}, {244, 40},
    {251, 43}, {252, 46}, {253, 46}, {261, 50}, {312, 52}, {321, 55}, {322, 57}, {331, 60}, {341, 62},
    {351, 65}, {352, 65}, {511, 69}, {513, 71}, {611, 75}, {614, 75}, {621, 79}, {721, 81}, {731, 83},
    {761, 83}, {811, 90}, {812, 90}, {813, 93}, {814, 95}, {821, 98},
};
static_assert(std::size(s_ast_Levels) == 42);

constexpr int32_t StatusSave = 0;
constexpr int32_t StatusLoad = 3;

int32_t AI_SAVIsReady()
{
    return 1;
}
} // namespace

int32_t AI_SAVLevelIndex(uint32_t levelCode)
{
    const uint32_t code = levelCode & 0xFFF;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(s_ast_Levels)); i++)
        if (s_ast_Levels[i].uw_Code == code)
            return i;
    return -1;
}

int32_t AI_SAVSavePointValue(uint32_t levelCode)
{
    // Value 2 is never produced: the save page's pictures skip it.
    const int32_t i = AI_SAVLevelIndex(levelCode);
    return i < 0 ? 0 : i < 2 ? i : i + 1;
}

int32_t AI_SAVLevelPercent(int32_t entry)
{
    if (entry < 0 || entry >= static_cast<int32_t>(std::size(s_ast_Levels)))
        return 0;
    return s_ast_Levels[entry].uw_Percent;
}

void AI_SAVStoreUniverseVars()
{
    if (AI_gpst_UniverseInstance)
        AI_SaveBufferStoreVars(AI_gpst_UniverseInstance);
    AI_FactoryStoreCount();
}

void AI_SAVSaveGame(int32_t slot, int32_t levelCode, int32_t value)
{
    AI_SaveBuffer.ul_LevelCode = static_cast<uint32_t>(levelCode);
    AI_SaveBuffer.ul_Time = static_cast<uint32_t>(PCClock_GetGameSeconds());
    AI_SaveBuffer.ul_Value = static_cast<uint32_t>(value);
    AI_SaveBuffer.ul_Magic = AI_C_SaveMagic;
    const uint32_t savePoint = static_cast<uint32_t>(AI_SAVSavePointValue(static_cast<uint32_t>(levelCode)));
    PCHD_SetResult(StatusSave, PCHD_SaveGame(slot, savePoint, &AI_SaveBuffer, AI_C_SaveBufferSize));
}

void AI_SAVLoadGame(int32_t slot)
{
    PCHD_SetResult(StatusLoad, PCHD_LoadGame(slot, &AI_SaveBuffer, AI_C_SaveBufferSize));
}

void AI_SAVRestoreUniverseVars()
{
    // Game seconds stay positive whatever the file says.
    PCClock_SetGameSeconds(static_cast<int32_t>(std::min<uint32_t>(AI_SaveBuffer.ul_Time, INT32_MAX)));
    if (AI_gpst_UniverseInstance)
        AI_SaveBufferLoadVars(AI_gpst_UniverseInstance);
    // A byte count that is no whole number of slots or more than the buffer
    // holds restores no slot.
    AI_FactoryLoadCount();
}

int32_t AI_SAVIsCode6Or8(int32_t, int32_t field)
{
    return field == 6 || field == 8 ? 1 : 0;
}

AI_tdst_Node* AI_EvalFunc_SAVIsCode6Or8(AI_tdst_Node* node)
{
    AI_PushInt(AI_SAVIsCode6Or8(0, AI_PopInt()));
    return node + 1;
}

const char* AI_SAVGetSaveName()
{
    return "";
}

AI_tdst_Node* AI_EvalFunc_SAVGetSaveName(AI_tdst_Node* node)
{
    AI_PopInt();
    AI_PopInt();
    AI_String::Push(AI_SAVGetSaveName());
    return node + 1;
}

int32_t AI_SAVGetSaveCount()
{
    return PCHD_GetSaveCount();
}

int32_t AI_SAVGetStatus(int32_t slot)
{
    return PCHD_GetResult(slot);
}

void AI_SAVSetSavePoint(int32_t levelCode)
{
    PCHD_SetSavePointIndex(AI_SAVSavePointValue(static_cast<uint32_t>(levelCode)));
}

int32_t AI_SAVNotifySaveResult(int32_t success)
{
    return PCMenuGlue_OnSaveGameResult(success != 0);
}

int32_t AI_SAVNotifyLoadResult()
{
    return PCMenuGlue_OnLoadGameResult();
}

AI_FUNCTIONS_SAV(AI_DEFINE_EVALUATOR, AI_NO_ROW)
