// The CAM_Manager on the script bench: its zone table, the zone scan,
// forced zones, modes, the end of a scripted path and its states.
#include "AIfunctions_msg.h"
#include "AIfunctions_view.h"
#include "CamManagerProcs.h"
#include "CameraBench.h"
#include "CameraMessages.h"
#include "HeroKeys.h"
#include "ScriptVarsWriter.h"
#include "ScriptedPathProcs.h"

namespace
{
// The scripted path and hand-over object variables the manager reads.
constexpr SCR_tdst_Var Path_Vars[] = {
    {"mb_PathPending", 0, SCR_C_Int},    {"mb_CutShort", 4, SCR_C_Int},      {"mb_PathBlocked", 336, SCR_C_Int},
    {"mi_ExitMode", 352, SCR_C_Int},     {"mb_PathStarted", 728, SCR_C_Int}, {"mb_KeepCameraMode", 800, SCR_C_Int},
    {"mb_PathFinished", 812, SCR_C_Int}, {"mo_Starter", 816, SCR_C_Object},
};
// HandOver writes these by position, state first and delay second, so their order here matters.
constexpr SCR_tdst_Var HandOver_Vars[] = {{"mi_TriggerState", 0, SCR_C_Int}, {"mf_Delay", 52, SCR_C_Float}};

// Kept as one constant because the table test checks both that it is absent at 300 zones and that
// it appears with the next.
const char* const FullTable = "Zone array is full. Resize the array for more zones, and set the mi_ZoneUsedAs to "
                              "'Alternative' for zones used as alternative cams";
const char* const NoFreecam =
    "==> CamWarning: Cannot find any Freecam zone to return after a rewind, camera may stall <==";

// Puts the manager into a known state by writing its script variables, runs one function or script
// key, then reads back the variables, the track it switched to, the calls recorded by the bench
// and the messages in the camera's box. The helpers build the zones, paths and hand-over objects
// that the manager reads. Recorded calls and messages add up during a test, so steps that count
// them clear them first.
class CamManager : public CameraBench
{
protected:
    // Passes repeats and null straight on, so that fn_AddZone itself has to turn them away.
    void Register(std::initializer_list<OBJ_tdst_GameObject*> zones)
    {
        for (OBJ_tdst_GameObject* z : zones)
            fn_AddZone(m_Manager, z);
    }
    // Reads the slot whatever the zone count says, which lets a test see leftovers past the end.
    OBJ_tdst_GameObject* Entry(uint32_t i) { return MgrObj("mk_Zones", i).Get(); }
    // The manager and the camera agree on the mode, so no state restarts.
    void InMode(int32_t mode)
    {
        // Three values have to agree: the manager's current and requested mode and the camera's
        // request. If one differed, applying the mode could restart the state under test.
        Mgr<int32_t>("mi_Mode") = Mgr<int32_t>("mi_RequestedMode") = mode;
        Cam<int32_t>("mi_RequestedMode") = mode;
    }
    // Makes a path that is already finished, so path mode handles its end on the first run; a test
    // of the start clears mb_PathFinished afterwards. Without a starter there is no object to hand
    // over to.
    OBJ_tdst_GameObject* Path(int32_t keepMode, int32_t cutShort, OBJ_tdst_GameObject* starter = nullptr)
    {
        OBJ_tdst_GameObject* path = m_Bench->Object(m_NextZoneKey++, Path_Vars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mb_KeepCameraMode")) = keepMode;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mb_CutShort")) = cutShort;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mb_PathFinished")) = 1;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mo_Starter")) = starter;
        return path;
    }
    // Makes the starter a path refers to: its trigger state and delay decide whether the manager
    // resumes at once or waits.
    OBJ_tdst_GameObject* HandOver(int32_t state, float delay)
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextZoneKey++, HandOver_Vars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(o), HandOver_Vars[0]) = state;
        *SCR_pVar<float>(fix::ScriptBench::Vars(o), HandOver_Vars[1]) = delay;
        return o;
    }
    // Reads the box without emptying it, so a test calls AI_MSGClearBox before it checks that
    // nothing new was sent.
    std::vector<AI_tdst_Message> CameraMessages() const { return fix::ScriptBench::Messages(m_Camera); }
};
} // namespace

TEST(CameraVarsFile, BothModelsWriteTheirVariablesFiles)
{
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Camera_Vars)));
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(CamManager_Vars)));
    // The script arrays carry a header word: the last one ends the buffer.
    EXPECT_EQ(SCR_ul_VarsEnd(Camera_Vars), 1944u + 4u + 80u);
    EXPECT_EQ(SCR_ul_VarsEnd(CamManager_Vars), 1276u);
}

// The program installs the families' lists together at start-up.
TEST(CameraKeys, TheCameraListInstallsBesideTheHeros)
{
    // Both lists go into one call, so a key clash between the two families would show up here.
    const SCR_tdst_KeyList lists[] = {Hero_KeyList(), Camera_KeyList()};
    uint32_t refused = 0;
    EXPECT_TRUE(SCR_b_InstallKeyLists(lists, 2, &refused)) << std::hex << refused;
    EXPECT_NE(AI_pfni_FindCompiledScript(Camera_C_Key_CAM_Manager_ZoneMode), nullptr);
    // The installed table is shared by the whole program, so it is emptied again for the tests
    // that follow.
    AI_b_InstallCompiledScripts(nullptr, 0);
}

TEST_F(CamManager, InitClearsTheTableAndTheDataCountAndReportsReady)
{
    Mgr<int32_t>("mi_ZoneCount") = 7;
    Mgr<int32_t>("mi_SelectedZone") = 2;
    Mgr<int32_t>("mi_ZoneCursor") = 5;
    MgrObj("mk_Zones", 3) = m_Hero;
    // Slot 3 lies inside the stale count of 7 and slot 299 far outside it, so Init has to clear
    // the whole table and not just the counted part.
    MgrObj("mk_Zones", 299) = m_Hero;
    EXPECT_EQ(Run(m_Manager, Camera_C_Key_CAM_Manager_Init), 1000);

    EXPECT_EQ(m_Manager->pst_Extended->uc_AiPrio, 30);
    EXPECT_EQ(State("mi_CameraManagerReady"), 1);
    for (uint32_t i = 0; i < 300; i++)
        ASSERT_EQ(Entry(i), nullptr) << i;
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 0);
    // -1 means that no zone is selected, since 0 is a valid index.
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), -1);
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCursor"), 0);

    // The removal listener clears the flag again.
    EXPECT_EQ(Run(m_Manager, Camera_C_Key_CAM_Manager_OnRemove), 1000);
    EXPECT_EQ(State("mi_CameraManagerReady"), 0);
}

TEST_F(CamManager, AZoneIsRegisteredOnceAndAnAlternativeNever)
{
    OBJ_tdst_GameObject* zone = Zone();
    OBJ_tdst_GameObject* alternative = Zone();
    // A zone used as 2 is an alternative and is left out of the table.
    ZoneVar<int32_t>(alternative, "mi_ZoneUsedAs") = 2;
    Register({zone, zone, alternative, nullptr});
    // Of the four entries passed in, the repeat, the alternative and the null are dropped, which
    // leaves one.
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 1);
    EXPECT_EQ(Entry(0), zone);
    EXPECT_EQ(Entry(1), nullptr);
}

TEST_F(CamManager, TheTableHoldsThreeHundredZonesAndReportsTheNext)
{
    std::vector<OBJ_tdst_GameObject*> zones;
    // 301 different objects, because a repeated one would be skipped and the table would not fill.
    for (uint32_t i = 0; i < 301; i++)
        zones.push_back(m_Bench->Plain(0x71000000 + i));
    for (uint32_t i = 0; i < 300; i++)
        fn_AddZone(m_Manager, zones[i]);
    // Filling the last slot is not an error; the report comes with the first zone that finds no
    // room.
    EXPECT_FALSE(Logged(FullTable));
    fn_AddZone(m_Manager, zones[300]);
    EXPECT_TRUE(Logged(FullTable));
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 300);
    EXPECT_EQ(Entry(299), zones[299]);
}

// The table stays dense by moving the last zone into the freed slot, and the selected index has to
// follow its zone. With three zones, removing 0 while 2 is selected moves that zone to slot 0, so
// the selection becomes 0. Removing the selected zone itself gives -1, and an index the move does
// not touch stays as it was.
TEST_F(CamManager, RemovingAZoneFillsItsPlaceAndTheSelectionFollowsItsZone)
{
    struct Case
    {
        uint32_t removed;
        int32_t selectedBefore, selectedAfter;
    };
    for (const Case& c : {Case{0, -1, -1}, Case{0, 2, 0}, Case{0, 0, -1}, Case{2, 2, -1}, Case{2, 1, 1}, Case{1, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "removed " << c.removed << " selected " << c.selectedBefore);
        // Count and slots are reset by hand, so every case starts from an empty table.
        Mgr<int32_t>("mi_ZoneCount") = 0;
        for (uint32_t i = 0; i < 3; i++)
            MgrObj("mk_Zones", i) = nullptr;
        OBJ_tdst_GameObject* zones[3] = {Zone(), Zone(), Zone()};
        Register({zones[0], zones[1], zones[2]});
        Mgr<int32_t>("mi_SelectedZone") = c.selectedBefore;
        // Cleared after registering, so what is counted below comes from the removal.
        m_Bench->Calls.clear();

        fn_RemoveZone(m_Manager, zones[c.removed]);
        EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 2);
        // Removing the last slot moves nothing and leaves it null; otherwise the former last zone
        // is now found there.
        EXPECT_EQ(Entry(c.removed), c.removed == 2 ? nullptr : zones[2]);
        EXPECT_EQ(Entry(2), nullptr);
        EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), c.selectedAfter);
        ASSERT_EQ(Calls("fn_ForgetZone").size(), 1u);
        EXPECT_EQ(Calls("fn_ForgetZone")[0].Args, (std::vector<double>{Addr(zones[c.removed]), 1}));
        EXPECT_EQ(Calls("fn_RemoveZoneFromHistory").size(), 1u);
    }
}

// The return zone may be one that is not in the table. It is forgotten all the same, but the count
// stays and fn_ForgetZone is not called, as no entry was removed.
TEST_F(CamManager, RemovingTheReturnZoneForgetsItEvenOutsideTheTable)
{
    OBJ_tdst_GameObject* only = Zone();
    OBJ_tdst_GameObject* outside = Zone();
    Register({only});
    MgrObj("mk_ReturnZone") = outside;
    fn_RemoveZone(m_Manager, outside);
    EXPECT_EQ(MgrObj("mk_ReturnZone").Get(), nullptr);
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 1);
    EXPECT_TRUE(Calls("fn_ForgetZone").empty());

    // The single zone is also the last one, so it must not be moved back into its own slot.
    fn_RemoveZone(m_Manager, only);
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCount"), 0);
    EXPECT_EQ(Entry(0), nullptr);
}

TEST_F(CamManager, SelectingANullOrUnknownZoneIsReportedAndKeepsTheSelection)
{
    OBJ_tdst_GameObject* a = Zone();
    OBJ_tdst_GameObject* b = Zone();
    Register({a, b});
    fn_SetSelectedZone(m_Manager, b);
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 1);
    fn_SetSelectedZone(m_Manager, nullptr);
    EXPECT_TRUE(Logged("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone"));
    // A new zone that was not registered, so the search through the table finds no index for it.
    fn_SetSelectedZone(m_Manager, Zone());
    EXPECT_TRUE(Logged("CAM_Manager: fn_SetSelectedZone(), Invalid Index"));
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 1);
}

// The hero's small box at the origin is tested against four zones in table order. One is too far
// away and one has a shape value the scan does not accept, which leaves the entries at index 1 and
// 3.
TEST_F(CamManager, TheScanSelectsTheFirstContainingZoneAndQueuesInTableOrder)
{
    GiveBox(m_Hero, 0.5f, {0, 0, 0});
    OBJ_tdst_GameObject* far = Zone(2, 1.0f, {100, 0, 0});
    OBJ_tdst_GameObject* first = Zone(2, 5.0f);
    OBJ_tdst_GameObject* noShape = Zone(2, 5.0f);
    // Placed and sized like the first zone, so the shape value alone keeps it out.
    ZoneVar<int32_t>(noShape, "mi_DetectShape") = 7;
    OBJ_tdst_GameObject* second = Zone(3, 5.0f);
    Register({far, first, noShape, second});

    fnv_UpdateActiveZones(m_Manager, 0);
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 1);
    std::vector<double> queued;
    for (const fix::BuiltinCall& c : Calls("fn_QueueZone"))
        queued.push_back(c.Args.at(0));
    EXPECT_EQ(queued, (std::vector<double>{Addr(first), Addr(second)}));
    // The cursor ends on the last of the four entries, so the scan went on after it had made its
    // selection.
    EXPECT_EQ(Mgr<int32_t>("mi_ZoneCursor"), 3);

    // While the camera leads a zone that excludes the second, only the
    // first is queued.
    m_Bench->Calls.clear();
    // Slot 4 instead of slot 0, so looking at the first excluded zone alone would miss it.
    ZoneVar<Ptr32<OBJ_tdst_GameObject>>(first, "mo_ExcludedZones", 4) = second;
    // The exclusion list is taken from the zone the camera is leading, not from the one the scan
    // selects.
    CameraDoubles::ActiveZone = first;
    fnv_UpdateActiveZones(m_Manager, 0);
    ASSERT_EQ(Calls("fn_QueueZone").size(), 1u);
    EXPECT_EQ(Calls("fn_QueueZone")[0].Args.at(0), Addr(first));
}

// The second argument tells the scan that a rewind has just ended. With 0 an empty result is
// accepted in silence; with 1 the scan needs a free camera zone to fall back to and reports when
// the table has none.
TEST_F(CamManager, AfterARewindWithNothingQueuedTheScanFallsBackToAFreeCameraZone)
{
    GiveBox(m_Hero, 0.5f, {0, 0, 0});
    Register({Zone(2, 1.0f, {50, 0, 0})});
    fnv_UpdateActiveZones(m_Manager, 0);
    EXPECT_FALSE(Logged(NoFreecam));
    fnv_UpdateActiveZones(m_Manager, 1);
    EXPECT_TRUE(Logged(NoFreecam));
    EXPECT_TRUE(Calls("fn_QueueZone").empty());

    // At x = -50 it does not contain the hero, so it can be queued by the fallback alone.
    OBJ_tdst_GameObject* freecam = Zone(4, 1.0f, {-50, 0, 0});
    Register({freecam});
    OBJ_tdst_GameObject* found = nullptr;
    fno_GetFirstFreecamZone(m_Manager, &found);
    EXPECT_EQ(found, freecam);
    fnv_UpdateActiveZones(m_Manager, 1);
    ASSERT_EQ(Calls("fn_QueueZone").size(), 1u);
    EXPECT_EQ(Calls("fn_QueueZone")[0].Args.at(0), Addr(freecam));
}

TEST_F(CamManager, ForcingAZoneNeedsZoneModeAndNeverReadsBeforeTheTable)
{
    OBJ_tdst_GameObject* zone = Zone();
    OBJ_tdst_GameObject* actor = m_Bench->Plain(0x72000001);
    ZoneVar<Ptr32<OBJ_tdst_GameObject>>(zone, "mo_ZoneActor") = actor;
    Register({zone});
    // The word just before the table (entry -1) must not become the return
    // zone while nothing is selected.
    *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(m_Manager) + 48) = m_Hero;

    // The manager is not in zone mode yet, so the request changes neither the flag nor the
    // selection.
    fn_ForceZone(m_Manager, zone, 0);
    EXPECT_EQ(Mgr<int32_t>("mb_ZoneForced"), 0);
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), -1);

    InMode(1);
    fn_ForceZone(m_Manager, zone, 0);
    // The selection was -1, so there is no zone to return to. Reading entry -1 would have picked
    // up the hero written just before the table.
    EXPECT_EQ(MgrObj("mk_ReturnZone").Get(), nullptr);
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 0);
    EXPECT_EQ(Mgr<int32_t>("mb_ZoneForced"), 1);
    EXPECT_EQ(MgrObj("mo_CurrentActor").Get(), actor);
    // Compared as a raw value, because the actor in use before was stored as the number 1 and not
    // as an object's address.
    EXPECT_EQ(MgrObj("mo_PreviousActor").Raw(), 1u);
    ASSERT_EQ(Calls("fn_StartZoneTransition").size(), 1u);
    // With no zone selected before, the forced zone is passed both as the zone to go to and as the
    // one to leave.
    EXPECT_EQ(Calls("fn_StartZoneTransition")[0].Args, (std::vector<double>{Addr(zone), Addr(zone), 1}));

    // Leaving it gives the camera back its actor; no return zone, no
    // transition.
    fn_LeaveForcedZone(m_Manager, 0);
    EXPECT_EQ(MgrObj("mo_CurrentActor").Raw(), 1u);
    EXPECT_EQ(Mgr<int32_t>("mb_ZoneForced"), 0);
    EXPECT_EQ(Calls("fn_StartZoneTransition").size(), 1u);
    EXPECT_EQ(Calls("fn_SetCameraActor").back().Args.at(0), 1.0);
}

TEST_F(CamManager, LeavingAForcedZoneReturnsToTheZoneBefore)
{
    OBJ_tdst_GameObject* before = Zone();
    OBJ_tdst_GameObject* forced = Zone();
    Register({before, forced});
    InMode(1);
    Mgr<int32_t>("mi_SelectedZone") = 0;
    fn_ForceZone(m_Manager, forced, 0);
    // The selection was valid this time, so the zone at index 0 is remembered before the forced
    // one takes its place.
    EXPECT_EQ(MgrObj("mk_ReturnZone").Get(), before);
    fn_LeaveForcedZone(m_Manager, 0);
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 0);
    // The zone returned to comes first, the zone being left second.
    EXPECT_EQ(Calls("fn_StartZoneTransition").back().Args, (std::vector<double>{Addr(before), Addr(forced), 0}));

    // A zone that returns to itself; a previous actor that is gone keeps the
    // current one and is reported.
    ZoneVar<int32_t>(forced, "mb_ReturnToSelf") = 1;
    // With a last argument of 1 the zone is selected but mb_ZoneForced stays 0.
    fn_ForceZone(m_Manager, forced, 1);
    EXPECT_EQ(MgrObj("mk_ReturnZone").Get(), forced);
    EXPECT_EQ(Mgr<int32_t>("mb_ZoneForced"), 0);
    // Cleared by hand, because forcing the zone has just stored an actor here.
    MgrObj("mo_PreviousActor") = nullptr;
    fn_LeaveForcedZone(m_Manager, 1);
    EXPECT_TRUE(Logged("===> Cam warning, Previous actor is NULL, would have lost sight of varek, not setting it "
                       "back to NULL <==="));
    EXPECT_EQ(MgrObj("mo_CurrentActor").Raw(), 1u);
}

// The forced flag and selection are written directly, without fn_ForceZone, so the message seen
// below comes from the zone mode state itself. The state sends the selected zone again while the
// camera leads something else, and goes silent once the camera leads that zone.
TEST_F(CamManager, ZoneModeResendsAForcedZoneOnlyWhileTheCameraLeadsAnother)
{
    GiveBox(m_Hero, 0.5f, {0, 0, 0});
    OBJ_tdst_GameObject* zone = Zone(2, 5.0f);
    Register({zone});
    InMode(1);
    Mgr<int32_t>("mi_SelectedZone") = 0;
    Mgr<int32_t>("mb_ZoneForced") = 1;
    EXPECT_EQ(Run(m_Manager, Camera_C_Key_CAM_Manager_ZoneMode), 1000);
    std::vector<AI_tdst_Message> sent = CameraMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Type, 112);
    EXPECT_EQ(sent[0].pst_Sender.Get(), zone);
    EXPECT_EQ(sent[0].pst_Object.Get(), zone);
    // A forced zone stops the scan.
    EXPECT_TRUE(Calls("fn_QueueZone").empty());

    AI_MSGClearBox(m_Camera);
    // The camera now leads the forced zone, so there is nothing left to repeat.
    CameraDoubles::ActiveZone = zone;
    Run(m_Manager, Camera_C_Key_CAM_Manager_ZoneMode);
    EXPECT_TRUE(CameraMessages().empty());

    // A forced selection that never found its zone sends nothing.
    CameraDoubles::ActiveZone = nullptr;
    // Index -1 with the forced flag still set: the state must not read a zone from before the
    // table.
    Mgr<int32_t>("mi_SelectedZone") = -1;
    Run(m_Manager, Camera_C_Key_CAM_Manager_ZoneMode);
    EXPECT_TRUE(CameraMessages().empty());

    Mgr<int32_t>("mb_ZoneForced") = 0;
    Mgr<int32_t>("mb_ScanFlag") = 1;
    Run(m_Manager, Camera_C_Key_CAM_Manager_ZoneMode);
    // The runs with the forced flag queued nothing, so this single call belongs to the scan that
    // has just resumed.
    EXPECT_EQ(Calls("fn_QueueZone").size(), 1u);
    // The scan flag is used up by one run, so the next scan is an ordinary one.
    EXPECT_EQ(Mgr<int32_t>("mb_ScanFlag"), 0);
}

// The same message is sent twice and differs in its sender alone. From the camera it is dropped;
// from the manager it sets the requested mode, which is applied in the same run, so the mode, the
// state on track 2 and the message to the camera change together.
TEST_F(CamManager, OnlyTheManagersOwnModeMessageChangesTheMode)
{
    AI_tdst_Message m{};
    m.i_Type = 114;
    m.i_Id = 4;
    m.pst_Sender = m_Camera;
    AI_MSGSend(m_Manager, &m);
    Run(m_Manager, Camera_C_Key_CAM_Manager_Messages);
    EXPECT_EQ(Mgr<int32_t>("mi_RequestedMode"), 0);
    EXPECT_TRUE(CameraMessages().empty());

    m.pst_Sender = m_Manager;
    AI_MSGSend(m_Manager, &m);
    Run(m_Manager, Camera_C_Key_CAM_Manager_Messages);
    EXPECT_EQ(Mgr<int32_t>("mi_RequestedMode"), 4);
    EXPECT_EQ(Mgr<int32_t>("mi_Mode"), 4);
    EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_PathMode));
    std::vector<AI_tdst_Message> sent = CameraMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Type, 114);
    EXPECT_EQ(sent[0].i_Id, 4);
    // The message to the camera names the camera as its sender and carries the manager as its
    // object.
    EXPECT_EQ(sent[0].pst_Sender.Get(), m_Camera);
    EXPECT_EQ(sent[0].pst_Object.Get(), m_Manager);
}

// Mode 1 starts the zone state, mode 4 the path state, and 0, 2 and 3 share the idle state. Modes
// 2, 3 and 4 are sent to the camera as a message. Mode 1 is instead written into the camera's own
// request and applied through fn_ApplyBehaviourRequest, and mode 0 does neither.
TEST_F(CamManager, ApplyingAModeTellsTheCameraAndStartsTheModesState)
{
    struct Case
    {
        int32_t mode;
        uint32_t state;
        bool message;
    };
    for (const Case& c :
         {Case{0, Camera_C_Key_CAM_Manager_Idle, false}, Case{1, Camera_C_Key_CAM_Manager_ZoneMode, false},
          Case{2, Camera_C_Key_CAM_Manager_Idle, true}, Case{3, Camera_C_Key_CAM_Manager_Idle, true},
          Case{4, Camera_C_Key_CAM_Manager_PathMode, true}})
    {
        SCOPED_TRACE(c.mode);
        AI_MSGClearBox(m_Camera);
        m_Bench->Calls.clear();
        fix::ScriptBench::SetTrack(m_Manager, 2, 0);
        // 9 equals none of the modes in the table, so every case counts as a change.
        Mgr<int32_t>("mi_Mode") = 9;
        Mgr<int32_t>("mi_RequestedMode") = c.mode;
        // Set beforehand to show that a change of mode clears it, which lets the next path restore
        // the focal.
        Mgr<int32_t>("mb_FocalRestored") = 1;
        Cam<int32_t>("mi_RequestedMode") = 0;
        // Neither 0 nor 1, so the check below proves that the function wrote its result.
        int32_t started = -1;
        fn_ApplyRequestedMode(m_Manager, &started, 2);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(Mgr<int32_t>("mi_Mode"), c.mode);
        EXPECT_EQ(Mgr<int32_t>("mb_FocalRestored"), 0);
        EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(c.state));
        EXPECT_EQ(CameraMessages().size(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(CameraMessages()[0].i_Id, c.mode);
        }
        EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), c.mode == 1 ? 1 : 0);
        EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").size(), c.mode == 1 ? 1u : 0u);

        // Applied once: the same request again starts nothing.
        Cam<int32_t>("mi_RequestedMode") = c.mode;
        fn_ApplyRequestedMode(m_Manager, &started, 2);
        EXPECT_EQ(started, 0);
    }
    // No state belongs to mode 5, so nothing starts and the manager keeps mode 4 from the last
    // case.
    Mgr<int32_t>("mi_RequestedMode") = 5;
    int32_t started = -1;
    fn_ApplyRequestedMode(m_Manager, &started, 2);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(Mgr<int32_t>("mi_Mode"), 4);
}

// The two lowest bits are the frequency, 4 is the vertical option and 8 the horizontal one, and
// both options keep their bit value instead of becoming 1. So 15 gives 4, 8 and 3, 6 splits into 4
// + 2, and 9 into 8 + 1.
TEST_F(CamManager, TheOptionWordUnpacksIntoTheThreeCameraOptions)
{
    struct Case
    {
        int32_t word, vertical, horizontal, frequency;
    };
    for (const Case& c : {Case{15, 4, 8, 3}, Case{0, 0, 0, 0}, Case{6, 4, 0, 2}, Case{9, 0, 8, 1}})
    {
        State("mi_OptionWord") = c.word;
        fn_LoadCameraOptions(m_Manager);
        EXPECT_EQ(State("mi_VerticalNormal"), c.vertical) << c.word;
        EXPECT_EQ(State("mi_InvertHorizontal"), c.horizontal) << c.word;
        EXPECT_EQ(State("mi_InsertFrequency"), c.frequency) << c.word;
    }
    // The camera's insert values follow the frequency of the word.
    State("mi_OptionWord") = 1;
    fn_LoadCameraOptions(m_Manager);
    // Frequency 1 sets both the weight and the chance, so loading the options changes the camera
    // as well as the stored settings.
    EXPECT_EQ(Cam<float>("mf_InsertWeight"), 0.25f);
    EXPECT_EQ(Cam<float>("mf_InsertChance"), 0.175f);
}

TEST_F(CamManager, APathKeepingTheModeRestoresTheZoneFocalOncePerPath)
{
    OBJ_tdst_GameObject* zone = Zone();
    // The focal to restore is read from the zone the camera holds, so it gets a value that is easy
    // to tell from the 0.5 used below.
    ZoneVar<float>(zone, "mf_ZoneFocal") = 0.9f;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    InMode(4);
    MgrObj("mk_ScriptedPath") = Path(1, 0);
    EXPECT_EQ(Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode), 1000);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 0.9f);
    EXPECT_EQ(Mgr<int32_t>("mb_FocalRestored"), 1);
    // The path asks to keep the camera mode, so its end does not request zone mode; the path
    // itself is still dropped.
    EXPECT_EQ(Mgr<int32_t>("mi_RequestedMode"), 4);
    EXPECT_EQ(MgrObj("mk_ScriptedPath").Get(), nullptr);
    ASSERT_EQ(Calls("fn_CutRewindHistory").size(), 1u);
    EXPECT_EQ(Calls("fn_CutRewindHistory")[0].Args, (std::vector<double>{1.0}));

    AI_VIEWSetFocal(0, 0.5f);
    MgrObj("mk_ScriptedPath") = Path(1, 0);
    Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
    // mb_FocalRestored is still 1 from the first path, so the second leaves the focal at 0.5.
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 0.5f);

    // A new mode resets the flag: the next path restores the focal again.
    Mgr<int32_t>("mi_RequestedMode") = 1;
    int32_t started = 0;
    fn_ApplyRequestedMode(m_Manager, &started, 2);
    // Applying mode 1 moved the manager away from path mode; this puts the values back in
    // agreement without going through fn_ApplyRequestedMode again.
    InMode(4);
    MgrObj("mk_ScriptedPath") = Path(1, 0);
    Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 0.9f);
}

// The pad the path mode took comes back with a starter and without one.
TEST_F(CamManager, AFinishedPathReturnsToZoneModeAndThePad)
{
    for (bool withStarter : {false, true})
    {
        SCOPED_TRACE(withStarter);
        m_Bench->Calls.clear();
        InMode(4);
        // The starter has state 3 and no delay, and the path was not cut short, so the manager
        // goes back to zone mode without passing through Wait.
        MgrObj("mk_ScriptedPath") = Path(0, 0, withStarter ? HandOver(3, 0.0f) : nullptr);
        Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
        EXPECT_EQ(Mgr<int32_t>("mi_Mode"), 1);
        EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_ZoneMode));
        const std::vector<fix::BuiltinCall> pad = Calls("fn_SetPlayerControl");
        ASSERT_EQ(pad.size(), 1u);
        // Argument 1 gives the pad back; the start of a path takes it with 0.
        EXPECT_EQ(pad[0].Args, (std::vector<double>{1}));
    }
}

// A path that was cut short and whose starter is in state 6 goes to the Wait state. The camera is
// switched to mode 1 at once, while the manager follows when the delay is over. A delay of 0 is
// over on the first run of Wait, and one of 100 is not.
TEST_F(CamManager, AHandOverWaitsItsDelayThenResumesZoneMode)
{
    for (float delay : {0.0f, 100.0f})
    {
        SCOPED_TRACE(delay);
        InMode(4);
        MgrObj("mk_ScriptedPath") = Path(0, 1, HandOver(6, delay));
        Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
        EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_Wait));
        EXPECT_EQ(Cam<int32_t>("mi_Mode"), 1);
        EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), 1);
        // The delay is copied into the manager, because Wait runs later, after the path has been
        // handled.
        EXPECT_EQ(Mgr<float>("mf_HandOverDelay"), delay);
        EXPECT_TRUE(Calls("fn_SetPlayerControl").empty());

        // Set back to 4, so that a mode of 1 below can come from Wait alone.
        Mgr<int32_t>("mi_Mode") = 4;
        Run(m_Manager, Camera_C_Key_CAM_Manager_Wait);
        EXPECT_EQ(Mgr<int32_t>("mi_Mode"), delay == 0.0f ? 1 : 4);
        EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(delay == 0.0f ? Camera_C_Key_CAM_Manager_ZoneMode
                                                                          : Camera_C_Key_CAM_Manager_Wait));
    }
}

TEST_F(CamManager, APathWaitingToStartIsStartedOnceReadyAndTakesThePad)
{
    // Path makes a finished path, so that flag is cleared next to get one that has still to start.
    OBJ_tdst_GameObject* path = Path(0, 0);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mb_PathFinished")) = 0;
    MgrObj("mk_ScriptedPath") = path;
    InMode(4);
    Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
    // Neither finished nor pending: the manager waits and leaves the path alone.
    EXPECT_TRUE(fix::ScriptBench::Messages(path).empty());

    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), SCR_Var(Path_Vars, "mb_PathPending")) = 1;
    // Once pending is set, one run sends the start message and takes the pad.
    Run(m_Manager, Camera_C_Key_CAM_Manager_PathMode);
    ASSERT_EQ(fix::ScriptBench::Messages(path).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(path)[0].i_Type, 110);
    EXPECT_EQ(fix::ScriptBench::Messages(path)[0].pst_Sender.Get(), m_Manager);
    ASSERT_EQ(Calls("fn_SetPlayerControl").size(), 1u);
    EXPECT_EQ(Calls("fn_SetPlayerControl")[0].Args, (std::vector<double>{0}));
    // The path stays stored while it plays, because the manager has yet to see its end.
    EXPECT_EQ(MgrObj("mk_ScriptedPath").Get(), path);
}

TEST_F(CamManager, TheDataCheckStopsTrack2UnlessKeptAndReportsWhatIsMissing)
{
    struct Case
    {
        bool actor;
        int32_t keep;
        bool stopped;
    };
    // With an actor, mb_KeepTrack decides whether track 2 survives. Without one the track is
    // stopped even though it was to be kept, and the missing actor is logged.
    for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 1, true}})
    {
        SCOPED_TRACE(testing::Message() << c.actor << c.keep);
        // The log adds up over the cases, so an earlier report would otherwise hide a missing one.
        m_Bench->Log.clear();
        fix::ScriptBench::SetTrack(m_Manager, 2, Camera_C_Key_CAM_Manager_Idle);
        MgrObj("mo_CurrentActor") = c.actor ? m_Hero : nullptr;
        Mgr<int32_t>("mb_KeepTrack") = c.keep;
        Run(m_Manager, Camera_C_Key_CAM_Manager_DataCheck);
        EXPECT_EQ(Track(m_Manager, 2) == nullptr, c.stopped);
        EXPECT_EQ(Logged("CAM_Manager: no actor to follow"), !c.actor);
    }
}

TEST_F(CamManager, StartUpHandsTheActorToTheCameraAndStartsTheTracks)
{
    Run(m_Manager, Camera_C_Key_CAM_Manager_StartUp);
    ASSERT_EQ(Calls("fn_SetCameraActor").size(), 1u);
    EXPECT_EQ(Calls("fn_SetCameraActor")[0].Object, m_Camera);
    // The actor is handed over as the number 1, the same raw value that leaving a forced zone
    // gives back to the camera.
    EXPECT_EQ(Calls("fn_SetCameraActor")[0].Args, (std::vector<double>{1}));
    EXPECT_EQ(Track(m_Manager, 0), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_Messages));
    // Messages run on track 0 and the mode's state on track 2, so a change of mode replaces the
    // state and leaves the message handling running.
    EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_Idle));
}

// Three runs of one state: with no request pending it changes nothing, with a new mode it applies
// that mode and stays idle, and with a stored path it requests mode 4 and moves to the path state.
TEST_F(CamManager, IdleStartsAStoredPathElseOnlyReappliesTheMode)
{
    fix::ScriptBench::SetTrack(m_Manager, 2, Camera_C_Key_CAM_Manager_Idle);
    Run(m_Manager, Camera_C_Key_CAM_Manager_Idle);
    EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_Idle));
    EXPECT_TRUE(CameraMessages().empty());

    // Mode 2 also uses the idle state, so the change shows in the mode and in the message to the
    // camera.
    Mgr<int32_t>("mi_RequestedMode") = 2;
    Run(m_Manager, Camera_C_Key_CAM_Manager_Idle);
    EXPECT_EQ(Mgr<int32_t>("mi_Mode"), 2);
    ASSERT_EQ(CameraMessages().size(), 1u);

    MgrObj("mk_ScriptedPath") = Path(0, 0);
    Run(m_Manager, Camera_C_Key_CAM_Manager_Idle);
    // The manager chooses mode 4 by itself here; the test has stored nothing but the path.
    EXPECT_EQ(Mgr<int32_t>("mi_RequestedMode"), 4);
    EXPECT_EQ(Track(m_Manager, 2), AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_PathMode));
}
