// The plays: the list of running plays, how each kind of event is launched,
// how plays stop, pause and resume, and the per-frame synchronisation that
// hands every play's parameters to its voice.
#include <cstdio>
#include <new>

#include "snd3d_p.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Turns events into plays and keeps them going. LaunchEvent makes a leaf with a voice, a switch or
// a StopNGo play that holds its current choice in pSubPlay, or acts at once and leaves no play.
// SND_fn_lPlayEvent gives the top play an id and puts it in the list; nested plays stay out of it.
// SND_fn_vSynchroSound then walks the list, refreshes 3D parameters, applies fades and pauses, and
// frees what has ended. The helpers expect the engine lock to be held, and loops that may free
// plays keep their next play in a Walk.
struct PlayList
{
    SndPlay* pHead = nullptr;
    SndPlay* pTail = nullptr;
    uint32_t ulCount = 0;
};
PlayList g_stPlays;
uint32_t g_ulNextId = 1;
bool g_bInSynchro = false;

// A walk over the list that may free plays on the way: freeing a play moves
// every open walk that was about to visit it.
struct Cursor
{
    SndPlay* pNext = nullptr;
    // Open walks form a stack, so that Unlink can correct an outer walk as well as the innermost
    // one.
    Cursor* pOuter = nullptr;
};
Cursor* g_pCursors = nullptr;

// Registers its cursor for as long as it lives. It has to be a local variable, since walks must
// close in the reverse order of opening, and it cannot be copied because g_pCursors holds the
// cursor's address.
struct Walk
{
    Cursor stCursor;
    Walk()
    {
        stCursor.pOuter = g_pCursors;
        g_pCursors = &stCursor;
    }
    ~Walk() { g_pCursors = stCursor.pOuter; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
};


SoundPlayId NewId()
{
    // Counts 1, 2 and so on up to 0xFFFFFFFE, then starts at 1 again.
    const uint32_t id = g_ulNextId;
    // -1 and 0 mean "no play" and "failed": they are never handed out.
    g_ulNextId = id == 0xFFFFFFFEu ? 1u : id + 1u;
    return SoundPlayId(id);
}

const uint32_t* Words(const SndEvent* event)
{
    return event->aulWord;
}

SndEvent* EventAt(uint32_t word)
{
    return RecordAtWord<SndEvent>(word);
}

// An unknown type uses the callbacks of type 0, so that type must have been registered.
const SND_tdstObjectTypeCallbacks& CallbacksOf(int32_t objectType)
{
    SndObjectType* type = GetObjectType(objectType);
    return (type ? type : GetObjectType(0))->stCallbacks;
}

// The play comes back outside the list, with id -1 and no voice. Until it is inserted or hung
// under another play, the caller has to free it on failure.
SndPlay* NewPlay(uint32_t kind, SndEvent* event, int32_t extraId, SndObject object, int32_t objectType)
{
    // Nested plays are not in the list and so do not count towards this limit.
    if (g_stPlays.ulCount >= SND_C_MaxPlays)
    {
        SND_fn_vDisplayError(21, "Cannot create play, too many plays are running.");
        return nullptr;
    }
    void* memory = nullptr;
    try
    {
        memory = SND_fn_pvMallocSnd_Real(sizeof(SndPlay), 0);
    }
    catch (...)
    {
        memory = nullptr;
    }
    if (!memory)
    {
        SND_fn_vDisplayError(10, "Cannot create play, out of memory.");
        return nullptr;
    }
    // Built in place because the memory comes from the sound heap; FreePlay calls the destructor
    // by hand to match.
    SndPlay* play = new (memory) SndPlay{};
    play->ulObjectValid = 1;
    play->pEvent = event;
    play->lExtraId = extraId;
    play->ulObject = object;
    play->lObjectType = objectType;
    play->lId = -1;
    play->ulKind = kind;
    play->lInstance = -1;
    play->hResourcePlay = SND_C_NoResourcePlay;
    play->rPitch = SND_C_RealOne;
    return play;
}

void Unlink(SndPlay* play)
{
    // Nested plays and plays not yet inserted pass through here too, when FreePlay is called on
    // them.
    if (!play->ulInList)
        return;
    // Has to come before pNext is cleared: a walk about to visit this play is sent on to the one
    // after it.
    for (Cursor* c = g_pCursors; c; c = c->pOuter)
        if (c->pNext == play)
            c->pNext = play->pNext;
    (play->pPrevious ? play->pPrevious->pNext : g_stPlays.pHead) = play->pNext;
    (play->pNext ? play->pNext->pPrevious : g_stPlays.pTail) = play->pPrevious;
    play->pNext = play->pPrevious = nullptr;
    play->ulInList = 0;
    --g_stPlays.ulCount;
}

// Plays of one object stay side by side, so that the synchronisation
// computes each object's 3D parameters once.
void Insert(SndPlay* play)
{
    // With no other play of the object, the new one goes to the end.
    SndPlay* after = g_stPlays.pTail;
    for (SndPlay* p = g_stPlays.pHead; p; p = p->pNext)
        if (p->ulObject == play->ulObject && p->lObjectType == play->lObjectType)
        {
            // The new play goes right behind the first match: A1 B1 becomes A1 A2 B1, and a third
            // play of A gives A1 A3 A2 B1.
            after = p;
            break;
        }
    play->pPrevious = after;
    play->pNext = after ? after->pNext : nullptr;
    (play->pNext ? play->pNext->pPrevious : g_stPlays.pTail) = play;
    (after ? after->pNext : g_stPlays.pHead) = play;
    play->ulInList = 1;
    ++g_stPlays.ulCount;
}

// Frees the play with everything under it: voice, timers, sub-play and the plays a StopNGo is
// waiting for. Null is accepted, which lets callers pass on an empty sub-play or a failed lookup.
void FreePlay(SndPlay* play)
{
    if (!play)
        return;
    // Taken out first, so that FindPlay and open walks no longer meet the play while the rest is
    // being freed.
    Unlink(play);
    if (play->ulKind == SND_C_PlayLeaf && play->hResourcePlay != SND_C_NoResourcePlay)
        StopPlay(play->hResourcePlay);
    play->hResourcePlay = SND_C_NoResourcePlay;
    CancelTimedFade(&play->stFadeIn);
    CancelTimedFade(&play->stFadeOut);
    CancelTimedFade(&play->stPauseFade);
    SndPlay* sub = play->pSubPlay;
    play->pSubPlay = nullptr;
    FreePlay(sub);
    SoundPlayId* collected = play->plCollected;
    const uint32_t count = play->ulCollectedCount;
    play->plCollected = nullptr;
    play->ulCollectedCount = 0;
    // The list holds ids and not pointers, because a collected play may have ended by itself;
    // FindPlay then gives null and nothing happens.
    for (uint32_t i = 0; i < count; ++i)
        FreePlay(FindPlay(collected[i]));
    SND_fn_vFreeSnd(collected);
    play->~SndPlay();
    SND_fn_vFreeSnd(play);
}

// Whether a stop of the object or event fades the play; otherwise it only
// lets go of the object and plays to its end.
bool StopsOnRequest(SndPlay* play)
{
    SndPlay* leaf = LeafOfPlay(play);
    // Word 13 of the leaf's event decides. A play without a leaf, such as a StopNGo still waiting,
    // counts as stopping on request.
    return leaf ? Words(leaf->pEvent)[13] != 0 : true;
}

void StopWithFade(SndPlay* play, SndReal fade, uint32_t shape)
{
    // Resolved before the test below, since the default marker is not a length. The project's
    // shape replaces the given one as well.
    if (fade == SND_C_DefaultTime)
        GetFadeSetting(SND_C_FadeDefaultStop, &fade, &shape);
    // Without a fade length, or without a leaf to fade, the play is freed here and the caller's
    // pointer is dead.
    SndPlay* leaf = fade > 0 ? LeafOfPlay(play) : nullptr;
    if (!leaf)
    {
        FreePlay(play);
        return;
    }
    // UpdateLeaf adds this fade to the volume and reports the end when it is over, upon which the
    // synchronisation frees the whole play.
    SndTimedFade* out = &leaf->stFadeOut;
    if (!TimedFadeRuns(out))
        StartTimedFade(out, fade, shape);
    else
    {
        // A shorter fade ends sooner; a longer one leaves the end where it is.
        const SndReal t = TimedFadeElapsed(out);
        // With 4 s in all and 1 s elapsed, 3 s remain: a new fade of 2 s sets the duration to 3 s,
        // while one of 5 s leaves it at 4 s.
        if (int64_t(out->rDuration) - t > fade)
            out->rDuration = SndReal(int64_t(t) + fade > INT32_MAX ? INT32_MAX : t + fade);
        out->ulShape = shape;
    }
}

// kByEvent compares the event of the top play only, not those nested under it.
enum StopBy
{
    kByObject,
    kByEvent,
};

void StopMatching(SndObject object, int32_t objectType, const SndEvent* event, StopBy by, SndReal fade,
                  uint32_t shape)
{
    // Stopping one play can free others through its collected list, so a plain saved pointer would
    // not do.
    Walk walk;
    for (SndPlay* p = g_stPlays.pHead; p; p = walk.stCursor.pNext)
    {
        walk.stCursor.pNext = p->pNext;
        if (p->ulObject != object || p->lObjectType != objectType || (by == kByEvent && p->pEvent != event))
            continue;
        if (StopsOnRequest(p))
            StopWithFade(p, fade, shape);
        else if (p->lPauseCount > 0)
        {
            // A paused play would not reach its end by itself, so it is stopped here and not
            // merely released.
            if (by == kByObject)
                FreePlay(p);
            else
                StopWithFade(p, fade, shape);
        }
        else
        {
            // The released play ignores later pauses and resumes, and the synchronisation no
            // longer follows its object.
            p->ulStopped = 1;
            p->ulObjectValid = 0;
        }
    }
}

// Pauses are counted, so two pauses need two resumes. Only the first one, or one that cuts into a
// resume fade, touches the voice.
void PauseOne(SndPlay* play)
{
    if (play->ulStopped)
        return;
    ++play->lPauseCount;
    if (play->lPauseCount == 1 || play->ulPauseFadeState)
    {
        CancelTimedFade(&play->stPauseFade);
        play->ulPauseFadeState = 0;
        SndPlay* leaf = LeafOfPlay(play);
        if (leaf && leaf->hResourcePlay != SND_C_NoResourcePlay)
            PausePlay(leaf->hResourcePlay);
    }
}

void ResumeOne(SndPlay* play, SndReal fade, uint32_t shape)
{
    if (play->ulStopped || play->lPauseCount <= 0)
        return;
    if (--play->lPauseCount > 0)
        return;
    if (TimedFadeRuns(&play->stPauseFade))
    {
        CancelTimedFade(&play->stPauseFade);
        play->ulPauseFadeState = 0;
        return;
    }
    // The voice is not resumed here. UpdateLeaf first hands it the current parameters and then
    // resumes it, so it does not start again with those from before the pause.
    play->ulResumePending = 1;
    if (fade > 0)
    {
        play->ulPauseFadeState = 1;
        StartTimedFade(&play->stPauseFade, fade, shape);
    }
}

enum class Match
{
    kAll,
    kObject,
    kGroup,
    kOtherGroups,
};

// Common path of the group, object and global calls: it checks the engine, takes the lock and
// walks the list. The action may free the play it is given.
template <class Action> void ForMatching(Match match, SndObject object, int32_t objectType, Action action)
{
    if (!SND_fn_bIsSound3DInitialised())
        return;
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return;
    Walk walk;
    for (SndPlay* p = g_stPlays.pHead; p; p = walk.stCursor.pNext)
    {
        walk.stCursor.pNext = p->pNext;
        const bool sameType = p->lObjectType == objectType;
        const bool hit = match == Match::kAll || (match == Match::kGroup && sameType) ||
                         (match == Match::kOtherGroups && !sameType) ||
                         (match == Match::kObject && sameType && p->ulObject == object);
        if (hit)
            action(p);
    }
}

// Declared ahead because the switch and StopNGo launchers come back to it for their nested events.
bool LaunchEvent(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, SndReal fade,
                 uint32_t fadeShape, const SndPar* par, SndPlay** out, int depth);

SndEvent* ChooseSwitchEvent(const SndEvent* event, int32_t value)
{
    const uint32_t* w = Words(event);
    uint32_t count = 0;
    const uint32_t* table = SwitchEntries(event, &count);
    // The table holds pairs of an event's editor id and the value that selects it: entry 1 uses
    // words 2 and 3.
    for (uint32_t i = 0; table && i < count; ++i)
        if (int32_t(table[2 * i + 1]) == value)
        {
            SndEvent* chosen = SND_fn_pEventOf(SND_fn_hGetSoundEventHandleFromEditorId(table[2 * i]));
            if (chosen)
                return chosen;
            // Only the first entry with the value counts. If its event cannot be found, the
            // default event in word 4 is used.
            break;
        }
    return EventAt(w[4]);
}

// Starts a voice for a resource and gives back the play that drives it. Once the play exists, a
// failure frees it again, and out is written only on success.
bool LaunchLeaf(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, SndReal fade,
                uint32_t fadeShape, const SndPar* par, SndPlay** out)
{
    const uint32_t* w = Words(event);
    const uint32_t kind = w[1];
    SndResRecord* resource = RecordAtWord<SndResRecord>(w[2]);
    if (!resource)
        return false;
    SndPlay* play = NewPlay(SND_C_PlayLeaf, event, extraId, object, objectType);
    if (!play)
        return false;
    play->pResource = resource;

    SndReal fadeIn = fade;
    uint32_t shape = fadeShape;
    // A fade passed by the caller wins. Otherwise the event's own is taken, from words 5 and 6 for
    // kind 1 and from words 10 and 11 for the other kinds.
    if (fade <= 0)
    {
        fadeIn = SndReal(kind == 1 ? w[5] : w[10]);
        shape = fadeIn == 0 ? 0 : (kind == 1 ? w[6] : w[11]);
    }
    if (fadeIn == SND_C_DefaultTime)
        GetFadeSetting(SND_C_FadeDefaultIn, &fadeIn, &shape);

    // Kind 9 has no pitch spread and stays at 1.0.
    const SndReal spread = kind == 1 ? SndReal(w[3]) : (kind >= 5 && kind <= 7) ? SndReal(w[5]) : 0;
    if (spread != 0)
    {
        const SndReal r = RandomUpTo(SND_C_RealOne);
        // Spreads the pitch evenly around 1.0. With a spread of 6554 (about 0.1), a random value
        // of 0 gives 58982 and one of 65536 gives 72090. The 64-bit sum keeps large spreads from
        // overflowing on the way.
        play->rPitch = SndReal(int64_t(SND_C_RealOne) + int64_t(SND_fn_rMulRealRealSnd(r, spread)) * 2 - spread);
    }
    play->lInstance = NewInstanceNumber(event, object, objectType);

    // Parameters come ready-made when a running switch or StopNGo launches its next event during a
    // synchronisation.
    if (par)
        play->stBasePar = *par;
    else
        ComputeSndPar(extraId, object, objectType, &play->stBasePar);
    // Composed in a copy, so that stBasePar stays the plain base which later updates compose from
    // again.
    SndPar composed = play->stBasePar;
    ComposePlayPar(play, &composed);
    if (fadeIn > 0)
    {
        StartTimedFade(&play->stFadeIn, fadeIn, shape);
        // The voice starts at the floor, otherwise it would be heard at full volume until the
        // first synchronisation applies the curve.
        composed.rVolume = SND_C_VolumeFloor;
    }
    play->hResourcePlay = PlayResource(resource, play->lInstance, &composed, int32_t(w[12]),
                                       const_cast<SndMultiLayerTable*>(SND_fn_pGetMultiLayerTable()));
    if (play->hResourcePlay == SND_C_NoResourcePlay)
    {
        FreePlay(play);
        return false;
    }
    // The fade starts with the sound, not with the request.
    if (TimedFadeRuns(&play->stFadeIn) && GetPlayPosition(play->hResourcePlay) == 0)
    {
        // UpdateLeaf lets the timer run again once the voice has moved.
        SND_fn_vPauseTimer(play->stFadeIn.hTimer);
        play->ulWaitingForVoice = 1;
    }
    *out = play;
    return true;
}

bool LaunchSwitch(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, SndReal fade,
                  uint32_t fadeShape, const SndPar* par, SndPlay** out, int depth)
{
    const int32_t value = CallbacksOf(objectType).pfnParameter(object, int32_t(Words(event)[3]));
    SndEvent* chosen = ChooseSwitchEvent(event, value);
    // No event for this value counts as success: true comes back with no play.
    if (!chosen)
        return true;
    SndPlay* play = NewPlay(SND_C_PlaySwitch, event, extraId, object, objectType);
    if (!play)
        return false;
    // Kept so that UpdateSwitch can tell when the value has changed.
    play->lInstance = value;
    SndPlay* sub = nullptr;
    // The depth grows with each nested event, which is what ends a circle of events in
    // LaunchEvent.
    if (!LaunchEvent(chosen, extraId, object, objectType, fade, fadeShape, par, &sub, depth + 1))
    {
        FreePlay(play);
        return false;
    }
    if (!sub)
    {
        // The chosen event acted at once and left nothing to follow.
        FreePlay(play);
        return true;
    }
    play->pSubPlay = sub;
    *out = play;
    return true;
}

// Stops one event, or all plays of the object, and launches another event, either now or when one
// of the stopped plays has gone.
bool LaunchStopNGo(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, SndReal fade,
                   uint32_t fadeShape, const SndPar* par, SndPlay** out, int depth)
{
    const uint32_t* w = Words(event);
    SndEvent* stopped = EventAt(w[2]);
    const SndReal stopFade = SndReal(w[4]);
    bool goNow;
    // A stop without a fade leaves nothing to wait for. The default marker has to be looked up
    // first, as the project's time may itself be 0.
    if (stopFade == 0)
        goNow = true;
    else if (stopFade == SND_C_DefaultTime)
    {
        SndReal time = 0;
        GetFadeSetting(SND_C_FadeDefaultStop, &time, nullptr);
        goNow = time == 0;
    }
    else
    {
        goNow = w[6] != 0;
        // When a single event is targeted and its word 13 is 0, stopping only releases its plays,
        // and waiting could last for the rest of the sound.
        if (!goNow && w[7] == 0)
            goNow = stopped && Words(stopped)[13] == 0;
    }
    // Made before anything is stopped, so that a failure here leaves the running plays alone.
    SndPlay* play = NewPlay(SND_C_PlayStopNGo, event, extraId, object, objectType);
    if (!play)
        return false;

    const bool everyPlay = w[7] != 0;
    uint32_t count = 0;
    // Counts first to size the list, with the same test as the second loop that fills it. The new
    // play is not in the list yet and cannot collect itself.
    for (SndPlay* p = g_stPlays.pHead; p; p = p->pNext)
        if (p->ulObject == object && p->lObjectType == objectType && (everyPlay || p->pEvent == stopped))
            ++count;
    if (count)
    {
        try
        {
            play->plCollected = static_cast<SoundPlayId*>(SND_fn_pvMallocSnd_Real(count * sizeof(SoundPlayId), 0));
        }
        catch (...)
        {
            play->plCollected = nullptr;
        }
        // Without the list the count stays 0, and the test further down launches the next event at
        // once.
        if (!play->plCollected)
            SND_fn_vDisplayError(10, "Cannot launch StopNGo event correctly, out of memory.");
        else
            for (SndPlay* p = g_stPlays.pHead; p; p = p->pNext)
                if (p->ulObject == object && p->lObjectType == objectType && (everyPlay || p->pEvent == stopped))
                    play->plCollected[play->ulCollectedCount++] = p->lId;
    }
    // A fade passed by the caller replaces the event's own. The ids have to be collected before
    // this, because stopping may free the plays.
    if (fade > 0)
        StopMatching(object, objectType, stopped, everyPlay ? kByObject : kByEvent, fade, fadeShape);
    else
        StopMatching(object, objectType, stopped, everyPlay ? kByObject : kByEvent, stopFade, w[5]);

    if (goNow || play->ulCollectedCount == 0)
    {
        SndPlay* sub = nullptr;
        // Given no fade, so the next event uses its own fade-in.
        if (!LaunchEvent(EventAt(w[3]), extraId, object, objectType, 0, 0, par, &sub, depth + 1))
        {
            FreePlay(play);
            return false;
        }
        play->pSubPlay = sub;
    }
    *out = play;
    return true;
}

void ChangeVolume(const SndEvent* event, SndObject object, int32_t objectType)
{
    const uint32_t* w = Words(event);
    SndReal time = SndReal(w[4]);
    uint32_t shape = w[5];
    // Any other value in word 6 names a multi-track channel; the change then goes there, and
    // object types and overrides stay untouched.
    if (w[6] != 0xFFFFFFFFu)
    {
        SetMultiTrackChannelParam(w[3], uint32_t(time), shape, w[6], w[7]);
        return;
    }
    if (time == SND_C_DefaultTime)
        GetFadeSetting(SND_C_FadeDefaultVolume, &time, &shape);
    // Word 2 chooses between the level of the whole type and the volume of this object alone.
    if (w[2] != 0)
        SND_fn_vFadeObjectTypeLevel(objectType, SndReal(w[3]), time, shape);
    else
        SND_fn_vFadeObjectVolume(objectType, object, SndReal(w[3]), time, shape);
}

// Picks the launcher by the kind in word 1. False means failure; true with a null out means the
// event did its work at once and there is nothing to follow.
bool LaunchEvent(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, SndReal fade,
                 uint32_t fadeShape, const SndPar* par, SndPlay** out, int depth)
{
    *out = nullptr;
    if (!event)
        return false;
    const uint32_t* w = Words(event);
    char text[128];
    if (w[18] == 0)
    {
        std::snprintf(text, sizeof(text), "Sound3D cannot play event 0x%x; event is not loaded.", w[0]);
        SND_fn_vDisplayError(8, text);
        return false;
    }
    // Switch and StopNGo events can name each other, so the nesting is bounded here.
    if (depth > SND_C_MaxEventDepth)
    {
        std::snprintf(text, sizeof(text), "Cannot launch event 0x%x; its events lead back to themselves.", w[0]);
        SND_fn_vDisplayError(8, text);
        return false;
    }
    switch (w[1])
    {
    case 1:
    case 5:
    case 6:
    case 7:
    case 9:
        return LaunchLeaf(event, extraId, object, objectType, fade, fadeShape, par, out);
    case 2:
        StopMatching(object, objectType, EventAt(w[2]), kByEvent, SndReal(w[3]), w[4]);
        return true;
    case 3:
        StopMatching(object, objectType, nullptr, kByObject, SndReal(w[2]), w[3]);
        return true;
    case 4:
        return LaunchStopNGo(event, extraId, object, objectType, fade, fadeShape, par, out, depth);
    case 8:
        SetReverbTool(int32_t(w[2]));
        return true;
    case 10:
        ChangeVolume(event, object, objectType);
        // Running plays get the new volume now, not at the next frame. Inside a running
        // synchronisation the call reports itself and returns.
        SND_fn_vSynchroSound();
        return true;
    case 11:
        return LaunchSwitch(event, extraId, object, objectType, fade, fadeShape, par, out, depth);
    default:
        SND_fn_vDisplayError(8, "Invalid sound event type.");
        return false;
    }
}

bool UpdateTree(SndPlay* play, SndPlay* top, const SndPar* par);

// Adds one fade's curve to the volume; false once the fade has ended.
bool AddFade(const SndTimedFade* fade, bool falling, int64_t* volume)
{
    const SndReal t = TimedFadeElapsed(fade);
    if (t >= fade->rDuration)
        return false;
    // A falling fade reads the same curve backwards: after 0.5 s of 2 s a rising one is at 0.25
    // and a falling one at 0.75.
    const SndReal x = SND_fn_rDivRealRealSnd(falling ? fade->rDuration - t : t, fade->rDuration);
    *volume = FloorVolume(*volume + GetFadeCurveValue(x, fade->ulShape));
    return true;
}

// Adds the running fades to the leaf's volume and hands the result to the voice. False tells the
// caller to free the play: the fade-out is over or the voice took no update. A null par keeps the
// stored base parameters.
bool UpdateLeaf(SndPlay* leaf, SndPlay* top, const SndPar* par)
{
    if (par)
        leaf->stBasePar = *par;
    SndPar composed = leaf->stBasePar;
    ComposePlayPar(leaf, &composed);
    int64_t volume = composed.rVolume;
    if (TimedFadeRuns(&leaf->stFadeOut) && !AddFade(&leaf->stFadeOut, true, &volume))
        return false;
    if (TimedFadeRuns(&leaf->stFadeIn))
    {
        if (leaf->ulWaitingForVoice)
        {
            // An unknown position also starts the fade; otherwise it could wait forever at the
            // floor.
            const SndReal position = GetPlayPosition(leaf->hResourcePlay);
            if (position > 0 || position == SND_C_UnknownTime)
            {
                SND_fn_vResumeTimer(leaf->stFadeIn.hTimer);
                leaf->ulWaitingForVoice = 0;
            }
        }
        if (!AddFade(&leaf->stFadeIn, false, &volume))
            CancelTimedFade(&leaf->stFadeIn);
    }
    // Pauses are counted on the top play, so their fade is kept there and not on the leaf.
    if (top->ulPauseFadeState == 1 && !AddFade(&top->stPauseFade, false, &volume))
    {
        CancelTimedFade(&top->stPauseFade);
        top->ulPauseFadeState = 0;
    }
    composed.rVolume = SndReal(volume);
    // A paused voice gets no updates, unless it is fading back in.
    if (top->lPauseCount < 1 || top->ulPauseFadeState)
    {
        if (!UpdatePlay(leaf->hResourcePlay, &composed,
                        const_cast<SndMultiLayerTable*>(SND_fn_pGetMultiLayerTable())))
            return false;
        // Comes after UpdatePlay, so the voice resumes with fresh parameters.
        if (top->ulResumePending)
        {
            ResumePlay(leaf->hResourcePlay);
            top->ulResumePending = 0;
        }
    }
    return true;
}

bool UpdateSwitch(SndPlay* play, SndPlay* top, const SndPar* par)
{
    const uint32_t* w = Words(play->pEvent);
    // With word 2 at 0 the switch keeps the event it chose at launch.
    if (w[2] != 0)
    {
        const int32_t value = CallbacksOf(play->lObjectType).pfnParameter(play->ulObject, int32_t(w[3]));
        // A changed value cuts the old sub-play off without a fade. The missing sub-play is tested
        // too, because a switch that changed while paused has none and must choose again.
        if (value != play->lInstance || !play->pSubPlay)
        {
            SndPlay* old = play->pSubPlay;
            play->pSubPlay = nullptr;
            FreePlay(old);
            if (top->lPauseCount > 0 && !top->ulPauseFadeState)
                return true; // chosen again once resumed
            SndEvent* chosen = ChooseSwitchEvent(play->pEvent, value);
            SndPlay* sub = nullptr;
            // An event that fails or leaves no play ends the switch as well.
            if (!chosen ||
                !LaunchEvent(chosen, play->lExtraId, play->ulObject, play->lObjectType, 0, 0, par, &sub, 1) ||
                !sub)
                return false;
            play->pSubPlay = sub;
            play->lInstance = value;
            return true;
        }
    }
    return play->pSubPlay && UpdateTree(play->pSubPlay, top, par);
}

// Once the next event has been launched, this only passes updates on to it.
bool UpdateStopNGo(SndPlay* play, SndPlay* top, const SndPar* par)
{
    if (play->pSubPlay)
        return UpdateTree(play->pSubPlay, top, par);
    if (top->lPauseCount > 0)
        return true;
    bool oneGone = play->ulCollectedCount == 0;
    // One collected play that has gone is enough; the others need not have ended.
    for (uint32_t i = 0; !oneGone && i < play->ulCollectedCount; ++i)
        oneGone = !FindPlay(play->plCollected[i]);
    if (!oneGone)
        return true;
    // Dropped so that FreePlay will not cut off collected plays that are still fading out when
    // this play ends.
    SND_fn_vFreeSnd(play->plCollected);
    play->plCollected = nullptr;
    play->ulCollectedCount = 0;
    SndPlay* sub = nullptr;
    if (!LaunchEvent(EventAt(Words(play->pEvent)[3]), play->lExtraId, play->ulObject, play->lObjectType, 0, 0, par,
                     &sub, 1) ||
        !sub)
        return false;
    play->pSubPlay = sub;
    return true;
}

// The top play is handed down unchanged, since the pause count and pause fade live there.
bool UpdateTree(SndPlay* play, SndPlay* top, const SndPar* par)
{
    switch (play->ulKind)
    {
    case SND_C_PlayLeaf:
        return UpdateLeaf(play, top, par);
    case SND_C_PlaySwitch:
        return UpdateSwitch(play, top, par);
    default:
        return UpdateStopNGo(play, top, par);
    }
}

// Fades and a pending resume move on even for a play whose 3D parameters
// stay as they were at its start.
bool HasTimedWork(SndPlay* play)
{
    SndPlay* leaf = LeafOfPlay(play);
    return play->ulPauseFadeState || play->ulResumePending ||
           (leaf && (TimedFadeRuns(&leaf->stFadeOut) || TimedFadeRuns(&leaf->stFadeIn)));
}

// Looks through the whole chain, so a switch is found by the event it has chosen as well as by its
// own.
bool UsesEvent(SndPlay* play, SoundEventHandle event)
{
    for (int depth = 0; play && depth <= SND_C_MaxEventDepth; ++depth, play = play->pSubPlay)
        if (SND_fn_hHandleOf(play->pEvent) == event)
            return true;
    return false;
}
} // namespace

// The play handed back has no id and is not in the list; giving it both is left to the caller.
int32_t SND_fn_bLaunchEvent(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, float fade,
                            uint32_t fadeShape, const SndPar* par, SndPlay** out)
{
    return LaunchEvent(event, extraId, object, objectType, SND_fn_rFloatToReal(fade), fadeShape, par, out, 0) ? 1 : 0;
}

// Only forgets the plays; FreeAllPlays is what releases them.
void InitPlayList()
{
    g_stPlays = PlayList{};
}

void FreeAllPlays()
{
    // Starts from the head each time, because freeing one play may free others with it.
    while (g_stPlays.pHead)
        FreePlay(g_stPlays.pHead);
}

SndPlay* GetFirstPlay()
{
    return g_stPlays.pHead;
}

uint32_t GetPlayCount()
{
    return g_stPlays.ulCount;
}

// Null when no voice has been launched yet, as in a StopNGo that is still waiting.
SndPlay* LeafOfPlay(SndPlay* play)
{
    for (int depth = 0; play && depth <= SND_C_MaxEventDepth; ++depth, play = play->pSubPlay)
        if (play->ulKind == SND_C_PlayLeaf)
            return play;
    return nullptr;
}

// Searches top plays only; nested plays keep the id -1, which is refused here.
SndPlay* FindPlay(SoundPlayId id)
{
    if (id == -1)
        return nullptr;
    for (SndPlay* p = g_stPlays.pHead; p; p = p->pNext)
        if (p->lId == id)
            return p;
    return nullptr;
}

// NewId hands this value out next without checking it, so it must not be 0 or -1.
void SetNextPlayId(SoundPlayId id)
{
    g_ulNextId = uint32_t(id);
}

SoundPlayId SND_fn_lPlaySoundEvent(SndObject object, int32_t objectType, SoundEventHandle event, int32_t option)
{
    return SND_fn_lPlayEvent(-1, object, objectType, event, option);
}

SoundPlayId SND_fn_lPlaySoundEventEx(int32_t extraId, SndObject object, int32_t objectType, SoundEventHandle event,
                                     int32_t option)
{
    return SND_fn_lPlayEvent(extraId, object, objectType, event, option);
}

// The option changes nothing in how an event plays.
SoundPlayId SND_fn_lPlayEvent(int32_t extraId, SndObject object, int32_t objectType, SoundEventHandle event, int32_t)
{
    if (!SND_fn_bIsSound3DInitialised() || event == 0)
        return -1;
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return -1;
    SndEvent* record = SND_fn_pEventOf(event);
    // The result is -1 if the event is not loaded, 0 if launching failed, and otherwise a new id,
    // even when the event acted at once and left no play.
    SoundPlayId result;
    SndPlay* play = nullptr;
    if (record->aulWord[18] == 0)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Sound3D cannot play event 0x%x; event is not loaded.", record->aulWord[0]);
        SND_fn_vDisplayError(8, text);
        result = -1;
    }
    else if (!SND_fn_bLaunchEvent(record, extraId, object, objectType, 0.0f, 0, nullptr, &play))
        result = 0;
    else
    {
        result = NewId();
        if (play)
        {
            play->lId = result;
            Insert(play);
        }
    }
    // Noted whatever the result, so the last event is the last one asked for and may not have been
    // heard.
    if (SndObjectType* type = GetObjectType(objectType))
        type->hLastEvent = event;
    return result;
}

void SND_fn_vStopPlay(SoundPlayId id)
{
    SND_fn_vStopPlayWithFade(id, 0.0f, 0);
}

void SND_fn_vStopPlayWithFade(SoundPlayId id, float fade, uint32_t shape)
{
    if (!SND_fn_bIsSound3DInitialised())
        return;
    SndEngineLock lock(__FILE__, __LINE__);
    SndPlay* play = lock.bHeld ? FindPlay(id) : nullptr;
    if (play)
        StopWithFade(play, SND_fn_rFloatToReal(fade), shape);
}

void SND_fn_vStopObjectPlays(SndObject object, int32_t objectType)
{
    if (!SND_fn_bIsSound3DInitialised())
        return;
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return;
    // Plays whose event does not stop on request are released and go on to their end, while the
    // object's volume override goes at once.
    StopMatching(object, objectType, nullptr, kByObject, 0, 0);
    RemoveObjectVolume(objectType, object);
}

// Every play of the type is stopped or faded, even those whose event would only be released by an
// object stop.
void SND_fn_vStopGroupPlays(int32_t objectType, float fade, uint32_t shape)
{
    const SndReal time = SND_fn_rFloatToReal(fade);
    ForMatching(Match::kGroup, 0, objectType, [&](SndPlay* p) { StopWithFade(p, time, shape); });
    if (SND_fn_bIsSound3DInitialised())
    {
        // ForMatching has let go of its lock by now. The level returns to 0 at once, while plays
        // may still be fading.
        SndEngineLock lock(__FILE__, __LINE__);
        if (lock.bHeld)
            ResetObjectTypeLevel(objectType);
    }
}

void SND_fn_vStopAllPlays(float fade, uint32_t shape)
{
    const SndReal time = SND_fn_rFloatToReal(fade);
    ForMatching(Match::kAll, 0, 0, [&](SndPlay* p) { StopWithFade(p, time, shape); });
    if (SND_fn_bIsSound3DInitialised())
    {
        SndEngineLock lock(__FILE__, __LINE__);
        // The levels of all types go back to 0, type 0 included.
        for (uint32_t i = 0; lock.bHeld && i < GetObjectTypeCount(); ++i)
            ResetObjectTypeLevel(int32_t(i));
    }
}

void SND_fn_vStopAllPlaysAtOnce()
{
    SND_fn_vStopAllPlays(0.0f, 0);
}

void SND_fn_vPauseAllPlays()
{
    ForMatching(Match::kAll, 0, 0, PauseOne);
}

void SND_fn_vResumeAllPlays()
{
    ForMatching(Match::kAll, 0, 0, [](SndPlay* p) { ResumeOne(p, 0, 0); });
}

// The fade starts only for plays whose last pause is lifted by this call.
void SND_fn_vResumeAllPlaysWithFade(float fade, uint32_t shape)
{
    const SndReal time = SND_fn_rFloatToReal(fade);
    ForMatching(Match::kAll, 0, 0, [&](SndPlay* p) { ResumeOne(p, time, shape); });
}

void SND_fn_vPauseObjectPlays(SndObject object, int32_t objectType)
{
    ForMatching(Match::kObject, object, objectType, PauseOne);
}

void SND_fn_vResumeObjectPlays(SndObject object, int32_t objectType)
{
    ForMatching(Match::kObject, object, objectType, [](SndPlay* p) { ResumeOne(p, 0, 0); });
}

void SND_fn_vPauseGroupPlays(int32_t objectType)
{
    ForMatching(Match::kGroup, 0, objectType, PauseOne);
}

void SND_fn_vResumeGroupPlays(int32_t objectType)
{
    ForMatching(Match::kGroup, 0, objectType, [](SndPlay* p) { ResumeOne(p, 0, 0); });
}

// Pauses the plays of all types but the given one.
void SND_fn_vPauseOtherGroupsPlays(int32_t objectType)
{
    ForMatching(Match::kOtherGroups, 0, objectType, PauseOne);
}

void SND_fn_vResumeOtherGroupsPlays(int32_t objectType)
{
    ForMatching(Match::kOtherGroups, 0, objectType, [](SndPlay* p) { ResumeOne(p, 0, 0); });
}

int32_t SND_fn_bIsPlayAlive(SoundPlayId id)
{
    if (id == -1 || !SND_fn_bIsSound3DInitialised())
        return 0;
    SndEngineLock lock(__FILE__, __LINE__);
    return lock.bHeld && FindPlay(id) ? 1 : 0;
}

// The position in seconds from the leaf's voice, or a marker: -2 for an unknown play or an engine
// that is not ready, -1 for the id -1 or a switch without a sub-play, 0 for a StopNGo still
// waiting.
float SND_fn_fGetPlayPosition(SoundPlayId id)
{
    if (id == -1)
        return -1.0f;
    if (!SND_fn_bIsSound3DInitialised())
        return -2.0f;
    SndEngineLock lock(__FILE__, __LINE__);
    SndPlay* play = lock.bHeld ? FindPlay(id) : nullptr;
    if (!play)
        return -2.0f;
    for (int depth = 0; depth <= SND_C_MaxEventDepth; ++depth, play = play->pSubPlay)
    {
        if (play->ulKind == SND_C_PlayLeaf)
            return float(GetPlayPosition(play->hResourcePlay)) / 65536.0f;
        if (!play->pSubPlay)
            return play->ulKind == SND_C_PlayStopNGo ? 0.0f : -1.0f;
    }
    return -1.0f;
}

void SND_fn_vSynchroSound()
{
    if (!SND_fn_bIsSound3DInitialised())
        return;
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return;
    // An event launched by an update may ask for a synchronisation: the one
    // running is enough.
    if (g_bInSynchro)
    {
        SND_fn_vDisplayError(3, "in SynchroSound");
        return;
    }
    // Set under the lock and cleared at the end, so it only stops calls nested in this one.
    g_bInSynchro = true;
    UpdateMicros();

    // Remembers whose parameters par holds. Insert keeps plays of one object together, so a change
    // of key normally means a new object.
    bool haveKey = false;
    int32_t keyExtra = 0, keyType = 0;
    SndObject keyObject = 0;
    SndPar par{};
    Walk walk;
    for (SndPlay* p = g_stPlays.pHead; p; p = walk.stCursor.pNext)
    {
        walk.stCursor.pNext = p->pNext;
        // Once released, a play is not asked about again, so ulObjectValid does not return to 1.
        if (p->ulObjectValid && p->ulObject != SND_C_NoObject)
        {
            const SndObjectType* type = GetObjectType(p->lObjectType);
            const int32_t valid = type ? type->stSource.pfnValid(p->ulObject, p->lExtraId) : 1;
            if (!valid)
                for (SndPlay* q = g_stPlays.pHead; q; q = q->pNext)
                    if (q->lExtraId == p->lExtraId && q->ulObject == p->ulObject &&
                        q->lObjectType == p->lObjectType)
                    {
                        q->ulObjectValid = 0;
                        break;
                    }
            p->ulObjectValid = valid != 0;
        }
        SndPlay* leaf = LeafOfPlay(p);
        // Word 14 of the leaf's event says whether the sound keeps following its object after the
        // start.
        const bool follows = p->ulObjectValid && leaf && Words(leaf->pEvent)[14] != 0;
        // A switch or StopNGo without a leaf needs parameters ready for the event it may launch
        // now.
        const bool waits = !leaf && p->ulKind != SND_C_PlayLeaf && p->ulObjectValid;
        if (!follows && !waits && !HasTimedWork(p))
        {
            if (!leaf || !IsPlayAlive(leaf->hResourcePlay))
                FreePlay(p);
            // Its 3D parameters stay as they were at its start, but a changed
            // group volume (the player's setting, a level fade) is heard at once.
            else if (leaf->llGroupVolume != GroupVolumeOf(leaf->lObjectType, leaf->ulObject) &&
                     !UpdateLeaf(leaf, p, nullptr))
                FreePlay(p);
            continue;
        }
        // Stays null for a play that only has a fade or resume to move on, which leaves its base
        // parameters alone.
        const SndPar* fresh = nullptr;
        if (follows || waits)
        {
            if (!haveKey || keyExtra != p->lExtraId || keyObject != p->ulObject || keyType != p->lObjectType)
            {
                ComputeSndPar(p->lExtraId, p->ulObject, p->lObjectType, &par);
                haveKey = true;
                keyExtra = p->lExtraId;
                keyObject = p->ulObject;
                keyType = p->lObjectType;
            }
            fresh = &par;
        }
        if (!UpdateTree(p, p, fresh))
            FreePlay(p);
    }
    SynchroTool();
    g_bInSynchro = false;
}

// Frees plays without a fade, since they point at an event that is going away.
void SND_fn_vStopPlaysOfUnloadedEvent(SoundEventHandle event)
{
    if (!SND_fn_bIsSound3DInitialised() || event == 0)
        return;
    SndEngineLock lock(__FILE__, __LINE__);
    if (!lock.bHeld)
        return;
    Walk walk;
    for (SndPlay* p = g_stPlays.pHead; p; p = walk.stCursor.pNext)
    {
        walk.stCursor.pNext = p->pNext;
        if (!UsesEvent(p, event))
            continue;
        char text[192];
        std::snprintf(text, sizeof(text),
                      "WARNING: Event 0x%x needed to be stopped because it is beign unloaded. The gamedata should be "
                      "modified so that never happens again.",
                      SND_fn_pEventOf(event)->aulWord[0]);
        SND_fn_vDisplayError(8, text);
        FreePlay(p);
    }
    // Done even if no play was stopped: a type may still name the event as its last one.
    ForgetLastEvent(event);
}
