/*
 * Compares the script writers' output with hand-built bytes: models, instances, variables,
 * functions and the translation table's text. The variables file is joined from named pieces,
 * because its direct and stream forms share the descriptor, values and tail and differ in what
 * stands between descriptor and values.
 */
#include "ScriptWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The field is 30 bytes whatever the name's length. The loop stops only at the closing zero, so
// text may have at most 30 characters.
Bytes Name(const char* text)
{
    Bytes b(30, 0);
    for (size_t i = 0; text[i]; i++)
        b[i] = static_cast<uint8_t>(text[i]);
    return b;
}
} // namespace

TEST(ScriptWriter, ModelAndInstanceFilesAreKeyAndExtensionWords)
{
    EXPECT_EQ(fix::WriteModel({{0x0A000001, ".ova"}, {0, ".ofc"}}),
              (Bytes{0x01, 0, 0, 0x0A, '.', 'o', 'v', 'a', 0, 0, 0, 0, '.', 'o', 'f', 'c'}));
    EXPECT_EQ(fix::WriteModel({{0x0A000001, ".ttt"}}, true), (Bytes{0x0A, 0, 0, 0x01, '.', 't', 't', 't'}));
    EXPECT_EQ(fix::WriteInstance(0x0A000001, 0xFFFFFFFF), (Bytes{0x01, 0, 0, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ScriptWriter, VariablesFileInBothForms)
{
    fix::VarsFile v;
    v.Header = 7;
    v.Vars = {{"Hp", 0, 33, 0x10, {2}, 2, {5, 6}, "x"}};
    v.TrackKeys[1] = 0x0A000020;
    v.WithCallbacks = true;
    v.CallbackKeys = {0, 0x0A000021};
    const Bytes descriptor = {0, 0, 0, 0, 0x02, 0, 0, 0x40, 33, 0, 0x10, 0};
    // The size word leaves itself out: 4 for the dimension and 2 x 4 for the elements give 12.
    const Bytes values = {12, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}; // size, dimension, elements
    // TrackKeys[1] lands in the second word; the last three words are the callback count 2 and its
    // two keys.
    const Bytes tail = {0, 0, 0, 0, 0x20, 0, 0, 0x0A, 0, 0, 0, 0, 0,    0, 0, 0,
                        0, 0, 0, 0, 2,    0, 0, 0,    0, 0, 0, 0, 0x21, 0, 0, 0x0A};
    const Bytes direct = Concat({
        {7, 0, 0, 0, 12, 0, 0, 0},
        descriptor,
        {1, 0, 0, 0},
        Name("Hp"),
        {0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 0, 0},                                                 // one editor record
        {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // name and comment flags
        {'H', 'p', 0, 'x', 0},
        values,
        tail,
    });
    EXPECT_EQ(fix::WriteVars(v), direct);
    // The CRC-32 from 0xFFFFFFFF, without the final inversion, of the 30-byte field.
    const uint32_t hash = fix::VarNameHash("Hp");
    EXPECT_EQ(hash, 0xF9D5869Bu);
    EXPECT_EQ(fix::VarNameHash(""), 0xFFFBC14Au);
    // The stream names the variable by its four-byte hash alone, low byte first, with no editor
    // record or comment.
    const Bytes stream = Concat({
        {7, 0, 0, 0, 12, 0, 0, 0},
        descriptor,
        {1, 0, 0, 0},
        {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8), static_cast<uint8_t>(hash >> 16),
         static_cast<uint8_t>(hash >> 24)},
        values,
        tail,
    });
    EXPECT_EQ(fix::WriteVars(v, fix::DataForm::Stream), stream);
}

TEST(ScriptWriter, FunctionFileAndTranslationTable)
{
    fix::FunctionFile f;
    f.LocalFrameSize = 8;
    f.Nodes = {{-1, 2600, 4, 2}};
    f.LocalData = {'a'};
    f.SecondBlockRecords = 1;
    // The node is 4 + 2 + 1 + 1 = 8 bytes, the size given in the second word; 2600 is 0x0A28.
    EXPECT_EQ(fix::WriteFunction(f), (Bytes{8, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x28, 0x0A, 4, 2,  8,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    1,    0,    0,    0, 'a'}));
    // The stream form is 12 bytes shorter: the word before the local data follows the node at
    // once.
    EXPECT_EQ(fix::WriteFunction(f, fix::DataForm::Stream, true),
              (Bytes{0, 0, 0, 8, 0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x28, 4, 2, 0, 0, 0, 1, 'a'}));
    // Model and file keys are printed in hexadecimal, the other numbers in decimal.
    EXPECT_EQ(fix::WriteTranslationTable({{300, 0xA1, 0xB2, 33, {34}}}),
              "Version #1\nID=300\nName of the function\nMODEL=a1\nFile=b2\nNBParam=1\nReturnType=33\n"
              "ParamType=34\n\r\n\t\n");
}
