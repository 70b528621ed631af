// The rotating lever: its limits with their sound, event and lock, quarter
// turns, the drives it sends, its saved state, and its removal listener.
#include "IOBench.h"
#include "LeverVars.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"

#include <cmath>

namespace
{
constexpr uint32_t ReachUpper = 0xf0001001, Click = 0xf0001002, StartPlus = 0xf0001003, StartMinus = 0xf0001004;
// A right angle by the factor 0.017453, about 1.57077. It lies slightly below 1.570796, the
// quarter turn target used further down, and the two differ by more than EXPECT_FLOAT_EQ accepts.
constexpr float Right = 90.0f * 0.017453f;

// A lever with distinct sounds, a linked object that is told about limits and a driven object that
// receives drives. Tests set limits in degrees and then call Init, while angles and steps are in
// radians.
class Lever : public iobench::IOTest
{
protected:
    // Prepares the variables but does not run the init, so that a test can still add its limits,
    // type or owner key first.
    void SetUp() override
    {
        IOTest::SetUp();
        m_Lever = m_Bench->Object(0x0d000100, Lever_Vars);
        m_Linked = m_Bench->Object(0x0d000101, iobench::NoVars);
        m_Driven = m_Bench->Object(0x0d000102, iobench::NoVars);
        L<int32_t>("mk_SoundReachUpper") = ReachUpper;
        L<int32_t>("mk_SoundClick") = Click;
        L<int32_t>("mk_SoundStartPlus") = StartPlus;
        L<int32_t>("mk_SoundStartMinus") = StartMinus;
        L<int32_t>("mi_SoundGroup") = 2;
        L<Ptr32<OBJ_tdst_GameObject>>("mo_Linked") = m_Linked;
        L<int32_t>("mi_SendMessages") = 1;
        L<int32_t>("mi_UpperMessageKind") = 1;
        L<Ptr32<OBJ_tdst_GameObject>>("mo_Driven") = m_Driven;
        L<int32_t>("mi_LimitEvent") = 5;
    }
    template <class T> T& L(const char* name, uint32_t i = 0) { return Var<T>(m_Lever, Lever_Vars, name, i); }
    void Init() { Run(m_Lever, Objects_C_Key_IO_RotatingLever_Init); }
    // Turns the lever and returns the rotation really made, which can be smaller than the step
    // asked for. The start value -99 would show up if the function left its result unwritten.
    float Rotate(float step, int32_t drive = 1)
    {
        float applied = -99.0f;
        fn_RotateLever(m_Lever, &applied, step, drive);
        return applied;
    }
    int32_t Flags() { return L<int32_t>("mi_LeverFlags"); }
    // Counts how often the lever has started this sound since the bench was made, so later checks
    // include earlier starts.
    int32_t Count(uint32_t sound) const
    {
        const auto s = Sounds(m_Lever);
        return static_cast<int32_t>(std::count(s.begin(), s.end(), sound));
    }

    OBJ_tdst_GameObject *m_Lever = nullptr, *m_Linked = nullptr, *m_Driven = nullptr;
};
} // namespace

// The lever starts at 1.5 with its limit at about 1.57077, so a step of 0.2 is cut to about
// 0.07077.
TEST_F(Lever, PushedPastItsUpperLimitItStopsThereOnceAndLocks)
{
    L<float>("mf_UpperLimit") = 90.0f;
    L<int32_t>("mi_LockOnReach") = 1;
    L<float>("mf_Angle") = 1.5f;
    Init();
    EXPECT_NEAR(Rotate(0.2f), Right - 1.5f, 1e-5f) << "the step is reduced to what was left";
    EXPECT_FLOAT_EQ(L<float>("mf_Angle"), Right);
    EXPECT_EQ(Flags() & (Lever_C_AtUpper | Lever_C_Locked), Lever_C_AtUpper | Lever_C_Locked);
    // A second push against the limit must add nothing: the sound, the event and the message to
    // the linked object are each still counted once below.
    Rotate(0.2f);
    EXPECT_EQ(Count(ReachUpper), 1);
    EXPECT_EQ(Relayed(), std::vector<int32_t>{5});
    const auto told = fix::ScriptBench::Messages(m_Linked);
    // Stops the test here when the box is empty, because the next line reads its first message.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, Lever_C_IdOn);

    // Locked: the actor's push gives nothing.
    float step = -1.0f;
    // The start value -1 makes the expected 0 a result that the function wrote.
    fn_fGetLeverRotationStep(m_Lever, &step, m_Linked, 0.6f, 1);
    EXPECT_EQ(step, 0.0f);
    // The lever's own sight turned by minus the angle from its rest.
    MATH_tdst_Vector sight;
    AI_OBJGetSight(m_Lever, &sight);
    const MATH_tdst_Vector& rest = L<MATH_tdst_Vector>("mv_RestSight");
    // The two directions are at right angles after a turn of 90 degrees, so their dot product is 0
    // within rounding.
    EXPECT_NEAR(sight.x * rest.x + sight.y * rest.y, 0.0f, 1e-4f);
}

// No limits are set, so the stop comes from the quarter turn itself. Three steps of -0.5 reach
// -1.5, and the fourth is cut to about -0.0708 to end at -1.570796.
TEST_F(Lever, AQuarterLeverTurnedBackStopsAtItsTargetAndClicks)
{
    L<int32_t>("mi_LeverType") = 1;
    L<int32_t>("mi_DriveRelative") = 1;
    Init();
    Step();
    EXPECT_FLOAT_EQ(Rotate(-0.5f), -0.5f);
    EXPECT_EQ(Count(StartMinus), 1);
    EXPECT_TRUE(Flags() & Lever_C_Turning);
    Rotate(-0.5f);
    Rotate(-0.5f);
    EXPECT_NEAR(Rotate(-0.5f), -1.570796f + 1.5f, 1e-5f) << "the rotation actually made";
    EXPECT_FLOAT_EQ(L<float>("mf_Angle"), -1.570796f);
    EXPECT_TRUE(Flags() & Lever_C_QuarterReached);
    // The first click belongs to reaching the target. The second, after the next step, belongs to
    // the end of the turn, which also clears the turning flag and empties track 2.
    EXPECT_EQ(Count(Click), 1);
    // The stop check on track 2 ends the turn with its click.
    Step();
    EXPECT_EQ(Count(Click), 2);
    EXPECT_FALSE(Flags() & Lever_C_Turning);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Lever)->apst_Tracks[2].Get(), nullptr);
}

// The expected values fit (upper - angle) / (upper - lower). At rest between 90 and -90 degrees
// that is 1.57077 / 3.14154 = 0.5. Steps of 2 radians run into a limit first, giving 0 or 1.
TEST_F(Lever, AbsoluteDrivesCarryThePlaceBetweenTheLimits)
{
    struct Case
    {
        float Upper, Lower, Step, Value;
    } cases[] = {
        {90.0f, -90.0f, 2.0f, 0.0f},  // at the upper limit
        {90.0f, -90.0f, -2.0f, 1.0f}, // at the lower limit
        {90.0f, -90.0f, 0.0f, 0.5f},  // half way
        {0.0f, 0.0f, 1.0f, 0.0f},     // no limits: no range to divide by
    };
    for (const Case& c : cases)
    {
        L<float>("mf_UpperLimit") = c.Upper;
        L<float>("mf_LowerLimit") = c.Lower;
        L<float>("mf_Angle") = 0.0f;
        // The same lever serves all the cases, so the limit flags, the drive count and the box are
        // cleared. A flag left from the upper limit would carry over into the next case.
        L<int32_t>("mi_LeverFlags") = 0;
        L<int32_t>("mi_DrivenCount") = 0;
        AI_MSGClearBox(m_Driven);
        Init();
        Rotate(c.Step);
        const auto drives = fix::ScriptBench::Messages(m_Driven);
        ASSERT_EQ(drives.size(), 1u) << c.Step;
        EXPECT_EQ(drives[0].i_Type, Lever_C_MsgDrive);
        EXPECT_EQ(drives[0].i_Id, Lever_C_DriveAbsolute);
        EXPECT_FLOAT_EQ(drives[0].f_ValueA, c.Value) << c.Upper << " " << c.Step;
    }
}

TEST_F(Lever, AReloadRestoresAngleAndFlagsWithTheLock)
{
    L<float>("mf_UpperLimit") = 90.0f;
    L<int32_t>("mk_owner") = 0x7300;
    Init();
    Rotate(0.4f);
    // The box gives the most recent message first: locked, then saved.
    Send(m_Lever, m_Linked, 7, 1);
    // Sent last so that it is handled first: the lock is set before the save, and the saved word
    // then contains it.
    Send(m_Lever, m_Linked, 111, 0);
    Run(m_Lever, Objects_C_Key_IO_RotatingLever_Messages);
    const int32_t flags = Flags();
    EXPECT_EQ(flags & Lever_C_Locked, Lever_C_Locked);
    EXPECT_EQ(SavedWord(m_Lever, 0x7300), flags);

    // The world loads again: the variables come back at their data values.
    L<float>("mf_UpperLimit") = 90.0f;
    // Clears angle and flags so that the values checked after Init can come from the saved record
    // alone.
    L<float>("mf_Angle") = 0.0f;
    L<int32_t>("mi_LeverFlags") = 0;
    Init();
    // The angle is restored as well as the flags word, so the record holds more than the integer
    // read by SavedWord.
    EXPECT_FLOAT_EQ(L<float>("mf_Angle"), 0.4f);
    EXPECT_EQ(Flags(), flags);
    float step = -1.0f;
    fn_fGetLeverRotationStep(m_Lever, &step, m_Linked, 0.6f, 1);
    // The restored flag also works as a lock: the actor's push still gives no rotation.
    EXPECT_EQ(step, 0.0f);
    // Message 110 unlocks; a drive still turns a locked lever.
    Send(m_Lever, m_Linked, Lever_C_MsgDrive, Lever_C_DriveRelative, 0.1f);
    Send(m_Lever, m_Linked, 110, 0);
    Run(m_Lever, Objects_C_Key_IO_RotatingLever_Messages);
    EXPECT_FALSE(Flags() & Lever_C_Locked);
    // The restored 0.4 plus the relative drive of 0.1.
    EXPECT_FLOAT_EQ(L<float>("mf_Angle"), 0.5f);
}

TEST_F(Lever, ItsRemovalListenerIsHeldOnceAndLeavesTheManager)
{
    L<int32_t>("mi_RegisterInManager") = 1;
    Init();
    // Init has already registered the lever, and this runs the registration a second time. Neither
    // the listener nor the manager's entry may be doubled by it.
    Run(m_Lever, Objects_C_Key_IO_RotatingLever_Register);
    int32_t kind = 0;
    fn_iGetObjectKind(m_Manager, &kind, m_Lever);
    EXPECT_EQ(kind, IO_C_KindLever);
    OBJ_tdst_GameObject* keyed = nullptr;
    // The lever is found under 5, the number set as its limit event.
    fn_FindKeyedObject(m_Manager, &keyed, 5);
    EXPECT_EQ(keyed, m_Lever);

    const AI_tdst_Instance* in = fix::ScriptBench::Instance(m_Lever);
    AI_tdst_Function* removal = AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_Remove);
    int32_t held = 0;
    // Compares function pointers, so listeners of other kinds on the lever are not counted.
    for (uint32_t i = 0; i < in->ul_NbListeners; i++)
        held += in->pst_Listeners.Get()[i].pst_Function.Get() == removal;
    EXPECT_EQ(held, 1);
    // No owner key is set in this test, so a save reports that. The count is taken before the
    // removal because the load may have reported it already.
    const int32_t loadReports = Reports(IO_sz_OwnerKeyNotSet);
    AI_RunCallback(m_Lever, 6);
    fn_iGetObjectKind(m_Manager, &kind, m_Lever);
    EXPECT_EQ(kind, 0);
    // A second removal would no longer find the lever in the manager, and this line would then be
    // logged.
    EXPECT_EQ(Reports("AI Error: Object not found"), 0) << "the removal ran once";
    EXPECT_EQ(Reports(IO_sz_OwnerKeyNotSet), loadReports + 1) << "one save";
}

// A linked object that takes no messages: its mark at 148, its parts
// switch at 16 and its two parts at 368 and 396, whose flag word is at 16.
constexpr SCR_tdst_Var LinkedParts_Vars[] = {{"mi_Parts", 16, SCR_C_Int},
                                             {"mi_Pending", 148, SCR_C_Int},
                                             {"mo_PartB", 368, SCR_C_Object},
                                             {"mo_PartA", 396, SCR_C_Object}};
constexpr SCR_tdst_Var Part_Vars[] = {{"mi_Flags", 16, SCR_C_Int}};

// Reaching a limit with message sending off must refresh the linked object directly. The two
// halves cover an object with its parts switch set and one with it clear.
TEST_F(Lever, ALinkedObjectWithoutMessagesIsRefreshedInstead)
{
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x0d000103, LinkedParts_Vars);
    OBJ_tdst_GameObject* parts[] = {m_Bench->Object(0x0d000104, Part_Vars), m_Bench->Object(0x0d000105, Part_Vars)};
    Var<Ptr32<OBJ_tdst_GameObject>>(linked, LinkedParts_Vars, "mo_PartA") = parts[0];
    Var<Ptr32<OBJ_tdst_GameObject>>(linked, LinkedParts_Vars, "mo_PartB") = parts[1];
    // Starts with other bits set, so the 0x121 expected below proves that 0x20 is added to the
    // word and does not replace it.
    Var<int32_t>(parts[1], Part_Vars, "mi_Flags") = 0x101;
    L<Ptr32<OBJ_tdst_GameObject>>("mo_Linked") = linked;
    L<float>("mf_UpperLimit") = 10.0f;
    L<int32_t>("mi_SendMessages") = 0;
    Init();

    // With parts: both parts flagged, nothing else of theirs touched.
    Var<int32_t>(linked, LinkedParts_Vars, "mi_Parts") = 1;
    Var<int32_t>(linked, LinkedParts_Vars, "mi_Pending") = 7;
    // One radian is far beyond the limit of 10 degrees, about 0.1745, so this single turn reaches
    // it.
    Rotate(1.0f);
    EXPECT_EQ(Var<int32_t>(linked, LinkedParts_Vars, "mi_Pending"), 0);
    EXPECT_EQ(Var<int32_t>(parts[0], Part_Vars, "mi_Flags"), 0x20);
    EXPECT_EQ(Var<int32_t>(parts[1], Part_Vars, "mi_Flags"), 0x121);
    EXPECT_TRUE(m_Bench->CallsOf("fn_UpdateLinkedState").empty());
    EXPECT_TRUE(fix::ScriptBench::Messages(linked).empty());

    // Without: its state is evaluated again and the parts keep their flags.
    Var<int32_t>(parts[0], Part_Vars, "mi_Flags") = 0;
    Var<int32_t>(linked, LinkedParts_Vars, "mi_Parts") = 0;
    Var<int32_t>(linked, LinkedParts_Vars, "mi_Pending") = 7;
    // Called directly, since the lever already stands at its limit and another turn would not
    // announce it again.
    fn_RefreshLinkedObject(linked);
    EXPECT_EQ(Var<int32_t>(linked, LinkedParts_Vars, "mi_Pending"), 0);
    EXPECT_EQ(Var<int32_t>(parts[0], Part_Vars, "mi_Flags"), 0);
    const auto calls = m_Bench->CallsOf("fn_UpdateLinkedState");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Object, linked);

    // An object without such variables is left alone.
    fn_RefreshLinkedObject(m_Driven);
    // The count stays at the one call made for the linked object, so this object caused none.
    EXPECT_EQ(m_Bench->CallsOf("fn_UpdateLinkedState").size(), 1u);
}
