// Translation tables and the linking of cross-model definitions and calls.
#include "AiTestSupport.h"

#include "AIdynfunc.h"
#include "AIload.h"
#include "ScriptWriter.h"

namespace
{
// Compared whole with the parser's message, so its spelling must stay as it is.
const std::string Corrupt = "The Translation table is corupt. Remove all engine AI reference from AI menu";

// Answers null when the text is accepted, else the error message. The length is passed along, so
// the parser is told where the text ends.
const char* Parse(const std::string& text)
{
    return AI_ParseTranslationTable(text.data(), static_cast<uint32_t>(text.size()));
}

std::vector<uint8_t> AsBytes(const std::string& s)
{
    return {s.begin(), s.end()};
}
} // namespace

using TranslationTable = ScriptLoadTest;

TEST_F(TranslationTable, RecordsFillTheTableByIdAndARepeatedIdReplacesItsEntry)
{
    // A record gives the id, model key, file key, return type and parameter types. The third one
    // repeats id 300 with other values throughout.
    const std::string text = fix::WriteTranslationTable({
        {300, 0x0A000001, 0x0A000020, 33, {33, 34}},
        {301, 0x0A000002, 0x0A000021, 0, {}},
        {300, 0x0A000003, 0x0A000022, 34, {37}},
    });
    EXPECT_EQ(Parse(text), nullptr);
    // Three records make two entries. The repeated id keeps position 0 but takes over all the new
    // fields, so the two parameters become one.
    ASSERT_EQ(AI_i_DynAIFunctionTTLevel, 2);
    const AI_tdst_DynAIFunction* f = AI_FindDynAIFunction(300);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ul_Index, 0u);
    EXPECT_EQ(f->ul_Model, 0x0A000003u);
    EXPECT_EQ(f->ul_File, 0x0A000022u);
    EXPECT_EQ(f->ul_NbParams, 1u);
    EXPECT_EQ(f->ul_ReturnType, 34u);
    EXPECT_EQ(f->aul_ParamTypes[0], 37u);
    EXPECT_EQ(AI_FindDynAIFunction(301)->ul_Index, 1u);
    EXPECT_EQ(AI_FindDynAIFunction(302), nullptr);

    // Other versions are ignored; version 1 alone is an empty table.
    AI_FreeDynAIFunctionTable();
    EXPECT_EQ(Parse("Version #2\nID=garbage\n"), nullptr);
    EXPECT_EQ(Parse("Version #1\n"), nullptr);
    EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 0);
}

TEST_F(TranslationTable, ACorruptTableIsTold)
{
    // A full record with its lines in the order the parser expects; the cases below each spoil one
    // point of it.
    const std::string good = "ID=5\nname\nMODEL=a\nFile=b\nNBParam=1\nReturnType=33\nParamType=33\n";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no line feed", "Version #1"},
        {"record without its last line feed", "Version #1\n" + good.substr(0, good.size() - 1)},
        {"bad ID", "Version #1\nID=\nname\nMODEL=a\nFile=b\nNBParam=0\nReturnType=33\n"},
        {"MODEL missing", "Version #1\nID=5\nname\nFile=b\nNBParam=0\nReturnType=33\n"},
        {"File malformed", "Version #1\nID=5\nname\nMODEL=a\nFile:b\nNBParam=0\nReturnType=33\n"},
        {"NBParam past 16", "Version #1\nID=5\nname\nMODEL=a\nFile=b\nNBParam=17\nReturnType=33\n"},
        {"ReturnType missing", "Version #1\nID=5\nname\nMODEL=a\nFile=b\nNBParam=0\n"},
        {"a ParamType short", "Version #1\nID=5\nname\nMODEL=a\nFile=b\nNBParam=2\nReturnType=33\nParamType=1\n"},
    };
    for (const auto& c : cases)
    {
        // A null answer becomes an empty string, so a case that is wrongly accepted fails the
        // comparison instead of reading through null.
        const char* error = Parse(c.text);
        EXPECT_EQ(error ? error : "", Corrupt) << c.what;
    }
    // Blanks, tabs and empty lines between records are skipped, and the same id twice is no error.
    EXPECT_EQ(Parse("Version #1\n" + good + " \t\r\n" + good), nullptr);

    // Through the loader the error is fatal, whichever model names the table.
    fix::BigFileWriter big;
    // The model refers to the table as a .ttt resource, whose text breaks off after the ID line.
    big.AddFile(0x0A000001, fix::WriteModel({{0x0A000040, ".ttt"}}));
    big.AddFile(0x0A000040, AsBytes("Version #1\nID=5\n"));
    Open(big);
    try
    {
        Load(0x0A000001, AI_ul_CallbackLoadModel);
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, Corrupt);
        EXPECT_EQ(e.Expression, "!sz_Error");
    }
}

TEST_F(TranslationTable, LinkingPointsDefinitionsAndCallsAtTheirEntries)
{
    // Entries take positions in the order read: 300 is 0 and 301 is 1.
    ASSERT_EQ(Parse(fix::WriteTranslationTable({{300, 1, 2, 0, {}}, {301, 1, 3, 0, {}}})), nullptr);
    AI_tdst_Node definition{0, 301, 0, 28};
    AI_tdst_Node byId{0, 300, 0, 27};
    AI_tdst_Node byPosition{0, 1, 0, 27};
    AI_tdst_Node unknown{0, 999, 0, 27};
    // Stack 0 takes definitions and stack 1 calls. Linking handles both and leaves them empty.
    AI_PushDynAINode(0, &definition);
    AI_PushDynAINode(1, &byId);
    AI_PushDynAINode(1, &byPosition);
    AI_PushDynAINode(1, &unknown);
    AI_LinkDynAIFunctions();
    EXPECT_EQ(AI_FindDynAIFunction(301)->pst_Definition, &definition);
    EXPECT_EQ(AI_FindDynAIFunction(300)->pst_Definition, nullptr);
    // A call's id is replaced by its position, 300 by 0. The 1 is no id but already a position and
    // stays, and 999 matches nothing and is left alone.
    EXPECT_EQ(byId.w_Param, 0);
    EXPECT_EQ(byPosition.w_Param, 1);
    EXPECT_EQ(unknown.w_Param, 999);
    EXPECT_EQ(AI_gi_DynAINodeLevel[0], 0);
    EXPECT_EQ(AI_gi_DynAINodeLevel[1], 0);

    // A position past the table's entries names nothing.
    AI_tdst_Node missing{0, 2, 0, 27};
    AI_PushDynAINode(1, &missing);
    EXPECT_THROW(AI_LinkDynAIFunctions(), FatalError);
    // Emptied by hand so that the next throw comes from the null node and not from the one before
    // it.
    AI_ResetDynAINodeStacks();
    AI_PushDynAINode(1, nullptr);
    EXPECT_THROW(AI_LinkDynAIFunctions(), FatalError);
}

// There is no fixture here, so the test sets the stack counters itself and has to bring them back
// to 0.
TEST(DynAIFrames, CallsStackTheirFramesAboveTheTracksLocals)
{
    AI_tdst_DynAIFunction outer{}, inner{};
    AI_gul_SizeLocalStack = 0;
    AI_gul_LocalHighWater = 12;
    const AI_tdst_DynAIFrame first = AI_OpenDynAIFrame(&outer);
    // The first frame starts at 7168 whatever the track uses. The high-water mark restarts at 0
    // for the body, and the old 12 is kept in the frame.
    EXPECT_EQ(AI_gul_SizeLocalStack, 7168u);
    EXPECT_EQ(AI_gul_LocalHighWater, 0u);
    EXPECT_EQ(AI_gi_FunctionStackLevel, 1);
    AI_gul_LocalHighWater = 20; // the body used 20 bytes of locals
    const AI_tdst_DynAIFrame second = AI_OpenDynAIFrame(&inner);
    // A nested frame starts above what the caller has used, plus 128: 7168 + 20 + 128 = 7316.
    EXPECT_EQ(AI_gul_SizeLocalStack, 7168u + 20 + 128);
    EXPECT_EQ(AI_pst_DynAIFunctionAtLevel(1), &outer);
    EXPECT_EQ(AI_pst_DynAIFunctionAtLevel(2), &inner);
    // Closing puts back the base and high-water mark saved at opening, so frames must be closed
    // newest first.
    AI_CloseDynAIFrame(second);
    EXPECT_EQ(AI_gul_SizeLocalStack, 7168u);
    EXPECT_EQ(AI_gul_LocalHighWater, 20u);
    EXPECT_EQ(AI_pst_DynAIFunctionAtLevel(2), nullptr);
    AI_CloseDynAIFrame(first);
    EXPECT_EQ(AI_gul_SizeLocalStack, 0u);
    EXPECT_EQ(AI_gul_LocalHighWater, 12u);
    EXPECT_EQ(AI_gi_FunctionStackLevel, 0);

    // Frames that would reach the end of the local stack are refused.
    std::vector<AI_tdst_DynAIFrame> frames;
    try
    {
        // The 100 is only an upper bound. With 400 bytes of locals each frame starts 400 + 128 =
        // 528 above the last, and 10336 + 200 is too much for the seventh.
        for (int i = 0; i < 100; i++)
        {
            frames.push_back(AI_OpenDynAIFrame(&outer));
            AI_gul_LocalHighWater = 400;
        }
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "AI Engine Error: DynAIFunction:Local Dynamic stack is full");
        EXPECT_EQ(e.Expression, "(AI_gul_SizeLocalStack + 200) < 10024");
    }
    // 7168, 7696, 8224, 8752, 9280, 9808: the next base plus 200 passes 10024.
    EXPECT_EQ(frames.size(), 6u);
    // Closed in reverse because each frame restores what it found; the first one must come last to
    // bring the size back to 0.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        AI_CloseDynAIFrame(*it);
    // Six closes bring the level to 0, so the refused opening did not raise it.
    EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
    EXPECT_EQ(AI_gul_SizeLocalStack, 0u);
}
