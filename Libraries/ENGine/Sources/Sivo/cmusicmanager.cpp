// The music manager's channels and kinds.
#include "cmusicmanager.h"

#include <new>

#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "CVCRManager.h"

// Decides which music event plays, using an overlay channel, a current channel and two previous
// ones. SetMusicEvent stores events by kind in a table, PlayKind starts a kind from it, and
// starting new music pushes the current channel back into the previous ones. Requests that cannot
// start at once leave state behind: a pending kind, or a current channel without a play plus a
// restart flag. Update has to run regularly to act on that state, to end the overlay and its lock,
// and to fall back to the main music when kind 3 or 4 ends.
CMusicManager* CMusicManager::s_pInstance = nullptr;

namespace
{
constexpr float MusicFade = 1.0f;
// The event kind code of a StopNGo event.
constexpr uint32_t StopNGoKindCode = 5;

bool WaitsForOverlay(int32_t kind)
{
    return kind >= 3 && kind <= 5;
}
} // namespace

void CMusicManager::Create()
{
    if (!s_pInstance)
        s_pInstance = new (std::nothrow) CMusicManager();
}

void CMusicManager::Destroy()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

void CMusicManager::Reset()
{
    *this = CMusicManager();
}

// A channel of KindNone counts as silent even when it holds a live play id.
bool CMusicManager::Plays(const Channel& c)
{
    return c.m_l_Kind < KindNone && c.m_l_Play != -1 && SOUND_IsPlaying(c.m_l_Play);
}

int32_t CMusicManager::PlayMusic(uint32_t event, int32_t force)
{
    return SOUND_PlayEvent(nullptr, SOUND_C_GroupMusic, event, force);
}

bool CMusicManager::IsSpecial(uint32_t event) const
{
    if (SOUND_gb_EditorIdMode)
        return event == SpecialEditorId;
    return event && SND_fn_ulGetEditorIdFromHandle(event) == SpecialEditorId;
}

int32_t CMusicManager::GetPlayingCount() const
{
    return Plays(m_st_Overlay) + Plays(m_st_Current) + Plays(m_st_Previous1) + Plays(m_st_Previous2);
}

void CMusicManager::StopPrevious()
{
    for (Channel* c : {&m_st_Previous1, &m_st_Previous2})
        if (Plays(*c))
            SOUND_StopPlay(c->m_l_Play, 0.0f);
}

// Shifts current to previous 1 and previous 1 to previous 2. What previous 2 held is forgotten,
// not stopped, which is why the callers run StopPrevious first.
void CMusicManager::Push(const Channel& c)
{
    m_st_Previous2 = m_st_Previous1;
    m_st_Previous1 = m_st_Current;
    if (m_st_Current.m_l_Kind >= 0 && m_st_Current.m_l_Kind < KindCount)
        m_st_Previous1.m_ul_Event = m_aul_Table[m_st_Current.m_l_Kind];
    m_st_Current = c;
}

// The flag makes Update start whatever m_st_Current holds once the channels are silent, so callers
// put the next event there with play -1.
void CMusicManager::FadeOutCurrent()
{
    SOUND_StopPlay(m_st_Current.m_l_Play, MusicFade);
    m_b_RestartPending = 1;
}

int32_t CMusicManager::PlayAndPush(int32_t kind, uint32_t event)
{
    const int32_t play = PlayMusic(event, 0);
    if (play != -1)
        Push({kind, event, play});
    return play;
}

int32_t CMusicManager::SetMusicEvent(int32_t kind, uint32_t event)
{
    if (kind < 0 || kind >= KindCount)
        return -1;
    if (kind == KindOverlay)
    {
        if (Plays(m_st_Overlay))
            return -1;
        StopPrevious();
        m_st_Overlay = {KindOverlay, event, PlayMusic(event, 0)};
        const SoundEventHandle handle = SOUND_ResolveEvent(event);
        if (handle)
        {
            uint32_t info[5] = {1, 0, 0, 0, 0};
            SND_fn_vGetEventInfo(handle, info);
            // The lock holds music back until the overlay ends or Stop fades it: PlayKind just
            // notes the kind, and a new main event only reaches the table.
            if (info[1] == StopNGoKindCode)
                m_b_Locked = 1;
        }
        return m_st_Overlay.m_l_Play;
    }
    int32_t play = -1;
    if (kind == KindMain && !m_b_Locked)
    {
        const Channel& cur = m_st_Current;
        // Main music changes when nothing is current, when main is current and the event is new,
        // or when the event is the special one and not yet current. With kind 4 current, an
        // ordinary main event is just stored.
        const bool change = cur.m_l_Kind == KindNone || (cur.m_l_Kind == KindMain && event != m_aul_Table[0]) ||
                            (IsSpecial(event) && event != cur.m_ul_Event);
        if (change)
        {
            StopPrevious();
            if (CVCRManager::IsRewinding())
                m_st_Current = {KindMain, event, -1};
            else if (Plays(cur) && (m_b_Voice || Plays(m_st_Overlay)))
            {
                FadeOutCurrent();
                m_st_Current = {KindMain, event, -1};
            }
            else
                play = PlayAndPush(KindMain, event);
        }
    }
    // Written last, because the change test above and Push both need the old main event.
    m_aul_Table[kind] = event;
    return play;
}

int32_t CMusicManager::PlayKind(int32_t kind)
{
    if (kind < 0 || kind >= KindCount)
        return -1;
    // One slot holds the pending kind, so a later request replaces an earlier one.
    if (m_b_Locked || (Plays(m_st_Overlay) && WaitsForOverlay(kind)))
    {
        m_l_PendingKind = kind;
        return -1;
    }
    if (CurrentIsSpecial() && WaitsForOverlay(kind))
        return -1;
    const bool curPlays = Plays(m_st_Current);
    if (kind == KindMain && curPlays && (m_st_Current.m_l_Kind == 4 || m_st_Current.m_l_Kind == 5))
        return -1;
    const uint32_t event = m_aul_Table[kind];
    if (!event || (event == m_st_Current.m_ul_Event && curPlays))
        return -1;
    StopPrevious();
    // These cases fade the current music out first, and Update then starts the pushed event. Main
    // requested over a playing kind 3 takes this path, while kind 4 over main starts at once and
    // leaves main running as previous 1.
    if (Plays(m_st_Overlay) || (kind == KindMain && m_st_Current.m_l_Kind == 3 && curPlays) ||
        (m_b_Voice && kind != 4 && kind != 5 && curPlays))
    {
        FadeOutCurrent();
        Push({kind, event, -1});
        return -1;
    }
    return PlayAndPush(kind, event);
}

void CMusicManager::Stop(int32_t kind)
{
    if (kind == KindOverlay)
    {
        if (Plays(m_st_Overlay))
        {
            SOUND_StopPlay(m_st_Overlay.m_l_Play, MusicFade);
            m_b_Locked = 0;
        }
        return;
    }
    if (kind == m_st_Current.m_l_Kind && Plays(m_st_Current))
        SOUND_StopPlay(m_st_Current.m_l_Play, MusicFade);
}

// Works by playing the given event; m_st_Current and the table stay untouched. The play is kept
// under KindNone, so GetPlayingCount leaves it out.
int32_t CMusicManager::StopCurrent(uint32_t event)
{
    StopPrevious();
    m_st_Previous2 = m_st_Previous1;
    const int32_t play = PlayMusic(event, 0);
    m_st_Previous1 = {KindNone, 0, play};
    return play;
}

void CMusicManager::Reapply()
{
    const int32_t kind = m_st_Current.m_l_Kind;
    if (kind >= KindNone || m_st_Current.m_ul_Event == m_aul_Table[kind])
        return;
    StopPrevious();
    PlayAndPush(kind, m_aul_Table[kind]);
}

void CMusicManager::EnsurePlaying()
{
    // Force 1 gets the play through even when SOUND_gb_PlaysAllowed is 0.
    if (m_st_Current.m_l_Kind == KindMain && !Plays(m_st_Current))
        m_st_Current.m_l_Play = PlayMusic(m_st_Current.m_ul_Event, 1);
}

void CMusicManager::FallBackToMain()
{
    const uint32_t event = m_aul_Table[KindMain];
    if (!event)
        return;
    StopPrevious();
    if (Plays(m_st_Overlay))
    {
        FadeOutCurrent();
        Push({KindMain, event, -1});
    }
    else
        PlayAndPush(KindMain, event);
}

void CMusicManager::ServePending(int32_t kind)
{
    if (kind == 5 && CurrentIsSpecial())
        return;
    if (WaitsForOverlay(kind))
    {
        const uint32_t event = m_aul_Table[kind];
        if (CurrentIsSpecial() || !event || (event == m_st_Current.m_ul_Event && Plays(m_st_Current)))
            return;
        StopPrevious();
        if (kind == 3 && m_b_Voice && Plays(m_st_Current))
        {
            FadeOutCurrent();
            Push({3, event, -1});
        }
        else
            PlayAndPush(kind, event);
        return;
    }
    // Kinds outside 3 to 5, KindNone included, are not replayed here; they only bring back the
    // main music if main or kind 3 has gone silent.
    if ((m_st_Current.m_l_Kind == KindMain || m_st_Current.m_l_Kind == 3) && !Plays(m_st_Current))
        FallBackToMain();
}

void CMusicManager::Update()
{
    if (m_st_Overlay.m_l_Kind < KindNone && !Plays(m_st_Overlay))
    {
        m_st_Overlay = {KindNone, 0, -1};
        m_b_Locked = 0;
        ServePending(m_l_PendingKind);
        m_l_PendingKind = KindNone;
    }
    if (m_b_Locked)
        return;

    Channel& cur = m_st_Current;
    // A play of -1 means waiting for a restart, not ended. Without that test a kind 3 pushed
    // behind a fade would fall back to main before it had begun.
    const bool ended = cur.m_l_Play != -1 && !Plays(cur);
    if ((cur.m_l_Kind == 3 || cur.m_l_Kind == 4) && ended)
        FallBackToMain();
    else if (cur.m_l_Kind == 5 && ended)
        cur = {KindNone, 0, -1};

    for (Channel* c : {&m_st_Previous1, &m_st_Previous2})
        if (!Plays(*c))
            c->m_l_Play = -1;

    if (m_b_RestartPending && m_st_Current.m_l_Kind < KindNone && !Plays(m_st_Previous1) &&
        !Plays(m_st_Previous2) && !Plays(m_st_Current))
    {
        m_st_Current.m_l_Play = PlayMusic(m_st_Current.m_ul_Event, 0);
        m_b_RestartPending = 0;
    }
}
