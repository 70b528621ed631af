// Save points (SequenceManager): the point grows in six stages while its
// spawners report progress; once complete the hero standing inside uses it:
// entry paths, the vision movie the first time, the save and its box, exit
// paths, then the point is ready again. Its state lives in its owner-key
// record, so a reload shows no second vision.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_vid.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowPrivate.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "MenusProcs.h"
#include "OBJstruct.h"
#include "ObjectVars.h"
#include "SOUNDbinding.h"
#include "SavePointKeys.h"
#include "SavePointVars.h"
#include "SectorProcs.h"

#include <algorithm>

namespace
{
// Looked up at compile time, so the name must be a constant. Helpers that receive the name as a
// run-time argument, such as Object and RunPaths, call SCR_Var directly instead.
consteval const SCR_tdst_Var& SPVar(std::string_view name)
{
    return SCR_Var(SequenceManager_Vars, name);
}
// Each macro yields a reference into the variable block, so it can be read or assigned. The
// optional last argument picks an array element; __VA_OPT__ adds the comma only when that index is
// given.
#define SP_INT(vars, name, ...) GF_Ref<int32_t>(vars, SPVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SP_FLOAT(vars, name, ...) GF_Ref<float>(vars, SPVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SP_OBJ(vars, name, ...) GF_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, SPVar(name) __VA_OPT__(, ) __VA_ARGS__)

// Scripted path variables: restart request, the path's own state words, and
// its finished flag.
constexpr uint32_t PathRestart = 0;
constexpr uint32_t PathMode = 724;
constexpr uint32_t PathWord728 = 728;
constexpr uint32_t PathFinished = 812;
constexpr int32_t PathModeStart = 65;

// Used in both directions: sent to a scripted path to set it going and to mo_Told on completion,
// and received in SavePoint_Messages, where the sender's model decides which use step follows.
constexpr int32_t MsgReached = 110;
// On receipt the message id selects the action: 1 saves the state, 2 raises mi_Hold and 3 lowers
// it.
constexpr int32_t MsgControl = 7;
constexpr int32_t HeroUse = 241;
constexpr int32_t HeroUseParam = 19;
constexpr int32_t VoiceGroup = 1;
constexpr int32_t EffectGroup = 2;
// Lies outside 1 to 6, so the growth loop no longer runs, and it is the value SavePoint_Sequence
// tests before it lets Use run.
constexpr int32_t GrowthDone = 17;
constexpr int32_t HeroAirClass = 4;
constexpr int32_t HeroBusyClass = 21;

// Use steps (164).
enum : int32_t
{
    // The numbers do not give the running order. A full use goes 5, 6, 7, 14, 15, 11, 12, 9, 8, 13
    // and back to 5; the unnamed values 0 to 4 lead up to the first wait.
    StepWait = 5,
    StepSettle = 6,
    StepEntry = 7,
    StepExit = 8,
    StepSave = 9,
    StepPause1 = 11,
    StepPause2 = 12,
    StepEnd = 13,
    StepVision = 14,
    StepPause0 = 15,
};

struct Stage
{
    // Progress at which the stage appears, compared with mf_Progress on the 0 to 1 scale.
    float at;
    uint32_t templ;
    MATH_tdst_Vector offset;
    // Name of the variable that holds the created copy. It serves as the "already made" test in
    // CreateStage and as the handle for destroying it later.
    const char* kept;
};
// Order matters: growth step n reads entry n - 1, and the last three entries are created together
// as stage 6. Inserting an entry shifts the indices used by the fn_CreateGrowthStage procedures.
constexpr Stage Stages[] = {
    {0.15f, 0x2e004bd3, {0.0f, 0.0f, 0.1501f}, "mo_Stage1"},  {0.2f, 0x2e004bd4, {}, "mo_Stage2"},
    {0.4f, 0x2e005667, {}, "mo_Stage3"},                    {0.6f, 0x2e004bda, {}, "mo_Stage4"},
    {0.8f, 0x2e00566d, {}, "mo_Stage5"},                    {1.0f, 0x2e0124ae, {}, "mo_Stage6"},
    {1.0f, 0x2e0056c3, {0.0f, 0.0f, 3.0f}, "mo_Stage6B"},  {1.0f, 0x2e0124b5, {}, "mo_Stage6C"},
};
// Must name the same variables as the kept fields in Stages; a stage left out here would not be
// destroyed by fn_DestroyGrowthObjects.
constexpr const char* StageObjects[] = {"mo_Stage1", "mo_Stage2",  "mo_Stage3", "mo_Stage4",
                                        "mo_Stage5", "mo_Stage6", "mo_Stage6B", "mo_Stage6C"};

Ptr32<OBJ_tdst_GameObject>& Object(char* v, const char* name)
{
    return GF_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SequenceManager_Vars, name));
}

// Asks for the whole block, from offset 0 to the end of the last variable, so one null test by the
// caller covers every later access through the table.
char* PointVars(OBJ_tdst_GameObject* self)
{
    return GameFlow_pc_ObjectVar(self, 0, SCR_ul_VarsEnd(SequenceManager_Vars));
}

// A copy of the stage's template at the point plus its offset, in the
// default world; a stage object that exists stays.
void CreateStage(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* at, const Stage& s)
{
    SCR_tdst_ProcGuard guard(self);
    char* v = PointVars(guard.pst_Object);
    if (!v || Object(v, s.kept).Get())
        return;
    // A missing template is logged and the stage skipped. The growth step still moves on in
    // SavePoint_Sequence, so the stage is not tried again on the next run.
    OBJ_tdst_GameObject* templ = GF_pst_Object(s.templ);
    if (!templ)
    {
        EmptyRoutine("SFX SornVision - stage template missing");
        return;
    }
    // Offsets are added along the world axes, without the point's rotation: with the point at z =
    // 10, mo_Stage6B is placed at z = 13.
    MATH_tdst_Vector p{at->x + s.offset.x, at->y + s.offset.y, at->z + s.offset.z};
    OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(templ, &p, guard.pst_Object);
    if (copy)
        AI_OBJMoveToDefaultWorld(copy);
    Object(v, s.kept) = copy;
}

// A null object or a key without a model gives false, so message senders can be passed in without
// a test of their own.
bool HasModel(OBJ_tdst_GameObject* object, uint32_t key)
{
    AI_tdst_Model* model = SCR_pst_ModelOfKey(key);
    return object && model && AI_AIHasModel(object, model);
}

// Does nothing once mi_Started is set, so each message may call it without setting track 2 to the
// sequence again.
void Start(char* v)
{
    if (SP_INT(v, "mi_Started"))
        return;
    SP_INT(v, "mi_Started") = 1;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(SavePoint_C_Key_SavePoint_Sequence));
}

void RelayEvent(OBJ_tdst_GameObject* self, int32_t event)
{
    // -1 means no event; the variable table gives mi_StartEvent and mi_EndEvent 0xffffffff, which
    // is -1 as a signed integer.
    if (event == -1)
        return;
    AI_tdst_Message run{};
    run.i_Type = C_Msg_EventRun.i_Type;
    run.i_Id = C_Msg_EventRun.i_Id;
    run.i_Param = event;
    run.pst_Sender = self;
    fn_RelayMessage(GF_pst_Object(SavePoint_C_IOManagerKey), &run);
}

// Turns a procedure that answers through an out pointer into a value. Starting from 0 makes a
// procedure that returns without writing count as "no".
int32_t Answer(void (*question)(OBJ_tdst_GameObject*, int32_t*), OBJ_tdst_GameObject* object)
{
    int32_t out = 0;
    question(object, &out);
    return out;
}

// One path set's machine: restart (entry paths only) and time, delay, go,
// wait for the end, next path. Answers 1 once every path has run.
int32_t RunPaths(OBJ_tdst_GameObject* self, char* v, const char* paths, const char* states, uint32_t first,
                 uint32_t last, bool restart)
{
    // Paths run one after another: while path i waits, the function returns 0 and the later ones
    // are untouched. The states live in the variable block, so the next call resumes where this
    // one stopped. Empty slots are skipped, and a set with no paths answers 1 at once.
    for (uint32_t i = first; i < last; i++)
    {
        OBJ_tdst_GameObject* path = GF_Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SequenceManager_Vars, paths), i).Get();
        if (!path)
            continue;
        // A wrong model is logged and nothing more; the path is still run.
        if (!HasModel(AI_ActorCodeToObject(path), SavePoint_C_PathModel))
            EmptyRoutine("AI Error: Object is NOT a scripted Path");
        int32_t& state = GF_Ref<int32_t>(v, SCR_Var(SequenceManager_Vars, states), i);
        for (bool next = false; !next;)
        {
            switch (state)
            {
            case 0:
                if (restart)
                    fn_RestartScriptedPath(path);
                // One start time serves both path sets, which works because a set has one path in
                // its delay at a time and the exit set runs after the entry set.
                SP_FLOAT(v, "mf_EntryStart") = AI_TIMEGetTime();
                state = 1;
                break;
            case 1:
                // The delay is indexed by path number, not by set: mf_PathDelays[2] applies to
                // entry path 2 and to exit path 2 alike.
                if (!AI_TIMEIsElapsed(SP_FLOAT(v, "mf_EntryStart"), SP_FLOAT(v, "mf_PathDelays", i)))
                    return 0;
                AI_MSGSendTypeId(AI_ActorCodeToObject(path), MsgReached, 0);
                state = 2;
                break;
            case 2:
                if (!Answer(fn_bIsScriptedPathFinished, path))
                    return 0;
                state = 3;
                break;
            case 3:
                state = 4;
                break;
            case 4:
                // State 4 is kept, so later calls pass straight over this path while a following
                // one is still running. EndUse puts it back to 0 for the next use.
                next = true;
                break;
            default:
                // An unknown state ends the whole set as finished, without running the paths after
                // it.
                return 1;
            }
        }
    }
    (void)self;
    return 1;
}

// The first frames of a use: the hero told to use the point.
void SendHeroToUse(OBJ_tdst_GameObject* self, char* v)
{
    AI_tdst_Message use{};
    use.i_Type = 2;
    use.i_Id = HeroUse;
    use.i_Param = HeroUseParam;
    use.pst_Sender = self;
    use.pst_Object = self;
    // The hero receives the point's position and facing along with the request.
    AI_OBJGetPos(self, &use.st_VectorA);
    AI_OBJGetSight(self, &use.st_VectorB);
    if (OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0))
        AI_MSGSend(hero, &use);
    // The step advances even when there is no main actor to tell; StepSettle then decides when the
    // use goes on.
    SP_INT(v, "mi_UseStep") = StepSettle;
    RelayEvent(self, SP_INT(v, "mi_StartEvent"));
    AI_VCRReset();
    AI_VCRConsumeTime(10.0f);
}

void EndUse(OBJ_tdst_GameObject* self, char* v)
{
    AI_VCRStartRecording();
    fn_SetRewindBlockTime(GF_pst_Object(GameFlow_C_VcrManagerKey), 2.0f);
    if (OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0))
        AI_MSGSendTypeId(hero, MsgControl, 3);
    RelayEvent(self, SP_INT(v, "mi_EndEvent"));
    // Back to waiting for the hero. The used flag is set on each point, but it changes the choice
    // of exit paths only where the split-exit flag is set too.
    SP_INT(v, "mi_UseStep") = StepWait;
    SP_INT(v, "mi_OneMoreUse") = 0;
    SP_INT(v, "mi_FlagWord") |= SavePoint_C_FlagUsed;
    // Every state returns to 0 so that both sets can run again. Exit paths are also rewound here
    // because RunPaths is told not to restart them; entry paths are rewound by RunPaths itself in
    // state 0.
    for (uint32_t i = 0; i < SavePoint_C_Paths; i++)
    {
        if (SP_OBJ(v, "mo_EntryPaths", i).Get())
            SP_INT(v, "mi_EntryStates", i) = 0;
        if (OBJ_tdst_GameObject* path = SP_OBJ(v, "mo_ExitPaths", i).Get())
        {
            SP_INT(v, "mi_ExitStates", i) = 0;
            fn_RestartScriptedPath(path);
        }
    }
}

// The use steps once the point is complete; returns at each wait.
void Use(OBJ_tdst_GameObject* self, char* v)
{
    // A reference, not a copy: SendHeroToUse and EndUse write mi_UseStep themselves, and the
    // switch must see their value on the next turn of the loop.
    int32_t& step = SP_INT(v, "mi_UseStep");
    OBJ_tdst_GameObject* hero = GF_pst_Object(SavePoint_C_HeroKey);
    // Leaving the switch by break carries on with the next step in the same call; return leaves
    // the step stored until the sequence track runs again.
    for (;;)
    {
        switch (step)
        {
        case 0:
        case 1:
        case 2:
            // Steps 0 to 4 need no waiting, so a fresh point starting at 0 passes through them to
            // StepWait within one call.
            step++;
            break;
        case 3:
            SP_FLOAT(v, "mf_UseTime") = AI_TIMEGetTime();
            step = 4;
            break;
        case 4:
            step = StepWait;
            break;
        case StepWait:
            // A use begins when nothing holds the point and the hero stands inside in a fitting
            // state; otherwise the same test is repeated on the next run.
            if (SP_INT(v, "mi_Hold") > 0 || !Answer(fn_bIsHeroReadyInside, self))
                return;
            if (GameFlow_i_ObjectVar(hero, 1208) == HeroBusyClass || !hero || !fn_bIsHeroAvailable(hero))
                return;
            SendHeroToUse(self, v);
            break;
        case StepSettle:
            // A hold that arrives after the hero was told, but before he has settled, cancels the
            // attempt. Once it is released, StepWait tests him afresh and sends the request again.
            if (SP_INT(v, "mi_Hold") > 0)
            {
                step = StepWait;
                return;
            }
            if (!Answer(fn_bIsHeroSettled, hero))
                return;
            // The voice group stays paused through the movie, the save and the exit paths;
            // StepExit resumes it.
            SOUND_PauseGroup(VoiceGroup);
            step = StepEntry;
            break;
        case StepEntry:
            if (!Answer(fn_bRunEntryPaths, self))
                return;
            AI_GFXResetEffect1023(self, -1, 0.0f, 10000000.0f, 0.0f);
            step = StepVision;
            break;
        case StepVision:
            // fn_PlayVisionMovie clears the pending condition, so later uses come through here
            // without a movie.
            if (Answer(fn_bIsVisionPending, self))
                fn_PlayVisionMovie(self);
            AI_GFXResetEffect1023(self, -1, 0.0f, 10000000.0f, 0.0f);
            fn_ReplayLinkedSector(self);
            step = StepPause0;
            // This return and the three pause steps each give up one run of the track: if the
            // vision step happens in run 1, the pauses take runs 2 to 4 and StepSave is first
            // tested in run 5.
            return;
        case StepPause0:
            step = StepPause1;
            return;
        case StepPause1:
            step = StepPause2;
            return;
        case StepPause2:
            step = StepSave;
            return;
        case StepSave:
            // No save is requested until the factory commit is reported done; until then the step
            // repeats.
            if (!Answer(fn_bIsFactoryCommitDone, GF_pst_Object(GameFlow_C_GlobalKey)))
                return;
            AI_GFXResetEffect1023(self, -1, 0.0f, 0.0f, 0.1f);
            fn_RequestSavePointSave(self, 0);
            step = StepExit;
            return;
        case StepExit:
            if (!Answer(fn_bRunExitPaths, self))
                return;
            SOUND_ResumeGroup(VoiceGroup);
            step = StepEnd;
            break;
        case StepEnd:
            EndUse(self, v);
            // Returns instead of looping, so the test for another use waits for a later run.
            return;
        default:
            return;
        }
    }
}
} // namespace

// Answers the spawner's slot, registering it when new, or -1 when the spawner is null, the
// variables are missing or all slots are taken.
void fn_iRegisterSpawner(OBJ_tdst_GameObject* object, int32_t* out, OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!out)
        return;
    *out = -1;
    if (!v)
        return;
    if (!spawner)
    {
        EmptyRoutine("AI Error: invalid Spawner");
        return;
    }
    // Remembers the first free slot but goes on scanning, since the spawner may already sit behind
    // a gap. With slots A, empty, B, a report from B answers 2 and a new spawner C gets 1.
    int32_t empty = -1;
    for (uint32_t i = 0; i < SavePoint_C_Spawners; i++)
    {
        OBJ_tdst_GameObject* slot = SP_OBJ(v, "mo_Spawners", i).Get();
        if (slot == spawner)
        {
            *out = int32_t(i);
            return;
        }
        if (!slot && empty < 0)
            empty = int32_t(i);
    }
    if (empty < 0)
    {
        // A fourth spawner finds no slot: its report changes nothing.
        EmptyRoutine("AI Error: no slot left for the Spawner");
        return;
    }
    SP_OBJ(v, "mo_Spawners", uint32_t(empty)) = spawner;
    *out = empty;
}

// Answers 1 when at least one spawner is registered and each registered one has reached 1.0. Empty
// slots are passed over, and with none registered the answer is 0, so a point without reports does
// not complete by itself.
void fn_bAreSpawnersComplete(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!out)
        return;
    *out = 0;
    if (!v)
        return;
    bool any = false;
    for (uint32_t i = 0; i < SavePoint_C_Spawners; i++)
    {
        if (!SP_OBJ(v, "mo_Spawners", i).Get())
            continue;
        any = true;
        if (SP_FLOAT(v, "mf_SpawnerProgress", i) < 1.0f)
            return;
    }
    *out = any ? 1 : 0;
}

// Averages over the expected number of spawners, so those that have not reported count as zero.
// With mi_SpawnerCount 2 and one report of 0.6 the result is 0.3, which is enough for growth
// stages 1 and 2.
void fn_fGetSpawnerProgress(OBJ_tdst_GameObject* object, float* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!out)
        return;
    *out = 0.0f;
    if (!v)
        return;
    float sum = 0.0f;
    int32_t registered = 0;
    for (uint32_t i = 0; i < SavePoint_C_Spawners; i++)
        if (SP_OBJ(v, "mo_Spawners", i).Get())
        {
            sum += SP_FLOAT(v, "mf_SpawnerProgress", i);
            registered++;
        }
    // Without an expected count from the data the registered ones stand in.
    const int32_t expected = SP_INT(v, "mi_SpawnerCount") > 0 ? SP_INT(v, "mi_SpawnerCount") : registered;
    *out = expected > 0 ? sum / float(expected) : 0.0f;
}

void fn_CreateGrowthStage1(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    CreateStage(object, position, Stages[0]);
}
void fn_CreateGrowthStage2(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    CreateStage(object, position, Stages[1]);
}
void fn_CreateGrowthStage3(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    CreateStage(object, position, Stages[2]);
}
void fn_CreateGrowthStage4(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    CreateStage(object, position, Stages[3]);
}
void fn_CreateGrowthStage5(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    CreateStage(object, position, Stages[4]);
}
void fn_CreateGrowthStage6(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    // The final stage consists of three objects, entries 5, 6 and 7, where the earlier stages have
    // one each.
    for (uint32_t i = 5; i < std::size(Stages); i++)
        CreateStage(object, position, Stages[i]);
}

void fn_AnimateGrowthStage1(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    OBJ_tdst_GameObject* stage = v ? SP_OBJ(v, "mo_Stage1").Get() : nullptr;
    if (!stage)
        return;
    // Ramps the particle parameters linearly from 0 to full over 1.5 units of the game time since
    // stage 1 appeared. At 0.75, x is 0.5, so parameter 3 gets 0.1 and parameter 4 gets 0.25.
    const float x = (AI_TIMEGetTime() - SP_FLOAT(v, "mf_Stage1Time")) / 1.5f;
    // Past the end nothing is written, so the generator keeps the values of the last update; this
    // makes it harmless that SavePoint_Sequence goes on calling this on every run.
    if (x > 1.0f)
        return;
    AI_MDFParticleGeneratorSetParam(stage, 0, 10, 5.880313f * x);
    AI_MDFParticleGeneratorSetParam(stage, 0, 0, 2.822687f * x);
    AI_MDFParticleGeneratorSetParam(stage, 0, 3, 0.2f * x);
    AI_MDFParticleGeneratorSetParam(stage, 0, 4, 0.5f * x);
}

void fn_bIsHeroReadyForSavePoint(OBJ_tdst_GameObject* hero, int32_t* out)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!out)
        return;
    // The whole chain of || is the condition of the ?: below, so any one of the three matches
    // gives 0. The busy class is not covered here; StepWait tests that separately.
    const int32_t action = GameFlow_i_ObjectVar(guard.pst_Object, 196);
    *out = GameFlow_i_ObjectVar(guard.pst_Object, 1208) == HeroAirClass || action == 523 || action == 524 ? 0 : 1;
}

// Needs both objects and the hero inside the point's collision volume before his own state is
// asked for. Used for starting a use and for the extra use after a hold is released.
void fn_bIsHeroReadyInside(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard guard(object);
    if (!out)
        return;
    OBJ_tdst_GameObject* hero = GF_pst_Object(SavePoint_C_HeroKey);
    *out = hero && guard.pst_Object && AI_COLBVContainsObject(guard.pst_Object, hero) &&
                   Answer(fn_bIsHeroReadyForSavePoint, hero)
               ? 1
               : 0;
}

void fn_bRunEntryPaths(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    // Without variables the answer is 1, so a caller waiting for the end is not held up. With a
    // null out the paths are not advanced at all.
    if (out)
        *out = v ? RunPaths(guard.pst_Object, v, "mo_EntryPaths", "mi_EntryStates", 0, SavePoint_C_Paths, true) : 1;
}

void fn_bRunExitPaths(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!out)
        return;
    if (!v)
    {
        *out = 1;
        return;
    }
    // By default all exit paths run. With split exits the first use takes the range 0 to 1, so
    // path 0 alone, and later uses take 1 to 4, so paths 1, 2 and 3. The used flag is set in
    // EndUse, after the exits are through, so the range does not change halfway.
    uint32_t first = 0, last = SavePoint_C_Paths;
    if (SP_INT(v, "mi_FlagWord") & SavePoint_C_FlagSplitExits)
    {
        const bool used = (SP_INT(v, "mi_FlagWord") & SavePoint_C_FlagUsed) != 0;
        first = used ? 1 : 0;
        last = used ? SavePoint_C_Paths : 1;
    }
    *out = RunPaths(guard.pst_Object, v, "mo_ExitPaths", "mi_ExitStates", first, last, false);
}

void fn_bIsVisionPending(OBJ_tdst_GameObject* object, int32_t* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (out)
        *out = v && SP_INT(v, "mi_VisionShown") == 0 ? 1 : 0;
}

void fn_PlayVisionMovie(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!v)
        return;
    // Marked as shown before the movie and even when none is configured, so the save made later in
    // the same use already records it.
    SP_INT(v, "mi_VisionShown") = 1;
    // The movie number is stored as two digits: tens 1 and units 7 play movie 17. A tens digit of
    // 0 means no movie, whatever the units say.
    if (SP_INT(v, "mi_VisionTens") != 0)
        AI_VIDPlayMovie(0, SP_INT(v, "mi_VisionUnits") + 10 * SP_INT(v, "mi_VisionTens"), 1, 0);
}

void fn_ReplayLinkedSector(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (OBJ_tdst_GameObject* sector = v ? AI_ActorCodeToObject(SP_OBJ(v, "mo_LinkedSector").Get()) : nullptr)
        fn_ReplaySectorAction(sector);
}

void fn_RequestSavePointSave(OBJ_tdst_GameObject* object, int32_t flag)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    // Any flag other than 0 suppresses both the save request and its message box.
    if (!v || flag != 0)
        return;
    fn_SavegameRequest(GF_pst_Object(GameFlow_C_GlobalKey));
    SaveGameMessageBox(GF_pst_Object(GameFlow_C_InGameMenuKey), SP_INT(v, "mi_VisionTens"),
                       SP_INT(v, "mi_VisionUnits"));
}

void fn_SaveSequenceState(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!v)
        return;
    const int32_t key = SP_INT(v, "mk_OwnerKey");
    // The owner key names the record; with -1 there is none to write to and the state is dropped.
    if (key == -1)
    {
        EmptyRoutine("SFX SornVision - Will NOT be saved");
        return;
    }
    // The exact comparison works because completion assigns the literal 1.0f instead of relying on
    // a computed average.
    const bool complete = SP_FLOAT(v, "mf_Progress") == 1.0f;
    const int32_t flags = SP_INT(v, "mi_FlagWord");
    uint32_t state = 0;
    if (SP_INT(v, "mi_Started"))
        state |= SavePoint_C_StateStarted;
    if (complete)
        state |= SavePoint_C_StateComplete;
    if (SP_INT(v, "mi_VisionShown"))
        state |= SavePoint_C_StateVision;
    // The save is requested in StepSave, before EndUse sets the used flag. A complete split-exit
    // point in the middle of a use is therefore recorded as used already, and after a reload it
    // takes the later exit paths, not path 0 again.
    if (((flags & SavePoint_C_FlagSplitExits) && complete && SP_INT(v, "mi_UseStep") != StepWait) ||
        (flags & SavePoint_C_FlagUsed))
        state |= SavePoint_C_StateUsed;
    // The record has to be attached before the integer can be written to it.
    AI_FACTAttachOrCreate(guard.pst_Object, static_cast<uint32_t>(key));
    // Every record slot taken: nothing to write into.
    if (guard.pst_Instance->pst_FactoryData)
        AI_FACTSetInteger(guard.pst_Object, static_cast<int32_t>(state));
}

void fn_LoadSequenceState(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!v)
        return;
    const int32_t key = SP_INT(v, "mk_OwnerKey");
    // Tested in this order because the flags and the integer belong to the attached record.
    // Without a key, a saved record or an integer in it, the variables stay as they are.
    if (key == -1 || !AI_FACTAttachSaved(guard.pst_Object, static_cast<uint32_t>(key)) ||
        !AI_FACTTestFlags(guard.pst_Object, AI_C_Factory_Integer))
        return;
    // Cast back to unsigned to undo the cast made when saving; the complete bit is the top bit, so
    // the stored integer can be negative.
    const uint32_t state = static_cast<uint32_t>(AI_FACTGetInteger(guard.pst_Object));
    if (state & SavePoint_C_StateStarted)
    {
        // Must come before the complete bit is handled: a finished point has both bits set, and
        // its progress has to end up at 1.0, not 0.
        SP_FLOAT(v, "mf_Progress") = 0.0f;
        Start(v);
    }
    if (state & SavePoint_C_StateComplete)
    {
        // The growth step is not part of the record; with progress at 1.0 the growth loop
        // recreates the stage objects itself.
        SP_FLOAT(v, "mf_Progress") = 1.0f;
        for (uint32_t i = 0; i < SavePoint_C_Spawners; i++)
            SP_FLOAT(v, "mf_SpawnerProgress", i) = 1.0f;
    }
    if (state & SavePoint_C_StateVision)
        SP_INT(v, "mi_VisionShown") = 1;
    if (state & SavePoint_C_StateUsed)
    {
        SP_INT(v, "mi_OneMoreUse") = 0;
        // The used flag is restored just for split-exit points, where it selects the exit paths.
        if (SP_INT(v, "mi_FlagWord") & SavePoint_C_FlagSplitExits)
            SP_INT(v, "mi_FlagWord") |= SavePoint_C_FlagUsed;
    }
}

void fn_DestroyGrowthObjects(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PointVars(guard.pst_Object);
    if (!v)
        return;
    for (const char* name : StageObjects)
        if (OBJ_tdst_GameObject* stage = Object(v, name).Get())
        {
            // Any other result ends the call early, before the tracks are stopped. Stages already
            // destroyed have null handles, so a repeated call continues with the rest.
            if (AI_OBJDestroy(stage) != AI_C_Code_CompiledEnd)
                return;
            Object(v, name) = nullptr;
        }
    // Stops the message track (0) and the sequence track (2) last, once no stage object is left.
    AI_AITrackStop(0);
    AI_AITrackStop(2);
}

void fn_bIsScriptedPathFinished(OBJ_tdst_GameObject* path, int32_t* out)
{
    if (out)
        *out = GameFlow_i_ObjectVar(AI_ActorCodeToObject(path), PathFinished) != 0 ? 1 : 0;
}

void fn_RestartScriptedPath(OBJ_tdst_GameObject* path)
{
    OBJ_tdst_GameObject* p = AI_ActorCodeToObject(path);
    if (!p)
        return;
    const struct
    {
        // Clearing the finished word is essential: otherwise RunPaths would see the previous run's
        // end in state 2 and move on at once.
        uint32_t offset;
        int32_t value;
    } words[] = {{PathFinished, 0}, {PathWord728, 0}, {PathRestart, 1}, {PathMode, PathModeStart}};
    for (const auto& w : words)
        if (char* at = GameFlow_pc_ObjectVar(p, w.offset, 4))
            *reinterpret_cast<int32_t*>(at) = w.value;
    AI_EVEResetAllTracks(p);
    AI_OBJRestoreInitialMatrix(p);
    // Read after the matrix is restored, so the zone's previous position matches the starting
    // place and not the point where the path last ended.
    MATH_tdst_Vector at{};
    AI_OBJGetPos(p, &at);
    AI_COLSetZonePrevPosition(p, &at);
}

int32_t SavePoint_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PointVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    self->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    if (SP_INT(v, "mk_OwnerKey") == -1)
        EmptyRoutine("SFX SornVision - no owner key");
    int32_t active = 0;
    if (OBJ_tdst_GameObject* sector = AI_ActorCodeToObject(SP_OBJ(v, "mo_LinkedSector").Get()))
        fn_bIsSectorActive(sector, &active);
    // An active linked sector is merely logged; setup continues as usual.
    if (active)
        EmptyRoutine("SFX SornVision - linked sector is on");
    // Clears what fn_LoadSequenceState restores, so this has to run before SavePoint_LoadAndStart;
    // the other way round the loaded start flag and spawner progress would be lost.
    SP_INT(v, "mi_Started") = 0;
    for (uint32_t i = 0; i < SavePoint_C_Paths; i++)
    {
        SP_INT(v, "mi_EntryStates", i) = 0;
        SP_INT(v, "mi_ExitStates", i) = 0;
    }
    for (uint32_t i = 0; i < SavePoint_C_Spawners; i++)
    {
        SP_OBJ(v, "mo_Spawners", i) = nullptr;
        SP_FLOAT(v, "mf_SpawnerProgress", i) = 0.0f;
    }
    // Where progress does not count, the point is complete from the outset, and all stages appear
    // on the first run of the sequence.
    if (SP_INT(v, "mi_ProgressCounts") == 0)
        SP_FLOAT(v, "mf_Progress") = 1.0f;
    return AI_C_Code_CompiledEnd;
}

int32_t SavePoint_LoadAndStart()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PointVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The saved state goes in before the message track is set, so reports are judged against the
    // restored progress.
    fn_LoadSequenceState(self);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(SavePoint_C_Key_SavePoint_Messages));
    // Without this flag the sequence begins through Start: from a loaded record, a MsgReached
    // message or a progress report.
    if (SP_INT(v, "mi_StartAtLoad"))
    {
        SP_INT(v, "mi_Started") = 1;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(SavePoint_C_Key_SavePoint_Sequence));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SavePoint_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PointVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Empties the whole box in one run, in the order the messages are popped.
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied out, so m stays intact whatever the calls below do to the message box.
        const AI_tdst_Message m = *AI_MSGPop(self);
        OBJ_tdst_GameObject* sender = AI_ActorCodeToObject(m.pst_Sender.Get());
        if (m.i_Type == MsgReached)
        {
            Start(v);
            if (HasModel(sender, SavePoint_C_SaveSenderModel))
            {
                // Jumping to StepSave bypasses StepVision, which normally replays the sector, so
                // it is done here. Senders with neither model just start the sequence.
                fn_ReplayLinkedSector(self);
                SP_INT(v, "mi_UseStep") = StepSave;
            }
            else if (HasModel(sender, SavePoint_C_PathModel))
                SP_INT(v, "mi_UseStep") = StepVision;
        }
        else if (m.i_Type == 2 && m.i_Id == 555)
        {
            Start(v);
            if (SP_INT(v, "mi_ProgressCounts") != 1)
                EmptyRoutine("SFX SornVision - progress report while progress does not count");
            // A complete point ignores further reports, so its progress cannot drop and mo_Told is
            // not told again.
            if (SP_INT(v, "mi_ProgressCounts") == 0 || SP_FLOAT(v, "mf_Progress") >= 1.0f)
                continue;
            int32_t slot = -1;
            fn_iRegisterSpawner(self, &slot, m.pst_Sender.Get());
            if (slot < 0)
                continue;
            float& progress = SP_FLOAT(v, "mf_SpawnerProgress", uint32_t(slot));
            // Progress never goes back: a report of 0.4 after one of 0.6 leaves 0.6.
            progress = std::max(progress, m.f_ValueA);
            if (Answer(fn_bAreSpawnersComplete, self))
            {
                if (OBJ_tdst_GameObject* told = AI_ActorCodeToObject(SP_OBJ(v, "mo_Told").Get()))
                    AI_MSGSendTypeId(told, MsgReached, 0);
                SP_FLOAT(v, "mf_Progress") = 1.0f;
            }
            else
                fn_fGetSpawnerProgress(self, &SP_FLOAT(v, "mf_Progress"));
        }
        else if (m.i_Type == MsgControl)
        {
            int32_t& hold = SP_INT(v, "mi_Hold");
            if (m.i_Id == 1)
                fn_SaveSequenceState(self);
            else if (m.i_Id == 2)
                hold++;
            else if (m.i_Id == 3)
            {
                // Holds are counted, so two raises need two releases; the floor at 0 keeps a
                // surplus release from cancelling a later hold.
                hold = std::max(hold - 1, 0);
                // When the last hold goes, one more use may be due with the hero still inside. It
                // enters at StepVision, without calling him again or playing the entry paths.
                if (Answer(fn_bIsHeroReadyInside, self) && SP_INT(v, "mi_OneMoreUse") && hold == 0)
                    SP_INT(v, "mi_UseStep") = StepVision;
            }
        }
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveSequenceState(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SavePoint_Sequence()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PointVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& growth = SP_INT(v, "mi_GrowthStep");
    // The cleared variable starts at 0, while the growth steps count from 1.
    if (growth == 0)
        growth = 1;
    MATH_tdst_Vector at{};
    AI_OBJGetPos(self, &at);
    // Several stages can appear in one call. At progress 0.5 the thresholds 0.15, 0.2 and 0.4 are
    // passed, so stages 1 to 3 are created and growth stops at 4, which needs 0.6.
    while (growth >= 1 && growth <= 6)
    {
        if (SP_FLOAT(v, "mf_Progress") < Stages[growth - 1].at)
            break;
        switch (growth)
        {
        case 1:
            fn_CreateGrowthStage1(self, &at);
            // Start of the particle ramp in fn_AnimateGrowthStage1.
            SP_FLOAT(v, "mf_Stage1Time") = AI_TIMEGetTime();
            break;
        case 2:
            fn_CreateGrowthStage2(self, &at);
            break;
        case 3:
            fn_CreateGrowthStage3(self, &at);
            break;
        case 4:
            fn_CreateGrowthStage4(self, &at);
            break;
        case 5:
            fn_CreateGrowthStage5(self, &at);
            break;
        default:
            fn_CreateGrowthStage6(self, &at);
            AI_SNDPlay(self, EffectGroup, SavePoint_C_SndComplete);
            break;
        }
        growth = growth == 6 ? GrowthDone : growth + 1;
    }
    if (growth > 1)
        fn_AnimateGrowthStage1(self);
    // Use steps set by messages before this point stay stored and take effect once growth is done.
    if (growth == GrowthDone)
        Use(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t SavePoint_SaveState()
{
    fn_SaveSequenceState(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t SavePoint_SaveAndCleanUp()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // Saved first, so the state is recorded even if the destruction below ends early.
    fn_SaveSequenceState(self);
    fn_DestroyGrowthObjects(self);
    return AI_C_Code_CompiledEnd;
}
