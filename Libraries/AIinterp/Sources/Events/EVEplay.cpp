// Event-track playback: the world's event pass, a list's tracks, and the
// play loop of one track with its event actions.
#include "EVEprivate.h"

#include "AIcontext.h"
#include "AIinterpprivate.h"
#include "ANImain.h"
#include "CVCRManager.h"
#include "DYNstruct.h"
#include "ENGloop.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "PCClock.h"
#include "TABles.h"
#include "WORstruct.h"

#include <cmath>
#include <cstring>

// Advances event tracks by signed time steps and carries out the actions of the events they reach.
// The world pass walks the object table and hands each eligible object's list to the list player,
// which scales the step and runs the tracks one after another through the play loop. All of them
// share a global context naming the current list, track, state and event, and event actions read
// it, so the list and single-track players save it on entry and put it back. A jump action moves
// the whole list and asks the list player, through that context, to start over.
#define EVEPLAY_SOURCE "Libraries/AIinterp/Sources/Events/EVEplay.cpp"

// Step in seconds for the play call in progress. Negative plays backwards, and zero runs the
// current event's action without moving on to the next event.
float EVE_gf_FrameTime = 0.0f;
// One bit per track index: track 37 is bit 5 of word 1. Indices from 64 up have no bit and cannot
// be disabled.
uint32_t EVE_gaul_DisabledTracks[2] = {0, 0};
// Zero keeps events from taking a new reference matrix as they start.
int32_t EVE_gi_LocalKeys = 1;
int32_t EVE_gi_RestoreStates = 1;
// Is 1 only while EVE_PlayTrackWithTime is running its track.
int32_t EVE_gi_RecorderPlay = 0;
int32_t EVE_gi_AnimScriptsOff = 0;
EVE_tdst_Context EVE_gst_Context = {};

namespace
{
constexpr uint16_t FlagB_NeedsDisplay = 0x0004;
constexpr uint32_t MaxRestarts = 16;

// Recorded kind 4 marks its event entered by itself.
bool IsDeferredEntry(const EVE_tdst_Track* track, const EVE_tdst_Event* e, uint32_t index)
{
    // Both stay unset unless the header is found, so the kind may only be tested after that call
    // succeeds.
    uint16_t size, kind;
    return EVE_uw_EventType(e) == EVE_C_EventFlag_Recorded && EVE_b_GetEventHeader(track, e, index, &size, &kind) &&
           kind == 4;
}

bool TrackDisabled(uint32_t id)
{
    return id < 64 && (EVE_gaul_DisabledTracks[id >> 5] & (1u << (id & 31)));
}

// An object without extended data plays at normal speed.
float TimeFactor(const OBJ_tdst_GameObject* o)
{
    return (o && o->pst_Extended) ? o->pst_Extended->f_TimeFactor : 1.0f;
}

// Makes the driven object's present placement the reference for what follows. The local matrix is
// preferred when the object has a hierarchy, so the reference is then relative to its parent
// rather than to the world.
void TakeReference(OBJ_tdst_GameObject* driven)
{
    if (!driven)
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(driven);
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(driven))
        m = &h->st_LocalMatrix;
    EVE_SetObjectExtraMatrix(driven, m);
    EVE_gst_Context.pst_Reference = OBJ_pst_GetThirdMatrix(driven);
}

// Runs the event's node list on the driven object, or on the skeleton member that the track's
// gizmo selects. If that member does not exist the script is skipped rather than run on the whole
// object. The value the script leaves behind becomes the track's value.
void RunScript(EVE_tdst_Track* track, EVE_tdst_TrackState* state, const EVE_tdst_Event* e)
{
    if (e->uw_Flags & EVE_C_EventFlag_WaitFalse)
        PCApp_Assert(1, EVEPLAY_SOURCE, __LINE__, "0", "EVE_C_EventFlag_WaitFalse no longer supported", nullptr, 1);
    if (e->uw_Flags & EVE_C_EventFlag_WaitTrue)
        PCApp_Assert(1, EVEPLAY_SOURCE, __LINE__, "0", "EVE_C_EventFlag_WaitTrue no longer supported", nullptr, 1);
    if (EVE_gi_AnimScriptsOff && !(track->uw_Flags & EVE_C_TrackFlag_ScriptsAlways))
        return;
    if (e->ul_Data == 0 || EVE_b_IsCompact(e))
        return;
    OBJ_tdst_GameObject* o = EVE_gst_Context.pst_Driven;
    if (o && track->uw_Gizmo != EVE_C_NoBone)
        o = ANI_pst_GetSkeletonMember(o, track->uw_Gizmo);
    if (!o)
        return;

    // An event can fire while another script is running, so the interpreter's current and target
    // pointers and its stack offset are kept here and put back below. Any new early return must
    // stay above this point or it would leave them changed.
    AI_tdst_Function* function = AI_gpst_CurrentFunction;
    AI_tdst_Instance* instance = AI_gpst_CurrentInstance;
    AI_tdst_Instance* targetInstance = AI_gpst_TargetInstance;
    OBJ_tdst_GameObject* current = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    const uint32_t offset = AI_ul_ValueStackOffset();

    // The event's values sit 128 slots above whatever runs now.
    const uint32_t base = offset + 128 * AI_C_ValueSlotSize;
    AI_SetValueStackOffset(base);
    AI_gpst_CurrentFunction = nullptr;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = nullptr;
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
    // The nodes begin 4 bytes after the address held in ul_Data.
    AI_RunNodeList(reinterpret_cast<AI_tdst_Node*>(host::FromAddr32<uint8_t>(e->ul_Data) + 4));
    // The bottom slot's first word is what the event leaves in the track.
    if (AI_ul_ValueStackDepth() > base / AI_C_ValueSlotSize)
    {
        // Cutting the stack to one slot above the base makes the pop return the first value left,
        // even if the script left several.
        AI_SetValueStackOffset(base + AI_C_ValueSlotSize);
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        uint32_t w;
        std::memcpy(&w, r.p_Value.Get(), 4);
        // The result is popped either way, but a ring track's word must not be overwritten by it.
        if (!(track->uw_Flags & EVE_C_TrackFlag_Ring))
            state->ul_Value = w;
    }

    AI_SetValueStackOffset(offset);
    AI_gpst_CurrentFunction = function;
    AI_gpst_CurrentInstance = instance;
    AI_gpst_TargetInstance = targetInstance;
    AI_gpst_CurrentGameObject = current;
    AI_gpst_TargetGameObject = target;
}

// Tells whether a wrap must be reported to the caller instead of being done in the play loop: the
// track drives its own owner, the owner has animations, and the last event holds keys. The track
// needs at least one event, since the index of the last is the count minus one; EVE_PlayTrack
// turns empty tracks away first.
bool OwnerAnimatedLastKey(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state)
{
    const EVE_tdst_Context& c = EVE_gst_Context;
    if (c.pst_Driven != c.pst_Owner || !c.pst_Owner || !(c.pst_Owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims))
        return false;
    const EVE_tdst_Event* lastEvent = EVE_GetEvent(track, state, track->uw_NumEvents - 1u);
    return EVE_uw_EventType(lastEvent) == EVE_C_EventFlag_Keys;
}
} // namespace

// Gives the running script direct access to its track's value, or null when no track is playing.
// If that script also leaves a value on the stack, RunScript stores it afterwards and it replaces
// what was written here.
uint32_t* EVE_pul_CurrentTrackValue()
{
    const EVE_tdst_Context& c = EVE_gst_Context;
    // A ring track's word holds its ring.
    if (!c.pst_State || !c.pst_Track || (c.pst_Track->uw_Flags & EVE_C_TrackFlag_Ring))
        return nullptr;
    return &c.pst_State->ul_Value;
}

// Needs a list in the context, so it returns false under EVE_PlayTrackWithTime. On false the
// outputs are left untouched.
bool EVE_b_GetRunningEvent(uint16_t* frames, float* timeThisFrame)
{
    const EVE_tdst_Context& c = EVE_gst_Context;
    if (!c.pst_List || !c.pst_Event)
        return false;
    *frames = c.pst_Event->uw_NumFrames;
    *timeThisFrame = c.f_TimeInEvent;
    return true;
}

// Plays one track by EVE_gf_FrameTime, crossing as many events as the step covers. Returns 1 only
// when signalLoops is set and the track wraps on its owner's animation; the unused time is then in
// remainder and the caller decides how to go on. The caller must have filled the context first,
// because the actions work from it.
int32_t EVE_PlayTrack(EVE_tdst_Track* track, EVE_tdst_TrackState* state, bool signalLoops, float* remainder)
{
    EVE_tdst_Context& c = EVE_gst_Context;
    const float frame = EVE_gf_FrameTime;
    float dt = frame;
    if (remainder)
        *remainder = 0.0f;
    if (!track || !state || track->uw_NumEvents == 0 || !track->pst_AllEvents)
        return 0;
    const uint32_t count = track->uw_NumEvents;
    if (state->uw_CurrentEvent >= count)
        state->uw_CurrentEvent = static_cast<uint16_t>(count - 1);
    // The track's index in its list, used for the disable bits. Without list data it counts as
    // track 0.
    const uint32_t trackId = c.pst_Data ? static_cast<uint32_t>(track - c.pst_Data->pst_AllTracks.Get()) : 0;

    // A forward wrap reported with a return of 1 leaves the track parked at the end of its last
    // event. The next forward call starts it again from event 0 here; otherwise it would report
    // the same wrap again.
    if (signalLoops && dt > 0.0f && state->uw_CurrentEvent == count - 1 && (track->uw_Flags & EVE_C_TrackFlag_Loop) &&
        state->f_Time >= EVE_GetEvent(track, state, count - 1)->uw_NumFrames / 60.0f)
    {
        state->uw_CurrentEvent = 0;
        state->f_Time = 0.0f;
        state->uw_Flags &= ~EVE_C_StateFlag_Entered;
    }

    // Each pass of the loop enters at most one event; a go-to cycle with no
    // time ends after a bounded number of them.
    for (uint32_t guard = 0; guard < 4u * count + 64u; guard++)
    {
        const uint32_t index = state->uw_CurrentEvent;
        EVE_tdst_Event* e = EVE_GetEvent(track, state, index);
        c.pst_Event = e;
        const float end = e->uw_NumFrames / 60.0f;
        // Lengths are in sixtieths of a second, and only the part of the step that fits is spent
        // in this event. With 30 frames the end is 0.5 s: from 0.48 s a step of 0.033 s spends
        // 0.02 s here and carries 0.013 s to the next event.
        if (state->f_Time + dt > end)
        {
            c.f_TimeInEvent = end - state->f_Time;
            dt -= c.f_TimeInEvent;
            state->f_Time = end;
        }
        else if (state->f_Time + dt < 0.0f)
        {
            c.f_TimeInEvent = -state->f_Time;
            dt += state->f_Time;
            state->f_Time = 0.0f;
            // A rounding leftover must become exactly zero, because the key case and the loop exit
            // below compare with 0.0f.
            if (std::fabs(dt) < 1e-6f)
                dt = 0.0f;
        }
        else
        {
            c.f_TimeInEvent = dt;
            state->f_Time += dt;
            dt = 0.0f;
        }
        // Read before the flag is set further down, so that the actions can tell the first pass
        // over an event from later ones.
        const bool entered = state->uw_Flags & EVE_C_StateFlag_Entered;

        if ((e->uw_Flags & EVE_C_EventFlag_TakeReference) && !entered && c.pst_Data &&
            !(c.pst_Data->uw_Flags & EVE_C_ListFlag_NoReference) && frame >= 0.0f && EVE_gi_LocalKeys)
            TakeReference(c.pst_Driven);

        // A disabled track still advances through its events; only their actions are left out,
        // go-tos and jumps included.
        if ((!(e->uw_Flags & EVE_C_EventFlag_DoOnce) || !entered) && !TrackDisabled(trackId))
        {
            switch (EVE_uw_EventType(e))
            {
            case EVE_C_EventFlag_Script:
                if (!CVCRManager::IsRewinding())
                    RunScript(track, state, e);
                break;
            case EVE_C_EventFlag_Keys:
                // Key events that the step merely crosses are not applied, as a later one would
                // replace their pose. The last event is applied even with time left over, since
                // the track may stop or wrap there.
                if (dt == 0.0f || index == count - 1)
                    EVE_ApplyKeys(track, state, index, state->f_Time);
                break;
            case EVE_C_EventFlag_Snapshot:
                if (EVE_gi_RestoreStates)
                    EVE_RestoreSnapshot(e);
                break;
            case EVE_C_EventFlag_GoTo:
            {
                // Only the label bits are matched. A label that is not found makes the go-to
                // behave as a plain event with its own length.
                const int32_t n = EVE_FindEventOfType(track, state, e->uw_Flags & EVE_C_EventFlag_Label, nullptr);
                if (n >= 0)
                {
                    state->uw_CurrentEvent = static_cast<uint16_t>(n);
                    state->f_Time = 0.0f;
                    state->uw_Flags &= ~EVE_C_StateFlag_Entered;
                    // Gives back the time just spent, so the go-to itself takes none and the
                    // target receives the whole remaining step. The continue also skips the exit
                    // on zero time, so the target acts within this call.
                    dt += c.f_TimeInEvent;
                    continue;
                }
                break;
            }
            case EVE_C_EventFlag_JumpAll:
            {
                float start = 0.0f;
                if (EVE_FindEventOfType(track, state, e->uw_Flags & EVE_C_EventFlag_Label, &start) >= 0)
                {
                    // Every track of the list has now moved, this one included, so its old
                    // position is void: the rest of the step is dropped and EVE_PlayListTracks
                    // starts again from track 0.
                    EVE_SetCurrentListTime(start);
                    c.i_Restart = 1;
                    return 0;
                }
                break;
            }
            case EVE_C_EventFlag_Recorded:
                EVE_RestoreRecorded(track, state, e, index);
                break;
            default:
                break;
            }
        }
        if (!IsDeferredEntry(track, e, index))
            state->uw_Flags |= EVE_C_StateFlag_Entered;
        // While rewinding, a do-once event on which the step ends is left unentered, so it acts
        // again on the next call.
        if (CVCRManager::IsRewinding() && (e->uw_Flags & EVE_C_EventFlag_DoOnce) && std::fabs(dt) < 1e-6f)
            state->uw_Flags &= ~EVE_C_StateFlag_Entered;
        // The zero-frame test matters when the stored time lies past the event's end: at 0.6 s in
        // a 0.5 s event, clamping yields a dt of 0.1 s although no time passed, and that must not
        // move the track on.
        if (dt == 0.0f || frame == 0.0f)
            break;

        // Going backwards, the previous event is entered at its end. Event 0 wraps to the last
        // event on a looping track and holds at time 0 on any other.
        if (frame < 0.0f)
        {
            if (index == 0)
            {
                if (!(track->uw_Flags & EVE_C_TrackFlag_Loop))
                    break;
                if (signalLoops && OwnerAnimatedLastKey(track, state))
                {
                    if (remainder)
                        *remainder = dt;
                    return 1;
                }
                state->uw_CurrentEvent = static_cast<uint16_t>(count - 1);
            }
            else
                state->uw_CurrentEvent = static_cast<uint16_t>(index - 1);
            state->f_Time = EVE_GetEvent(track, state, state->uw_CurrentEvent)->uw_NumFrames / 60.0f;
            state->uw_Flags &= ~EVE_C_StateFlag_Entered;
            continue;
        }
        if (index + 1 < count)
        {
            state->uw_CurrentEvent = static_cast<uint16_t>(index + 1);
            state->f_Time = 0.0f;
            state->uw_Flags &= ~EVE_C_StateFlag_Entered;
            continue;
        }
        // Tested before the loop flag, so a track with both flags stops. The list player then
        // passes over it until Playing is set again.
        if (track->uw_Flags & EVE_C_TrackFlag_StopAtEnd)
        {
            state->uw_Flags &= ~EVE_C_StateFlag_Playing;
            break;
        }
        if (!(track->uw_Flags & EVE_C_TrackFlag_Loop))
            break; // neither loops nor stops: stays at its end
        if (signalLoops && OwnerAnimatedLastKey(track, state))
        {
            if (remainder)
                *remainder = dt;
            return 1;
        }
        state->uw_CurrentEvent = 0;
        state->f_Time = 0.0f;
        state->uw_Flags &= ~EVE_C_StateFlag_Entered;
    }
    if (remainder)
        *remainder = dt;
    return 0;
}

// Plays the list's tracks by the frame time scaled by the owner's time factor. Returns true when
// track 0 reported a loop, with the unused time in remainder; loops reported by other tracks are
// not passed on.
bool EVE_PlayListTracks(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracks* list, float* remainder)
{
    if (remainder)
        *remainder = 0.0f;
    EVE_tdst_ListTracksData* data = list ? list->pst_Data.Get() : nullptr;
    if (!data || !list->pst_States)
        return false;
    // A script run by an event may itself play a list, so the whole context is copied and restored
    // at the end for the outer call to continue with.
    const EVE_tdst_Context saved = EVE_gst_Context;
    const float frame = EVE_gf_FrameTime;
    const float factor = TimeFactor(owner);
    EVE_gf_FrameTime = frame * factor;
    EVE_tdst_Context& c = EVE_gst_Context;
    c.pst_Owner = owner;
    c.pst_List = list;
    c.pst_Data = data;
    bool looped = false;
    // A jump that comes back to itself within one frame would restart the
    // list for ever: a frame takes a bounded number of restarts.
    uint32_t restarts = 0;

    // Tracks and states are separate arrays with their own counts, and only indices present in
    // both are played: 5 tracks with 3 states play 3.
    const uint32_t count = data->uw_NumTracks < list->uw_NumStates ? data->uw_NumTracks : list->uw_NumStates;
    for (uint32_t i = 0; i < count; i++)
    {
        EVE_tdst_Track* track = &data->pst_AllTracks.Get()[i];
        EVE_tdst_TrackState* state = &list->pst_States.Get()[i];
        // Outside the event pass, tracks from the third on that begin with keys are skipped while
        // their owner is not displayed. Their time stands still meanwhile.
        if (!ENG_gi_InEventPass && i >= 2 && owner && track->uw_NumEvents && track->pst_AllEvents)
        {
            const bool displayed = (owner->ul_StatusFlags & OBJ_C_StatusFlag_Visible) &&
                                   !(owner->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
            if (!displayed && EVE_uw_EventType(EVE_GetEvent(track, state, 0)) == EVE_C_EventFlag_Keys)
            {
                ANI_ClearEventsPlayed(owner);
                continue;
            }
        }
        if (!(state->uw_Flags & EVE_C_StateFlag_Playing) || (state->uw_Flags & EVE_C_StateFlag_Held))
            continue;
        c.pst_Track = track;
        c.pst_State = state;
        c.pst_Driven = track->pst_GO ? track->pst_GO.Get() : owner;
        // A track without an object of its own keeps the reference already in the context.
        if (track->pst_GO)
            c.pst_Reference = OBJ_pst_GetThirdMatrix(track->pst_GO);
        c.i_Restart = 0;
        float left = 0.0f;
        // The play call must stay on the left of the test, or tracks other than the first would
        // never be played.
        if (EVE_PlayTrack(track, state, true, &left) && i == 0)
        {
            looped = true;
            // Converts back to unscaled time: 0.01 s left at a factor of 0.5 is 0.02 s of the
            // caller's time. A zero factor gives 0 to avoid the division.
            if (remainder)
                *remainder = factor != 0.0f ? left / factor : 0.0f;
        }
        if (ENG_gi_InEventPass && c.pst_Driven)
        {
            if (c.pst_Driven->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
                ANI_UpdateReferenceMatrices(c.pst_Driven, 3);
            if (OBJ_tdst_Base* b = c.pst_Driven->pst_Base; b && b->pst_Dyna)
                b->pst_Dyna->ul_Flags |= 0x800000;
        }
        if (c.i_Restart && restarts++ < MaxRestarts)
        {
            c.i_Restart = 0;
            // Wraps to 0 on the loop's increment, so all tracks play again from the jump's target
            // with the full step. After 16 restarts a further request is ignored and the pass goes
            // on to the next track.
            i = static_cast<uint32_t>(-1);
        }
    }
    EVE_gst_Context = saved;
    EVE_gf_FrameTime = frame;
    return looped;
}

// Plays one track outside any list. Here time is a signed step from the state's present position,
// not a position to go to, and no time factor is applied. The context has no list, so a jump event
// moves nothing and just ends the call. The track must not be null, as it is read before
// EVE_PlayTrack checks it.
void EVE_PlayTrackWithTime(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracksData* data, EVE_tdst_TrackState* state,
                           EVE_tdst_Track* track, float time)
{
    const EVE_tdst_Context saved = EVE_gst_Context;
    const float frame = EVE_gf_FrameTime;
    EVE_gf_FrameTime = time;
    EVE_gi_RecorderPlay = 1;
    EVE_tdst_Context& c = EVE_gst_Context;
    c = {};
    c.pst_Owner = owner;
    c.pst_Data = data;
    c.pst_Track = track;
    c.pst_State = state;
    c.pst_Driven = track->pst_GO ? track->pst_GO.Get() : owner;
    EVE_PlayTrack(track, state, false, nullptr);
    EVE_gi_RecorderPlay = 0;
    EVE_gst_Context = saved;
    EVE_gf_FrameTime = frame;
}

// Moves the tracks of the list being played to one common time, whether or not they are playing.
// Does nothing without a current list.
void EVE_SetCurrentListTime(float time)
{
    const EVE_tdst_Context& c = EVE_gst_Context;
    if (!c.pst_List || !c.pst_Data)
        return;
    const uint32_t count =
        c.pst_Data->uw_NumTracks < c.pst_List->uw_NumStates ? c.pst_Data->uw_NumTracks : c.pst_List->uw_NumStates;
    for (uint32_t i = 0; i < count; i++)
    {
        EVE_tdst_TrackState* s = &c.pst_List->pst_States.Get()[i];
        // Each track needs its own copy: the lookup takes the list time in and leaves the time
        // within the event found.
        float t = time;
        s->uw_CurrentEvent = static_cast<uint16_t>(EVE_TimeToEventIndex(&c.pst_Data->pst_AllTracks.Get()[i], s, &t));
        s->f_Time = t;
        // Makes the event count as new, so its do-once action can run after the move.
        s->uw_Flags &= ~EVE_C_StateFlag_Entered;
    }
}

// Plays the events of the world's objects for one frame, using the clock's frame time and putting
// the previous one back at the end.
void EVE_MainCall(WOR_tdst_World* world)
{
    const TAB_tdst_Table& table = world->st_EventsTable;
    const float frame = EVE_gf_FrameTime;
    EVE_gf_FrameTime = g_PCClock.m_f_FrameSeconds;
    for (uint32_t i = 0;; i++)
    {
        // Scripts run by events may grow the table: it is read again each time.
        const auto* pairs = reinterpret_cast<const TAB_tdst_PairElem*>(table.p_Table.Get());
        // Free slots can lie between used ones, so the scan covers both counts and skips the empty
        // entries.
        if (!pairs || i >= table.ul_NbElems + table.ul_NbFree)
            break;
        if (TAB_IsFreeOrEmpty(pairs[i].ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(pairs[i].ul_Ptr);
        OBJ_tdst_Extended* e = o->pst_Extended;
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Present) || !e || !e->pst_Events ||
            (o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated))
            continue;
        // Objects with this flag get no event playback while their display level is 0.
        if ((e->uw_FlagsB & FlagB_NeedsDisplay) && o->uc_DisplayLevel == 0)
            continue;
        EVE_tdst_Context& c = EVE_gst_Context;
        // Cleared for each object so that nothing from the previous one, such as its reference
        // matrix, carries over.
        c = {};
        c.pst_Reference = OBJ_pst_GetThirdMatrix(o);
        EVE_PlayListTracks(o, e->pst_Events, nullptr);
    }
    EVE_gst_Context = {};
    EVE_gf_FrameTime = frame;
}
