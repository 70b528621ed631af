// The Spawner: its first initialisation, the generation state that creates
// the entries' actors, the choice of their spots, the creation of one
// actor and the saved state.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "EnemiesShared.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "ObjectVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "Spawner.h"
#include "SpawnerPrivate.h"

#include <cmath>

namespace
{
// The exec order is handed to the engine once, in Spawner_Init.
constexpr int32_t ExecOrder = 64;
constexpr int32_t ExtFlagDone = 0x4000;
constexpr int32_t ExtFlagNeeded = 0x1000;
// Spawner_Init puts this bit on every entry's rules. fn_SetRulesOfEngagement tests it later before
// it adds the extra rule of a spawner that was stopped.
constexpr int32_t RulesSpawned = 0x2000000;
constexpr int32_t RulesLater = 0xc000;
constexpr int32_t GlobalModeRestart = 8;
constexpr int32_t FlyerValue = 3;
constexpr float TooClose = 3.0f;
constexpr float CompanionTooClose = 4.0f;
constexpr float SpotRest = 5.5f;
// Cosine of 45 degrees, so the view test accepts a cone 45 degrees to either side of the camera's
// sight.
constexpr float CameraCone = 0.707107f;
constexpr float CameraReach = 2147483648.0f;
constexpr float PowerDelay = 3.0f;
constexpr int32_t ZoneFlagBusy = 32;
// The death count takes bits 0 to 24 of the saved word and the three flags below take bits 29, 30
// and 31, so they never overlap. Changing a bit changes how existing saves are read.
constexpr uint32_t KilledBits = 0x1ffffff;
constexpr uint32_t StateFinished = 1u << 29;
constexpr uint32_t StateExtraRules = 1u << 30;
constexpr uint32_t StateRunning = 1u << 31;

// The accessors further down address this table by position: 0 is the combat manager, 1 the global
// object, 2 the camera. Reordering it means changing them too.
SCR_tdst_ObjectRef g_Refs[] = {{Combat_C_ManagerKey}, {GameFlow_C_GlobalKey}, {GameFlow_C_CameraManagerKey}};

// Object pointers are kept between calls but belong to one loaded world. When the load counter
// differs from the one remembered, all keys are resolved again before any pointer is returned.
OBJ_tdst_GameObject* Ref(uint32_t i)
{
    static uint32_t resolvedAt = ~0u;
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& r : g_Refs)
            r.pst_Object = SCR_pst_ObjectOfKey(r.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return g_Refs[i].pst_Object;
}

MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

float Distance(OBJ_tdst_GameObject* a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector p = PosOf(a);
    return std::sqrt((p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y) + (p.z - b.z) * (p.z - b.z));
}

// Counts the set entries of a list; a set entry after an empty one is
// traced, as a hole in the level data.
int32_t CountSet(char* v, const SCR_tdst_Var& list, const char* what)
{
    // The result is the number of set entries, not the last index plus one: set, empty, set gives
    // 2, and entry 2 is traced. Callers use the count as an upper bound for indexes, so lists are
    // expected to be filled from the front.
    int32_t n = 0;
    bool hole = false;
    for (uint32_t i = 0; i < list.ul_Elements; i++)
    {
        if (!*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, list, i))
        {
            hole = true;
            continue;
        }
        if (hole)
            EmptyRoutine("Spawner: %s entry %u follows an empty one", what, i);
        n++;
    }
    return n;
}

// Compares the cosine of the angle between the camera's sight and the direction to the point. With
// sight (1, 0, 0) and the camera at the origin, (10, 5, 0) gives 0.894 and is seen, while (5, 10,
// 0) gives 0.447 and is not. Walls in between are not considered.
bool SeenByCamera(const MATH_tdst_Vector& p)
{
    OBJ_tdst_GameObject* camera = Spawner_pst_Camera();
    if (!camera)
        return false;
    const MATH_tdst_Vector c = PosOf(camera);
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(camera, &sight);
    const MATH_tdst_Vector d{p.x - c.x, p.y - c.y, p.z - c.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float s = std::sqrt(sight.x * sight.x + sight.y * sight.y + sight.z * sight.z);
    // These cases would divide by zero or are out of reach. A point exactly at the camera counts
    // as seen; a camera without a sight vector, or a point too far away, counts as not seen.
    if (len <= 0.0f || s <= 0.0f || len >= CameraReach)
        return len <= 0.0f;
    return (d.x * sight.x + d.y * sight.y + d.z * sight.z) / (len * s) > CameraCone;
}

// Picks, among the alternate spots that are rested, out of the camera's view and away from both
// main actors, the one nearest to the camera. Actors thus appear close by but outside the picture.
OBJ_tdst_GameObject* AltSpotFor(char* v, int32_t entry)
{
    const int32_t count = SPW_INT(v, "mi_AltSpotCount");
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    OBJ_tdst_GameObject* camera = Spawner_pst_Camera();
    OBJ_tdst_GameObject* best = nullptr;
    float bestDist = 0.0f;
    for (int32_t i = 0; i < count && i < Spawner_C_MaxAltSpots; i++)
    {
        OBJ_tdst_GameObject* spot = SPW_OBJ(v, "mo_AltSpots", static_cast<uint32_t>(i));
        // A spot used a moment ago is passed over, so that consecutive actors do not appear on top
        // of each other. The time of use is written by fn_CreateSpawnedActor.
        if (!spot || AI_TIMEGetTime() - SPW_FLOAT(v, "mf_AltSpotUsed", static_cast<uint32_t>(i)) <= SpotRest)
            continue;
        const MATH_tdst_Vector p = PosOf(spot);
        if (SeenByCamera(p) || (hero && Distance(hero, p) <= TooClose) ||
            (companion && Distance(companion, p) <= CompanionTooClose))
            continue;
        // Without a camera each distance is 0, no later spot is strictly nearer, and the first
        // suitable one is kept.
        const float d = camera ? Distance(camera, p) : 0.0f;
        if (!best || d < bestDist)
        {
            best = spot;
            bestDist = d;
        }
    }
    if (best)
        return best;
    // No spot passed the tests: the entry number picks one anyway, so generation does not stall.
    // Entry 5 with 3 alternates takes slot 2. This spot may be in view or close to a main actor.
    return count > 0 ? SPW_OBJ(v, "mo_AltSpots", static_cast<uint32_t>(entry % count)).Get() : nullptr;
}

// Step 4 of a frame: the entry's delay, counted once every earlier actor
// is dead. False while it runs.
bool DelayDone(char* v, int32_t entry)
{
    float delay = SPW_FLOAT(v, "mf_EntryDelay", static_cast<uint32_t>(entry));
    if (delay <= 0.0f)
        return true;
    // The clock is not started here, so the time spent fighting earlier actors does not count
    // towards the delay.
    if (SPW_INT(v, "mi_AliveCount") > 0)
        return false;
    // One start time serves all entries, because only the next entry in the queue ever waits. The
    // value 0 means that no wait has begun.
    float& start = SPW_FLOAT(v, "mf_EntryDelayStart");
    if (start == 0.0f)
        start = AI_TIMEGetTime();
    // The cap is applied on each call, so a power that becomes active during the wait shortens it
    // at once. A delay of 10 becomes 3, and a delay of 2 stays 2.
    if (fn_bIsHeroPowerActive(Spawner_pst_CombatManager()) && delay > PowerDelay)
        delay = PowerDelay;
    if (!AI_TIMEIsElapsed(start, delay))
        return false;
    // Cleared for the following entry, which would otherwise measure its delay from this one's
    // start.
    start = 0.0f;
    return true;
}

// Hands a new actor its entry's settings. The callees filter by themselves: rules and height band
// reach one enemy model, and an entry value of 0 or less is not sent.
void SetUpActor(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* actor, int32_t entry, int32_t rules)
{
    fn_SetRulesOfEngagement(self, actor, rules);
    fn_SetActorHeightBand(self, actor, SPW_FLOAT(v, "mf_ZoneHeightMin"), SPW_FLOAT(v, "mf_ZoneHeightMax"));
    fn_SendEntryValue(self, actor, SPW_FLOAT(v, "mf_EntryMessageValue", static_cast<uint32_t>(entry)));
    fn_SendSpawnerId(self, actor);
    // The cinematic fields are read for the first entries only; this return keeps a higher index
    // away from them.
    if (entry >= Spawner_C_CinematicEntries)
        return;
    const uint32_t e = static_cast<uint32_t>(entry);
    // Stored from 1 so that 0 can mean no cinematic: a value of 1 asks for slot 0.
    const int32_t n = SPW_INT(v, "mi_EntryCinematic", e);
    if (n > 0)
        fn_PlaceActorInCinematic(self, SPW_OBJ(v, "mo_CompletionObject"), actor, n - 1,
                                 SPW_FLOAT(v, "mf_CineParamE", e), SPW_INT(v, "mi_CineParamD", e),
                                 SPW_INT(v, "mi_CineParamC", e), SPW_FLOAT(v, "mf_CineParamB", e));
}

// Creates entry i's actor. A copy that fails leaves nobody to fight: the
// entry counts as killed rather than as an actor alive that never dies.
void GenerateEntry(OBJ_tdst_GameObject* self, char* v, int32_t i, int32_t rules)
{
    const uint32_t e = static_cast<uint32_t>(i);
    OBJ_tdst_GameObject* templ = SPW_OBJ(v, "mo_EntryTemplate", e);
    if (!templ)
        EmptyRoutine("Spawner: entry %d has no template", i);
    OBJ_tdst_GameObject* actor = SPW_OBJ(v, "mo_EntryActor", e);
    // A slot that is still filled gets no second copy. Its actor is set up again and counted
    // alive, which is why Requeue has to empty the slot it wants generated anew.
    if (!actor)
    {
        OBJ_tdst_GameObject* spot = fn_ChooseSpawnSpot(self, i);
        int32_t value = SPW_INT(v, "mi_SpawnValue");
        AI_tdst_Model* flyer = SCR_pst_ModelOfKey(Enemy_C_ModelSornBird);
        // For the bird model, the value changes once entry number plus deaths reaches the limit of
        // actors alive. With a limit of 3 and one death, entry 2 gets FlyerValue and entry 1 keeps
        // mi_SpawnValue.
        if (templ && flyer && AI_AIHasModel(templ, flyer) && i + SPW_INT(v, "mi_KilledCount") >= SPW_INT(v, "mi_MaxAlive"))
            value = FlyerValue;
        actor = fn_CreateSpawnedActor(self, templ, SPW_OBJ(v, "mo_EntryGroup", e), spot, value);
        SPW_OBJ(v, "mo_EntryActor", e) = actor;
    }
    // Advanced before the result is looked at, so an entry whose copy failed is not tried again on
    // every call.
    SPW_INT(v, "mi_NextEntry")++;
    if (!actor)
    {
        // The manager was told of this entry when generation started, so its place is given back
        // here. No departure message will ever come to do it.
        SPW_INT(v, "mi_KilledCount")++;
        fn_DecreaseEngagedCount(Spawner_pst_CombatManager(), 1);
        return;
    }
    SetUpActor(self, v, actor, i, rules);
    SPW_INT(v, "mi_AliveCount")++;
}
} // namespace

OBJ_tdst_GameObject* Spawner_pst_CombatManager()
{
    return Ref(0);
}

OBJ_tdst_GameObject* Spawner_pst_Global()
{
    return Ref(1);
}

OBJ_tdst_GameObject* Spawner_pst_Camera()
{
    return Ref(2);
}

// The count clamped to the size of the entry arrays. Loops and indexes over entries rely on this
// bound.
int32_t Spawner_i_Entries(char* v)
{
    const int32_t n = SPW_INT(v, "mi_EntryCount");
    return n < 0 ? 0 : n > Spawner_C_MaxEntries ? Spawner_C_MaxEntries : n;
}

// Packs the state into the one integer that the save record holds. Five deaths while running give
// 0x80000005. fn_LoadSpawnerState is the reader and must follow any change made here.
int32_t Spawner_i_StateWord(char* v)
{
    uint32_t word = static_cast<uint32_t>(SPW_INT(v, "mi_KilledCount")) & KilledBits;
    if (SPW_INT(v, "mi_SpawnerMode") == 2)
        word |= StateFinished;
    if (SPW_INT(v, "mb_ExtraRules"))
        word |= StateExtraRules;
    // Actors still alive after the last entry was generated also need a restart on load, so they
    // count as running. After a stop mb_ExtraRules is set, and living actors alone no longer do.
    if (SPW_INT(v, "mb_Running") || (!SPW_INT(v, "mb_ExtraRules") && SPW_INT(v, "mi_AliveCount")))
        word |= StateRunning;
    return static_cast<int32_t>(word);
}

// Prepares the counters and lists before anything can be generated. The message box has to exist
// by the time Spawner_Start looks for a start message in it.
int32_t Spawner_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, ExecOrder);
    AI_OBJSetExtFlagsA(self, ExtFlagDone, 0);
    SPW_INT(v, "mi_KilledCount") = SPW_INT(v, "mi_NextEntry") = 0;
    // A key of -1 means the spawner has no save record. It still works, but fn_SaveSpawnerState
    // and fn_LoadSpawnerState pass it over.
    if (SPW_INT(v, "mk_SpawnerKey") == -1)
        EmptyRoutine("Spawner: the owner key is missing");
    else
        EmptyRoutine("Spawner: owner key %08x", static_cast<uint32_t>(SPW_INT(v, "mk_SpawnerKey")));
    if (!AI_OBJTestExtFlagsA(self, ExtFlagNeeded))
        EmptyRoutine("Spawner: extended flag 0x1000 is not set");
    // Unlike the counted lists, this one holds the last set index plus one. Spots belong to
    // entries by index, so gaps are allowed: spots in slots 0 and 3 give 4, and entries 1 and 2 go
    // to the alternates.
    int32_t spots = 0;
    for (int32_t i = 0; i < Spawner_C_MaxEntries; i++)
        if (SPW_OBJ(v, "mo_EntrySpot", static_cast<uint32_t>(i)))
            spots = i + 1;
    SPW_INT(v, "mi_SpotCount") = spots;
    SPW_INT(v, "mi_AltSpotCount") = CountSet(v, SpawnerVar("mo_AltSpots"), "alternate spot");
    for (uint32_t i = 0; i < Spawner_C_MaxAltSpots; i++)
        SPW_FLOAT(v, "mf_AltSpotUsed", i) = 0.0f;
    for (uint32_t i = 0; i < Spawner_C_MaxEntries; i++)
    {
        SPW_INT(v, "mi_EntryRules", i) |= RulesSpawned;
        // Emptied so that GenerateEntry does not take a leftover pointer for an actor that already
        // exists.
        SPW_OBJ(v, "mo_EntryActor", i) = nullptr;
    }
    SPW_INT(v, "mi_EntryCount") = CountSet(v, SpawnerVar("mo_EntryTemplate"), "template");
    return AI_C_Code_CompiledEnd;
}

// Runs on the generation track and does a little on each call: it restarts, ends, waits, or
// creates the next actors. fn_StartGeneration sets the track up.
int32_t Spawner_Generate()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t entries = Spawner_i_Entries(v);
    // A reference into the spawner's variables, not a copy: GenerateEntry advances the same
    // variable, and the loop below depends on seeing it move.
    int32_t& next = SPW_INT(v, "mi_NextEntry");
    int32_t& alive = SPW_INT(v, "mi_AliveCount");
    // In the restart mode a used-up queue begins again. Living actors keep their places: with 6
    // entries and 2 alive, the queue resumes at 2 and the manager is told of 4 more.
    if (fn_bTestGlobalModeBits(Spawner_pst_Global(), GlobalModeRestart) && next >= entries)
    {
        next = alive;
        SPW_INT(v, "mi_KilledCount") = 0;
        fn_IncreaseEngagedCount(Spawner_pst_CombatManager(), entries - alive);
    }
    // Every entry has been generated, though some actors may still be alive. Their deaths are
    // handled by ChildActorKilled on the message track, so this track can stop.
    if (next >= entries)
    {
        fn_ReportSpawnProgress(self);
        SPW_INT(v, "mb_Running") = 0;
        AI_OBJSetExtFlagsA(self, ExtFlagDone, 0);
        return AI_AITrackCurStop();
    }
    const int32_t maxAlive = SPW_INT(v, "mi_MaxAlive");
    // The limit is tested first, so a delay does not begin while there is no room for another
    // actor.
    if (alive >= maxAlive || !DelayDone(v, next))
        return AI_C_Code_CompiledEnd;
    // At the very start, with no attack mark raised, the whole permitted group appears at once.
    // Afterwards one actor at most is added per call.
    const bool fresh = next == 0 && SPW_INT(v, "mi_HeroAttackMark") == 0;
    const int32_t batch = fresh ? maxAlive : 1;
    int32_t made = 0;
    // Generated minus dead gives the places in use: 4 generated and 2 dead leave 2, which is below
    // a limit of 3. It is tested once, before the batch.
    if (next - SPW_INT(v, "mi_KilledCount") < maxAlive)
        for (; made < batch && next < entries; made++)
        {
            // An unmarked first batch goes without the later bits. Replacements carry them, and so
            // does the first batch when mb_FirstBatchMarked is set.
            const int32_t rules = SPW_INT(v, "mi_EntryRules", static_cast<uint32_t>(next)) |
                                  (fresh && !SPW_INT(v, "mb_FirstBatchMarked") ? 0 : RulesLater);
            GenerateEntry(self, v, next, rules);
        }
    if (made > 0)
        fn_ReportSpawnProgress(self);
    return AI_C_Code_CompiledEnd;
}

// The entry's own spot comes first. An alternate is used when that spot is missing or has a main
// actor nearby. Null means no place at all, and the entry then ends up counted as killed.
OBJ_tdst_GameObject* fn_ChooseSpawnSpot(OBJ_tdst_GameObject* spawner, int32_t entry)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return nullptr;
    OBJ_tdst_GameObject* own = entry >= 0 && entry < SPW_INT(v, "mi_SpotCount") && entry < Spawner_C_MaxEntries
                                   ? SPW_OBJ(v, "mo_EntrySpot", static_cast<uint32_t>(entry)).Get()
                                   : nullptr;
    const bool alternates = SPW_INT(v, "mi_AltSpotCount") > 0;
    if (own)
    {
        const MATH_tdst_Vector p = PosOf(own);
        bool close = false;
        // Main actors 0 and 1 are the hero and the companion. Either may be absent, and an absent
        // one does not block the spot.
        for (int32_t i = 0; i < 2; i++)
            if (OBJ_tdst_GameObject* m = AI_AIGetMainActor(i))
                close = close || Distance(m, p) < TooClose;
        // With no alternates to turn to, a spot that is too close is still better than none.
        if (!close || !alternates)
            return own;
    }
    else if (!alternates)
        EmptyRoutine("Level Design Error: There is no alternate spot to use for the actor. This actor will be too "
                     "close to the main actor");
    if (OBJ_tdst_GameObject* spot = alternates ? AltSpotFor(v, entry) : nullptr)
        return spot;
    EmptyRoutine("AI Error: {Spawner} No WP found where to put the actor %p", static_cast<void*>(spawner));
    return nullptr;
}

// Copies the template at the spot, turns it the way the spot faces, sends it its setup and drops
// it to the ground. A null result tells GenerateEntry to write the entry off.
OBJ_tdst_GameObject* fn_CreateSpawnedActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* templ,
                                           OBJ_tdst_GameObject* group, OBJ_tdst_GameObject* spot, int32_t value)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return nullptr;
    if (!spot)
    {
        EmptyRoutine("Invalid Spawning reference object");
        return nullptr;
    }
    if (!templ)
    {
        EmptyRoutine("Invalid Template used");
        return nullptr;
    }
    MATH_tdst_Vector at = PosOf(spot);
    OBJ_tdst_GameObject* actor = AI_OBJCreateCopy(templ, &at, spawner);
    // The spot may come from either list, so it is looked up among the alternates by address. An
    // own spot that is also listed there is marked as used too.
    for (uint32_t i = 0; i < Spawner_C_MaxAltSpots; i++)
        if (SPW_OBJ(v, "mo_AltSpots", i).Get() == spot)
            SPW_FLOAT(v, "mf_AltSpotUsed", i) = AI_TIMEGetTime();
    if (!actor)
    {
        EmptyRoutine("AI Error: Unable to Create a new actor %p", static_cast<void*>(templ));
        return nullptr;
    }
    MATH_tdst_Vector sight{}, up{0.0f, 0.0f, 1.0f};
    AI_OBJGetSight(spot, &sight);
    AI_OBJSetSightAndUp(actor, &sight, &up);
    MATH_tdst_Vector none{};
    // The sender is the group when there is one, otherwise the spawner. The spot, the value and
    // the spawner's key travel in the same message.
    AI_MSGSendFull(actor, Spawner_C_Msg_Setup.i_Type, group ? group : spawner, spot, &none, &none,
                   static_cast<float>(value), 0.0f, Spawner_C_Msg_Setup.i_Id, SPW_INT(v, "mk_SpawnerKey"));
    fn_PlaceOnGround(spawner, actor);
    // The group hears of its member last, once the actor has been turned, sent its setup and
    // placed.
    if (group)
        AI_MSGSendFull(group, Spawner_C_Msg_NewMember.i_Type, spawner, actor, &none, &none, 0.0f, 0.0f,
                       Spawner_C_Msg_NewMember.i_Id, 0);
    return actor;
}

// Moves an actor down to the surface below it. When the ray finds nothing, the actor stays where
// it was copied.
void fn_PlaceOnGround(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    if (!actor)
        return;
    // These two models keep the height of their spot.
    for (uint32_t key : {Enemy_C_ModelSornKomodo, Enemy_C_ModelSornBird})
        if (AI_tdst_Model* m = SCR_pst_ModelOfKey(key); m && AI_AIHasModel(actor, m))
            return;
    // The flags are changed for the ray cast alone. The old value has to be written back on both
    // outcomes, so no return may be added in between.
    const int32_t flags = AI_COLGetZoneFlags(actor);
    AI_COLSetZoneFlags(actor, flags | ZoneFlagBusy);
    MATH_tdst_Vector from = PosOf(actor);
    // Starting one unit higher lets ground that is level with the actor, or slightly above it,
    // still be hit.
    from.z += 1.0f;
    MATH_tdst_Vector ray{0.0f, 0.0f, -50.0f};
    if (AI_COLRayCastVector(actor, &from, &ray, -1, 0, 0, 1))
    {
        MATH_tdst_Vector hit{};
        AI_COLGetRayHitPoint(actor, &hit);
        AI_OBJSetPos(actor, &hit);
    }
    AI_COLSetZoneFlags(actor, flags);
}

// Entries not yet dead, which includes actors alive as well as those still to be generated.
int32_t fn_iGetRemainingCount(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    return g ? SPW_INT(g.Vars(), "mi_EntryCount") - SPW_INT(g.Vars(), "mi_KilledCount") : 0;
}

int32_t fn_iGetHeroAttackMark(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    return g ? SPW_INT(g.Vars(), "mi_HeroAttackMark") : 0;
}

// The spawner comes from another spawner's data: its buffer may end before
// the mark.
void fn_RaiseHeroAttackMark(OBJ_tdst_GameObject* spawner)
{
    if (int32_t* mark = GameFlow_pObjectVar<int32_t>(spawner, SpawnerVar("mi_HeroAttackMark")))
        (*mark)++;
}

// A child spawner counts itself on its parent when it starts, as its end
// check does when it ends.
void fn_AddProgressSource(OBJ_tdst_GameObject* listener, OBJ_tdst_GameObject*)
{
    // The mark has a second effect: a parent that holds one at its first entry creates one actor
    // per call instead of a full group.
    fn_RaiseHeroAttackMark(listener);
}

int32_t fn_bHasCompletionObject(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    return g && SPW_OBJ(g.Vars(), "mo_CompletionObject") ? 1 : 0;
}

// A spawner that cannot be read, or has no completion object, counts as finished, so a caller
// waiting for the end is not held up forever.
int32_t fn_bIsSpawnerFinished(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    if (!g)
        return 1;
    return !SPW_OBJ(g.Vars(), "mo_CompletionObject") || SPW_INT(g.Vars(), "mi_SpawnerMode") == 2 ? 1 : 0;
}

// The answer comes from the spawner's mode alone; the cinematic itself is not asked.
int32_t fn_bSpawnerHasRunningCinematic(OBJ_tdst_GameObject* spawner)
{
    return fn_bHasCompletionObject(spawner) && !fn_bIsSpawnerFinished(spawner) ? 1 : 0;
}

// Sets the mode without starting generation; that takes a start message or fn_StartGeneration.
void fn_SwitchSpawnerOn(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    if (!g)
        return;
    SPW_INT(g.Vars(), "mb_SwitchedOn") = 1;
    SPW_INT(g.Vars(), "mi_SpawnerMode") = 1;
}

void fn_SwitchSpawnerOff(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    if (!g)
        return;
    SPW_INT(g.Vars(), "mb_SwitchedOn") = 0;
    // Mode 2 is what fn_bIsSpawnerFinished looks for and what is saved as the finished bit. A
    // generation in progress is not stopped by it.
    SPW_INT(g.Vars(), "mi_SpawnerMode") = 2;
}

void fn_SaveSpawnerState(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v || SPW_INT(v, "mk_SpawnerKey") == -1)
        return;
    // The record must be attached to the object before the integer can be written through it.
    AI_FACTAttachOrCreate(g.pst_Object, static_cast<uint32_t>(SPW_INT(v, "mk_SpawnerKey")));
    // Every record slot taken: nothing to write into.
    if (g.pst_Instance->pst_FactoryData)
        AI_FACTSetInteger(g.pst_Object, Spawner_i_StateWord(v));
}

void fn_LoadSpawnerState(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    // Done before the record is looked up, so a spawner without one also begins with nobody alive.
    SPW_INT(v, "mi_AliveCount") = 0;
    const int32_t key = SPW_INT(v, "mk_SpawnerKey");
    if (key == -1 || !AI_FACTAttachSaved(g.pst_Object, static_cast<uint32_t>(key)) ||
        !AI_FACTTestFlags(g.pst_Object, AI_C_Factory_Integer))
        return;
    const uint32_t word = static_cast<uint32_t>(AI_FACTGetInteger(g.pst_Object));
    // The start goes through the message box, not a direct call. Spawner_Start looks for this
    // message and does not start a second time when it is there.
    if (word & StateRunning)
        AI_MSGSendTypeId(g.pst_Object, Spawner_C_MsgStart, 0);
    if (word & StateExtraRules)
        SPW_INT(v, "mb_ExtraRules") = 1;
    if (word & StateFinished)
        SPW_INT(v, "mi_SpawnerMode") = 2;
    // A record that counts more deaths than entries resumes at the end.
    int32_t killed = static_cast<int32_t>(word & KilledBits);
    if (killed > Spawner_i_Entries(v))
        killed = Spawner_i_Entries(v);
    // Actors alive at the time of the save are generated again. With 6 entries, 3 generated and 1
    // dead, the queue resumes at entry 1 and 5 are still to come.
    SPW_INT(v, "mi_KilledCount") = SPW_INT(v, "mi_NextEntry") = killed;
}

void fn_StartSpawnerShot(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    if (g && SPW_INT(g.Vars(), "mb_StartShot"))
        fn_RequestHeroCloseUp(Spawner_pst_Camera());
}

int32_t Spawner_SaveOnCallback()
{
    if (AI_gpst_CurrentGameObject)
        fn_SaveSpawnerState(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Sets the same flag that Spawner_Init sets and Spawner_Generate sets again at its end.
int32_t fn_SetExtFlag4000()
{
    if (AI_gpst_CurrentGameObject)
        AI_OBJSetExtFlagsA(AI_gpst_CurrentGameObject, ExtFlagDone, 0);
    return AI_C_Code_CompiledEnd;
}
