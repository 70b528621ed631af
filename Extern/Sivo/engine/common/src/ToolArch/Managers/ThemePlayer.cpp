// The Theme players: one per theme id, each walking the playlists of the
// parts asked for and feeding their elements to one transition voice, so
// that a new part takes over at an element boundary.
#include <algorithm>
#include <deque>
#include <new>
#include <vector>

#include "sndmanager.h"
#include "sndtheme.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Put in rAccumulated when a part's time no longer counts. It is negative, so a sum of durations,
// which Duration() keeps at zero or more, cannot be mistaken for it.
constexpr SndReal kUntimed = -0x20000;
// Repeat counts come from bank data: a playlist longer than this is cut.
constexpr size_t kMaxPlaylist = 4096;

struct ThemePlayer;

// One PlayTheme request; its address is the handle the caller gets. The part belongs to that
// handle and not to the player, so it outlives its turn in the player until the caller's stop,
// update or alive query deletes it, or DestroyThemePlayers does.
struct ThemePart
{
    const SndThemeRecord* pDesc;
    SndResRecord* pEnding;
    std::vector<SndResRecord*> aPlaylist;
    // Length of the part's elements already played out, to which the voice's time within the
    // present element is added.
    SndReal rAccumulated = 0;
    uint32_t bPlaying = 0;
    uint32_t ulIndex = 0;
    // Null once the player has been deleted; Over() then reports the part as ended.
    ThemePlayer* pPlayer = nullptr;
};

// An element the voice has accepted and not yet reported as played out. The front entry is the one
// being heard. pPart becomes null when its part is deleted, while the entry stays so that the
// queue keeps step with the voice.
struct PendingChange
{
    SndResRecord* pElement;
    ThemePart* pPart;
};

// The other values of ulState are the kinds Choose() gives out, 2 to 5.
enum : uint32_t
{
    kNew = 1,
    kEnded = 6,
};

// pCurrent is the part elements are being queued from and pSounding the one heard. They differ
// from the moment OnElementEnd queues a new part's first element until OnElementSwitch reports
// that the old element is over.
struct ThemePlayer
{
    uint32_t ulState = kNew;
    ResourcePlayHandle hVoice = SND_C_NoResourcePlay;
    int32_t lThemeId = -1;
    // Time skipped at the start of the next part when it takes over in mid-playlist; Choose() sets
    // it and OnElementSwitch makes it the part's accumulated time.
    SndReal rStartOffset = 0;
    ThemePart* pCurrent = nullptr;
    ThemePart* pSounding = nullptr;
    ThemePart* pNext = nullptr;
    // Parts that are no longer current or next but whose handles are still held.
    std::vector<ThemePart*> aFinished;
    SndResRecord* pPreviousElement = nullptr;
    SndResRecord* pCurrentElement = nullptr;
    std::deque<PendingChange> aPending;
    // In order: a fade-out waits for its moment; the tracks were faded out, so the next part must
    // fade them in; the waiting fade may not start before the next element switch.
    uint32_t bFadePending = 0, bTracksFaded = 0, bFadeDeferred = 0;
    SndPar stPar{};
    int32_t lOwner = 0;
};

// One player per theme id.
typedef std::vector<ThemePlayer*> ThemePlayerList;
ThemePlayerList* g_pPlayers = nullptr;

// Negative durations count as zero, so that accumulated times never run backwards.
SndReal Duration(SndResRecord* r)
{
    const SndReal d = GetResourceDurationByType(r);
    return d < 0 ? 0 : d;
}

// Compares addresses only, so a queued part pointer can be tested before it is followed.
bool Holds(const ThemePlayer* p, const ThemePart* part)
{
    return p->pCurrent == part || p->pNext == part ||
           std::find(p->aFinished.begin(), p->aFinished.end(), part) != p->aFinished.end();
}

// Callbacks arrive later with a bare pointer, and the player may be deleted by then. The search
// compares addresses without reading the player.
bool Exists(const ThemePlayer* p)
{
    return g_pPlayers && std::find(g_pPlayers->begin(), g_pPlayers->end(), p) != g_pPlayers->end();
}

void Finish(ThemePlayer* p, ThemePart* part)
{
    if (part && std::find(p->aFinished.begin(), p->aFinished.end(), part) == p->aFinished.end())
        p->aFinished.push_back(part);
}

// Flattens the theme's elements into a playlist, leaving out unloaded ones. A repeat on an element
// that does not end a group repeats everything up to the group's end, then adds the first element
// once more: A (repeat 2), B (group end), C (repeat 0) gives A B A B A C. Returns null when
// nothing is playable.
ThemePart* BuildPart(const SndThemeRecord* desc)
{
    ThemePart* part = new (std::nothrow) ThemePart{desc, desc->pEnding ? desc->pEnding->pResource : nullptr, {}};
    if (!part)
        return nullptr;
    const uint32_t n = desc->ulCount;
    auto loaded = [&](uint32_t i) { return desc->pElements[i].pResource && desc->pElements[i].pResource->pLoaded; };
    for (uint32_t i = 0; i < n; ++i)
    {
        const SndThemeElement& e = desc->pElements[i];
        if (!loaded(i))
            continue;
        if (part->aPlaylist.size() >= kMaxPlaylist)
            break;
        if (e.ulRepeat == 0)
            part->aPlaylist.push_back(e.pResource);
        else if (e.ulGroupEnd)
            part->aPlaylist.insert(part->aPlaylist.end(), std::min<size_t>(e.ulRepeat, kMaxPlaylist),
                                   e.pResource);
        else
        {
            uint32_t end = i + 1;
            while (end < n && !desc->pElements[end].ulGroupEnd)
                ++end;
            // A group without an end runs to the last element.
            if (end >= n)
                end = n - 1;
            for (uint32_t k = 0; k < e.ulRepeat && part->aPlaylist.size() < kMaxPlaylist; ++k)
                for (uint32_t j = i; j <= end; ++j)
                    if (loaded(j))
                        part->aPlaylist.push_back(desc->pElements[j].pResource);
            part->aPlaylist.push_back(e.pResource);
            i = end;
        }
    }
    // The other methods read aPlaylist[0] and size() - 1 without a test, so a part with an empty
    // playlist must not exist.
    if (part->aPlaylist.empty())
    {
        delete part;
        return nullptr;
    }
    return part;
}

// Only a negative part volume is applied, as an attenuation. The sum is made in 64 bits so that it
// cannot wrap before the floor is applied.
SndPar PartPar(const ThemePlayer* p, const ThemePart* part, const SndPar& par)
{
    SndPar out = par;
    (void)p;
    if (part && part->pDesc->rVolume < 0)
    {
        const int64_t v = int64_t(out.rVolume) + part->pDesc->rVolume;
        out.rVolume = SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v);
    }
    return out;
}

// Sends the tracks in the part's mask to the target over the duration; a mask of 5 means tracks 0
// and 2. With others set, the remaining tracks of the eight go to level 0 at once, which undoes an
// earlier part's fade-out.
void FadeTracks(const ThemePlayer* p, const ThemePart* part, SndReal target, SndReal duration, bool others)
{
    const uint32_t mask = part->pDesc->ulTrackMask;
    for (uint32_t track = 0; track < 8; ++track)
    {
        const bool masked = (mask >> track) & 1u;
        if (masked || others)
            FadeTransitionTrack(uint32_t(masked ? target : 0), uint32_t(masked ? duration : 0),
                                      part->pDesc->ulFadeOutCurve, track, uint32_t(p->lThemeId));
    }
}

// Decides when the current part's tracks fade out; only a MultiTrack element has tracks to fade.
void PrepareFade(ThemePlayer* p)
{
    ThemePart* part = p->pCurrent;
    if (!part || !p->pCurrentElement || p->pCurrentElement->ulType != SND_C_TypeMultiTrack)
        return;
    const SndReal out = part->pDesc->rFadeOutTime;
    if (part->pDesc->ulFadeAtOnce)
    {
        FadeTracks(p, part, SND_C_VolumeFloor, out, false);
        p->bTracksFaded = 1;
        return;
    }
    // With 10 seconds of element and 7 played, 3 are left. A fade of 2 seconds waits for
    // SND_fn_vUpdateThemePlayers. A fade of 4 no longer fits, so while entries are queued it is
    // put off until the next element switch.
    const SndReal left = Duration(p->pCurrentElement) - GetTransitionPlayTime(p->hVoice);
    if (left > out)
        p->bFadePending = 1;
    else if (!p->aPending.empty())
        p->bFadePending = p->bFadeDeferred = 1;
    else
    {
        FadeTracks(p, part, SND_C_VolumeFloor, left, false);
        p->bTracksFaded = 1;
    }
}

// A player holds one waiting part at most: a newer request pushes the earlier one into aFinished
// unheard.
void Enqueue(ThemePlayer* p, ThemePart* part)
{
    part->pPlayer = p;
    if (!p->pCurrent)
    {
        p->pCurrent = part;
        return;
    }
    Finish(p, p->pNext);
    p->pNext = part;
    if (p->pCurrent->pDesc->ulTransitionKind == 3)
        PrepareFade(p);
}

// Picks the element to follow and tells the caller by kind what it must change: 2 stays in the
// current part, 3 starts the next part, 4 plays the ending, 5 enters the next part at the matching
// position. Null means nothing follows. Apart from rStartOffset it changes nothing in the player.
SndResRecord* Choose(ThemePlayer* p, uint32_t* kind)
{
    ThemePart* cur = p->pCurrent;
    if (p->ulState == kEnded || !cur)
        return nullptr;
    if (p->pNext)
    {
        ThemePart* next = p->pNext;
        if (cur->pDesc->ulTransitionKind == 3)
        {
            // The next part carries on where the current one would have: from index 2 it is
            // entered at element 3, with the lengths of elements 0 to 2 as start offset. If it has
            // only three elements, it starts at 0 with no offset.
            uint32_t index = cur->ulIndex + 1;
            if (index >= next->aPlaylist.size())
                index = 0;
            SndReal skipped = 0;
            for (uint32_t i = 0; i < index; ++i)
                skipped += Duration(next->aPlaylist[i]);
            p->rStartOffset = skipped;
            *kind = 5;
            return next->aPlaylist[index];
        }
        // The ending goes first. Once it is the current element this test fails, and the following
        // call moves on to the next part.
        if (cur->pEnding && p->pCurrentElement != cur->pEnding)
        {
            *kind = 4;
            return cur->pEnding;
        }
        p->rStartOffset = 0;
        *kind = 3;
        return next->aPlaylist[0];
    }
    *kind = 2;
    if (!p->pCurrentElement)
        return cur->aPlaylist[0];
    if (p->pCurrentElement == cur->pEnding && cur->pDesc->ulNoLoop)
        return nullptr;
    // ulIndex still names the element about to end, because Advance() moves it only at the switch.
    uint32_t index = cur->ulIndex + 1;
    if (index < cur->aPlaylist.size())
        return cur->aPlaylist[index];
    // A loop start beyond the playlist falls back to the first element.
    if (!cur->pDesc->ulNoLoop)
        return cur->aPlaylist[cur->pDesc->ulLoopStart < cur->aPlaylist.size() ? cur->pDesc->ulLoopStart : 0];
    return cur->pEnding;
}

// The player stays in the list with its voice, so that PlayTheme can start it again under the same
// theme id.
void EndPlayer(ThemePlayer* p)
{
    Finish(p, p->pCurrent);
    p->pCurrent = nullptr;
    p->ulState = kEnded;
}

bool Start(ThemePlayer* p)
{
    uint32_t kind = 2;
    SndResRecord* element = Choose(p, &kind);
    if (!element)
        return false;
    if (kind == 5)
        PrepareFade(p);
    const SndPar par = PartPar(p, p->pCurrent, p->stPar);
    if (p->hVoice == SND_C_NoResourcePlay)
    {
        p->hVoice = PlayTransitionResource(element, nullptr, &par, p->lOwner, p);
        if (p->hVoice == SND_C_NoResourcePlay)
            return false;
    }
    else
    {
        // A failed update means the voice is gone, so its handle is forgotten before anyone uses
        // it again.
        if (!UpdateTransitionPlay(p->hVoice, &par))
        {
            p->hVoice = SND_C_NoResourcePlay;
            return false;
        }
        if (!SetPlayNextTransition(p->hVoice, element))
        {
            EndPlayer(p);
            return true;
        }
    }
    p->pSounding = p->pCurrent;
    p->pCurrent->bPlaying = 1;
    // One entry per element the voice accepted; OnElementSwitch takes one off for each element
    // played out.
    p->aPending.push_back({element, p->pCurrent});
    p->pPreviousElement = p->pCurrentElement = element;
    p->ulState = kind;
    return true;
}

// The voice waits for an answer to every "near its end", even when there is
// no element to give it: without one it would wait for ever.
void NothingFollows(ThemePlayer* p)
{
    if (p->hVoice != SND_C_NoResourcePlay)
        SetPlayNextTransition(p->hVoice, nullptr);
}

// An element is near its end: the next one is queued on the voice.
void OnElementEnd(void* argument)
{
    ThemePlayer* p = static_cast<ThemePlayer*>(argument);
    if (!Exists(p))
        return;
    if (p->ulState == kEnded)
    {
        NothingFollows(p);
        return;
    }
    uint32_t kind = 2;
    const uint32_t oldIndex = p->pCurrent ? p->pCurrent->ulIndex : 0;
    SndResRecord* element = Choose(p, &kind);
    // The old part is still heard at this point, so only pCurrent moves; pSounding waits for the
    // switch. The index must wrap as it does in Choose(), or it would not name the element just
    // queued.
    if (kind == 3 || kind == 5)
    {
        Finish(p, p->pCurrent);
        p->pCurrent = p->pNext;
        p->pNext = nullptr;
        if (p->pCurrent)
            p->pCurrent->ulIndex = kind == 5 ? oldIndex + 1 : 0;
        if (p->pCurrent && p->pCurrent->ulIndex >= p->pCurrent->aPlaylist.size())
            p->pCurrent->ulIndex = 0;
    }
    if (element && SetPlayNextTransition(p->hVoice, element))
    {
        p->aPending.push_back({element, p->pCurrent});
        p->pPreviousElement = p->pCurrentElement;
        p->pCurrentElement = element;
        p->ulState = kind;
        return;
    }
    NothingFollows(p);
    EndPlayer(p);
}

// Moves the part past an element and keeps its time in step. With elements of 4, 5 and 6 seconds
// and a loop start of 1, the accumulated time goes 4, 9, then back to 4 with index 1.
void Advance(ThemePart* part, SndResRecord* element)
{
    // An ending may also be an ordinary playlist element; it closes the part only when it is not
    // the one at the current index.
    if (element == part->pEnding && (part->aPlaylist.empty() || part->aPlaylist[part->ulIndex] != element))
    {
        part->rAccumulated = kUntimed;
        return;
    }
    const uint32_t last = uint32_t(part->aPlaylist.size() - 1);
    if (part->ulIndex >= last)
    {
        if (!part->pDesc->ulNoLoop)
        {
            const uint32_t start = part->pDesc->ulLoopStart <= last ? part->pDesc->ulLoopStart : 0;
            SndReal before = 0;
            for (uint32_t i = 0; i < start; ++i)
                before += Duration(part->aPlaylist[i]);
            part->rAccumulated = before;
            part->ulIndex = start;
        }
        else
        {
            // With an ending to come, the time runs on through it.
            if (part->pEnding && part->rAccumulated != kUntimed)
                part->rAccumulated += Duration(element);
            else
                part->rAccumulated = kUntimed;
            part->ulIndex = 0;
        }
        return;
    }
    ++part->ulIndex;
    if (part->rAccumulated != kUntimed)
        part->rAccumulated += Duration(element);
}

// The voice has played an element out: the part it belonged to moves on, and
// the next part becomes the one heard when its first element starts.
void OnElementSwitch(void* argument)
{
    ThemePlayer* p = static_cast<ThemePlayer*>(argument);
    if (!Exists(p) || p->aPending.empty())
        return;
    const PendingChange change = p->aPending.front();
    p->aPending.pop_front();
    p->bFadeDeferred = 0;
    if (change.pPart && Holds(p, change.pPart))
        Advance(change.pPart, change.pElement);
    // The front entry is now the one being heard. If it belongs to the same part, nothing is
    // handed over.
    if (p->aPending.empty() || p->aPending.front().pPart == change.pPart)
        return;
    ThemePart* next = p->aPending.front().pPart;
    if (!next || !Holds(p, next))
        return;
    if (p->bTracksFaded)
    {
        FadeTracks(p, next, 0, next->pDesc->rFadeInTime, true);
        p->bTracksFaded = 0;
    }
    if (change.pPart && Holds(p, change.pPart))
    {
        // The replaced part is in aFinished by now, so this mark makes Over() true and lets its
        // owner release it.
        change.pPart->rAccumulated = kUntimed;
        change.pPart->bPlaying = 0;
    }
    next->bPlaying = 1;
    next->rAccumulated = p->rStartOffset;
    p->pSounding = next;
}

// Finished parts are only detached, as their handles are still held. pCurrent and pNext are not
// touched: they must be null, or the caller must have kept them.
void RemovePlayer(ThemePlayer* p)
{
    if (p->hVoice != SND_C_NoResourcePlay)
        StopTransitionPlay(p->hVoice);
    CancelDeferredCallbacks(p);
    for (ThemePart* part : p->aFinished)
        part->pPlayer = nullptr;
    if (g_pPlayers)
        g_pPlayers->erase(std::remove(g_pPlayers->begin(), g_pPlayers->end(), p), g_pPlayers->end());
    delete p;
}

// Forgets a part; a player left without parts goes too.
void DropPart(ThemePart* part)
{
    ThemePlayer* p = part->pPlayer;
    delete part;
    if (!p)
        return;
    if (p->pCurrent == part)
        p->pCurrent = nullptr;
    if (p->pNext == part)
        p->pNext = nullptr;
    if (p->pSounding == part)
        p->pSounding = nullptr;
    p->aFinished.erase(std::remove(p->aFinished.begin(), p->aFinished.end(), part), p->aFinished.end());
    for (PendingChange& c : p->aPending)
        if (c.pPart == part)
            c.pPart = nullptr;
    // The player may be deleted here, so callers must not use it after DropPart.
    if (!p->pCurrent && !p->pNext && p->aFinished.empty())
        RemovePlayer(p);
}

ThemePart* Part(intptr_t h)
{
    return reinterpret_cast<ThemePart*>(h);
}

// Being finished is not enough, because a replaced part is still heard until the switch marks it
// untimed.
bool Over(const ThemePart* part)
{
    const ThemePlayer* p = part->pPlayer;
    if (!p)
        return true;
    const bool finished = std::find(p->aFinished.begin(), p->aFinished.end(), part) != p->aFinished.end();
    return finished && part->rAccumulated == kUntimed;
}

// A result of 0 has deleted the part, and the handle must be dropped with it. ThemeUpdate follows
// the same rule.
int32_t ThemeAlive(intptr_t h)
{
    if (!Over(Part(h)))
        return 1;
    DropPart(Part(h));
    return 0;
}

int32_t ThemeUpdate(intptr_t h, const SndPar* par, void*)
{
    ThemePart* part = Part(h);
    if (Over(part))
    {
        DropPart(part);
        return 0;
    }
    ThemePlayer* p = part->pPlayer;
    // A waiting part is alive, but its parameters are not taken while the voice still plays the
    // current part.
    if (p->pNext == part)
        return 1;
    if (par)
        p->stPar = *par;
    if (p->hVoice == SND_C_NoResourcePlay)
        return ThemeAlive(h);
    const SndPar adjusted = PartPar(p, part, p->stPar);
    if (UpdateTransitionPlay(p->hVoice, &adjusted))
        return 1;
    p->hVoice = SND_C_NoResourcePlay;
    // This has to come before DropPart, which may delete the player.
    EndPlayer(p);
    part->rAccumulated = kUntimed;
    DropPart(part);
    return 0;
}

// The parts of a player share one voice, so stopping one silences them all. The others are marked
// as ended and left for their own handles to release.
void ThemeStop(intptr_t h)
{
    ThemePart* part = Part(h);
    ThemePlayer* p = part->pPlayer;
    if (p)
    {
        if (p->hVoice != SND_C_NoResourcePlay)
            StopTransitionPlay(p->hVoice);
        p->hVoice = SND_C_NoResourcePlay;
        CancelDeferredCallbacks(p);
        // The other parts of the player report ended from now on.
        for (ThemePart* other : {p->pCurrent, p->pNext})
            if (other && other != part)
            {
                other->rAccumulated = kUntimed;
                Finish(p, other);
            }
        p->pCurrent = p->pNext = nullptr;
        p->aPending.clear();
        p->ulState = kEnded;
        for (ThemePart* other : p->aFinished)
            other->rAccumulated = kUntimed;
    }
    DropPart(part);
}

void ThemePause(intptr_t h)
{
    if (ThemePlayer* p = Part(h)->pPlayer)
        PauseTransitionPlay(p->hVoice);
}

void ThemeResume(intptr_t h)
{
    if (ThemePlayer* p = Part(h)->pPlayer)
        ResumeTransitionPlay(p->hVoice);
}

// Two seconds into the second element, after a first of 4 seconds, gives 6. A part that is not
// heard reports its accumulated time alone.
SndReal ThemePosition(intptr_t h)
{
    ThemePart* part = Part(h);
    ThemePlayer* p = part->pPlayer;
    if (!p || p->hVoice == SND_C_NoResourcePlay)
        return SND_C_UnknownTime;
    if (p->pSounding == part)
    {
        const SndReal t = GetTransitionPlayTime(p->hVoice);
        return t < 0 ? part->rAccumulated : t + part->rAccumulated;
    }
    return part->rAccumulated;
}
} // namespace

void CreateThemePlayers()
{
    if (!g_pPlayers)
        g_pPlayers = new ThemePlayerList;
    SetThemeCallbacks(&OnElementEnd, &OnElementSwitch);
}

void DestroyThemePlayers()
{
    if (!g_pPlayers)
        return;
    while (!g_pPlayers->empty())
    {
        ThemePlayer* p = g_pPlayers->back();
        // RemovePlayer deletes the player without deleting its parts, so they are collected first.
        std::vector<ThemePart*> parts = p->aFinished;
        for (ThemePart* part : {p->pCurrent, p->pNext})
            if (part)
                parts.push_back(part);
        RemovePlayer(p);
        for (ThemePart* part : parts)
            delete part;
    }
    delete g_pPlayers;
    g_pPlayers = nullptr;
    SetThemeCallbacks(nullptr, nullptr);
}

uint32_t GetThemePlayerCount()
{
    return g_pPlayers ? uint32_t(g_pPlayers->size()) : 0;
}

// Returns a part's address as handle, or -1. A key already in use adds the theme to that player as
// its next part; a key of -1 never shares a player.
intptr_t PlayTheme(int32_t playKey, SndResRecord* theme, const SndPar* par, int32_t playParam)
{
    const SndThemeRecord* desc = theme ? static_cast<const SndThemeRecord*>(theme->pLoaded) : nullptr;
    if (!desc || !par)
        return -1;
    for (uint32_t i = 0; i < desc->ulCount; ++i)
        if (!desc->pElements[i].pResource || !desc->pElements[i].pResource->pLoaded)
        {
            SND_fn_vDisplayErrorEx(8, "One or more parts of Theme is not loaded.", 1);
            return -1;
        }
    if (!g_pPlayers)
        return -1;
    ThemePlayer* p = nullptr;
    for (ThemePlayer* q : *g_pPlayers)
        if (playKey != -1 && q->lThemeId == playKey)
            p = q;
    const bool made = !p;
    if (made)
    {
        p = new (std::nothrow) ThemePlayer;
        if (!p)
            return -1;
        p->lThemeId = playKey;
        g_pPlayers->push_back(p);
    }
    ThemePart* part = BuildPart(desc);
    if (!part)
    {
        if (made)
            RemovePlayer(p);
        return -1;
    }
    Enqueue(p, part);
    if (p->ulState == kNew || p->ulState == kEnded)
    {
        p->stPar = *par;
        p->lOwner = playParam;
        p->ulState = kNew;
        // Without a current element Choose() begins at the first one of the playlist.
        p->pCurrentElement = nullptr;
        if (p->pCurrent != part)
        {
            // An ended player starts over with the new part.
            Finish(p, p->pCurrent);
            p->pCurrent = part;
            if (p->pNext == part)
                p->pNext = nullptr;
        }
        if (!Start(p))
        {
            // The part is put among the finished ones so that DropPart unlinks it everywhere and
            // removes the player if no other part is left.
            part->pPlayer = p;
            Finish(p, part);
            p->pCurrent = nullptr;
            part->rAccumulated = kUntimed;
            DropPart(part);
            return -1;
        }
    }
    return reinterpret_cast<intptr_t>(part);
}

// The entries are positional and must keep the order of the structure's members.
const SoundResourceTypeOps* GetThemeTypeOps()
{
    static const SoundResourceTypeOps s_ops = {&ThemePause, &ThemeResume,   &ThemeUpdate,
                                               &ThemeStop,  &ThemePosition, &ThemeAlive};
    return &s_ops;
}

// Starts waiting fades once the time left is no longer than the fade-out time. The fade lasts only
// as long as what is left, so with 2 seconds asked and 1.9 left it takes 1.9 and ends with the
// element.
void SND_fn_vUpdateThemePlayers()
{
    if (!g_pPlayers)
        return;
    for (ThemePlayer* p : *g_pPlayers)
    {
        if (!p->bFadePending || p->bFadeDeferred || !p->pCurrent || !p->pCurrentElement ||
            p->hVoice == SND_C_NoResourcePlay)
            continue;
        const SndReal left = Duration(p->pCurrentElement) - GetTransitionPlayTime(p->hVoice);
        if (left <= p->pCurrent->pDesc->rFadeOutTime)
        {
            FadeTracks(p, p->pCurrent, SND_C_VolumeFloor, left < 0 ? 0 : left, false);
            p->bFadePending = 0;
            p->bTracksFaded = 1;
        }
    }
}
