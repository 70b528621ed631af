// The door: its cycle with sounds, event and notices, the holding
// activator, its saved word and reload, message 111 at rest, the grid it
// marks, a turning leaf, and an open request while it closes.
#include "AIfunctions_obj.h"
#include "DoorVars.h"
#include "IOBench.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"

#include <cmath>

namespace
{
constexpr uint32_t OpenStart = 0xf0002001, Move = 0xf0002002, Opened = 0xf0002003, CloseStart = 0xf0002004,
                   Closed = 0xf0002005;

class Door : public iobench::IOTest
{
protected:
    // Only data values are set here. Each test adds its own and then calls Start, because Init and
    // Start read them.
    void SetUp() override
    {
        IOTest::SetUp();
        m_Door = m_Bench->Object(0x0d000200, Door_Vars);
        m_Lever = m_Bench->Object(0x0d000201, iobench::NoVars);
        // With the rest place at z 0 and an offset of 2, Z() reads 0 when shut and 2 when open,
        // and a move of 1 s runs at 2 m/s.
        OBJ_pst_GetGlobalMatrix(m_Door)->st_T = {1.0f, 2.0f, 0.0f};
        D<MATH_tdst_Vector>("mv_OpenOffset") = {0.0f, 0.0f, 2.0f};
        D<float>("mf_OpenDuration") = 1.0f;
        D<float>("mf_OpenTime") = 1.0f;
        D<float>("mf_CloseDuration") = 1.0f;
        D<int32_t>("mi_EventNumber") = 7;
        const std::pair<const char*, uint32_t> sounds[] = {{"mk_OpenStartSound", OpenStart},
                                                           {"mk_MoveSound", Move},
                                                           {"mk_OpenedSound", Opened},
                                                           {"mk_CloseStartSound", CloseStart},
                                                           {"mk_ClosedSound", Closed}};
        // Script variables are signed words, so the event numbers, which have their top bit set,
        // are cast on the way in and compared as unsigned later.
        for (const auto& [name, event] : sounds)
            D<int32_t>(name) = static_cast<int32_t>(event);
    }
    template <class T> T& D(const char* name, uint32_t i = 0) { return Var<T>(m_Door, Door_Vars, name, i); }
    void Start()
    {
        Run(m_Door, Objects_C_Key_IO_Door_Init);
        Run(m_Door, Objects_C_Key_IO_Door_Start);
    }
    int32_t State() { return D<int32_t>("mi_DoorState"); }
    float Z()
    {
        MATH_tdst_Vector p;
        return AI_OBJGetPos(m_Door, &p)->z;
    }
    // The states the door shows frame by frame, each once in a row.
    std::vector<int32_t> Watch(float seconds)
    {
        // The first entry is the state after one step, not the one on entry. Only neighbours are
        // merged, so a state the door returns to is listed again.
        std::vector<int32_t> seen;
        for (float t = 0.0f; t < seconds; t += 0.05f)
        {
            Step();
            if (seen.empty() || seen.back() != State())
                seen.push_back(State());
        }
        return seen;
    }

    OBJ_tdst_GameObject *m_Door = nullptr, *m_Lever = nullptr;
};
} // namespace

TEST_F(Door, AnOpenRequestRunsTheWholeCycleWithItsSoundsEventAndClosingNotice)
{
    D<int32_t>("mi_Enabled") = 1;
    Start();
    OBJ_tdst_GameObject* keyed = nullptr;
    fn_FindKeyedObject(m_Manager, &keyed, 7);
    EXPECT_EQ(keyed, m_Door);
    EXPECT_TRUE(m_Door->pst_Extended->uw_FlagsA & 0x4000) << "asleep at rest";

    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    // Watch misses the state before its first step, so it is put in by hand. The first step must
    // already leave rest, or Door_C_Rest would appear twice.
    std::vector<int32_t> seen = {State()};
    const std::vector<int32_t> rest = Watch(1.2f);
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{Door_C_Rest, Door_C_Opening, Door_C_Open}));
    EXPECT_FLOAT_EQ(Z(), 2.0f) << "at its open position";
    EXPECT_EQ(Relayed(), std::vector<int32_t>{7});
    EXPECT_EQ(Sounds(m_Door), (std::vector<uint32_t>{OpenStart, Move, Opened}));

    // The first 1.2 s ended inside the 1 s wait; 2.5 s more covers the rest of it and the 1 s
    // close.
    EXPECT_EQ(Watch(2.5f), (std::vector<int32_t>{Door_C_Open, Door_C_Closing, Door_C_Rest}));
    EXPECT_FLOAT_EQ(Z(), 0.0f);
    // The list keeps growing from the opening. Move comes after the start sound when opening but
    // before it when closing, so the order matters here.
    EXPECT_EQ(Sounds(m_Door), (std::vector<uint32_t>{OpenStart, Move, Opened, Move, CloseStart, Closed}));
    const auto told = fix::ScriptBench::Messages(m_Lever);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, Door_C_MsgClosed);
    EXPECT_EQ(told[0].pst_Sender.Get(), m_Door);
    // A door back at rest leaves track 2 empty; the reload test below finds the run function there
    // while the door is open.
    EXPECT_EQ(fix::ScriptBench::Instance(m_Door)->apst_Tracks[2].Get(), nullptr);
}

TEST_F(Door, AnActivatorOfTheHoldingModelKeepsItOpenWithOneNoticeAndItIsSavedClosed)
{
    // Registers the lever's own model under the key of the holding model, which makes this lever
    // an activator that holds the door.
    LOA_AddAddress(Door_C_HoldingModel, host::Addr32(fix::ScriptBench::Instance(m_Lever)->pst_Model.Get()));
    D<int32_t>("mk_owner") = 0x7400;
    Start();
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    // A full cycle takes 3 s (open, wait, close, 1 s each), so a door still open after 4 s is
    // being held.
    Frames(4.0f);
    EXPECT_EQ(State(), Door_C_Open);
    const auto told = fix::ScriptBench::Messages(m_Lever);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, Door_C_MsgStaysOpen);
    Send(m_Door, m_Lever, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(m_Door, 0x7400), Door_C_Closed | 0x80 | 0x100);
}

TEST_F(Door, TheSavedWordFoldsTransitionsAndCarriesTheFlags)
{
    D<int32_t>("mk_owner") = 0x7500;
    Start();
    struct Case
    {
        int32_t State;
        std::vector<const char*> Flags;
        // The low bits hold the settled state and the higher ones the flags. In the first case
        // 0x2F0 is 0x10, 0x20, 0x40, 0x80 and 0x200, one bit for each of its five flags; 0x100 is
        // absent because mi_HeldBySpecial is not set. That flag also turns an open door into a
        // closed one in the word.
        int32_t Word;
    } cases[] = {
        {Door_C_Opening, {"mi_Hold", "mi_Resync", "mi_Disabled", "mi_NoticeSent", "mi_HoldMode"}, 6 | 0x2F0},
        {Door_C_OpenAsked, {}, Door_C_Open},
        {Door_C_CloseAsked, {"mi_Hold"}, Door_C_Closed | 0x10},
        {Door_C_Closing, {}, Door_C_Closed},
        {Door_C_Open, {"mi_HeldBySpecial"}, Door_C_Closed | 0x100},
        {Door_C_Rest, {}, Door_C_Rest},
    };
    const char* all[] = {"mi_Hold", "mi_Resync", "mi_Disabled", "mi_NoticeSent", "mi_HeldBySpecial", "mi_HoldMode"};
    for (const Case& c : cases)
    {
        // All flags are cleared first, or bits from the case before would leak into this word.
        for (const char* f : all)
            D<int32_t>(f) = 0;
        for (const char* f : c.Flags)
            D<int32_t>(f) = 1;
        // The state is written straight in and saved with no frame between, so the door cannot
        // move on from a passing state such as Door_C_OpenAsked.
        D<int32_t>("mi_DoorState") = c.State;
        fn_SaveOwnerState(m_Door, Door_Owner);
        EXPECT_EQ(SavedWord(m_Door, 0x7500), c.Word) << c.State;
    }
}

TEST_F(Door, ASavedOpenDoorComesBackOpenAndADisabledOneStaysShut)
{
    D<int32_t>("mk_owner") = 0x7600;
    Start();
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    Frames(1.2f);
    ASSERT_EQ(State(), Door_C_Open);
    fn_SaveOwnerState(m_Door, Door_Owner);

    // A reload: the object at its data place and values.
    OBJ_pst_GetGlobalMatrix(m_Door)->st_T = {1.0f, 2.0f, 0.0f};
    // State, place and track are all put back, so an open door after Start can only come from the
    // saved word. No frame runs before the checks: Start itself must move the door to z 2.
    D<int32_t>("mi_DoorState") = 0;
    fix::ScriptBench::SetTrack(m_Door, 2, 0);
    Start();
    EXPECT_EQ(State(), Door_C_Open);
    EXPECT_FLOAT_EQ(Z(), 2.0f);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Door)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_Door_Run));

    // Closed and disabled at rest by 111: requests are ignored, after a reload too.
    Frames(3.0f);
    ASSERT_EQ(State(), Door_C_Rest);
    Send(m_Door, m_Lever, 111, 0);
    Step();
    fn_SaveOwnerState(m_Door, Door_Owner);
    // Cleared so that the 1 checked after Start has to come from the saved word.
    D<int32_t>("mi_Disabled") = 0;
    Start();
    EXPECT_EQ(D<int32_t>("mi_Disabled"), 1);
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    Frames(1.2f);
    EXPECT_EQ(State(), Door_C_Rest);
    EXPECT_FLOAT_EQ(Z(), 0.0f);
}

TEST_F(Door, ItMarksItsGridLineClosedThenOpen)
{
    D<int32_t>("mi_GridMode") = 1;
    D<MATH_tdst_Vector>("mv_GridLineDir") = {1.0f, 0.0f, 0.0f};
    D<float>("mf_GridLineHalfLength") = 0.5f;
    D<int32_t>("mi_GridValueClosed") = 9;
    D<int32_t>("mi_GridValueOpen") = 0;
    Start();
    // The line runs from x 0.5 to 1.5 around the door at x 1. Marks fall at 0.5, 0.7, 0.9, 1.1 and
    // 1.3; the far end gets none.
    ASSERT_EQ(gridstub::Cells.size(), 5u) << "every 0.2 along a line of 1";
    for (size_t i = 0; i < 5; i++)
    {
        EXPECT_NEAR(gridstub::Cells[i].At.x, 0.5f + 0.2f * float(i), 1e-5f);
        EXPECT_EQ(gridstub::Cells[i].At.y, 2.0f);
        EXPECT_EQ(gridstub::Cells[i].Value, 9);
    }
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    Step();
    // Opening marks the same line again within the first frame, adding five cells to the five from
    // Start.
    ASSERT_EQ(gridstub::Cells.size(), 10u);
    EXPECT_EQ(gridstub::Cells[9].Value, 0);

    // Without grids nothing is marked.
    gridstub::Reset(0);
    fn_MarkGridClosed(m_Door);
    EXPECT_TRUE(gridstub::Cells.empty());
}

TEST_F(Door, ATurningLeafTurnsByItsAngleAndAnOpenRequestWhileClosingReopensIt)
{
    D<MATH_tdst_Vector>("mv_OpenOffset") = {0.0f, 0.0f, 0.0f};
    D<MATH_tdst_Vector>("mv_RotationAxis") = {0.0f, 0.0f, 1.0f};
    D<float>("mf_TurnAngle") = 1.5707964f;
    Start();
    MATH_tdst_Vector rest;
    AI_OBJGetSight(m_Door, &rest);
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    Frames(1.2f);
    MATH_tdst_Vector open;
    AI_OBJGetSight(m_Door, &open);
    // The dot product of two unit sights is the cosine of the angle between them, so 0 means 90
    // degrees either way round.
    EXPECT_NEAR(open.x * rest.x + open.y * rest.y + open.z * rest.z, 0.0f, 1e-4f) << "a quarter turn";

    // A moving door asked to open while closing goes back from where it is.
    OBJ_tdst_GameObject* other = m_Bench->Object(0x0d000202, Door_Vars);
    // The copy brings the first door's running state along with its data, so the state and track
    // must be reset after it and before Init.
    std::memcpy(fix::ScriptBench::Vars(other), fix::ScriptBench::Vars(m_Door), SCR_ul_VarsEnd(Door_Vars));
    Var<MATH_tdst_Vector>(other, Door_Vars, "mv_OpenOffset") = {0.0f, 0.0f, 2.0f};
    Var<int32_t>(other, Door_Vars, "mi_DoorState") = 0;
    fix::ScriptBench::SetTrack(other, 2, 0);
    Run(other, Objects_C_Key_IO_Door_Init);
    Run(other, Objects_C_Key_IO_Door_Start);
    Send(other, m_Lever, 2, Door_C_IdOpen);
    Frames(2.6f); // open 1 s, wait 1 s, half of the 1 s close
    ASSERT_EQ(Var<int32_t>(other, Door_Vars, "mi_DoorState"), Door_C_Closing);
    MATH_tdst_Vector p;
    const float half = AI_OBJGetPos(other, &p)->z;
    EXPECT_GT(half, 0.5f);
    EXPECT_LT(half, 1.5f);
    Send(other, m_Lever, 2, Door_C_IdOpen);
    Step();
    Step();
    EXPECT_EQ(Var<int32_t>(other, Door_Vars, "mi_DoorState"), Door_C_Opening);
    const float resumed = AI_OBJGetPos(other, &p)->z;
    // Closing moves 0.1 a frame, so the margin of 0.15 allows one more closing step. A door that
    // started over from z 0 would fail, since half is above 0.5.
    EXPECT_GT(resumed, half - 0.15f) << "on from where it was";
    Step();
    // One frame is 0.05 s, which at 2 m/s gives 0.1.
    EXPECT_NEAR(AI_OBJGetPos(other, &p)->z - resumed, 0.1f, 1e-3f) << "at the opening speed of 2 m/s";
}
