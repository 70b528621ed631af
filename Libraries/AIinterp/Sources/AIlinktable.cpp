// The link table as data. The built-in section holds each built-in's id and
// evaluator; in the other sections a record holds its id alone and only the
// id map is in use.
#include "AIlinktable.h"

#include "AIfunctions.h"

#include <cstring>

namespace
{
constexpr uint32_t TypeWord(uint32_t id, uint32_t size)
{
    return id | (size << 16);
}

// The end record's handler word is 1, as an address nothing can hold.
void* const EndHandler = reinterpret_cast<void*>(uintptr_t{1});

#define AI_LINK(id)                                                                                                    \
    {                                                                                                                  \
        id, nullptr                                                                                                    \
    }

#define AI_LINK_ROW(id, evaluator) {id, reinterpret_cast<void*>(&evaluator)},
#define AI_LINK_FUNCTION(id, Name, ...) AI_LINK_ROW(id, AI_EvalFunc_##Name)

#define AI_COUNT_ROW(...) +1
constexpr uint32_t FunctionCount = 0 AI_FUNCTIONS_ALL(AI_COUNT_ROW, AI_COUNT_ROW);
#undef AI_COUNT_ROW

const AI_tdst_Link Table[] = {
    // Node categories (22).
    AI_LINK(1),
    AI_LINK(2),
    AI_LINK(3),
    AI_LINK(4),
    AI_LINK(5),
    AI_LINK(6),
    AI_LINK(7),
    AI_LINK(8),
    AI_LINK(20),
    AI_LINK(21),
    AI_LINK(22),
    AI_LINK(23),
    AI_LINK(24),
    AI_LINK(25),
    AI_LINK(26),
    AI_LINK(27),
    AI_LINK(16),
    AI_LINK(17),
    AI_LINK(18),
    AI_LINK(28),
    AI_LINK(29),
    AI_LINK(31),
    // Types (26): the first four positions are fixed (boolean, integer,
    // float, vector).
    AI_LINK(TypeWord(32, 4)),
    AI_LINK(TypeWord(33, 4)),
    AI_LINK(TypeWord(34, 4)),
    AI_LINK(TypeWord(37, 12)),
    AI_LINK(TypeWord(38, 4)),
    AI_LINK(TypeWord(39, 4)),
    AI_LINK(TypeWord(40, 4)),
    AI_LINK(TypeWord(41, 52)),
    AI_LINK(TypeWord(42, 4)),
    AI_LINK(TypeWord(43, 4)),
    AI_LINK(TypeWord(44, 8)),
    AI_LINK(TypeWord(45, 4)),
    AI_LINK(TypeWord(46, 4)),
    AI_LINK(TypeWord(47, 4)),
    AI_LINK(TypeWord(48, 4)),
    AI_LINK(TypeWord(50, 8)),
    AI_LINK(TypeWord(124, 12)),
    AI_LINK(TypeWord(125, 12)),
    AI_LINK(TypeWord(126, 12)),
    AI_LINK(TypeWord(127, 12)),
    AI_LINK(TypeWord(128, 12)),
    AI_LINK(TypeWord(129, 12)),
    AI_LINK(TypeWord(130, 12)),
    AI_LINK(TypeWord(131, 12)),
    AI_LINK(TypeWord(132, 4)),
    AI_LINK(TypeWord(133, 12)),
    // Keywords and operators (75).
    AI_LINK(2048),
    AI_LINK(2049),
    AI_LINK(2050),
    AI_LINK(2051),
    AI_LINK(2052),
    AI_LINK(2057),
    AI_LINK(2101),
    AI_LINK(2109),
    AI_LINK(2110),
    AI_LINK(2053),
    AI_LINK(2054),
    AI_LINK(2055),
    AI_LINK(2056),
    AI_LINK(2100),
    AI_LINK(2102),
    AI_LINK(2108),
    AI_LINK(2103),
    AI_LINK(2104),
    AI_LINK(2105),
    AI_LINK(2106),
    AI_LINK(2107),
    AI_LINK(2200),
    AI_LINK(2201),
    AI_LINK(2202),
    AI_LINK(2205),
    AI_LINK(2206),
    AI_LINK(2219),
    AI_LINK(2220),
    AI_LINK(2221),
    AI_LINK(2227),
    AI_LINK(2228),
    AI_LINK(2203),
    AI_LINK(2204),
    AI_LINK(2207),
    AI_LINK(2208),
    AI_LINK(2209),
    AI_LINK(2214),
    AI_LINK(2210),
    AI_LINK(2211),
    AI_LINK(2212),
    AI_LINK(2213),
    AI_LINK(2215),
    AI_LINK(2216),
    AI_LINK(2217),
    AI_LINK(2218),
    AI_LINK(2222),
    AI_LINK(2223),
    AI_LINK(2224),
    AI_LINK(2225),
    AI_LINK(2226),
    AI_LINK(2229),
    AI_LINK(2230),
    AI_LINK(2300),
    AI_LINK(2301),
    AI_LINK(2302),
    AI_LINK(2304),
    AI_LINK(2305),
    AI_LINK(2306),
    AI_LINK(2400),
    AI_LINK(2401),
    AI_LINK(2402),
    AI_LINK(2403),
    AI_LINK(2404),
    AI_LINK(2405),
    AI_LINK(2406),
    AI_LINK(2407),
    AI_LINK(2408),
    AI_LINK(2409),
    AI_LINK(2410),
    AI_LINK(2411),
    AI_LINK(2412),
    AI_LINK(2500),
    AI_LINK(2550),
    AI_LINK(2551),
    AI_LINK(2600),
    // Built-in functions, made from the one list of them.
    AI_FUNCTIONS_ALL(AI_LINK_FUNCTION, AI_LINK_ROW)
    // Fields (27).
    AI_LINK(512),
    AI_LINK(513),
    AI_LINK(514),
    AI_LINK(515),
    AI_LINK(516),
    AI_LINK(517),
    AI_LINK(518),
    AI_LINK(519),
    AI_LINK(520),
    AI_LINK(521),
    AI_LINK(522),
    AI_LINK(523),
    AI_LINK(550),
    AI_LINK(551),
    AI_LINK(552),
    AI_LINK(553),
    AI_LINK(554),
    AI_LINK(555),
    AI_LINK(556),
    AI_LINK(557),
    AI_LINK(558),
    AI_LINK(559),
    AI_LINK(560),
    AI_LINK(561),
    AI_LINK(562),
    AI_LINK(563),
    AI_LINK(564),
    // End record.
    {1, EndHandler},
};

#undef AI_LINK
#undef AI_LINK_FUNCTION
#undef AI_LINK_ROW

constexpr uint32_t SectionCounts[AI_C_NumSections] = {22, 26, 75, FunctionCount, 27};

constexpr uint32_t SectionStart(int section)
{
    uint32_t start = 0;
    for (int s = 0; s < section; s++)
        start += SectionCounts[s];
    return start;
}

static_assert(SectionStart(AI_C_NumSections) + 1 == sizeof Table / sizeof Table[0]);
} // namespace

const AI_tdst_Link* const AI_gast_LinkTable = Table;
int16_t AI_gaw_IdToIndex[AI_C_LastId + 1];

const AI_tdst_Link* AI_pst_LinkSection(AI_tde_LinkSection section)
{
    return Table + SectionStart(section);
}

uint32_t AI_ul_LinkSectionCount(AI_tde_LinkSection section)
{
    return SectionCounts[section];
}

void AI_InitLinkTable()
{
    std::memset(AI_gaw_IdToIndex, 0, sizeof AI_gaw_IdToIndex);
    for (int s = 0; s < AI_C_NumSections; s++)
    {
        const AI_tdst_Link* records = Table + SectionStart(s);
        for (uint32_t i = 0; i < SectionCounts[s]; i++)
            AI_gaw_IdToIndex[records[i].ul_Id & 0xFFFF] = static_cast<int16_t>(i);
    }
}

int16_t AI_w_IdToIndex(uint32_t id)
{
    return id <= AI_C_LastId ? AI_gaw_IdToIndex[id] : 0;
}

uint32_t AI_ul_TypeSize(int32_t typeIndex)
{
    return AI_pst_LinkSection(AI_C_Section_Types)[typeIndex].ul_Id >> 16;
}

uint32_t AI_ul_TypeId(int32_t typeIndex)
{
    return AI_pst_LinkSection(AI_C_Section_Types)[typeIndex].ul_Id & 0xFFFF;
}
