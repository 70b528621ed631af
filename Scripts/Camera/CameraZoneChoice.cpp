// The camera's zone candidates, zone history, zone switches and behaviour
// requests.
#include "CameraZoneChoice.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIlog.h"
#include "AIstruct.h"
#include "AItime.h"
#include "CameraBlend.h"
#include "CamManagerProcs.h"
#include "CamManagerVars.h"
#include "CameraVars.h"
#include "CameraZonePrivate.h"
#include "CameraZoneProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Both counts must match the lengths of the camera's arrays: Candidates bounds the loops over
// mo_CandidateZones and mg_PendingZones, HistoryDepth those over mo_ZoneHistory. The array
// accesses here rely on these bounds and make no range check of their own.
constexpr int32_t Candidates = 8;
constexpr int32_t HistoryDepth = 10;

// What the camera reads of the hero and of a scripted path.
enum : uint32_t
{
    // The offsets are bytes from the start of the object's variables. Readers ask for offset + 4
    // bytes, for example 1208 for the word at 1204, and test the result for null before they read.
    Hero_C_Object = 0xcc000431,
    HeroStateOffset = 1204,
    HeroClassOffset = 1208,
    PathCutShortOffset = 4, // the path's mb_CutShort
};

// Variable names are looked up when the code is compiled: these helpers run
// in every camera frame.
struct CamName
{
    const SCR_tdst_Var& var;
    // Being consteval, the constructor takes names known at compile time, such as literals. A name
    // held in a run-time string has to go another way, as ManagerFlag does.
    consteval CamName(const char* name) : var(Camera_Var(name)) {}
};
struct ZoneName
{
    const SCR_tdst_Var& var;
    const char* name;
    // The text is kept beside the variable because CameraZone_pst_Object, used by ZoneObject,
    // takes the name and not the table entry.
    consteval ZoneName(const char* n) : var(CameraZone_Var(n)), name(n) {}
};

// Returns a reference, so the same call reads or assigns the variable. T has to agree with the
// variable's real type, and i counts array elements, not bytes.
template <class T> T& At(char* vars, CamName name, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, name.var, i);
}

// Resolves the stored actor code at the time of the read. Comparing its result with a zone is
// valid when that zone has been resolved the same way, which is why the entry points convert their
// zone argument first.
OBJ_tdst_GameObject* ObjectAt(char* vars, CamName name, uint32_t i = 0)
{
    return AI_ActorCodeToObject(At<Ptr32<OBJ_tdst_GameObject>>(vars, name, i).Get());
}

// Stores the reference as given, without resolving it. A null argument empties the variable.
void SetObject(char* vars, CamName name, OBJ_tdst_GameObject* o, uint32_t i = 0)
{
    At<Ptr32<OBJ_tdst_GameObject>>(vars, name, i) = Ptr32<OBJ_tdst_GameObject>(o);
}

// An object variable's raw word: actor codes stay codes.
uint32_t RawAt(char* vars, CamName name, uint32_t i = 0)
{
    return At<Ptr32<OBJ_tdst_GameObject>>(vars, name, i).Raw();
}

// Gives 0 when the zone's variables can't be had, so such a zone counts as priority 0, type 0 and
// not enabled. ZoneFloat answers 0.0 in the same case.
int32_t ZoneInt(OBJ_tdst_GameObject* zone, ZoneName name)
{
    char* v = CameraZone_pc_VarsOf(zone, name.var.ul_Offset + 4);
    return v ? *SCR_pVar<int32_t>(v, name.var) : 0;
}

float ZoneFloat(OBJ_tdst_GameObject* zone, ZoneName name)
{
    char* v = CameraZone_pc_VarsOf(zone, name.var.ul_Offset + 4);
    return v ? *SCR_pVar<float>(v, name.var) : 0.0f;
}

// Returns null when the zone's variables can't be had, so callers may pass a previous zone without
// testing it here.
OBJ_tdst_GameObject* ZoneObject(OBJ_tdst_GameObject* zone, ZoneName name)
{
    char* v = CameraZone_pc_VarsOf(zone, name.var.ul_Offset + 4);
    return v ? CameraZone_pst_Object(v, name.name) : nullptr;
}

// Flags the zone keeps as floats are read rounded, halves to even.
int32_t ZoneFlag(OBJ_tdst_GameObject* zone, ZoneName name)
{
    // With the default rounding mode 0.4 and 0.5 read as 0, 0.6 as 1, and both 1.5 and 2.5 as 2.
    return static_cast<int32_t>(std::nearbyint(ZoneFloat(zone, name)));
}

OBJ_tdst_GameObject* Manager()
{
    return SCR_pst_ObjectOfKey(Camera_C_ManagerObject);
}

// Asks for the manager's variables up to the end of their table, so a non-null result covers each
// variable of CamManager_Vars. Callers must handle null.
char* ManagerVars()
{
    return CameraZone_pc_VarsOf(Manager(), SCR_ul_VarsEnd(CamManager_Vars));
}

// A key that resolves to no function answers false, the same as a track running something else.
bool TrackRuns(int32_t track, uint32_t key)
{
    AI_tdst_Function* f = AI_pst_FunctionOfKey(key);
    return f && AI_AITrackIs(track, f);
}

// For callers that hold a key. Where the function is already resolved, as with the result of
// ZoneStateIn, AI_AITrackSet is called directly.
void SetTrack(int32_t track, uint32_t key)
{
    AI_AITrackSet(track, AI_pst_FunctionOfKey(key));
}

OBJ_tdst_GameObject* Actor(char* v)
{
    return ObjectAt(v, "mo_CameraActor");
}

// Counts occupied entries by their raw word and doesn't ask whether the actor is still inside
// those zones. Call PruneIn first where that matters.
int32_t CountIn(char* v)
{
    int32_t n = 0;
    for (uint32_t i = 0; i < Candidates; i++)
        n += RawAt(v, "mo_CandidateZones", i) != 0 ? 1 : 0;
    return n;
}

// Entries run from oldest at index 0 to newest at the last used index. The same zone may appear
// more than once, since nothing here looks for duplicates.
void PushHistory(char* v, OBJ_tdst_GameObject* zone)
{
    if (!zone)
        return;
    for (uint32_t i = 0; i < HistoryDepth; i++)
        if (RawAt(v, "mo_ZoneHistory", i) == 0)
        {
            SetObject(v, "mo_ZoneHistory", zone, i);
            return;
        }
    // The list is full: entries 1 to 9 move down to 0 to 8, the oldest is lost and the new zone
    // goes into 9. Copying upwards from index 1 reads each entry before it is overwritten, and raw
    // words keep actor codes as codes.
    for (uint32_t i = 1; i < HistoryDepth; i++)
        At<uint32_t>(v, "mo_ZoneHistory", i - 1) = RawAt(v, "mo_ZoneHistory", i);
    SetObject(v, "mo_ZoneHistory", zone, HistoryDepth - 1);
}

// Expects a resolved zone, because it compares with resolved entries. The history is left alone,
// so a forgotten zone can still be returned by FromHistory.
void ForgetIn(char* v, OBJ_tdst_GameObject* zone, bool clearCurrent)
{
    if (!zone)
        return;
    if (clearCurrent)
        for (CamName name : {CamName("mo_CurrentZone"), CamName("mo_PreviousZone"), CamName("mo_LetterboxSource")})
            if (ObjectAt(v, name) == zone)
                At<uint32_t>(v, name) = 0;
    // The scan goes on after a match and leaves holes in place. The other candidates keep their
    // index, which decides ties in BestIn and the order in HigherIn.
    for (uint32_t i = 0; i < Candidates; i++)
        if (ObjectAt(v, "mo_CandidateZones", i) == zone)
            At<uint32_t>(v, "mo_CandidateZones", i) = 0;
}

// Returns the first match in list order, not the highest. Against priority 2, candidates of 2, 3
// and 5 in that order give the 3. An equal priority doesn't count as higher, so two equal
// overlapping zones don't displace each other.
OBJ_tdst_GameObject* HigherIn(char* v, int32_t priority)
{
    for (uint32_t i = 0; i < Candidates; i++)
        if (OBJ_tdst_GameObject* z = ObjectAt(v, "mo_CandidateZones", i))
            if (ZoneInt(z, "mi_ZonePriority") > priority)
                return z;
    return nullptr;
}

// Tries three sources in turn: the candidate with the newest history entry, then the newest
// free-camera zone in the history even if it is no candidate, then the manager's first one.
// Containment of the actor isn't tested here, so callers that need it must check.
OBJ_tdst_GameObject* FromHistory(char* v)
{
    // One more than the largest possible age of 9, so the first candidate found in the history is
    // accepted whatever its place.
    int32_t bestAge = HistoryDepth;
    OBJ_tdst_GameObject* best = nullptr;
    for (uint32_t i = 0; i < Candidates; i++)
    {
        OBJ_tdst_GameObject* z = ObjectAt(v, "mo_CandidateZones", i);
        if (!z)
            continue;
        // Searches from the newest end and stops at the first hit, so a zone listed twice is
        // judged by its latest visit. With history A, B, C in entries 0 to 2, candidate B has age
        // 8 and candidate A age 9, so B wins.
        for (int32_t h = HistoryDepth - 1; h >= 0; h--)
            if (ObjectAt(v, "mo_ZoneHistory", static_cast<uint32_t>(h)) == z)
            {
                // The most recent place wins; an earlier entry keeps a tie.
                const int32_t age = HistoryDepth - 1 - h;
                if (age < bestAge)
                {
                    bestAge = age;
                    best = z;
                }
                break;
            }
    }
    if (best)
        return best;
    for (int32_t h = HistoryDepth - 1; h >= 0; h--)
        if (OBJ_tdst_GameObject* z = ObjectAt(v, "mo_ZoneHistory", static_cast<uint32_t>(h)))
            if (ZoneInt(z, "mi_ZoneType") == CameraZone_C_TypeFree)
                return z;
    OBJ_tdst_GameObject* freecam = nullptr;
    fno_GetFirstFreecamZone(Manager(), &freecam);
    return freecam;
}

// With mb_Started set, the history decides and priorities count only if it yields nothing. With it
// clear, the history is skipped and the highest priority among the zones holding the actor wins.
OBJ_tdst_GameObject* BestIn(char* v)
{
    const bool started = At<int32_t>(v, "mb_Started") != 0;
    if (started)
        if (OBJ_tdst_GameObject* z = FromHistory(v))
            return z;
    // Starting at -1 lets a zone of priority 0 win, while one of -1 or lower can't be chosen by
    // this loop.
    int32_t bestPriority = -1;
    OBJ_tdst_GameObject* best = nullptr;
    OBJ_tdst_GameObject* actor = Actor(v);
    for (uint32_t i = 0; i < Candidates; i++)
    {
        OBJ_tdst_GameObject* z = ObjectAt(v, "mo_CandidateZones", i);
        if (!z)
            continue;
        if (!started && !CameraZone_b_Contains(z, actor))
        {
            // Asking for the best zone also edits the list: before mb_Started is set, candidates
            // the actor has left are dropped on the way.
            At<uint32_t>(v, "mo_CandidateZones", i) = 0;
            continue;
        }
        const int32_t priority = ZoneInt(z, "mi_ZonePriority");
        // The strict comparison lets the lower index keep a tie: priorities 3, 5, 5 select the
        // second entry.
        if (priority > bestPriority)
        {
            bestPriority = priority;
            best = z;
        }
    }
    return best;
}

void PruneIn(char* v)
{
    OBJ_tdst_GameObject* actor = Actor(v);
    for (uint32_t i = 0; i < Candidates; i++)
        if (OBJ_tdst_GameObject* z = ObjectAt(v, "mo_CandidateZones", i))
            if (!CameraZone_b_Contains(z, actor))
                At<uint32_t>(v, "mo_CandidateZones", i) = 0;
}

// Maps the zone's type to a state function. A missing zone is treated as type 0, while a missing
// actor gives null, which callers have to expect.
AI_tdst_Function* ZoneStateIn(char* v)
{
    if (!Actor(v))
        return nullptr;
    OBJ_tdst_GameObject* zone = ObjectAt(v, "mo_CurrentZone");
    const int32_t type = zone ? ZoneInt(zone, "mi_ZoneType") : 0;
    if (type == CameraZone_C_TypeLookObject)
        return AI_pst_FunctionOfKey(CameraState_C_Track);
    if (type == CameraZone_C_TypeFree)
        return AI_pst_FunctionOfKey(CameraState_C_Follow);
    return AI_pst_FunctionOfKey(CameraState_C_ZoneFollow);
}

// Compares floats exactly, so the smallest difference in the zones' data counts as different
// settings. With either zone missing the answer is false, which makes EnterByRelation start a
// blend rather than skip it.
bool SameSettings(char* v)
{
    OBJ_tdst_GameObject* a = ObjectAt(v, "mo_CurrentZone");
    OBJ_tdst_GameObject* b = ObjectAt(v, "mo_PreviousZone");
    if (!a || !b)
        return false;
    for (ZoneName name : {ZoneName("mf_ZoneTrajTop"), ZoneName("mf_ZoneTrajBottom"), ZoneName("mf_ZoneTrajExponent"),
                          ZoneName("mf_ZoneTrajOffset"), ZoneName("mf_FixedStart"), ZoneName("mf_KeepAngleAfterFight"),
                          ZoneName("mf_FreeStartAngle")})
        if (ZoneFloat(a, name) != ZoneFloat(b, name))
            return false;
    // The start angle matters only with a fixed start and no free start angle. Testing one zone is
    // enough, because the loop above has already shown both flags equal in the two zones.
    if (ZoneFloat(a, "mf_FixedStart") != 0.0f && ZoneFloat(a, "mf_FreeStartAngle") == 0.0f)
        return ZoneFloat(a, "mf_StartAngle") == ZoneFloat(b, "mf_StartAngle");
    return true;
}

int32_t PathExitMode()
{
    int32_t mode = 0;
    fni_GetPathExitMode(Manager(), &mode);
    return mode;
}

// Follows the manager's mk_ScriptedPath to the path object and reads its word at offset 4. With no
// manager variables or no path variables the path counts as not cut short.
bool PathCutShort()
{
    char* m = ManagerVars();
    OBJ_tdst_GameObject* path =
        m ? AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(m, CamManager_Var("mk_ScriptedPath"))->Get())
          : nullptr;
    const char* p = CameraZone_pc_VarsOf(path, PathCutShortOffset + 4);
    return p && *reinterpret_cast<const int32_t*>(p + PathCutShortOffset) != 0;
}
} // namespace

// The current zone is refused, which together with the ForgetIn calls after a switch keeps it out
// of its own candidates. The output is set to 0 first, so each early return reports that nothing
// was added.
void fn_QueueZone(OBJ_tdst_GameObject* camera, int32_t* added, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(camera);
    *added = 0;
    zone = AI_ActorCodeToObject(zone);
    if (!guard || !zone)
        return;
    char* v = guard.Vars();
    if (ObjectAt(v, "mo_CurrentZone") == zone)
        return;
    int32_t free = -1;
    // Counting down makes free end on the lowest empty entry: with 2 and 5 empty it becomes 5,
    // then 2. The whole list is scanned before anything is written, so a duplicate behind a hole
    // is still found.
    for (int32_t i = Candidates - 1; i >= 0; i--)
    {
        const uint32_t slot = static_cast<uint32_t>(i);
        if (ObjectAt(v, "mo_CandidateZones", slot) == zone)
            return;
        if (RawAt(v, "mo_CandidateZones", slot) == 0)
            free = i;
    }
    if (free < 0)
        return;
    SetObject(v, "mo_CandidateZones", zone, static_cast<uint32_t>(free));
    *added = 1;
}

void fn_bHasCandidateZone(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard && CountIn(guard.Vars()) > 0 ? 1 : 0;
}

void fni_CountCandidateZones(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? CountIn(guard.Vars()) : 0;
}

void fn_PruneCandidateZones(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        PruneIn(guard.Vars());
}

void fno_GetBestCandidateZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? BestIn(guard.Vars()) : nullptr;
}

// Clears mb_ZoneSelectRunning only when the search ran and found nothing; a failed guard changes
// no flag.
void fn_FindBestPendingZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? BestIn(guard.Vars()) : nullptr;
    if (guard && !*out)
        At<int32_t>(guard.Vars(), "mb_ZoneSelectRunning") = 0;
}

void fno_GetHigherPriorityZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, int32_t priority)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? HigherIn(guard.Vars(), priority) : nullptr;
}

void fno_GetZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? FromHistory(guard.Vars()) : nullptr;
}

// A null zone clears the current zone but adds nothing to the history. Camera_SelectZone depends
// on this when it has no zone to go back to.
void fn_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    SetObject(guard.Vars(), "mo_CurrentZone", zone);
    PushHistory(guard.Vars(), AI_ActorCodeToObject(zone));
}

void fn_PushZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        PushHistory(guard.Vars(), AI_ActorCodeToObject(zone));
}

// Removes one entry, the oldest that matches, so a zone visited twice stays in the history once.
void fn_RemoveZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(camera);
    zone = AI_ActorCodeToObject(zone);
    if (!guard || !zone)
        return;
    char* v = guard.Vars();
    for (uint32_t i = 0; i < HistoryDepth; i++)
    {
        if (ObjectAt(v, "mo_ZoneHistory", i) != zone)
            continue;
        // Closing the gap keeps the used entries together. PushHistory writes to the first empty
        // entry, so a hole in the middle would put the newest zone among older ones.
        for (uint32_t j = i + 1; j < HistoryDepth; j++)
            At<uint32_t>(v, "mo_ZoneHistory", j - 1) = RawAt(v, "mo_ZoneHistory", j);
        At<uint32_t>(v, "mo_ZoneHistory", HistoryDepth - 1) = 0;
        return;
    }
}

void fn_ForgetZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, int32_t clearCurrent)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        ForgetIn(guard.Vars(), AI_ActorCodeToObject(zone), clearCurrent != 0);
}

void fno_GetCameraZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard && At<int32_t>(guard.Vars(), "mi_Behaviour") == CamManager_C_ModeZone
               ? ObjectAt(guard.Vars(), "mo_CurrentZone")
               : nullptr;
}

void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        SetObject(guard.Vars(), "mo_CameraActor", actor);
}

// Relation 1, or forced with a zone to leave, makes the switch at once and cuts. In the remaining
// cases, a missing from included, no zone is changed here and track 2 is given to the selection
// state.
void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from,
                            int32_t forced)
{
    int32_t relation = 0;
    from = AI_ActorCodeToObject(from);
    if (from)
        fni_GetRelationType(from, &relation, to);
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    if (from && (relation == 1 || forced))
    {
        SetObject(v, "mo_CurrentZone", to);
        PushHistory(v, AI_ActorCodeToObject(to));
        // Keeps the zone being left as the transition source. ForgetIn clears it again if that
        // zone is forgotten with clearCurrent.
        SetObject(v, "mo_LetterboxSource", from);
        fn_SetSelectedZone(Manager(), to);
        At<int32_t>(v, "mb_LetterboxRefresh") = 1;
        SetTrack(2, CameraState_C_ZoneCut);
    }
    else
        SetTrack(2, CameraState_C_SelectZone);
    // Camera_ZoneFollow starts zone selection on track 3. Stopping it here keeps that selection
    // from running beside the state just put on track 2.
    AI_AITrackStop(3);
}

void fn_UpdateZoneChoice(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard guard(camera);
    if (guard)
        Cam_UpdateZoneChoice(guard.Vars());
}

// Performs a switch without changing the running state: it updates the zones and sets
// mb_RestartBlend, which Camera_ZoneFollow turns into a new placement blend. It doesn't ask
// fn_bBlocksZoneSwitch, unlike Camera_SelectZone.
void Cam_UpdateZoneChoice(char* v)
{
    OBJ_tdst_GameObject* actor = Actor(v);
    OBJ_tdst_GameObject* current = ObjectAt(v, "mo_CurrentZone");
    // While the actor is still inside the current zone, only a strictly higher priority may
    // replace it. Once the actor has left, the wider choice of BestIn applies.
    OBJ_tdst_GameObject* z = current && CameraZone_b_Contains(current, actor)
                                 ? HigherIn(v, ZoneInt(current, "mi_ZonePriority"))
                                 : BestIn(v);
    if (!z)
        return;
    // BestIn can return a zone from the history that the actor isn't in. Without this test the
    // camera could swing back to the zone it has just left; instead the current zone is kept.
    if (z == ObjectAt(v, "mo_PreviousZone") && !CameraZone_b_Contains(z, actor))
    {
        ForgetIn(v, current, false);
        return;
    }
    // A zone that is not enabled is never taken.
    if (!ZoneInt(z, "mb_ZoneEnabled"))
        return;
    // The order matters: the previous zone has to be copied before the current one is overwritten,
    // or both would name the new zone.
    At<uint32_t>(v, "mo_PreviousZone") = RawAt(v, "mo_CurrentZone");
    SetObject(v, "mo_CurrentZone", z);
    PushHistory(v, z);
    At<int32_t>(v, "mb_RestartBlend") = 1;
    // The zone just taken must leave the candidates, or it would be offered again as a choice
    // against itself. Pruning then drops the others the actor is no longer in.
    ForgetIn(v, z, false);
    PruneIn(v);
}

void fno_GetZoneBehaviourState(OBJ_tdst_GameObject* camera, AI_tdst_Function** out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard ? ZoneStateIn(guard.Vars()) : nullptr;
}

void fn_bSameZoneSettings(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = guard && SameSettings(guard.Vars()) ? 1 : 0;
}

// The output is left untouched when the guard fails, so callers should initialise it, as
// PlacementGoal does.
void fn_GetZonePlacementOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    *out = At<MATH_tdst_Vector>(v, "mv_DefaultZoneOffset");
    OBJ_tdst_GameObject* zone = ObjectAt(v, "mo_CurrentZone");
    if (!zone || !Actor(v))
        return;
    MATH_tdst_Vector offset;
    fnv_GetPlacementOffset(zone, &offset);
    // A zone offset of exactly (0, 0, 0) means that the camera's default applies. Otherwise the
    // zone's vector replaces the default whole: (0, 0, 0.5) also sets x and y to 0.
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
        *out = offset;
}

// The fallback is written first, so it is the answer when the guard fails, another behaviour runs
// or there is no zone.
void fn_GetZoneTargetOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* fallback)
{
    const MATH_tdst_Vector byDefault = *fallback;
    *out = byDefault;
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    OBJ_tdst_GameObject* zone = ObjectAt(v, "mo_CurrentZone");
    if (At<int32_t>(v, "mi_Behaviour") != CamManager_C_ModeZone || !zone)
        return;
    fnv_GetZoneAimOffset(zone, out);
    // The height raise below is skipped while track 2 runs the zone-follow state, so that state
    // gets the zone's aim offset as it is.
    if (!ZoneInt(zone, "mb_RaiseAimHeight") || TrackRuns(2, CameraState_C_ZoneFollow))
        return;
    const char* hero = CameraZone_pc_VarsOf(SCR_pst_ObjectOfKey(Hero_C_Object), HeroClassOffset + 4);
    if (!hero || *reinterpret_cast<const int32_t*>(hero + HeroClassOffset) != 7)
        return;
    const int32_t action = At<int32_t>(v, "mi_HeroAction");
    // Actions 149 to 177 except 157 need 2.75, others 1.75: 150 gives 2.75, while 157 and 178 give
    // 1.75. It is a lower limit, so with action 150 a z of 2.0 becomes 2.75 and a z of 3.0 stays.
    const float least = action >= 149 && action <= 177 && action != 157 ? 2.75f : 1.75f;
    if (out->z < least)
        out->z = least;
}

// May be called every frame: once a request is applied it equals mi_Behaviour and later calls
// return at once. A request outside 0 to 4 is ignored and leaves the running behaviour as it is.
void fn_ApplyBehaviourRequest(OBJ_tdst_GameObject* camera, int32_t track)
{
    SCR_tdst_ProcGuard guard(camera);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t requested = At<int32_t>(v, "mi_RequestedBehaviour");
    if (requested == At<int32_t>(v, "mi_Behaviour") || requested < 0 || requested > 4)
        return;
    At<int32_t>(v, "mi_Behaviour") = requested;
    switch (requested)
    {
    case 0:
        AI_AITrackStop(3);
        AI_AITrackStop(track);
        return;
    // Behaviour 1 is the one case that leaves track 3 running, since zone selection works there
    // while the camera follows zones.
    case 1:
    {
        OBJ_tdst_GameObject* zone = ObjectAt(v, "mo_CurrentZone");
        // Has to be read before SetTrack below: when track is 2, setting the new state would hide
        // that the scripted path's state was running.
        const bool fromPath = TrackRuns(2, CameraState_C_Mode4);
        if (zone && ZoneInt(zone, "mi_ZoneType") == CameraZone_C_TypeFree)
        {
            if (fromPath)
            {
                const int32_t exitMode = PathExitMode();
                const bool cutShort = PathCutShort();
                // Exit mode 0 or a path cut short snaps the camera to its place, while mode 1 with
                // a path run to its end asks for a clamped trajectory. Another mode without a cut
                // sets neither flag.
                if (exitMode == 0 || cutShort)
                    At<int32_t>(v, "mb_SnapPlacement") = 1;
                if (exitMode == 1 && !cutShort)
                    At<int32_t>(v, "mb_ClampTrajectory") = 1;
            }
            else if (TrackRuns(2, CameraState_C_Fight))
            {
                // Coming out of the fight state the camera must not jump, so a snap requested
                // earlier is withdrawn.
                At<int32_t>(v, "mb_SnapPlacement") = 0;
                At<int32_t>(v, "mb_ClampTrajectory") = 1;
                At<int32_t>(v, "mb_FightEnded") = 1;
            }
            SetTrack(track, CameraState_C_Follow);
        }
        else
        {
            // Outside free-camera zones only exit mode 0 causes a snap; whether the path was cut
            // short isn't considered.
            if (fromPath && PathExitMode() == 0)
                At<int32_t>(v, "mb_SnapPlacement") = 1;
            SetTrack(track, CameraState_C_ZoneFollow);
        }
        return;
    }
    case 2:
        AI_AITrackStop(3);
        At<int32_t>(v, "mb_Behaviour2Start") = 1;
        SetTrack(track, CameraState_C_Orbit);
        return;
    case 3:
        AI_AITrackStop(3);
        SetTrack(track, CameraState_C_Mode3);
        return;
    // The range test above leaves only 4 for this case. The flags of a scripted shot are cleared
    // before the path's state takes the track.
    default:
        if (At<int32_t>(v, "mb_ScriptedShot"))
        {
            At<int32_t>(v, "mb_ScriptedShot") = 0;
            At<int32_t>(v, "mb_ShotStarted") = 0;
        }
        AI_AITrackStop(3);
        SetTrack(track, CameraState_C_Mode4);
        return;
    }
}

// The inner block ends the first guard before fn_ApplyBehaviourRequest sets up its own for the
// same camera. The request is stored first because that call reads it from the camera's variables.
void fn_RequestBehaviour(OBJ_tdst_GameObject* camera, int32_t behaviour)
{
    {
        SCR_tdst_ProcGuard guard(camera);
        if (!guard)
            return;
        At<int32_t>(guard.Vars(), "mi_RequestedBehaviour") = behaviour;
    }
    fn_ApplyBehaviourRequest(camera, 2);
}

void fn_bBlocksZoneSwitch(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard guard(camera);
    *out = 0;
    const char* hero = CameraZone_pc_VarsOf(SCR_pst_ObjectOfKey(Hero_C_Object), HeroStateOffset + 4);
    if (!guard || !hero || *reinterpret_cast<const int32_t*>(hero + HeroStateOffset) != 1092)
        return;
    // Both ranges include their ends: 255 and 261 block, 256 to 260 don't. The hero must also be
    // in state 1092, otherwise the action isn't looked at.
    const int32_t action = At<int32_t>(guard.Vars(), "mi_HeroAction");
    *out = (action >= 253 && action <= 255) || (action >= 261 && action <= 267) ? 1 : 0;
}

namespace
{
// Returns false and leaves the value alone when the manager's variables can't be had. Callers
// therefore start from 0 and test the result before the value.
bool ManagerFlag(std::string_view name, int32_t* value)
{
    char* m = ManagerVars();
    if (!m)
        return false;
    *value = *SCR_pVar<int32_t>(m, CamManager_Var(name));
    return true;
}

// The relation's way into the new zone, once the switch is made.
void EnterByRelation(char* v, OBJ_tdst_GameObject* self, int32_t relation, bool fromCurrent)
{
    OBJ_tdst_GameObject* zone = ObjectAt(v, "mg_Zone");
    OBJ_tdst_GameObject* previous = ObjectAt(v, "mg_PrevZone");
    fn_ResetCameraRayCache(self);
    fn_SetSelectedZone(Manager(), zone);
    switch (relation)
    {
    case 1:
        fn_ResetBlend(self);
        SetTrack(2, CameraState_C_ZoneCut);
        AI_AITrackStop(3);
        return;
    case 2:
    {
        // The path belongs to the zone being left, not to the one entered. It is handed to the
        // manager before track 2 gets the path's state.
        fn_StartScriptedPathMode(Manager(), ZoneObject(previous, "mg_ZoneScriptedPath"));
        fn_ResetBlend(self);
        SetTrack(2, CameraState_C_Mode4);
        AI_AITrackStop(3);
        return;
    }
    case 3:
    {
        const int32_t type = ZoneInt(zone, "mi_ZoneType");
        const int32_t previousType = previous ? ZoneInt(previous, "mi_ZoneType") : 0;
        // Recomputes only when there was a zone before this pass, the new zone is a free-camera
        // one, and either the type has changed or the new zone fixes the direction.
        if (fromCurrent && type == CameraZone_C_TypeFree &&
            (previousType != CameraZone_C_TypeFree || ZoneFlag(zone, "mf_ZoneFixedDirection") != 0))
            At<int32_t>(v, "mb_Recompute") = 1;
        if (previous)
        {
            // Between two reference zones the blend starts from 0. Other pairs use the new zone's
            // own start value, and a pair of equal type and equal settings starts no blend, since
            // nothing visible would differ.
            if (type == CameraZone_C_TypeReference && previousType == CameraZone_C_TypeReference)
                fn_StartPositionBlend(self, 0.0f);
            else if (type != previousType || !SameSettings(v))
                fn_StartPositionBlend(self, ZoneFloat(zone, "mf_ZoneBlendStart"));
        }
        AI_AITrackSet(2, ZoneStateIn(v));
        AI_AITrackStop(3);
        return;
    }
    default:
        fn_ResetBlend(self);
        EmptyRoutine("Camera_SelectZone: relation %d has no way into the zone", relation);
        return;
    }
}
} // namespace

// Works in stages: leave early if the manager is in charge, pick a candidate, test whether the
// switch is allowed, store it, then enter the zone by its relation. Tests that fail leave the
// candidate listed, so a later run can try again.
int32_t Camera_SelectZone()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    OBJ_tdst_GameObject* target = ObjectAt(v, "mg_Target");
    if (!target)
        return 1000;
    // This flag overrides the manager's forced zone, permits a return to the previous zone and
    // skips the tests for going back. It is read once here, because the variable is cleared near
    // the end.
    const bool forceCheck = At<int32_t>(v, "mb_ForceZoneCheck") != 0;
    int32_t forced = 0;
    if (!forceCheck && ManagerFlag("mb_ZoneForced", &forced) && forced)
    {
        // The manager holds a zone of its own choice.
        AI_AITrackCurStop();
        return 1000;
    }
    int32_t mode = 0;
    // Selection pauses while the manager runs a path. The state isn't stopped, unlike in the
    // forced case above.
    if (ManagerFlag("mi_ManagerMode", &mode) && mode == CamManager_C_ModePath)
        return 1000;

    OBJ_tdst_GameObject* current = ObjectAt(v, "mg_Zone");
    // Remembered now because current is read again after the switch, when it no longer tells
    // whether the camera had a zone at the start.
    const bool fromCurrent = current != nullptr;
    OBJ_tdst_GameObject* candidate = nullptr;
    if (current && CameraZone_b_Contains(current, target))
    {
        candidate = HigherIn(v, ZoneInt(current, "mi_ZonePriority"));
        if (!candidate)
        {
            const int32_t kind = At<int32_t>(v, "mi_ZoneSwitchKind");
            // When selection itself occupies track 2, as after fn_StartZoneTransition, no follow
            // state runs there. With nothing better to take, the track goes to the state of the
            // current zone, unless the switch kind is 1 or 2.
            if (TrackRuns(2, CameraState_C_SelectZone) && kind != 1 && kind != 2)
            {
                AI_AITrackSet(2, ZoneStateIn(v));
                AI_AITrackCurStop();
            }
            return 1000;
        }
    }
    else
        fn_FindBestPendingZone(self, &candidate);

    if (!candidate)
    {
        if (!forceCheck)
            return 1000;
        candidate = ObjectAt(v, "mg_PrevZone");
        if (!candidate)
            EmptyRoutine("Camera_SelectZone: no zone to go back to");
        fn_SetCurrentZone(self, candidate);
        current = ObjectAt(v, "mg_Zone");
    }

    int32_t relation = -1;
    if (candidate)
    {
        // Without a current zone the candidate is related to itself, so the call has a zone to
        // work on.
        fni_GetRelationType(current ? current : candidate, &relation, candidate);
        if (candidate == ObjectAt(v, "mg_PrevZone") && !forceCheck)
        {
            // Going back to the zone just left.
            if (!CameraZone_b_Contains(candidate, target))
            {
                // The actor isn't in the zone just left, so the current zone stays and is only
                // removed from the candidates. If that empties the list, selection ends.
                ForgetIn(v, current, false);
                if (CountIn(v) == 0)
                {
                    At<int32_t>(v, "mb_ZoneSelectRunning") = 0;
                    AI_AITrackCurStop();
                }
                return 1000;
            }
            // The minimum stay is that of the zone being left. With a switch at 10.0 and a stay of
            // 2.0, a return at 11.5 is refused and the candidate waits for a later run.
            if (!AI_TIMEIsElapsed(At<float>(v, "mf_ZoneTime"), ZoneFloat(current, "mf_ZoneMinStay")))
                return 1000;
        }
        int32_t blocked = 0;
        if (current)
            fn_bBlocksZoneSwitch(self, &blocked);
        if (!blocked)
        {
            // Keeps the old zone for the reference test below, and copies it to the previous zone
            // before fn_SetCurrentZone replaces it.
            OBJ_tdst_GameObject* previous = current;
            At<uint32_t>(v, "mg_PrevZone") = RawAt(v, "mg_Zone");
            fn_SetCurrentZone(self, candidate);
            if (previous && At<int32_t>(v, "mi_ZoneSwitchKind") == 2 &&
                ZoneObject(previous, "mg_ZoneReference") == ZoneObject(candidate, "mg_ZoneReference"))
            {
                // Zones around one reference blend into each other.
                if (TrackRuns(2, CameraState_C_Cut))
                {
                    At<float>(v, "mf_BlendWeight") = 1.0f;
                    fn_bBlendToZoneCamera(self, 2.0f);
                }
                // This way round mb_ZoneChanged isn't set by the switch, so EnterByRelation
                // doesn't replace the blend with an entry of its own.
                SetTrack(2, CameraState_C_ZoneBlend);
            }
            else
                At<int32_t>(v, "mb_ZoneChanged") = 1;
            // Starts the clock that the minimum-stay test above reads when the camera wants to go
            // back.
            At<float>(v, "mf_ZoneTime") = At<float>(v, "mf_ZoneEnterTime") = AI_TIMEGetTime();
            At<float>(v, "mf_OffsetChangeTime") = 0.0f;
            ForgetIn(v, candidate, false);
            if (CountIn(v) == 0)
            {
                At<int32_t>(v, "mb_ZoneSelectRunning") = 0;
                AI_AITrackCurStop();
            }
            PruneIn(v);
        }
    }

    current = ObjectAt(v, "mg_Zone");
    if (forceCheck)
    {
        // The forced check holds for one run. Pending zones in the same group as the current zone
        // are then dropped, so they don't cause a further switch.
        At<int32_t>(v, "mb_ForceZoneCheck") = 0;
        for (uint32_t i = 0; current && i < Candidates; i++)
        {
            int32_t grouped = 0;
            fn_bZoneInGroup(current, &grouped, ObjectAt(v, "mg_PendingZones", i));
            if (grouped)
                At<uint32_t>(v, "mg_PendingZones", i) = 0;
        }
    }
    if (At<int32_t>(v, "mb_ZoneChanged") && current)
        EnterByRelation(v, self, relation, fromCurrent);
    return 1000;
}
