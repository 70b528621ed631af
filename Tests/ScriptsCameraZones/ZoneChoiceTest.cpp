// The camera's zone choice: candidates, history, the zone selection state,
// transitions, behaviour requests and the manager's scan.
#include "AIcompiled.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraBlend.h"
#include "CameraZoneBench.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"

#include <gtest/gtest.h>

namespace
{
// Adds shorthands for the camera's object slots and for running its selection state. The tests
// share one pattern: fill the candidates, run one step, then read the slots, the tracks and the
// recorded manager calls.
class ZoneChoice : public CameraZoneBench
{
protected:
    OBJ_tdst_GameObject* Candidate(uint32_t i) { return ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mo_CandidateZones", i))); }
    OBJ_tdst_GameObject* History(uint32_t i) { return ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mo_ZoneHistory", i))); }
    OBJ_tdst_GameObject* Current() { return ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mg_Zone"))); }
    void SetCamera(std::string_view name, OBJ_tdst_GameObject* o, uint32_t i = 0)
    {
        SetObject(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, name, i)), o);
    }
    // The result starts at -1, so a call that writes nothing is told apart from a refusal (0) and
    // an acceptance (1).
    int32_t Queue(OBJ_tdst_GameObject* zone)
    {
        int32_t added = -1;
        fn_QueueZone(m_Camera, &added, zone);
        return added;
    }
    // The relation is stored on the zone being left and is valid in that direction only. Link 0 is
    // used each time, so a second call for the same zone replaces the first.
    void Link(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, int32_t relation)
    {
        SetObject(reinterpret_cast<char*>(&Z<uint32_t>(from, "mg_ZoneLinks", 0)), to);
        Z<int32_t>(from, "mi_ZoneLinkRelations", 0) = relation;
    }
    // The camera follows zones with the zone selection running on track 3.
    void StartSelection()
    {
        C<int32_t>(m_Camera, "mi_Mode") = 1;
        fix::ScriptBench::SetTrack(m_Camera, 3, CameraState_C_SelectZone);
    }
    // Runs one step directly, whether or not track 3 holds the state; the tests check the track
    // separately.
    void Select() { EXPECT_EQ(Run(m_Camera, 3, Camera_SelectZone), 1000); }
    // Turns a state key into the function that TrackOf returns, so the two can be compared.
    static AI_tdst_Function* F(uint32_t key) { return AI_pst_FunctionOfKey(key); }
};
} // namespace

// Ten zones cover the cases: 0 to 7 fill the eight entries, 8 is the one too many, and 9 is the
// current zone, which is refused even while the table is empty.
TEST_F(ZoneChoice, QueuingRefusesTheCurrentZoneAListedZoneAndANinth)
{
    std::vector<OBJ_tdst_GameObject*> zones;
    for (uint32_t i = 0; i < 10; i++)
        zones.push_back(Zone(0x0e000100 + i, 4, {0, 0, 0}));
    SetCamera("mo_CurrentZone", zones[9]);
    EXPECT_EQ(Queue(zones[9]), 0);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(Queue(zones[i]), 1);
    EXPECT_EQ(Queue(zones[3]), 0);
    // Refused for lack of room, not for the zone itself: the same zone is accepted below once an
    // entry is free.
    EXPECT_EQ(Queue(zones[8]), 0);
    int32_t count = 0;
    fn_iCountPendingZones(m_Camera, &count);
    EXPECT_EQ(count, 8);
    // A freed entry takes the next zone.
    fn_ForgetZone(m_Camera, zones[2], 0);
    EXPECT_EQ(Queue(zones[8]), 1);
    // The new zone takes the freed entry 2 and the others stay in place, so the order of entries
    // is not the order of arrival. This matters because entry order breaks ties in priority.
    EXPECT_EQ(Candidate(2), zones[8]);
}

// Three rules in turn: priority among the zones holding the actor, priority without that condition
// while the camera starts, and the history ahead of both.
TEST_F(ZoneChoice, TheBestCandidateHasTheHighestPriorityTheEarlierEntryOnATie)
{
    OBJ_tdst_GameObject* a = Zone(0x0e000201, 4, {0, 0, 0});
    OBJ_tdst_GameObject* b = Zone(0x0e000202, 4, {0, 0, 0});
    OBJ_tdst_GameObject* away = Zone(0x0e000203, 4, {50, 0, 0});
    Z<int32_t>(a, "mi_ZonePriority") = 3;
    Z<int32_t>(b, "mi_ZonePriority") = 3;
    Z<int32_t>(away, "mi_ZonePriority") = 9;
    // The queuing order fixes the entries: away in 0, b in 1, a in 2. With equal priority 3, b
    // wins as the earlier entry, and away drops out despite its 9 because its box around x = 50 is
    // far from the actor.
    Queue(away);
    Queue(b);
    Queue(a);
    OBJ_tdst_GameObject* best = nullptr;
    fno_GetBestCandidateZone(m_Camera, &best);
    EXPECT_EQ(best, b);
    // The zone that no longer holds the actor was cleared on the way.
    EXPECT_EQ(Candidate(0), nullptr);

    // While the camera starts, a candidate outside the history and the
    // actor's reach can still win by priority.
    Queue(away);
    // Stays set for the rest of the test, so the history check at the end also runs in the
    // starting phase.
    C<int32_t>(m_Camera, "mb_Started") = 1;
    fno_GetBestCandidateZone(m_Camera, &best);
    EXPECT_EQ(best, away);
    // The history's most recent candidate comes first.
    fn_PushZoneHistory(m_Camera, a);
    // The pushes leave a, b, a. The latest entry is a, so it wins although away has priority 9 and
    // b an earlier candidate entry.
    fn_PushZoneHistory(m_Camera, b);
    fn_PushZoneHistory(m_Camera, a);
    fno_GetBestCandidateZone(m_Camera, &best);
    EXPECT_EQ(best, a);
}

// Entry 0 is the oldest zone and new ones go to the end. When ten are held, the oldest falls out
// and the rest move down by one.
TEST_F(ZoneChoice, TheHistoryKeepsTenZonesAndRemovesOnlyTheFirstOccurrence)
{
    std::vector<OBJ_tdst_GameObject*> zones;
    for (uint32_t i = 0; i < 11; i++)
        zones.push_back(Zone(0x0e000300 + i, 4, {0, 0, 0}));
    for (uint32_t i = 0; i < 10; i++)
        fn_SetCurrentZone(m_Camera, zones[i]);
    EXPECT_EQ(History(0), zones[0]);
    // The eleventh zone pushes out zones[0], so entry 0 becomes zones[1] and the newcomer takes
    // entry 9.
    fn_SetCurrentZone(m_Camera, zones[10]);
    EXPECT_EQ(History(0), zones[1]);
    EXPECT_EQ(History(9), zones[10]);
    EXPECT_EQ(Current(), zones[10]);

    // The history now reads zones 2 to 10 and then 5 again. Removing 5 takes out entry 3: zones[6]
    // moves there, the second 5 moves from 9 to 8, and entry 9 becomes empty.
    fn_PushZoneHistory(m_Camera, zones[5]);
    fn_RemoveZoneFromHistory(m_Camera, zones[5]);
    EXPECT_EQ(History(3), zones[6]);
    EXPECT_EQ(History(8), zones[5]);
    EXPECT_EQ(History(9), nullptr);
}

// A candidate needs a strictly higher priority than the current zone: against 5, neither 4 nor 5
// is enough.
TEST_F(ZoneChoice, EnteringAZoneOfLowerOrEqualPriorityChangesNothing)
{
    OBJ_tdst_GameObject* current = Zone(0x0e000401, 4, {0, 0, 0});
    OBJ_tdst_GameObject* lower = Zone(0x0e000402, 4, {0, 0, 0});
    OBJ_tdst_GameObject* equal = Zone(0x0e000403, 4, {0, 0, 0});
    Z<int32_t>(current, "mi_ZonePriority") = 5;
    Z<int32_t>(lower, "mi_ZonePriority") = 4;
    Z<int32_t>(equal, "mi_ZonePriority") = 5;
    StartSelection();
    SetCamera("mg_Zone", current);
    // Puts the plain zone state on track 2 too, so its replacement by the state for the zone's
    // type can be seen.
    fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_SelectZone);
    Queue(lower);
    Queue(equal);
    Select();
    EXPECT_EQ(Current(), current);
    // With no change of zone the manager must not be told of a selection either, as the last check
    // of the test confirms.
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ZoneChanged"), 0);
    // The plain zone state gives way to the zone's own state; the selection stops.
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_Follow));
    EXPECT_EQ(TrackOf(m_Camera, 3), nullptr);
    EXPECT_TRUE(g_ManagerCalls.empty());
}

// The same candidate is tried twice and just the time of entry differs, so the minimum stay alone
// explains the two outcomes.
TEST_F(ZoneChoice, GoingBackWithinTheMinimumStayWaitsAndAfterItSwitches)
{
    OBJ_tdst_GameObject* left = Zone(0x0e000501, 2, {0, 0, 0});
    OBJ_tdst_GameObject* current = Zone(0x0e000502, 2, {0, 0, 0});
    // High enough to win at once, which leaves the minimum stay as the reason for waiting.
    Z<int32_t>(left, "mi_ZonePriority") = 5;
    Z<float>(current, "mf_ZoneMinStay") = 4.0f;
    Link(current, left, 1);
    StartSelection();
    SetCamera("mg_Zone", current);
    // Makes the candidate the zone the camera came from, so that choosing it counts as going back.
    SetCamera("mg_PrevZone", left);
    // Entered just now: 0 seconds have passed of the 4 required.
    C<float>(m_Camera, "mf_ZoneTime") = AI_TIMEGetTime();
    Queue(left);
    Select();
    EXPECT_EQ(Current(), current);
    // The state stays on its track while it waits, so the choice is made again at a later step.
    EXPECT_EQ(TrackOf(m_Camera, 3), F(CameraState_C_SelectZone));

    // Moves the entry back to 5 seconds ago, past the 4 required. The candidate is still queued
    // from the first attempt and needs no second Queue.
    C<float>(m_Camera, "mf_ZoneTime") = AI_TIMEGetTime() - 5.0f;
    Select();
    EXPECT_EQ(Current(), left);
    EXPECT_EQ(ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mg_PrevZone"))), current);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ZoneChanged"), 1);
    // Both times are stamped with the same moment when the zone is taken.
    EXPECT_FLOAT_EQ(C<float>(m_Camera, "mf_ZoneEnterTime"), C<float>(m_Camera, "mf_ZoneTime"));
    // Relation 1 cuts, and the manager learns the selection.
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_ZoneCut));
    EXPECT_EQ(TrackOf(m_Camera, 3), nullptr);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"fn_SetSelectedZone"});
    EXPECT_EQ(g_ManagerCalls[0].Zone, left);
    // A zone that was taken leaves the candidate table; it would otherwise be offered again while
    // it is the current zone.
    EXPECT_EQ(Candidate(0), nullptr);
}

// The two holds differ in what becomes of the state: a scripted path leaves it running to try
// again, while a forced zone ends it. The candidate stays queued through both.
TEST_F(ZoneChoice, AForcedZoneOrAScriptedPathHoldsTheSelection)
{
    OBJ_tdst_GameObject* zone = Zone(0x0e000601, 4, {0, 0, 0});
    StartSelection();
    Queue(zone);
    M<int32_t>(m_Manager, "mi_ManagerMode") = CamManager_C_ModePath;
    Select();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(TrackOf(m_Camera, 3), F(CameraState_C_SelectZone));

    M<int32_t>(m_Manager, "mi_ManagerMode") = CamManager_C_ModeZone;
    // Still set in the last part, so it is the forced check that gets past it.
    M<int32_t>(m_Manager, "mb_ZoneForced") = 1;
    Select();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(TrackOf(m_Camera, 3), nullptr);

    // The forced check decides even then, and clears itself.
    StartSelection();
    C<int32_t>(m_Camera, "mb_ForceZoneCheck") = 1;
    Select();
    EXPECT_EQ(Current(), zone);
    // The request is good for one decision; a later one needs the flag set anew.
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ForceZoneCheck"), 0);
}

// Each row enters a new zone through one relation. Relation 1 cuts, 2 follows the scripted path of
// the zone being left, 3 starts the state for the new zone's type, and 7 is unknown: the zone is
// still taken, but track 2 keeps its state.
TEST_F(ZoneChoice, TheRelationDecidesHowTheNewZoneIsEntered)
{
    struct Case
    {
        int32_t Relation;
        int32_t NewType;
        uint32_t Track2; // 0: left as it was
        std::vector<std::string> Calls;
    } cases[] = {
        {1, 4, CameraState_C_ZoneCut, {"fn_SetSelectedZone"}},
        {2, 4, CameraState_C_Mode4, {"fn_SetSelectedZone", "fn_SetScriptedPath"}},
        {3, 4, CameraState_C_Follow, {"fn_SetSelectedZone"}},
        {3, 3, CameraState_C_Track, {"fn_SetSelectedZone"}},
        {7, 4, 0, {"fn_SetSelectedZone"}},
    };
    OBJ_tdst_GameObject* path = m_Bench->Plain(0x0e0007ff);
    uint32_t key = 0x0e000700;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Relation);
        OBJ_tdst_GameObject* from = Zone(key++, 2, {0, 0, 0});
        OBJ_tdst_GameObject* to = Zone(key++, c.NewType, {0, 0, 0});
        // Puts the new zone above the one being left, which a switch requires.
        Z<int32_t>(to, "mi_ZonePriority") = 1;
        SetObject(reinterpret_cast<char*>(&Z<uint32_t>(from, "mg_ZoneScriptedPath")), path);
        Link(from, to, c.Relation);
        g_ManagerCalls.clear();
        m_Bench->Log.clear();
        StartSelection();
        // A state that no row expects as its result, so an untouched track 2 can be told from one
        // that was set.
        fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_Orbit);
        SetCamera("mg_Zone", from);
        C<int32_t>(m_Camera, "mb_ZoneChanged") = 0;
        C<int32_t>(m_Camera, "mb_Recompute") = 0;
        // Starts at 1 so that clearing it is visible: relation 3 keeps the blend, the others end
        // it.
        C<int32_t>(m_Camera, "mb_Blending") = 1;
        Queue(to);
        Select();
        EXPECT_EQ(Current(), to);
        EXPECT_EQ(CallNames(), c.Calls);
        EXPECT_EQ(TrackOf(m_Camera, 2), F(c.Track2 ? c.Track2 : CameraState_C_Orbit));
        if (c.Relation == 2)
        {
            // The path comes from the zone being left, not the one entered, and reaches the
            // manager after the zone selection.
            EXPECT_EQ(g_ManagerCalls[1].Zone, path);
        }
        if (c.Relation == 3)
        {
            // From a reference zone into a free zone the follow state recomputes.
            EXPECT_EQ(C<int32_t>(m_Camera, "mb_Recompute"), c.NewType == 4 ? 1 : 0);
            EXPECT_EQ(C<int32_t>(m_Camera, "mb_Blending"), 1);
        }
        else
        {
            EXPECT_EQ(C<int32_t>(m_Camera, "mb_Blending"), 0);
        }
        // A relation past 3 is reported and only resets the blend.
        EXPECT_EQ(m_Bench->Log.size(), c.Relation > 3 ? 2u : 0u);
    }
}

// Without a zone to come from, no zone is taken over: track 2 gets the plain zone state, to choose
// later, and track 3 is stopped so that the selection does not run twice.
TEST_F(ZoneChoice, ATransitionWithoutAFromZoneStartsThePlainZoneStateOnly)
{
    OBJ_tdst_GameObject* from = Zone(0x0e000801, 4, {0, 0, 0});
    OBJ_tdst_GameObject* to = Zone(0x0e000802, 4, {0, 0, 0});
    fix::ScriptBench::SetTrack(m_Camera, 3, CameraState_C_SelectZone);
    fn_StartZoneTransition(m_Camera, to, nullptr, 1);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_SelectZone));
    EXPECT_EQ(TrackOf(m_Camera, 3), nullptr);

    // A forced transition takes the zone at once and tells the manager.
    fn_StartZoneTransition(m_Camera, to, from, 1);
    EXPECT_EQ(Current(), to);
    EXPECT_EQ(History(0), to);
    // The zone being left is kept as the source for the letterbox, together with a request to
    // refresh it.
    EXPECT_EQ(ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mo_LetterboxSource"))), from);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_LetterboxRefresh"), 1);
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_ZoneCut));
    // The record was not emptied in between, so the single call also shows that the first
    // transition told the manager nothing.
    EXPECT_EQ(CallNames(), std::vector<std::string>{"fn_SetSelectedZone"});
}

// A request acts when it names a valid behaviour other than the current one. The steps run in
// order, each starting from the behaviour that the one before it left.
TEST_F(ZoneChoice, BehaviourRequestsStartTheirStatesOnlyWhenTheyChange)
{
    OBJ_tdst_GameObject* zone = Zone(0x0e000901, 4, {0, 0, 0});
    SetCamera("mo_CurrentZone", zone);
    fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_Orbit);
    // 0 is the behaviour already in force, while 7 and -1 name none; all three must leave the
    // track and the behaviour untouched.
    for (int32_t same : {0, 7, -1})
    {
        C<int32_t>(m_Camera, "mi_RequestedBehaviour") = same;
        fn_ApplyBehaviourRequest(m_Camera, 2);
        EXPECT_EQ(C<int32_t>(m_Camera, "mi_Behaviour"), 0);
        EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_Orbit));
    }
    // Leaving the fight state into a free-camera zone.
    fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_Fight);
    fn_RequestBehaviour(m_Camera, 1);
    // Behaviour 1 takes its state from the current zone, here type 4 and so the follow state.
    // Because the fight state was running, the end of the fight is flagged as well.
    EXPECT_EQ(C<int32_t>(m_Camera, "mi_Behaviour"), 1);
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_Follow));
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_FightEnded"), 1);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ClampTrajectory"), 1);
    OBJ_tdst_GameObject* active = nullptr;
    fn_GetActiveZone(m_Camera, &active);
    EXPECT_EQ(active, zone);

    // Both set by hand, together with a selection on track 3, so that behaviour 4 can be seen to
    // clear them.
    C<int32_t>(m_Camera, "mb_ScriptedShot") = 1;
    C<int32_t>(m_Camera, "mb_ShotStarted") = 1;
    fix::ScriptBench::SetTrack(m_Camera, 3, CameraState_C_SelectZone);
    fn_RequestBehaviour(m_Camera, 4);
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_Mode4));
    EXPECT_EQ(TrackOf(m_Camera, 3), nullptr);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ScriptedShot"), 0);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_ShotStarted"), 0);
    fn_GetActiveZone(m_Camera, &active);
    // fn_GetActiveZone depends on the behaviour: under 1 it gave the zone, under 4 it gives null.
    EXPECT_EQ(active, nullptr);

    fn_RequestBehaviour(m_Camera, 2);
    EXPECT_EQ(TrackOf(m_Camera, 2), F(CameraState_C_Orbit));
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_Behaviour2Start"), 1);
    fn_RequestBehaviour(m_Camera, 0);
    // Behaviour 0 has no state of its own, so track 2 ends up empty.
    EXPECT_EQ(TrackOf(m_Camera, 2), nullptr);
}

// The scan queues the zones around the actor and records the lowest index among them. Index 0 is
// the zone at x = 40, out of reach, so the answer is 1 and not simply the first entry.
TEST_F(ZoneChoice, TheScanSelectsTheLowerIndexAndFallsBackToAFreeZoneAfterARewind)
{
    OBJ_tdst_GameObject* first = Zone(0x0e000a01, 3, {0, 0, 0});
    OBJ_tdst_GameObject* second = Zone(0x0e000a02, 3, {0.5f, 0, 0});
    OBJ_tdst_GameObject* away = Zone(0x0e000a03, 4, {40, 0, 0});
    SetObject(reinterpret_cast<char*>(&M<uint32_t>(m_Manager, "mk_Zones", 0)), away);
    SetObject(reinterpret_cast<char*>(&M<uint32_t>(m_Manager, "mk_Zones", 1)), first);
    SetObject(reinterpret_cast<char*>(&M<uint32_t>(m_Manager, "mk_Zones", 2)), second);
    // Has to match the entries filled above, as it tells the scan how many there are.
    M<int32_t>(m_Manager, "mi_ZoneCount") = 3;
    fn_ScanZones(m_Manager, 0);
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_SelectedZone"), 1);
    EXPECT_EQ(Candidate(0), first);
    EXPECT_EQ(Candidate(1), second);

    // A zone the camera's current zone excludes is not queued.
    C<uint32_t>(m_Camera, "mo_CandidateZones", 1) = 0;
    // Makes mo_CurrentZone the active zone, whose exclusion list then applies. Entry 1 was emptied
    // before, so a renewed queuing of the second zone would show.
    C<int32_t>(m_Camera, "mi_Behaviour") = 1;
    SetCamera("mo_CurrentZone", first);
    SetObject(reinterpret_cast<char*>(&Z<uint32_t>(first, "mo_ExcludedZones", 2)), second);
    fn_ScanZones(m_Manager, 0);
    EXPECT_EQ(Candidate(1), nullptr);

    // After a rewind with no zone around the actor.
    Move(m_Hero, {-80, 0, 0});
    // The second argument marks the scan after a rewind. With the actor at x = -80 no box holds it
    // and no fallback zone is given yet, so a warning is all that results.
    fn_ScanZones(m_Manager, 1);
    EXPECT_EQ(m_Bench->Log,
              std::vector<std::string>{
                  "==> CamWarning: Cannot find any Freecam zone to return after a rewind, camera may stall <=="});
    EXPECT_EQ(Candidate(1), nullptr);
    g_FirstFreecamZone = away;
    fn_ScanZones(m_Manager, 1);
    // The fallback is queued although the actor is nowhere near its box.
    EXPECT_EQ(Candidate(1), away);
}

// The disabled zone has the highest priority, 9, and must still lose. It is then removed from the
// candidates so that the second update is about the better zone alone.
TEST_F(ZoneChoice, TheZoneFollowChoiceTakesABetterEnabledZone)
{
    OBJ_tdst_GameObject* current = Zone(0x0e000b01, 4, {0, 0, 0});
    OBJ_tdst_GameObject* better = Zone(0x0e000b02, 4, {0, 0, 0});
    OBJ_tdst_GameObject* off = Zone(0x0e000b03, 4, {0, 0, 0});
    Z<int32_t>(better, "mi_ZonePriority") = 2;
    Z<int32_t>(off, "mi_ZonePriority") = 9;
    Z<int32_t>(off, "mb_ZoneEnabled") = 0;
    fn_SetCurrentZone(m_Camera, current);
    Queue(off);
    fn_UpdateZoneChoice(m_Camera);
    EXPECT_EQ(Current(), current);
    fn_ForgetZone(m_Camera, off, 0);
    Queue(better);
    fn_UpdateZoneChoice(m_Camera);
    EXPECT_EQ(Current(), better);
    EXPECT_EQ(ObjectIn(reinterpret_cast<char*>(&C<uint32_t>(m_Camera, "mo_PreviousZone"))), current);
    EXPECT_EQ(C<int32_t>(m_Camera, "mb_RestartBlend"), 1);
    // fn_SetCurrentZone put the first zone in entry 0 of the history; the switch adds the better
    // one behind it.
    EXPECT_EQ(History(1), better);
    EXPECT_EQ(Candidate(1), nullptr);
}

// Works through the sources of an offset: the defaults without a zone, then the zone's own value
// unless it is (0, 0, 0), and finally the rise of the aim height.
TEST_F(ZoneChoice, OffsetsComeFromTheZoneAndTheAimRisesForClassSevenOutsideTheZoneFollowState)
{
    OBJ_tdst_GameObject* zone = Zone(0x0e000c01, 4, {0, 0, 0});
    const MATH_tdst_Vector fallback{0, 0, 0.5f};
    C<MATH_tdst_Vector>(m_Camera, "mv_DefaultZoneOffset") = {0, -3, 1};
    MATH_tdst_Vector out;
    // No zone: the defaults.
    fn_GetZonePlacementOffset(m_Camera, &out);
    EXPECT_FLOAT_EQ(out.y, -3.0f);
    fn_GetZoneTargetOffset(m_Camera, &out, &fallback);
    EXPECT_FLOAT_EQ(out.z, 0.5f);

    // The zone counts once the behaviour is 1 and the slot is filled; both are needed here.
    C<int32_t>(m_Camera, "mi_Behaviour") = 1;
    SetCamera("mo_CurrentZone", zone);
    fn_GetZonePlacementOffset(m_Camera, &out);
    EXPECT_FLOAT_EQ(out.y, -3.0f) << "a zone offset of (0, 0, 0) keeps the default";
    Z<MATH_tdst_Vector>(zone, "mv_PlacementOffset") = {0, -6, 2};
    fn_GetZonePlacementOffset(m_Camera, &out);
    EXPECT_FLOAT_EQ(out.y, -6.0f);

    Z<MATH_tdst_Vector>(zone, "mv_ZoneAimOffset") = {0, 0, 1.0f};
    Z<int32_t>(zone, "mb_RaiseAimHeight") = 1;
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), {"mi_BehaviourClass", 1208, SCR_C_Int}) = 7;
    fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_Follow);
    // The zone's height of 1 rises by 0.75 or, for certain actions, by 1.75: actions 149 and 177
    // give 2.75, the others tested give 1.75. Action 178, right after 177, marks the edge of that
    // group.
    struct Case
    {
        int32_t Action;
        float Height;
    } cases[] = {{100, 1.75f}, {149, 2.75f}, {157, 1.75f}, {177, 2.75f}, {178, 1.75f}};
    for (const Case& c : cases)
    {
        C<int32_t>(m_Camera, "mi_HeroAction") = c.Action;
        fn_GetZoneOffset(m_Camera, &out, &fallback);
        EXPECT_FLOAT_EQ(out.z, c.Height) << c.Action;
    }
    // The zone-follow state keeps the zone's own height.
    fix::ScriptBench::SetTrack(m_Camera, 2, CameraState_C_ZoneFollow);
    // Same zone, hero class and flag as in the loop; the state on track 2 alone removes the rise.
    fn_GetZoneTargetOffset(m_Camera, &out, &fallback);
    EXPECT_FLOAT_EQ(out.z, 1.0f);
}

// Starts from two equal zones and changes one value at a time, so each answer has a single cause.
TEST_F(ZoneChoice, ZonesShareTheirSettingsOnlyWhenEveryComparedValueAgrees)
{
    OBJ_tdst_GameObject* a = Zone(0x0e000d01, 4, {0, 0, 0});
    OBJ_tdst_GameObject* b = Zone(0x0e000d02, 4, {0, 0, 0});
    int32_t same = -1;
    fn_bSameZoneSettings(m_Camera, &same);
    EXPECT_EQ(same, 0) << "without both zones";
    SetCamera("mo_CurrentZone", a);
    SetCamera("mo_PreviousZone", b);
    fn_bSameZoneSettings(m_Camera, &same);
    EXPECT_EQ(same, 1);
    Z<float>(b, "mf_ZoneTrajExponent") = 2.0f;
    fn_bSameZoneSettings(m_Camera, &same);
    EXPECT_EQ(same, 0);
    // Restored, or the difference in the exponent would hide the effect of the start angle below.
    Z<float>(b, "mf_ZoneTrajExponent") = 0.0f;
    // The start angle counts for a fixed start without a searched angle.
    Z<float>(a, "mf_FixedStart") = Z<float>(b, "mf_FixedStart") = 1.0f;
    // The angles now differ, and they count because both zones have a fixed start.
    Z<float>(b, "mf_StartAngle") = 45.0f;
    fn_bSameZoneSettings(m_Camera, &same);
    EXPECT_EQ(same, 0);
    // With a searched angle in both zones the stored one no longer matters: the 45 degrees are
    // still there, yet the zones agree again.
    Z<float>(a, "mf_FreeStartAngle") = Z<float>(b, "mf_FreeStartAngle") = 1.0f;
    fn_bSameZoneSettings(m_Camera, &same);
    EXPECT_EQ(same, 1);
}
