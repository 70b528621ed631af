// The small glue models: the grid-cost switch flipping by itself, the
// two-input gate, the quadratic curve, the lever relay and the portal
// switch with its saved state.
#include "IOBench.h"
#include "LeverVars.h"
#include "ObjectsProcs.h"
#include "RelayVars.h"

namespace
{
// Test base for the glue models. Message boxes are compared as lists of numbers through Types, so
// an expected 206 or 110 below stands for a whole message.
class Glue : public iobench::IOTest
{
protected:
    // Gives an object with just the placeholder variable table, for use as a sender or as a
    // receiver whose box is read.
    OBJ_tdst_GameObject* Other(uint32_t key) { return m_Bench->Object(key, iobench::NoVars); }
    // Reduces a message to one number: its id when the type is 2, otherwise its type. A type 2
    // message with id 206 becomes 206, and a type 110 message becomes 110.
    static std::vector<int32_t> Types(OBJ_tdst_GameObject* o)
    {
        std::vector<int32_t> types;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            types.push_back(m.i_Type == 2 ? m.i_Id : m.i_Type);
        return types;
    }
};
} // namespace

// Nothing sends a message here, so a recorded cost comes from the switch's own delays. The costs
// alternate in sign because each flip takes back what the flip before it added: 24, then -24.
TEST_F(Glue, AGridSwitchWithDefaultMessagesAndBothDelaysFlipsForEverAndACustomOneWaits)
{
    struct Case
    {
        int32_t OnPattern, Mode;
        std::vector<int32_t> Costs;
    } cases[] = {
        {Grid_C_DefaultPattern, 1, {24, -24, 24, -24}},
        {Grid_C_DefaultPattern, 2, {32, -32, 32, -32}},
        {300, 1, {}}, // a custom "on" message never comes by itself
    };
    uint32_t key = 0x0d000700;
    for (const Case& c : cases)
    {
        // Leaves one grid and empties the recorded rectangles, so the costs read below belong to
        // this case. With no grid, AI_GRIDAddCostInRect would record nothing.
        gridstub::Reset();
        OBJ_tdst_GameObject* s = m_Bench->Object(key++, GridSwitch_Vars);
        Var<int32_t>(s, GridSwitch_Vars, "mi_OnSpec") = c.OnPattern;
        Var<int32_t>(s, GridSwitch_Vars, "mi_OffSpec") = Grid_C_DefaultPattern;
        Var<float>(s, GridSwitch_Vars, "mf_AutoOnDelay") = 0.5f;
        Var<float>(s, GridSwitch_Vars, "mf_AutoOffDelay") = 0.5f;
        Var<int32_t>(s, GridSwitch_Vars, "mi_CostMode") = c.Mode;
        Run(s, Objects_C_Key_IO_GridCostSwitch_Init);
        Run(s, Objects_C_Key_IO_GridCostSwitch_Start);
        // With both delays at 0.5 s, 2.3 s leaves room for four flips, near 0.5, 1.0, 1.5 and 2.0
        // s, with some slack for the frame length.
        Frames(2.3f);
        std::vector<int32_t> costs;
        for (const gridstub::Rect& r : gridstub::Rects)
            costs.push_back(r.Cost);
        // Keeps at most four costs. Taking the smaller size matters for the custom message case: a
        // plain resize to 4 would pad its empty list with zeros and spoil the comparison.
        costs.resize(std::min<size_t>(costs.size(), 4));
        EXPECT_EQ(costs, c.Costs) << c.OnPattern << " mode " << c.Mode;
        // The three cases share one bench, so the switch is taken off its track here. Otherwise
        // its later flips would land in the next case's list, and the third case expects an empty
        // one.
        fix::ScriptBench::SetTrack(s, 0, 0);
    }
}

// Both input slots are filled on the first gate and left unset on the second. The first must hear
// "on" from a and b before it sends anything; the second has no input to wait for.
TEST_F(Glue, AGateGoesOnWhenEveryInputIsOnAndWithoutInputsAtTheFirstMessage)
{
    OBJ_tdst_GameObject* gate = m_Bench->Object(0x0d000710, Gate_Vars);
    OBJ_tdst_GameObject* empty = m_Bench->Object(0x0d000714, Gate_Vars);
    OBJ_tdst_GameObject *a = Other(0x0d000711), *b = Other(0x0d000712), *out = Other(0x0d000713);
    Var<Ptr32<OBJ_tdst_GameObject>>(gate, Gate_Vars, "mo_Inputs", 0) = a;
    Var<Ptr32<OBJ_tdst_GameObject>>(gate, Gate_Vars, "mo_Inputs", 1) = b;
    Var<Ptr32<OBJ_tdst_GameObject>>(gate, Gate_Vars, "mo_Outputs", 0) = out;
    // The kinds choose the form of the outgoing message for output 0: on kind 2 shows up as 206
    // below and off kind 1 as 111.
    Var<int32_t>(gate, Gate_Vars, "mi_OnKinds", 0) = 2;
    Var<int32_t>(gate, Gate_Vars, "mi_OffKinds", 0) = 1;
    Run(gate, Objects_C_Key_IO_TwoInputGate_Init);
    Run(gate, Objects_C_Key_IO_TwoInputGate_Start);
    // An input can report "on" in two forms: as type 110 here, and as type 2 with id 206 from b
    // further down.
    Send(gate, a, 110, 0);
    Send(gate, out, 110, 0); // not an input: no change
    Step();
    EXPECT_TRUE(Types(out).empty()) << "one input of two";
    Send(gate, b, 2, 206);
    Step();
    EXPECT_EQ(Types(out), std::vector<int32_t>{206});
    // The box keeps what it has received, so without this the 206 would still stand in front of
    // the off message checked next.
    AI_MSGClearBox(out);
    // Both inputs go off within one step, yet a single 111 is expected: the gate reports its
    // change of state, not each input message.
    Send(gate, a, 2, 207);
    Send(gate, b, 2, 207);
    Step();
    EXPECT_EQ(Types(out), std::vector<int32_t>{111});

    // No inputs at all: every set input agrees, so any message switches it.
    Var<Ptr32<OBJ_tdst_GameObject>>(empty, Gate_Vars, "mo_Outputs", 1) = out;
    // The output sits in slot 1 while slot 0 stays unset, so the 110 expected below also shows
    // that an empty slot does not end the search for outputs.
    Run(empty, Objects_C_Key_IO_TwoInputGate_Init);
    Run(empty, Objects_C_Key_IO_TwoInputGate_Start);
    AI_MSGClearBox(out);
    // Neither the type 42 nor the sender means anything to this gate; the arrival alone makes it
    // look at its inputs.
    Send(empty, a, 42, 0);
    Step();
    EXPECT_EQ(Var<int32_t>(empty, Gate_Vars, "mi_GateOn"), 1);
    EXPECT_EQ(Types(out), std::vector<int32_t>{110});
}

// The ends are compared with exact equality, so the curve must give back its first and last
// control points without rounding error. The middle is compared with a small float tolerance.
TEST_F(Glue, TheCurvePointIsExactAtItsEndsAndItsMiddle)
{
    const MATH_tdst_Vector p0 = {1.0f, -2.0f, 0.5f}, p1 = {3.0f, 4.0f, -1.0f}, p2 = {-5.0f, 0.25f, 2.0f};
    MATH_tdst_Vector at;
    fn_GetBezierPoint(m_Manager, &at, 0.0f, &p0, &p1, &p2);
    EXPECT_EQ(at.x, p0.x);
    EXPECT_EQ(at.y, p0.y);
    EXPECT_EQ(at.z, p0.z);
    fn_GetBezierPoint(m_Manager, &at, 1.0f, &p0, &p1, &p2);
    EXPECT_EQ(at.x, p2.x);
    EXPECT_EQ(at.y, p2.y);
    EXPECT_EQ(at.z, p2.z);
    fn_GetBezierPoint(m_Manager, &at, 0.5f, &p0, &p1, &p2);
    // At 0.5 the three points weigh 1/4, 1/2 and 1/4. For x that is (1 + 6 - 5) / 4 = 0.5, for y
    // 1.5625 and for z 0.125.
    EXPECT_FLOAT_EQ(at.x, (p0.x + 2 * p1.x + p2.x) / 4);
    EXPECT_FLOAT_EQ(at.y, (p0.y + 2 * p1.y + p2.y) / 4);
    EXPECT_FLOAT_EQ(at.z, (p0.z + 2 * p1.z + p2.z) / 4);
}

// Levers and targets are paired by index: a message from lever 1 reaches target 1 and leaves
// target 0 alone. Four messages go in and two come out.
TEST_F(Glue, TheLeverRelayTurnsItsLeversMessagesIntoSwitchesAndIgnoresOthers)
{
    OBJ_tdst_GameObject* relay = m_Bench->Object(0x0d000730, LeverRelay_Vars);
    OBJ_tdst_GameObject *l0 = Other(0x0d000731), *l1 = Other(0x0d000732), *stranger = Other(0x0d000733);
    OBJ_tdst_GameObject *t0 = Other(0x0d000734), *t1 = Other(0x0d000735);
    Var<Ptr32<OBJ_tdst_GameObject>>(relay, LeverRelay_Vars, "mo_RelayLevers", 0) = l0;
    Var<Ptr32<OBJ_tdst_GameObject>>(relay, LeverRelay_Vars, "mo_RelayLevers", 1) = l1;
    Var<Ptr32<OBJ_tdst_GameObject>>(relay, LeverRelay_Vars, "mo_RelayTargets", 0) = t0;
    Var<Ptr32<OBJ_tdst_GameObject>>(relay, LeverRelay_Vars, "mo_RelayTargets", 1) = t1;
    // The message procedure is put straight on track 0 without an init, so the four messages wait
    // in the relay's box until the step below.
    fix::ScriptBench::SetTrack(relay, 0, Objects_C_Key_LeverRelay_Messages);
    Send(relay, l1, 2, Lever_C_IdStartMinus);
    Send(relay, l0, 2, Lever_C_IdOff);
    Send(relay, stranger, 2, Lever_C_IdStartPlus);
    Send(relay, l0, 2, Lever_C_IdOn);
    Step();
    EXPECT_EQ(Types(t1), std::vector<int32_t>{110});
    EXPECT_EQ(Types(t0), std::vector<int32_t>{111});
    // The target sees the relay as the sender, not the lever that was moved.
    EXPECT_EQ(fix::ScriptBench::Messages(t0)[0].pst_Sender.Get(), relay);
}

TEST_F(Glue, APortalSavedOpenReopensAtLoadAndTakesNoMoreMessages)
{
    OBJ_tdst_GameObject* portal = m_Bench->Object(0x0d000740, Portal_Vars);
    // The key of the saved record. SavedWord reads the same key after the leave, and the second
    // init finds the open state through it.
    Var<int32_t>(portal, Portal_Vars, "mk_owner") = 0x7a00;
    Run(portal, Objects_C_Key_PortalSwitch_Init);
    EXPECT_EQ(worldstub::PortalsRemoved, std::vector<OBJ_tdst_GameObject*>{portal}) << "closed at first";
    // Sent first and so met last: a box gives its most recent message first, which puts the 110
    // ahead of this one.
    Send(portal, m_Manager, 7, 1);
    Send(portal, m_Manager, 110, 0);
    fix::ScriptBench::SetTrack(portal, 0, Objects_C_Key_PortalSwitch_Messages);
    Step();
    ASSERT_EQ(worldstub::PortalsAdded.size(), 1u);
    EXPECT_EQ(worldstub::PortalsAdded[0].second, 9) << "its eight objects and the global object";
    EXPECT_FALSE(portal->ul_IdentityFlags & 0x8000) << "no message box left";
    // Its leave saves it and, closed when this world loaded, takes the
    // portal away again.
    Run(portal, Objects_C_Key_PortalSwitch_Leave);
    EXPECT_EQ(SavedWord(portal, 0x7a00), 1);
    // The count runs over the whole first load: one removal by the init and one by the leave.
    EXPECT_EQ(worldstub::PortalsRemoved.size(), 2u);

    // The next load: open at once, and its leave keeps the portal.
    portal->ul_IdentityFlags |= 0x8000;
    // The variable is cleared, so the open state found by the next init can come from the saved
    // record alone.
    Var<int32_t>(portal, Portal_Vars, "mi_PortalOpen") = 0;
    // Empties the recorded portal calls, so the checks below count just those of the second load.
    worldstub::Reset();
    Run(portal, Objects_C_Key_PortalSwitch_Init);
    EXPECT_EQ(worldstub::PortalsAdded.size(), 1u);
    Run(portal, Objects_C_Key_PortalSwitch_Leave);
    EXPECT_TRUE(worldstub::PortalsRemoved.empty());
}
