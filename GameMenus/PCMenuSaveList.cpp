// The save list in the pages' order and the texts of its rows.
#include "PCMenuSaveList.h"

#include "AIfunctions_sav.h"
#include "PCHD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace
{
// Gathers the saves that can be read, sorts them newest first and turns save points and play times
// into row texts. The sort compares the fields from the year down to the milliseconds. Completion
// is looked up by picture index, so it follows the same numbering as the pictures. The time format
// is interpreted here character by character and never reaches a real printf.
auto Moment(const SYSTEMTIME& t)
{
    return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}
} // namespace

std::vector<PCMenuSaveInfo> PCMenuSaveList_Sorted()
{
    std::vector<PCMenuSaveInfo> saves;
    for (int32_t i = 0; i < PCHD_GetSaveCount(); ++i)
    {
        PCMenuSaveInfo info;
        // Sorting moves the entries, so each keeps its index in the profile layer's list for later
        // loading or deleting.
        info.m_iIndex = i;
        if (PCHD_GetSaveInfo(i, &info.m_ulSavePoint, &info.m_ulSeconds, &info.m_stTime))
            saves.push_back(info);
    }
    std::stable_sort(saves.begin(), saves.end(), [](const PCMenuSaveInfo& a, const PCMenuSaveInfo& b)
                     { return Moment(a.m_stTime) > Moment(b.m_stTime); });
    return saves;
}

int32_t PCMenuSaveList_PictureIndex(uint32_t savePoint)
{
    return static_cast<int32_t>(savePoint > 1 ? savePoint - 1 : savePoint);
}

std::string PCMenuSaveList_PictureFile(int32_t picture)
{
    char name[32];
    // Picture 5 gives "sp_05.dds".
    std::snprintf(name, sizeof(name), "sp_%02u.dds", static_cast<unsigned>(picture));
    return name;
}

int32_t PCMenuSaveList_Percent(uint32_t savePoint)
{
    return AI_SAVLevelPercent(PCMenuSaveList_PictureIndex(savePoint));
}

std::string PCMenuSaveList_FormatTime(const char* format, uint32_t seconds)
{
    // Left-over seconds are dropped: 7384 seconds give 2 hours and 123 % 60 = 3 minutes.
    const unsigned values[2] = {seconds / 3600, seconds / 60 % 60};
    const std::string text(format ? format : "", 0, 32);
    std::string out;
    int next = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool zero = false, left = false;
        for (; j < text.size() && std::strchr("-0+ ", text[j]); ++j)
        {
            zero = zero || text[j] == '0';
            left = left || text[j] == '-';
        }
        int width = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width < 100)
            width = width * 10 + (text[j++] - '0');
        while (j < text.size() && (text[j] == 'l' || text[j] == 'h'))
            ++j;
        // For an unknown or unfinished conversion only the percent sign is copied here; the loop
        // then copies the rest as plain text.
        if (j >= text.size() || !std::strchr("diu", text[j]))
        {
            out += text[i];
            continue;
        }
        // A third or later conversion prints 0.
        std::string digits = std::to_string(next < 2 ? values[next] : 0u);
        ++next;
        // The cap keeps a large width in the text from making a long row.
        const size_t w = static_cast<size_t>(std::min(width, 32));
        if (digits.size() < w)
        {
            // As in printf, '-' overrides '0'. With 7384 seconds, "%02d:%02d" gives "02:03".
            const std::string pad(w - digits.size(), zero && !left ? '0' : ' ');
            digits = left ? digits + pad : pad + digits;
        }
        out += digits;
        i = j;
    }
    return out;
}
