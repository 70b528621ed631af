// The Spawner's life around its generation state: the start, the message
// box, the departure of a created actor, the notifications of its
// progress and end, the hand-over of each new actor and the removal.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "EnemiesShared.h"
#include "EnemyModels.h"
#include "IOManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "Spawner.h"
#include "SpawnerPrivate.h"

namespace
{
constexpr int32_t GlobalModeBlocked = 3;
constexpr int32_t RulesSpawned = 0x2000000;
constexpr int32_t RulesNetNode = 0x800000;
// Generation has its own track, so messages on track 0 are still handled while actors are being
// created.
constexpr int32_t GenerationTrack = 2;
constexpr int32_t MessageTrack = 0;
constexpr int32_t RemovalCallback = 6;
constexpr float EndDelay = 2.0f;
constexpr uint32_t CinematicModel = 0x3200026e;
// Types of the listeners' messages by kind 0, 1 and 2.
constexpr int32_t ListenerTypes[] = {104, Spawner_C_MsgStart, Spawner_C_MsgStop};

// The reference is static and refreshed on each call, so the pointer returned is not one left from
// an earlier resolve.
OBJ_tdst_GameObject* IOManager()
{
    static SCR_tdst_ObjectRef refs[] = {{IO_C_ManagerKey}};
    SCR_b_RefreshObjects(refs);
    return refs[0].pst_Object;
}

void Send(OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* second, AI_tdst_MessageKind kind,
          float value, int32_t param)
{
    MATH_tdst_Vector none{};
    AI_MSGSendFull(to, kind.i_Type, from, second, &none, &none, value, 0.0f, kind.i_Id, param);
}

// Passes an event number to the IO manager in the name of the spawner. The value -1 means that no
// event was set in the data.
void RunEvent(OBJ_tdst_GameObject* self, int32_t event)
{
    if (event == -1)
        return;
    AI_tdst_Message m{};
    m.pst_Sender = self;
    m.i_Type = C_Msg_EventRun.i_Type;
    m.i_Id = C_Msg_EventRun.i_Id;
    m.i_Param = event;
    fn_RelayMessage(IOManager(), &m);
}


// The remaining count is given back and the attackers hear the stop.
void Halt(OBJ_tdst_GameObject* self, char* v, int32_t giveBack)
{
    // giveBack is the number of places the manager still holds for entries that will not be
    // fought. Each caller works it out, as a stop keeps living actors engaged and a kill does not.
    OBJ_tdst_GameObject* manager = Spawner_pst_CombatManager();
    SPW_INT(v, "mb_Running") = 0;
    // From now on new actors get the extra rule, and living actors alone no longer make the saved
    // state count as running.
    SPW_INT(v, "mb_ExtraRules") = 1;
    fn_SpawnerEndCamera(self);
    fn_DecreaseEngagedCount(manager, giveBack);
    fn_BroadcastToAttackers(manager, SPW_INT(v, "mk_SpawnerKey"), 1, Spawner_C_Msg_Reset.i_Id);
    AI_AITrackStop(GenerationTrack);
}

// Puts the mark aside across a stop; fn_StartGeneration takes it back from there.
void SaveMark(char* v)
{
    SPW_INT(v, "mi_SavedHeroAttackMark") = SPW_INT(v, "mi_HeroAttackMark");
    SPW_INT(v, "mi_HeroAttackMark") = 0;
}

// Ends generation but leaves living actors in place. With 8 entries, 3 dead and 2 alive, 5 remain
// and 3 places are given back. The 2 living actors give back theirs when they die.
void Stop(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t remaining = SPW_INT(v, "mi_EntryCount") - SPW_INT(v, "mi_KilledCount");
    if (SPW_INT(v, "mb_Running"))
    {
        SaveMark(v);
        Halt(self, v, remaining - SPW_INT(v, "mi_AliveCount"));
    }
    else if (SPW_INT(v, "mi_AliveCount") >= 1)
    {
        // Generation was already over, so there are no places to give back and no track to stop.
        // The attackers still have to hear the reset.
        SPW_INT(v, "mb_ExtraRules") = 1;
        SaveMark(v);
        fn_BroadcastToAttackers(Spawner_pst_CombatManager(), SPW_INT(v, "mk_SpawnerKey"), 1, Spawner_C_Msg_Reset.i_Id);
    }
    // Every entry dead: the completion object is fired and the parent
    // counts this spawner as done.
    if (remaining < 1)
    {
        if (OBJ_tdst_GameObject* done = SPW_OBJ(v, "mo_CompletionObject"))
            AI_MSGSendTypeId(done, Spawner_C_MsgStart, 0);
        fn_RaiseHeroAttackMark(SPW_OBJ(v, "mo_ParentSpawner"));
    }
}

// Acts only where the level data allows it. The places of living actors are given back along with
// those of entries not yet generated.
void KillAll(OBJ_tdst_GameObject* self, char* v)
{
    if (!SPW_INT(v, "mi_KillAllOnEvent10"))
        return;
    if (SPW_INT(v, "mb_Running"))
    {
        // The mark is dropped rather than put aside, so a later start takes the value of the last
        // ordinary stop.
        SPW_INT(v, "mi_HeroAttackMark") = 0;
        Halt(self, v, SPW_INT(v, "mi_EntryCount") - SPW_INT(v, "mi_KilledCount"));
    }
    for (uint32_t i = 0; i < Spawner_C_MaxEntries; i++)
        if (OBJ_tdst_GameObject* a = SPW_OBJ(v, "mo_EntryActor", i))
            fn_SornBirdDie(a, 1);
}

// Closes the spawner as if every entry had died: progress, camera, listeners and the final event
// all follow.
void Reset(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t entries = SPW_INT(v, "mi_EntryCount");
    if (SPW_INT(v, "mb_Running"))
        fn_DecreaseEngagedCount(Spawner_pst_CombatManager(), entries - SPW_INT(v, "mi_AliveCount"));
    // Must come before the calls below. The report then sends a full share, and the end camera
    // finds nobody remaining.
    SPW_INT(v, "mi_KilledCount") = SPW_INT(v, "mi_NextEntry") = entries;
    fn_ReportSpawnProgress(self);
    fn_SpawnerEndCamera(self);
    fn_NotifySpawnerListeners(self);
    RunEvent(self, SPW_INT(v, "mi_EventAllKilled"));
    // The generation track is not stopped here. Outside the restart mode its next call finds the
    // queue used up and stops itself.
    SPW_INT(v, "mb_Running") = 0;
}

// A departed actor left alive: its entry goes back in the queue, and the
// last generated actor takes a free place below it.
void Requeue(char* v)
{
    // With 4 generated and the actor of slot 1 gone, the queue goes back to 3. The actor in slot 3
    // moves to slot 1, and entry 3 is generated again. Without the move, GenerateEntry would find
    // slot 3 filled and create nobody.
    int32_t& next = SPW_INT(v, "mi_NextEntry");
    next--;
    // When the departed actor was itself the last one generated, its slot is already empty and
    // nothing has to move.
    if (next > 0 && next < Spawner_C_MaxEntries && SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(next)))
    {
        int32_t free = -1;
        for (int32_t i = 0; i < Spawner_C_MaxEntries && free < 0; i++)
            if (!SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(i)))
                free = i;
        // Only a free slot below the queue position is of use, since the slots from there on are
        // still to be filled.
        if (free < 0 || free >= next)
            EmptyRoutine("AI Spawner : No Place for the Next Generated Object");
        else
        {
            SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(free)) =
                SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(next));
            SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(next)) = nullptr;
        }
    }
    // A departure can arrive with the queue already at 0, and a negative position would index
    // before the arrays.
    if (next < 0)
        next = 0;
    // While generation runs, the place is kept for the replacement. Otherwise none is on its way,
    // so the place goes back to the manager.
    if (!SPW_INT(v, "mb_Running"))
        fn_DecreaseEngagedCount(Spawner_pst_CombatManager(), 1);
}
} // namespace

// The end-of-fight shot, once no entry is left to come.
void fn_SpawnerEndCamera(OBJ_tdst_GameObject* spawner)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(spawner));
    if (v && SPW_INT(v, "mi_EntryCount") - SPW_INT(v, "mi_KilledCount") < 1)
        fn_StartSpawnerShot(spawner);
}

// Brings the spawner to life from its saved state, then hands over to the message track. Loading
// comes first because the steps after it read the restored counts and the message that loading may
// have sent.
int32_t Spawner_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    fn_LoadSpawnerState(self);
    // A start already waiting in the box will be handled by the message track, so a second one is
    // not made here.
    if (SPW_INT(v, "mi_StartAtInit") && AI_MSGFindMessage(self, Spawner_C_MsgStart, 0) < 0)
        fn_StartGeneration(self);
    if (OBJ_tdst_GameObject* listener = SPW_OBJ(v, "mo_ParentSpawner"))
        fn_AddProgressSource(listener, self);
    // Every entry was already dead in the saved state, so the cinematic is marked as played
    // instead of being left to run again.
    if (OBJ_tdst_GameObject* cinematic = SPW_OBJ(v, "mo_CompletionObject");
        cinematic && SPW_INT(v, "mi_KilledCount") == SPW_INT(v, "mi_EntryCount"))
        fn_SetCinematicPlayed(cinematic);
    // Registered on the spawner itself, so that its removal saves the state and frees the actors.
    AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(Spawner_C_Key_Spawner_OnRemoval));
    AI_AITrackSet(MessageTrack, AI_pst_FunctionOfKey(Spawner_C_Key_Spawner_ProcessMessages));
    return AI_C_Code_CompiledEnd;
}

// Empties the box on each call and passes every message to its handler. Messages that match no
// case are taken out and dropped.
int32_t Spawner_ProcessMessages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Newest first.
        const AI_tdst_Message m = *AI_MSGTakeMessage(self, AI_MSGGetCount(self) - 1);
        // Start and stop are recognised by type alone, whatever their id; the other messages need
        // both to match. A new message that shares one of those two types would therefore never
        // reach its own case.
        const auto is = [&m](AI_tdst_MessageKind k) { return m.i_Type == k.i_Type && m.i_Id == k.i_Id; };
        if (m.i_Type == Spawner_C_MsgStart)
            fn_StartGeneration(self);
        else if (m.i_Type == Spawner_C_MsgStop)
            Stop(self, v);
        else if (is(Spawner_C_Msg_KillAll))
            KillAll(self, v);
        else if (is(Spawner_C_Msg_ChildGone))
            ChildActorKilled(self, m.pst_Sender);
        else if (is(Spawner_C_Msg_On))
        {
            // A request that comes during generation is noted rather than obeyed, since
            // fn_StartGeneration would not begin a second generation anyway.
            if (SPW_INT(v, "mb_Running"))
                SPW_INT(v, "mi_RestartRequested") = 1;
            else
                fn_StartGeneration(self);
        }
        else if (is(Spawner_C_Msg_Reset) && m.i_Param == Spawner_C_ResetAll)
            Reset(self, v);
        else if (is(C_Msg_SaveState))
            fn_SaveSpawnerState(self);
        else if (is(Spawner_C_Msg_SwitchOn))
            fn_SwitchSpawnerOn(self);
        else if (is(Spawner_C_Msg_SwitchOff))
            fn_SwitchSpawnerOff(self);
    }
    return AI_C_Code_CompiledEnd;
}

// Begins or resumes generation. It is also useful with nothing left to generate: living actors are
// then told of the start, and the time and mark are renewed.
void fn_StartGeneration(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v || fn_bTestGlobalModeBits(Spawner_pst_Global(), GlobalModeBlocked))
        return;
    const int32_t alive = SPW_INT(v, "mi_AliveCount");
    const int32_t killed = SPW_INT(v, "mi_KilledCount");
    const int32_t entries = SPW_INT(v, "mi_EntryCount");
    // Dead and living actors both occupy an entry, so only what lies beyond them is left to
    // create. A generation under way is never started twice.
    const bool generate = alive + killed < entries && !SPW_INT(v, "mb_Running");
    if (!generate && alive <= 0)
        return;
    // With 8 entries, 3 dead and 2 alive, 3 places are added. It is the same number that Stop
    // gives back, so stopping and starting again leaves the manager's count level.
    if (generate)
        fn_IncreaseEngagedCount(Spawner_pst_CombatManager(), entries - killed - alive);
    fn_BroadcastToActors(spawner, SPW_INT(v, "mk_SpawnerKey"), Spawner_C_Msg_Started.i_Id);
    SPW_FLOAT(v, "mf_StartTime") = AI_TIMEGetTime();
    // The attack mark put aside by the last stop comes back into use.
    SPW_INT(v, "mi_HeroAttackMark") = SPW_INT(v, "mi_SavedHeroAttackMark");
    if (!generate)
        return;
    SPW_INT(v, "mb_Running") = 1;
    AI_AITrackSet(GenerationTrack, AI_pst_FunctionOfKey(Spawner_C_Key_Spawner_Generate));
}

// Handles the departure of a created actor, dead or not. Its slot is cleared first, then either
// the death is counted or the entry is queued again, and last the progress and the end of the
// fight are checked.
void ChildActorKilled(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    if (!actor)
    {
        EmptyRoutine("ChildActorKilled): Invalid Child Actor");
        return;
    }
    // Both sides of the comparison are resolved the same way, as a slot and a message may refer to
    // one actor by different values.
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    int32_t at = -1;
    for (int32_t i = 0; i < Spawner_C_MaxEntries && at < 0; i++)
        if (AI_ActorCodeToObject(SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(i))) == resolved)
            at = i;
    // An actor that is in no slot is ignored. A repeated message about the same actor is thus not
    // counted twice.
    if (at < 0)
        return;
    // Must precede Requeue, which needs this slot to be free to move another actor into.
    SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(at)) = nullptr;
    OBJ_tdst_GameObject* manager = Spawner_pst_CombatManager();
    // No life points left means a death. Anything else is a departure, and the entry comes back
    // later.
    if (fn_iGetActorLifePoints(manager, actor) == 0)
    {
        fn_DecreaseEngagedCount(manager, 1);
        SPW_INT(v, "mi_KilledCount")++;
    }
    else
        Requeue(v);
    // Taken down in both cases, as the actor is gone either way.
    int32_t& alive = SPW_INT(v, "mi_AliveCount");
    if (--alive < 0)
    {
        EmptyRoutine("Bad synchronisation with the child. There shouldn't be anymore");
        alive = 0;
    }
    fn_ReportSpawnProgress(spawner);
    // The event for most killed needs more than two thirds: with 9 entries, 6 deaths give 18
    // against 18 and do not suffice, while 7 give 21 and do.
    const int32_t killed = SPW_INT(v, "mi_KilledCount");
    const int32_t entries = SPW_INT(v, "mi_EntryCount");
    // Tested for equality, so deaths that go on counting past the total after a reset do not end
    // the fight again.
    if (killed == entries)
    {
        fn_SetFightOver(manager);
        RunEvent(spawner, SPW_INT(v, "mi_EventAllKilled"));
        fn_SpawnerEndCamera(spawner);
        fn_NotifySpawnerListeners(spawner);
        // The end goes through the spawner's own stop message. Stop then finds nobody remaining,
        // fires the completion object and raises the mark on the parent.
        Send(spawner, spawner, nullptr, {Spawner_C_MsgStop, 0}, 0.0f, 0);
    }
    else if (killed * 3 > entries * 2)
        RunEvent(spawner, SPW_INT(v, "mi_EventMostKilled"));
}

// Sends the share of dead entries to the progress listener: 5 of 8 gives 0.625.
void fn_ReportSpawnProgress(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* listener = SPW_OBJ(v, "mo_ProgressListener");
    const int32_t entries = SPW_INT(v, "mi_EntryCount");
    // An empty spawner has no share to report, and the division below needs a count above 0.
    if (!listener || entries <= 0)
        return;
    const int32_t killed = SPW_INT(v, "mi_KilledCount");
    AI_tdst_Message m{};
    m.pst_Sender = spawner;
    m.i_Type = Spawner_C_Msg_Progress.i_Type;
    m.i_Id = Spawner_C_Msg_Progress.i_Id;
    // Deaths after a reset go on counting: the share stays a share.
    m.f_ValueA = killed >= entries ? 1.0f : static_cast<float>(killed) / static_cast<float>(entries);
    // The final report waits for EndDelay; all others go out at once.
    if (killed == entries)
        AI_MSGSendDelayed(listener, &m, EndDelay);
    else
        AI_MSGSend(listener, &m);
}

void fn_NotifySpawnerListeners(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    int32_t type = 0;
    for (uint32_t i = 0; i < Spawner_C_Listeners; i++)
    {
        OBJ_tdst_GameObject* listener = SPW_OBJ(v, "mo_Listener", i);
        if (!listener)
            continue;
        // Kinds 1 and 2 send the start and stop types. A listener that is itself a spawner
        // therefore begins or ends its own generation, which lets spawners be chained.
        const int32_t kind = SPW_INT(v, "mi_ListenerKind", i);
        if (kind >= 0 && kind < 3)
            type = ListenerTypes[kind];
        // First object the listener, second the spawner.
        AI_tdst_Message m{};
        m.pst_Sender = listener;
        m.pst_Object = spawner;
        m.i_Type = type;
        const float delay = SPW_FLOAT(v, "mf_ListenerDelay", i);
        if (delay == 0.0f)
            AI_MSGSend(listener, &m);
        else
            AI_MSGSendDelayed(listener, &m, delay);
    }
}

// Reaches the actors now in their slots. Entries that are dead or not yet generated have an empty
// slot and are passed over.
void fn_BroadcastToActors(OBJ_tdst_GameObject* spawner, int32_t param, int32_t id)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    for (int32_t i = 0; i < Spawner_i_Entries(v); i++)
        if (OBJ_tdst_GameObject* a = SPW_OBJ(v, "mo_EntryActor", static_cast<uint32_t>(i)))
            Send(a, spawner, nullptr, {2, id}, 0.0f, param);
}

// Clears the actor's slot and touches no counter, unlike ChildActorKilled. The entry is neither
// counted as dead nor queued again.
void fn_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v || !actor)
        return;
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    for (uint32_t i = 0; i < Spawner_C_MaxEntries; i++)
        if (AI_ActorCodeToObject(SPW_OBJ(v, "mo_EntryActor", i)) == resolved)
            SPW_OBJ(v, "mo_EntryActor", i) = nullptr;
}

// What happens depends on the model: one loses its link to the spawner and is not killed here, the
// other leaves its group and then dies. Other models are left alone.
void fn_ReleaseActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    if (!actor)
        return;
    if (AI_tdst_Model* m = SCR_pst_ModelOfKey(Enemy_C_ModelSornMan); m && AI_AIHasModel(actor, m))
        fn_ClearSpawner(actor);
    else if (AI_tdst_Model* b = SCR_pst_ModelOfKey(Enemy_C_ModelSornBird); b && AI_AIHasModel(actor, b))
    {
        fn_SornBirdDetachGroup(actor);
        fn_SornBirdDie(actor, 1);
    }
}

void fn_ReleaseAllActors(OBJ_tdst_GameObject* spawner)
{
    SCR_tdst_ProcGuard g(spawner);
    char* v = g.Vars();
    if (!v)
        return;
    // Goes over all slots rather than the entry count, so no pointer is left behind whatever the
    // count says.
    for (uint32_t i = 0; i < Spawner_C_MaxEntries; i++)
    {
        if (OBJ_tdst_GameObject* a = SPW_OBJ(v, "mo_EntryActor", i))
            fn_ReleaseActor(spawner, a);
        SPW_OBJ(v, "mo_EntryActor", i) = nullptr;
    }
}

void fn_SetRulesOfEngagement(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, int32_t flags)
{
    SCR_tdst_ProcGuard g(spawner);
    if (!g)
        return;
    if (!actor)
    {
        EmptyRoutine("Actor is NULL, Cannnot Set the Rules of Engagement");
        return;
    }
    // Both conditions are needed: the spawner has been stopped before, and the rules come from an
    // entry. Flags of 0x2000000 then become 0x2800000.
    if (SPW_INT(g.Vars(), "mb_ExtraRules") && (flags & RulesSpawned))
        flags |= RulesNetNode;
    if (AI_tdst_Model* m = SCR_pst_ModelOfKey(Enemy_C_ModelSornMan); m && AI_AIHasModel(actor, m))
        fn_SornManSetRules(actor, flags);
}

// Gives the actor the spawner's key, the same number that the broadcasts of start and reset carry.
void fn_SendSpawnerId(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(spawner);
    if (g && actor)
        Send(actor, spawner, nullptr, Spawner_C_Msg_SpawnerId, 0.0f, SPW_INT(g.Vars(), "mk_SpawnerKey"));
}

// A value of 0 or less stands for none, and the actor then hears nothing.
void fn_SendEntryValue(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, float value)
{
    if (actor && value > 0.0f)
        Send(actor, spawner, nullptr, Spawner_C_Msg_EntryValue, value, 0);
}

// Only the one model takes a height band; for any other actor, or none, the call does nothing.
void fn_SetActorHeightBand(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, float low, float high)
{
    if (AI_tdst_Model* m = SCR_pst_ModelOfKey(Enemy_C_ModelSornMan); actor && m && AI_AIHasModel(actor, m))
        fn_SetZoneHeights(actor, low, high);
}

// Puts the actor into a slot of the cinematic, counted from 0, and tells it where that slot is and
// how to play its part.
void fn_PlaceActorInCinematic(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* cinematic, OBJ_tdst_GameObject* actor,
                              int32_t slot, float valueB, int32_t param, int32_t valueA, float frequency)
{
    if (!cinematic)
        return;
    // A wrong model or a frequency of 0 is traced as a data error and the work goes on.
    if (AI_tdst_Model* m = SCR_pst_ModelOfKey(CinematicModel); !m || !AI_AIHasModel(cinematic, m))
        EmptyRoutine("AI Error: Bad Cinematic Model used");
    fn_SetCinematicSlotActor(cinematic, slot, actor);
    MATH_tdst_Vector at = fn_GetCinematicSlotPos(cinematic, slot);
    if (frequency == 0.0f)
        EmptyRoutine("AI Error: The Animation Frequency should be greater than 0.0");
    // The message has no field left for this number, so it travels as the x of the first vector,
    // while the second carries the slot's position.
    MATH_tdst_Vector a{static_cast<float>(valueA), 0.0f, 0.0f};
    AI_MSGSendFull(actor, 7, AI_gpst_CurrentGameObject, nullptr, &a, &at, valueB, frequency, 9, param);
}

// The answer goes out through the pointer: 1 for ids 2 and 3 whatever the type, and 0 for other
// ids or no message.
void fn_bIsCinematicMessage(OBJ_tdst_GameObject*, int32_t* out, const AI_tdst_Message* message)
{
    *out = message && (message->i_Id == 2 || message->i_Id == 3) ? 1 : 0;
}

// The last call in the spawner's life: it saves the state, settles the account with the combat
// manager and lets go of the actors.
int32_t Spawner_OnRemoval()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Must come first. The saved word is built from the running flag and the counts, and with the
    // flag cleared a generation in progress could be lost from the record.
    fn_SaveSpawnerState(self);
    const int32_t alive = SPW_INT(v, "mi_AliveCount");
    // While running, the manager holds a place for each entry not dead; afterwards only for those
    // alive. With 8 entries, 3 dead and 2 alive, that is 5 places or 2.
    if (SPW_INT(v, "mb_Running"))
        fn_DecreaseEngagedCount(Spawner_pst_CombatManager(), SPW_INT(v, "mi_EntryCount") - SPW_INT(v, "mi_KilledCount"));
    else if (alive > 0)
        fn_DecreaseEngagedCount(Spawner_pst_CombatManager(), alive);
    SPW_INT(v, "mb_Running") = 0;
    fn_ReleaseAllActors(self);
    return AI_C_Code_CompiledEnd;
}
