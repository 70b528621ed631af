// Text built-ins on a text group loaded from a bigfile, through the
// interpreter and directly.
#include "AIfunctions_txt.h"
#include "BuiltinTestSupport.h"
#include "PCLocalSettings.h"
#include "TEXTload.h"
#include "TextWriter.h"
#include "WORloading.h"

namespace
{
using namespace bt;
using namespace fix;

constexpr uint32_t kWorldText = 0x2A000100;
constexpr uint32_t kGroup = 0x2A000200;
constexpr uint32_t kEntries = 0x2B020000, kData = 0x2B020001;
// No file is written under this key, so it stands for a table that is not loaded.
constexpr uint32_t kUnloaded = 0x2A000999;

// Script strings live in the low address space.
char g_Two[] = "Two";
char g_LowerTwo[] = "two";
char g_Empty[] = "";

// Each test gets a bigfile with one text group of three strings, loaded as the world's text. Most
// checks run twice, once through the interpreter and once by calling the AI_TXT function, and both
// must agree.
class BuiltinText : public BuiltinTest
{
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        TEXT_InitLanguage();
        BigFileWriter w;
        w.AddFile(kWorldText, WriteTextList({{kGroup, ".txg"}}));
        std::vector<uint32_t> offsets;
        // WriteTextData fills the offsets that WriteTextEntries needs, so the data has to be
        // written first.
        w.AddFile(kData, WriteTextData({"one", "Two", "caf\xE9"}, &offsets));
        w.AddFile(kEntries, WriteTextEntries(offsets));
        w.AddFile(kGroup, WriteTextGroup({{kEntries, kData}}));
        // The bigfile has to be open before TEXT_LoadWorldText can read the group from it.
        Open(w);
        WOR_gul_TextKey = kWorldText;
        TEXT_LoadWorldText(kWorldText);
    }
    void TearDown() override
    {
        TEXT_Unload(1);
        // The language setting is a singleton that outlives the fixture, and one test changes it.
        // It goes back to 0 before TEXT_InitLanguage runs again, so the next test starts with the
        // first language.
        PCLocalSettings::Get().SetLanguage(0);
        TEXT_InitLanguage();
        WOR_gul_TextKey = 0xFFFFFFFF;
        BuiltinTest::TearDown();
    }
    // The built-in through the interpreter on values pushed as a script does.
    static Value Eval(uint32_t id, std::initializer_list<std::pair<const void*, int16_t>> args)
    {
        // Arguments are pushed in the order written, so the last is on top when the built-in runs.
        for (const auto& [value, type] : args)
            AI_PushValue(value, type);
        RunNodes({{Builtin(id)}});
        EXPECT_EQ(AI_ul_ValueStackDepth(), 1u) << id;
        // Pop copies only 4 bytes unless the value is a vector. That suits integers and string
        // addresses but would cut a text in half, so MakeNeedsALoadedTable pops its results
        // itself.
        const Value v = Pop();
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u) << id;
        return v;
    }
    // The pair holds only the address of the value, which must live until Eval has pushed it. A
    // temporary written in the Eval call lasts long enough.
    static std::pair<const void*, int16_t> Text(const AI_tdst_TextRef& t) { return {&t, AI_C_TypeIdx_Text}; }
    static std::pair<const void*, int16_t> Str(const uint32_t& address) { return {&address, AI_C_TypeIdx_String}; }
    static std::pair<const void*, int16_t> I(const int32_t& v) { return {&v, AI_C_TypeIdx_Int}; }
};

TEST_F(BuiltinText, TextValuesGiveTheirStringAndWhatRemains)
{
    // What remains is counted from the index to the end of the group, the text itself included:
    // with three strings, index 1 leaves 3 - 1 = 2. Index 3 is one past the end and, like -1,
    // gives no string and 0.
    const struct
    {
        AI_tdst_TextRef Text;
        const char* String; // null: no string
        int32_t Remaining;
    } cases[] = {
        {{kGroup, 0}, "one", 3},      {{kGroup, 1}, "Two", 2}, {{kGroup, 3}, nullptr, 0},
        {{kGroup, -1}, nullptr, 0},   {{AI_C_TextNone, 5}, "", 0},
        {{kUnloaded, 0}, nullptr, 0}, // another world's table
    };
    for (const auto& c : cases)
    {
        const Value s = Eval(13501, {Text(c.Text)});
        EXPECT_EQ(s.Type, AI_C_TypeIdx_String);
        const char* viaScript = host::FromAddr32<const char>(static_cast<uint32_t>(s.Int()));
        const char* direct = AI_TXTGetString(&c.Text);
        // The pointers are compared, not the characters: both ways must return the very same
        // address.
        EXPECT_EQ(viaScript, direct) << c.Text.i_Index;
        if (c.String)
            EXPECT_STREQ(direct, c.String);
        else
            EXPECT_EQ(direct, nullptr) << c.Text.i_Index;
        EXPECT_EQ(Eval(13502, {Text(c.Text)}).Int(), c.Remaining) << c.Text.i_Index;
        EXPECT_EQ(AI_TXTGetRemaining(&c.Text), c.Remaining);
    }
}

TEST_F(BuiltinText, MakeNeedsALoadedTable)
{
    const struct
    {
        uint32_t Key;
        int32_t Index;
        AI_tdst_TextRef Want;
    } cases[] = {
        {kGroup, 9, {kGroup, 9}}, // the index is not checked
        {kUnloaded, 2, {AI_C_TextNone, 0}},
        {AI_C_TextNone, 1, {AI_C_TextNone, 0}},
    };
    // A key without a loaded table gives AI_C_TextNone with index 0, so the index asked for (2 or
    // 1) is dropped. A loaded key keeps even index 9, though the group has three strings.
    for (const auto& c : cases)
    {
        const int32_t key = static_cast<int32_t>(c.Key);
        RunNodes({{Int(key), Int(c.Index), Builtin(13505)}});
        ASSERT_EQ(AI_ul_ValueStackDepth(), 1u);
        // A text is two words: read the slot whole.
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        EXPECT_EQ(r.w_Type, AI_C_TypeIdx_Text);
        AI_tdst_TextRef viaScript, direct;
        std::memcpy(&viaScript, r.p_Value.Get(), sizeof viaScript);
        AI_TXTMake(key, c.Index, &direct);
        for (const AI_tdst_TextRef& t : {viaScript, direct})
        {
            EXPECT_EQ(t.ul_Key, c.Want.ul_Key) << c.Key;
            EXPECT_EQ(t.i_Index, c.Want.i_Index) << c.Key;
        }
    }
}

TEST_F(BuiltinText, NoneTestsTheFirstWord)
{
    // The index 3 in none shows that the second word does not count. A first word of 0 is none as
    // well, which is why a null string address also answers 1.
    const AI_tdst_TextRef none = {AI_C_TextNone, 3}, zero = {0, 0}, loaded = {kGroup, 0};
    EXPECT_EQ(Eval(13503, {Text(none)}).Int(), 1);
    EXPECT_EQ(Eval(13503, {Text(zero)}).Int(), 1);
    EXPECT_EQ(Eval(13503, {Text(loaded)}).Int(), 0);
    const uint32_t two = host::Addr32(g_Two), null = 0;
    EXPECT_EQ(Eval(13503, {Str(two)}).Int(), 0);
    EXPECT_EQ(Eval(13503, {Str(null)}).Int(), 1);
}

TEST_F(BuiltinText, StringsCompareMeasureAndGiveCharacters)
{
    const uint32_t two = host::Addr32(g_Two), lower = host::Addr32(g_LowerTwo), empty = host::Addr32(g_Empty),
                   null = 0;
    const AI_tdst_TextRef second = {kGroup, 1}, third = {kGroup, 2}, past = {kGroup, 3};
    // Case matters; a text is read as its string; no string reads as empty.
    EXPECT_EQ(Eval(13600, {Str(two), Str(lower)}).Int(), 0);
    EXPECT_EQ(Eval(13600, {Text(second), Str(two)}).Int(), 1);
    EXPECT_EQ(Eval(13600, {Text(past), Str(empty)}).Int(), 1);
    EXPECT_EQ(Eval(13600, {Str(null), Str(two)}).Int(), 0);

    // Length is counted in bytes: "caf" and the single byte 0xE9 make 4.
    EXPECT_EQ(Eval(13601, {Text(third)}).Int(), 4);
    EXPECT_EQ(AI_TXTStringLength("three"), 5);
    EXPECT_EQ(Eval(13601, {Str(null)}).Int(), 0);
    EXPECT_EQ(AI_TXTStringLength(nullptr), 0);

    // Characters come back signed, so 0xE9 is 233 - 256 = -23. Index 4 is the terminator, and
    // indices beyond it or below zero give 0 too.
    const struct
    {
        int32_t Index, Want;
    } chars[] = {{0, 'c'}, {3, -23}, {4, 0}, {5, 0}, {-1, 0}, {1000000, 0}};
    for (const auto& c : chars)
        EXPECT_EQ(Eval(13602, {Text(third), I(c.Index)}).Int(), c.Want) << c.Index;
    EXPECT_EQ(Eval(13602, {Str(null), I(0)}).Int(), 0);
}

TEST_F(BuiltinText, LanguageOutsideTheFiveIsTheFirst)
{
    EXPECT_EQ(Eval(13507, {}).Int(), 5);
    EXPECT_EQ(AI_TXTGetLanguageCount(), 5);
    const int32_t german = 2, unknown = 7;
    // Eval expects one result, but setting the language leaves nothing on the stack, so the nodes
    // are run directly.
    RunNodes({{Int(german), Builtin(13504)}});
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    EXPECT_EQ(Eval(13506, {}).Int(), 2);
    // The group has only one record: every language reads it.
    const AI_tdst_TextRef first = {kGroup, 0};
    EXPECT_STREQ(AI_TXTGetString(&first), "one");
    AI_TXTSetLanguage(unknown);
    EXPECT_EQ(AI_TXTGetLanguage(), 0);
    // 4 is the highest valid language. Setting it first makes the fall back to 0 after -1 visible.
    RunNodes({{Int(4), Builtin(13504)}});
    EXPECT_EQ(AI_TXTGetLanguage(), 4);
    RunNodes({{Int(-1), Builtin(13504)}});
    EXPECT_EQ(AI_TXTGetLanguage(), 0);
    EXPECT_STREQ(AI_TXTGetString(&first), "one");
}
} // namespace
