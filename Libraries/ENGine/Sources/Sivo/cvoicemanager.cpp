// The voice manager's ring of lines and its voice lists.
#include "cvoicemanager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "PCClock.h"
#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "cmusicmanager.h"

// Plays voice lines one after another and tracks the banks they come from. PlayVoice looks up an
// event in a voice list and QueueVoice puts it in the ring, where m_l_Current splits the heard
// lines from the pending ones. Update drives the rest: it polls bank requests, starts the current
// line when it is due, moves on when it ends and drops old heard lines. Starting a line raises a
// flag in the music manager that changes how new music starts, and streamed lines in turn wait
// while more than one music plays.
CVoiceManager* CVoiceManager::s_pInstance = nullptr;

namespace
{
// Lines heard longer ago than this are forgotten.
constexpr float KeptSeconds = 13.0f;
constexpr float StopFade = 0.03f;

float Now()
{
    return g_PCClock.m_f_TotalSeconds;
}

// Key 42 gives VM_00042. The longest result, a negative number of eleven characters after VM_,
// still fits in the 16 bytes.
void BankSetName(uint32_t key, char (&name)[16])
{
    std::snprintf(name, sizeof name, "VM_%05d", static_cast<int32_t>(key));
}

int32_t MusicPlaying()
{
    CMusicManager* m = CMusicManager::GetInstance();
    return m ? m->GetPlayingCount() : 0;
}

void SetMusicVoiceFlag(int32_t on)
{
    if (CMusicManager* m = CMusicManager::GetInstance())
        m->m_b_Voice = on;
}
} // namespace

void CVoiceManager::Create()
{
    if (!s_pInstance)
        s_pInstance = new (std::nothrow) CVoiceManager();
}

void CVoiceManager::Destroy()
{
    if (!s_pInstance)
        return;
    s_pInstance->FreeLists();
    delete s_pInstance;
    s_pInstance = nullptr;
}

CVoiceManager::List* CVoiceManager::Find(uint32_t key)
{
    for (int32_t i = 0; i < m_l_ListCount; ++i)
        if (m_apst_Lists[i]->m_ul_Key == key)
            return m_apst_Lists[i];
    return nullptr;
}

const CVoiceManager::List* CVoiceManager::FindList(uint32_t key) const
{
    return const_cast<CVoiceManager*>(this)->Find(key);
}

void CVoiceManager::FreeLists()
{
    for (int32_t i = 0; i < m_l_ListCount; ++i)
    {
        delete[] m_apst_Lists[i]->m_pul_Events;
        delete m_apst_Lists[i];
        m_apst_Lists[i] = nullptr;
    }
    m_l_ListCount = 0;
}

// Copies the events, so the caller keeps its own array. Returns the new list count, 1 to 19; a
// full table adds nothing and returns 20.
uint32_t CVoiceManager::AddVoiceList(uint32_t owner, uint32_t key, uint32_t count, const uint32_t* events,
                                     int32_t noBank)
{
    if (m_l_ListCount >= MaxLists)
        return static_cast<uint32_t>(m_l_ListCount + 1);
    List* list = new List{owner, key, count, nullptr, noBank ? Bank_None : Bank_NotLoaded, nullptr};
    if (count)
    {
        list->m_pul_Events = new uint32_t[count];
        std::memcpy(list->m_pul_Events, events, count * sizeof(uint32_t));
    }
    m_apst_Lists[m_l_ListCount++] = list;
    return static_cast<uint32_t>(m_l_ListCount);
}

void CVoiceManager::RemoveVoiceList(uint32_t key)
{
    for (int32_t i = 0; i < m_l_ListCount; ++i)
    {
        if (m_apst_Lists[i]->m_ul_Key != key)
            continue;
        delete[] m_apst_Lists[i]->m_pul_Events;
        delete m_apst_Lists[i];
        // The last list fills the gap, so list positions are not stable across a removal.
        m_apst_Lists[i] = m_apst_Lists[--m_l_ListCount];
        m_apst_Lists[m_l_ListCount] = nullptr;
        return;
    }
}

void CVoiceManager::LoadBank(uint32_t key)
{
    List* list = Find(key);
    // A bank being unloaded may be asked for again; a list marked Bank_None has no bank to load
    // and is left alone.
    if (!list || (list->m_l_State != Bank_NotLoaded && list->m_l_State != Bank_Unloading))
        return;
    char name[16];
    BankSetName(key, name);
    list->m_h_BankSet = SND_fn_hLoadBankSet(name, 0);
    list->m_l_State = Bank_Loading;
}

void CVoiceManager::UnloadBank(uint32_t key)
{
    List* list = Find(key);
    if (!list || list->m_l_State != Bank_Loaded)
        return;
    char name[16];
    BankSetName(key, name);
    list->m_h_BankSet = SND_fn_hUnloadBankSet(name, 0);
    list->m_l_State = Bank_Unloading;
}

// Asks for the other loaded banks to be unloaded before asking for this one, then has the engine
// process the requests. Banks still loading are left as they are.
void CVoiceManager::LoadOnlyBank(uint32_t key)
{
    char name[16];
    for (int32_t i = 0; i < m_l_ListCount; ++i)
    {
        List* other = m_apst_Lists[i];
        if (other->m_ul_Key == key || other->m_l_State != Bank_Loaded)
            continue;
        BankSetName(other->m_ul_Key, name);
        other->m_h_BankSet = SND_fn_hUnloadBankSet(name, 1);
        other->m_l_State = Bank_Unloading;
    }
    List* list = Find(key);
    if (list && (list->m_l_State == Bank_NotLoaded || list->m_l_State == Bank_Unloading))
    {
        BankSetName(key, name);
        list->m_h_BankSet = SND_fn_hLoadBankSet(name, 1);
        list->m_l_State = Bank_Loading;
    }
    SND_fn_vProcessBankSetRequests();
}

bool CVoiceManager::IsBankReady(uint32_t key) const
{
    const List* list = FindList(key);
    return list && (list->m_l_State == Bank_None || list->m_l_State == Bank_Loaded);
}

void CVoiceManager::PlayVoice(OBJ_tdst_GameObject* object, uint32_t key, uint32_t line, int32_t mode, float delay)
{
    List* list = Find(key);
    if (!list)
        return;
    if (list->m_l_State != Bank_None && list->m_l_State != Bank_Loaded)
    {
        // A script that plays before its bank is in loses the line, not the
        // game.
        int32_t position = 0;
        while (m_apst_Lists[position] != list)
            ++position;
        char message[96];
        std::snprintf(message, sizeof message, "CVoiceManager::PlayVoice: Bank %d is not loaded.", position);
        SOUND_ReportError(SOUND_C_VoiceSource, 249, message);
        return;
    }
    if (line >= list->m_ul_Count || list->m_pul_Events[line] == 0)
        return;
    QueueVoice(object, list->m_pul_Events[line], mode, delay);
}

// The play id decides first: once started, a line is either playing or finished. Before that it
// waits for its due time, and a due time equal to Now() still waits. A streamed line also waits
// while two or more music plays run. If Start is refused the id stays -1, so the line remains
// ready and Update tries it again.
int32_t CVoiceManager::GetLineState() const
{
    if (m_l_Current >= m_l_Count)
        return Line_None;
    const Line& l = m_ast_Ring[m_l_Current];
    if (l.m_l_Play != -1)
        return SOUND_IsPlaying(l.m_l_Play) ? Line_Playing : Line_Finished;
    if (l.m_f_Due >= Now() || (SOUND_IsEventStreamed(l.m_ul_Event) && MusicPlaying() > 1))
        return Line_Waiting;
    return Line_Ready;
}

void CVoiceManager::Empty()
{
    m_l_Current = 0;
    m_l_Count = 0;
}

// Heard lines are given up here only when nothing is pending: with current 10 and count 10 the
// ring empties and slot 0 is returned, while current 4 and count 10 gives -1.
int32_t CVoiceManager::Allocate()
{
    if (m_l_Current >= m_l_Count)
        Empty(); // nothing pending: the heard lines make room
    else if (IsFull())
        return -1;
    return m_l_Count++;
}

void CVoiceManager::Fill(int32_t slot, OBJ_tdst_GameObject* object, uint32_t event, float delay)
{
    const float now = Now();
    m_ast_Ring[slot] = {object, event, -1, now + delay, delay, now};
}

// The caller must check IsFull first, since the slot at m_l_Count is written. The opened slot
// keeps its old line until Fill replaces it.
void CVoiceManager::InsertAt(int32_t at)
{
    const float now = Now();
    for (int32_t i = m_l_Count; i > at; --i)
    {
        m_ast_Ring[i] = m_ast_Ring[i - 1];
        m_ast_Ring[i].m_f_Due = now;
    }
    ++m_l_Count;
}

void CVoiceManager::RemoveAt(int32_t at)
{
    for (int32_t i = at; i + 1 < m_l_Count; ++i)
        m_ast_Ring[i] = m_ast_Ring[i + 1];
    --m_l_Count;
    // Keeps m_l_Current on the same line. When the current line itself is removed, the next one
    // takes its place without a change here.
    if (at < m_l_Current)
        --m_l_Current;
}

void CVoiceManager::Start(Line& line)
{
    line.m_l_Play = SOUND_PlayEvent(line.m_pst_Object, SOUND_C_GroupVoices, line.m_ul_Event, 0);
    SetMusicVoiceFlag(1);
}

void CVoiceManager::QueueVoice(OBJ_tdst_GameObject* object, uint32_t event, int32_t mode, float delay)
{
    if (mode < 0 || mode > 3)
        return;
    if (mode == 1)
    {
        if (GetLineState() == Line_Playing)
        {
            SOUND_StopPlay(m_ast_Ring[m_l_Current].m_l_Play, StopFade);
            if (IsFull())
                return;
            InsertAt(m_l_Current + 1);
            Fill(m_l_Current + 1, object, event, delay);
            return;
        }
        if (m_l_Current >= m_l_Count)
        {
            Empty();
            m_l_Count = 1;
            Fill(0, object, event, delay);
            return;
        }
        if (IsFull())
            return;
        InsertAt(m_l_Current);
        Fill(m_l_Current, object, event, delay);
        return;
    }
    if (mode == 2)
        SkipVoice(1);
    else if (mode == 3)
    {
        const int32_t state = GetLineState();
        if (state == Line_Playing)
            m_l_Count = m_l_Current + 1;
        else if (state != Line_None)
            m_l_Count = m_l_Current;
    }
    const int32_t slot = Allocate();
    if (slot >= 0)
        Fill(slot, object, event, delay);
}

// Returns the state from before the stop, which SkipVoice relies on to keep the fading line in the
// ring.
int32_t CVoiceManager::StopCurrentVoice(int32_t stop)
{
    const int32_t state = GetLineState();
    if (state == Line_Playing && stop)
        SOUND_StopPlay(m_ast_Ring[m_l_Current].m_l_Play, StopFade);
    return state;
}

int32_t CVoiceManager::SkipVoice(int32_t stop)
{
    const int32_t state = StopCurrentVoice(stop);
    if (state == Line_Playing)
        m_l_Count = m_l_Current + 1;
    else if (state != Line_None)
        m_l_Count = m_l_Current;
    return state;
}

void CVoiceManager::RemoveObjectVoices(const OBJ_tdst_GameObject* object)
{
    // Goes from the end so that a removal does not shift lines still to be visited.
    for (int32_t i = m_l_Count - 1; i >= 0; --i)
        if (m_ast_Ring[i].m_pst_Object == object)
            RemoveAt(i);
    if (m_l_Count == 0)
        Empty();
}

void CVoiceManager::Clear()
{
    FreeLists();
    Empty();
    m_b_Paused = 0;
}

void CVoiceManager::Update()
{
    // Runs before the pause test, so bank states advance while voices are paused.
    for (int32_t i = 0; i < m_l_ListCount; ++i)
    {
        List* l = m_apst_Lists[i];
        if (l->m_l_State == Bank_Loading && SND_fn_lGetBankSetLoadState(l->m_h_BankSet) == 3)
            l->m_l_State = Bank_Loaded;
        else if (l->m_l_State == Bank_Unloading && SND_fn_lGetBankSetUnloadState(l->m_h_BankSet) == 2)
            l->m_l_State = Bank_NotLoaded;
    }
    if (m_b_Paused)
        return;

    const int32_t state = GetLineState();
    if (state == Line_Ready)
        Start(m_ast_Ring[m_l_Current]);
    else if (state == Line_Finished)
    {
        m_ast_Ring[m_l_Current].m_l_Play = -1;
        ++m_l_Current;
        SetMusicVoiceFlag(0);
        if (m_l_Current < m_l_Count)
        {
            // A delay counts from the end of the line before.
            Line& next = m_ast_Ring[m_l_Current];
            next.m_f_Due = Now() + next.m_f_Delay;
            if (GetLineState() == Line_Ready)
                Start(next);
        }
    }

    const float now = Now();
    // Age counts from m_f_Queued, the time the line was queued, and only lines before the current
    // one may go.
    while (m_l_Current > 0 && now - m_ast_Ring[0].m_f_Queued > KeptSeconds)
        RemoveAt(0);
    if (m_l_Count == 0)
        Empty();
}

// Finds the line that belongs to the present clock time, which matters when the clock has moved
// back: lines due later are removed, and those whose time has passed count as heard. The heard
// lines that Update keeps in the ring make this possible.
void CVoiceManager::PlayQueued()
{
    const float now = static_cast<float>(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) * 0.000001);
    if (m_l_Count == 0)
        return;
    for (int32_t i = m_l_Count - 1; i >= 0; --i)
        if (m_ast_Ring[i].m_f_Due > now)
            RemoveAt(i);
    if (m_l_Count == 0)
    {
        Empty();
        return;
    }
    for (int32_t i = 0; i < m_l_Count; ++i)
    {
        Line& l = m_ast_Ring[i];
        if (l.m_f_Due > now)
        {
            m_l_Current = i;
            return;
        }
        // With a due time of 100 and a duration of 5 the line restarts until 104; from then on the
        // next line is tried.
        if (now < l.m_f_Due + 0.8f * SOUND_GetEventDuration(l.m_ul_Event))
        {
            // The line that should be heard now starts again from its start.
            m_l_Current = i;
            l.m_l_Play = -1;
            // If music holds the line back, its play id of -1 lets Update start it later.
            if (!(SOUND_IsEventStreamed(l.m_ul_Event) && MusicPlaying() >= 2))
                Start(l);
            return;
        }
    }
    m_l_Current = m_l_Count;
}
