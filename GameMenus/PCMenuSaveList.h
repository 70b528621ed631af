// The save list as the load and save pages show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Win32.h"

struct PCMenuSaveInfo
{
    int32_t m_iIndex = 0; // in the profile layer's save list
    uint32_t m_ulSavePoint = 0;
    uint32_t m_ulSeconds = 0;
    SYSTEMTIME m_stTime{};
};

// The saves of the current save list, newest first (the day of the week
// plays no part); saves of the same moment keep their list order.
std::vector<PCMenuSaveInfo> PCMenuSaveList_Sorted();
// Save points 1 and 2 share picture and level entry 1; above, one less.
int32_t PCMenuSaveList_PictureIndex(uint32_t savePoint);
std::string PCMenuSaveList_PictureFile(int32_t picture);
int32_t PCMenuSaveList_Percent(uint32_t savePoint);
// The play time in the text's own format (its first 32 characters): the
// first integer conversion takes the hours, the second the minutes. The
// format comes from a data file, so only %d, %i, %u (with flags and width)
// and %% are understood; anything else stays as written.
std::string PCMenuSaveList_FormatTime(const char* format, uint32_t seconds);
