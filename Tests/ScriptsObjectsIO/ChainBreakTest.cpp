// The chain break: the hit that breaks it, a chain linked both ways broken
// once each, links found by the array's own dimension word, and a damaged
// word or stage that breaks without reading past the links or actions.
#include "IOBench.h"
#include "ObjectsProcs.h"
#include "RelayVars.h"

#include <cstring>

namespace
{
using Set = std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>>;

class ChainBreak : public iobench::IOTest
{
protected:
    // A chain object with actions 10 + key's last digit x 10 + stage, its
    // links' dimension words as the data writes them (rows, links).
    OBJ_tdst_GameObject* Chain(uint32_t key, uint32_t inner = Chain_C_Links)
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(key, Chain_Vars);
        const uint32_t dims[2] = {Chain_C_Rows, inner};
        std::memcpy(fix::ScriptBench::Vars(o) + SCR_Var(Chain_Vars, "mo_BreakLinks").ul_Offset, dims, sizeof dims);
        for (uint32_t s = 0; s < Chain_C_Stages; s++)
            Var<int32_t>(o, Chain_Vars, "mi_BreakActions", s) = static_cast<int32_t>(10 + (key & 0xF) * 10 + s);
        AI_MSGAddMessageBox(o);
        return o;
    }
    // Element (j, i) as the runtime reads it with four links a row.
    static void Link(OBJ_tdst_GameObject* from, uint32_t j, uint32_t i, OBJ_tdst_GameObject* to)
    {
        Var<Ptr32<OBJ_tdst_GameObject>>(from, Chain_Vars, "mo_BreakLinks", j + i * Chain_C_Links) = to;
    }
    static int32_t Stage(OBJ_tdst_GameObject* o) { return Var<int32_t>(o, Chain_Vars, "mi_BreakStage"); }
    void Hit(OBJ_tdst_GameObject* o, int32_t id)
    {
        Send(o, m_Bench->Plain(0x0d000bff), 1, id);
        Run(o, Objects_C_Key_IO_ChainBreak_Messages);
    }
};
} // namespace

TEST_F(ChainBreak, OnlyTheHitOfItsKindBreaksIt)
{
    const struct
    {
        int32_t Type, Id;
        bool Breaks;
    } cases[] = {
        {1, 0x114, true},  {1, 0x914, true}, // bit 11 is no part of the test
        {1, 0x104, false}, {1, 0x124, false}, {1, 0x115, false}, {1, 0x214, false}, {2, 0x114, false},
    };
    uint32_t key = 0x0d000b00;
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* o = Chain(key++);
        Var<int32_t>(o, Chain_Vars, "mi_BreakStage") = 2;
        Send(o, m_Bench->Plain(key + 0x80), c.Type, c.Id);
        Run(o, Objects_C_Key_IO_ChainBreak_Messages);
        EXPECT_EQ(Stage(o), c.Breaks ? Chain_C_Broken : 2) << std::hex << c.Type << " " << c.Id;
        EXPECT_EQ(worldstub::Actions.count(o), c.Breaks ? 1u : 0u);
    }
}

TEST_F(ChainBreak, AChainLinkedBothWaysBreaksEachObjectOnceWithItsStagesAction)
{
    OBJ_tdst_GameObject* a = Chain(0x0d000b11);
    OBJ_tdst_GameObject* b = Chain(0x0d000b12);
    OBJ_tdst_GameObject* c = Chain(0x0d000b13);
    Var<int32_t>(b, Chain_Vars, "mi_BreakStage") = 3;
    Link(a, 3, 1, b); // the last element of the second row
    Link(b, 0, 0, a);
    Link(b, 2, 1, c);
    Link(c, 1, 0, b);
    Hit(a, 0x114);
    EXPECT_EQ(worldstub::ActionsSet, (Set{{a, 20}, {b, 33}, {c, 40}}));
    for (OBJ_tdst_GameObject* o : {a, b, c})
        EXPECT_EQ(Stage(o), Chain_C_Broken);
    Hit(a, 0x114);
    EXPECT_EQ(worldstub::ActionsSet.size(), 3u) << "a broken object does nothing";
}

TEST_F(ChainBreak, ADamagedDimensionWordOrStageBreaksWithoutReadingPastItsLists)
{
    // A second word of 2^30 puts every element of row 1 far past the links.
    OBJ_tdst_GameObject* a = Chain(0x0d000b21, 0x40000000u);
    OBJ_tdst_GameObject* b = Chain(0x0d000b22);
    Link(a, 1, 0, b);
    Var<int32_t>(b, Chain_Vars, "mi_BreakStage") = 9;
    Hit(a, 0x114);
    EXPECT_EQ(worldstub::ActionsSet, (Set{{a, 20}})) << "stage 9 names no action";
    EXPECT_EQ(Stage(b), Chain_C_Broken);
}
