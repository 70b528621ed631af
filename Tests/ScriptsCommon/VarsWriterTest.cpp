// A model's variables file written from its table, byte for byte.
#include "ScriptVarsWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace
{
// One int, a hole of one word, a float and a plain run of two vectors.
constexpr SCR_tdst_Var Small[] = {
    {"mf_Speed", 8, SCR_C_Float, 1, 0, 0x3f800000u},
    {"mi_State", 0, SCR_C_Int, 1, 0, 1000},
    {"mv_Points", 12, SCR_C_Vector, 2},
};

void Word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}
} // namespace

TEST(ScriptVarsFile, TheStreamFormOfASmallTableMatchesTheHandCheckedBytes)
{
    const fix::VarsFile file = fix::VarsFileOf(Small);
    std::vector<uint8_t> expected;
    Word(expected, 0);  // header
    Word(expected, 48); // four descriptors of 12 bytes
    // offset, count word, type | flags << 16
    Word(expected, 0), Word(expected, 1), Word(expected, 33);
    Word(expected, 4), Word(expected, 1), Word(expected, 33); // the hole
    Word(expected, 8), Word(expected, 1), Word(expected, 34);
    Word(expected, 12), Word(expected, 2), Word(expected, 37); // a plain run: no dimension bits
    Word(expected, 4);
    for (const char* name : {"mi_State", "_gap4", "mf_Speed", "mv_Points"})
        Word(expected, fix::VarNameHash(name));
    Word(expected, 36); // buffer size
    Word(expected, 1000), Word(expected, 0), Word(expected, 0x3f800000u);
    for (int i = 0; i < 6; i++)
        Word(expected, 0);
    for (int t = 0; t < 5; t++)
        Word(expected, 0); // no track functions
    EXPECT_EQ(fix::WriteVars(file, fix::DataForm::Stream), expected);
}

TEST(ScriptVarsFile, ADimensionWordPrecedesTheElementsAndOverlapsAreRefused)
{
    constexpr SCR_tdst_Var withHeader[] = {{"mo_Slots", 0, SCR_C_Object, 3, 1}};
    const fix::VarsFile file = fix::VarsFileOf(withHeader);
    ASSERT_EQ(file.Vars.size(), 1u);
    EXPECT_EQ(fix::VarCountWord(file.Vars[0]), 0x40000003u);
    EXPECT_EQ(file.Vars[0].Dims, (std::vector<uint32_t>{3}));

    constexpr SCR_tdst_Var clash[] = {{"a", 0, SCR_C_Vector}, {"b", 8, SCR_C_Int}};
    EXPECT_THROW(fix::VarsFileOf(clash), std::invalid_argument);
}
