// The whole built-in table: every id the scripts know is there once, with the
// result and argument kinds its row gives, and every built-in called through
// the interpreter with default arguments on an empty object comes back with
// the value stack as its row says.
#include "AIfunctions.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIlinktable.h"
#include "BuiltinObjectSupport.h"
#include "BuiltinTableRows.h"
#include "WorldTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace
{
using namespace bt;

// Rows whose evaluator reads a value in another form than the row names it,
// on purpose (the family says why beside its work).
const std::map<uint32_t, std::string> c_ReadOtherwise = {
    {15459, "iifff"}, // the three bytes come as floats and are truncated
    {15515, "ioii"},  // a key table's key is a tracked object
};

template <class W> constexpr char LetterOf()
{
    if constexpr (std::is_same_v<W, AI_Bool> || std::is_same_v<W, AI_Count> || std::is_same_v<W, AI_Int>)
        return 'i';
    else if constexpr (std::is_same_v<W, AI_Float>)
        return 'f';
    else if constexpr (std::is_same_v<W, AI_Vector>)
        return 'v';
    else if constexpr (std::is_same_v<W, AI_VectorVar>)
        return 'V';
    else if constexpr (std::is_same_v<W, AI_FloatVar>)
        return 'F';
    else if constexpr (std::is_same_v<W, AI_IntVar>)
        return 'I';
    else if constexpr (std::is_same_v<W, AI_Array> || std::is_same_v<W, AI_ArrayBytes>)
        return 'a';
    else if constexpr (std::is_same_v<W, AI_Object>)
        return 'o';
    else if constexpr (std::is_same_v<W, AI_String>)
        return 's';
    else if constexpr (std::is_same_v<W, AI_Text>)
        return 't';
    else if constexpr (std::is_same_v<W, AI_Message>)
        return 'm';
    else if constexpr (std::is_same_v<W, AI_Function>)
        return 'u';
    else if constexpr (std::is_same_v<W, AI_Model>)
        return 'M';
    else if constexpr (std::is_same_v<W, AI_Network>)
        return 'r';
    else if constexpr (std::is_same_v<W, AI_Value>)
        return 'x';
    else if constexpr (std::is_same_v<W, AI_Code>)
        return 'c';
    else if constexpr (std::is_same_v<W, AI_Nothing>)
        return '-';
    else
        return '?';
}

template <class... A> std::string Letters()
{
    std::string s;
    ((std::is_same_v<A, AI_Target> ? void() : void(s += LetterOf<A>())), ...);
    return s;
}

// What the list says of a row: its kinds, or none for a shared evaluator.
struct ListRow
{
    uint32_t Id;
    bool HasWords;
    char Result;
    std::string Args;
};

#define LIST_ROW_F(id, Name, Form, Result, ...) {id, true, LetterOf<Result>(), Letters<__VA_ARGS__>()},
#define LIST_ROW_R(id, evaluator) {id, false, 0, {}},
const std::vector<ListRow>& ListRows()
{
    static const std::vector<ListRow> rows = {AI_FUNCTIONS_ALL(LIST_ROW_F, LIST_ROW_R)};
    return rows;
}
#undef LIST_ROW_F
#undef LIST_ROW_R

// One written kind fits one read kind: any-value rows take whatever comes,
// and a vector array is an array or a vector variable.
bool Fits(char written, char read)
{
    return written == read || written == 'x' || read == 'x' || (written == 'A' && (read == 'a' || read == 'V')) ||
           (written == 'T' && read == 'i');
}

bool FitsAll(const std::string& written, const std::string& read)
{
    if (written.size() != read.size())
        return false;
    for (size_t i = 0; i < written.size(); i++)
        if (!Fits(written[i], read[i]))
            return false;
    return true;
}

TEST(BuiltinTable, EveryIdIsThereOnceWithTheKindsOfItsRow)
{
    std::map<uint32_t, int> seen;
    for (const ListRow& r : ListRows())
        seen[r.Id]++;
    std::set<uint32_t> known;
    for (const BuiltinRow& row : c_BuiltinRows)
    {
        known.insert(row.Id);
        const int count = seen.count(row.Id) ? seen[row.Id] : 0;
        EXPECT_EQ(count, 1) << row.Id;
    }
    EXPECT_EQ(known.size(), 1173u);
    for (const auto& [id, count] : seen)
        EXPECT_TRUE(known.count(id)) << id << " is no built-in";

    std::map<uint32_t, const BuiltinRow*> byId;
    for (const BuiltinRow& row : c_BuiltinRows)
        byId[row.Id] = &row;
    for (const ListRow& r : ListRows())
    {
        if (!r.HasWords || !byId.count(r.Id))
            continue;
        const BuiltinRow& want = *byId[r.Id];
        const std::string args = c_ReadOtherwise.count(r.Id) ? c_ReadOtherwise.at(r.Id) : want.Args;
        EXPECT_TRUE(Fits(want.Result[0], r.Result)) << r.Id << " result " << want.Result << " read as " << r.Result;
        EXPECT_TRUE(FitsAll(args, r.Args)) << r.Id << " arguments " << want.Args << " read as " << r.Args;
    }
}

TEST(BuiltinTable, TheLinkTableHoldsEveryBuiltInOfTheList)
{
    AI_InitLinkTable();
    EXPECT_EQ(AI_ul_LinkSectionCount(AI_C_Section_Functions), ListRows().size());
    for (const ListRow& r : ListRows())
    {
        const int16_t index = AI_w_IdToIndex(r.Id);
        ASSERT_LT(static_cast<uint32_t>(index), AI_ul_LinkSectionCount(AI_C_Section_Functions)) << r.Id;
        EXPECT_EQ(AI_pst_LinkSection(AI_C_Section_Functions)[index].ul_Id & 0xFFFF, r.Id);
        EXPECT_NE(AI_pst_LinkSection(AI_C_Section_Functions)[index].p_Handler, nullptr) << r.Id;
    }
}

// Default values: an empty string (low address space); variables, arrays, a
// text of no table and a zeroed message on the local stack.
char g_Empty[4] = "";
constexpr int32_t c_TextLocal = 4096;
constexpr int32_t c_MessageLocal = 4160;

int16_t ResultType(char result)
{
    switch (result)
    {
    case 'f':
        return AI_C_TypeIdx_Float;
    case 'v':
        return AI_C_TypeIdx_Vector;
    case 's':
        return AI_C_TypeIdx_String;
    case 'u':
    case 'T':
        return 5;
    case 'o':
        return AI_C_TypeIdx_Object;
    case 'm':
        return AI_C_TypeIdx_Message;
    case 'M':
        return 8;
    case 'r':
        return 9;
    case 't':
        return AI_C_TypeIdx_Text;
    default:
        return AI_C_TypeIdx_Int;
    }
}

class BuiltinTableCall : public ObjectTest
{
protected:
    // The nodes that push the default value of each argument kind; objects
    // are the object given.
    static Nodes Defaults(const std::string& args, OBJ_tdst_GameObject* empty)
    {
        Nodes n;
        for (char k : args)
            switch (k)
            {
            case 'f':
                n.push_back(Float(0.0f));
                break;
            case 'v':
                for (const AI_tdst_Node& v : Vec(0, 0, 0))
                    n.push_back(v);
                break;
            case 'V':
            case 'A':
                n.push_back(LocalRef(0, AI_C_TypeIdx_Vector));
                break;
            case 'F':
                n.push_back(LocalRef(0, AI_C_TypeIdx_Float));
                break;
            case 'I':
            case 'a':
                n.push_back(LocalRef(0, AI_C_TypeIdx_Int));
                break;
            case 'o':
                n.push_back(Word(host::Addr32(empty), AI_C_TypeIdx_Object));
                break;
            case 's':
                n.push_back(Word(host::Addr32(g_Empty), AI_C_TypeIdx_String));
                break;
            case 't':
                n.push_back(LocalRef(c_TextLocal, AI_C_TypeIdx_Text));
                break;
            case 'm':
                n.push_back(LocalRef(c_MessageLocal, AI_C_TypeIdx_Message));
                break;
            default:
                n.push_back(Int(0));
                break;
            }
        return n;
    }
};

TEST_F(BuiltinTableCall, EveryBuiltInKeepsTheStackAsItsRowSays)
{
    for (const BuiltinRow& row : c_BuiltinRows)
    {
        const std::string args = c_ReadOtherwise.count(row.Id) ? c_ReadOtherwise.at(row.Id) : row.Args;
        // A fresh object each time: some built-ins destroy or reshape theirs.
        OBJ_tdst_GameObject* empty = MakeInWorld();
        // Object arguments name another empty object: an object made its own
        // father or target is no default.
        OBJ_tdst_GameObject* other = MakeInWorld();
        std::memset(AI_pc_LocalStack(), 0, AI_C_LocalStackSize);
        const AI_tdst_TextRef noText = {AI_C_TextNone, 0};
        std::memcpy(AI_pc_LocalStack() + c_TextLocal, &noText, sizeof noText);
        if (std::getenv("BUILTIN_TRACE"))
            std::fprintf(stderr, "call %u\n", row.Id);
        Nodes call = Defaults(args, other);
        call.push_back(Builtin(row.Id));
        AI_gpst_TargetGameObject = empty;
        bool fatal = false;
        try
        {
            RunNodes({call});
        }
        catch (const FatalError&)
        {
            // A fatal error ends the program before the stack matters.
            fatal = true;
        }
        const uint32_t depth = AI_ul_ValueStackDepth();
        if (!fatal)
        {
            const bool pushes = row.Result[0] != '-' && row.Result[0] != 'c';
            EXPECT_EQ(depth, pushes ? 1u : 0u) << row.Id;
            if (pushes && depth == 1)
            {
                EXPECT_EQ(AI_PopTypedRef().w_Type, ResultType(row.Result[0])) << row.Id;
            }
        }
        AI_ResetContext();
    }
}
} // namespace
