// Voice and music built-ins: voice lists and queued voice lines, music by
// kind, and the game clock following the music for scenes timed on it.
#include "AIfunctions_snd.h"
#include "AIhook.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_arr.h"

#include "PCClock.h"
#include "SOUNDbinding.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"

#include <algorithm>

namespace
{
// The voice line stops with a short fade.
constexpr int32_t c_FadeVoice = 1;

// Without a manager (sound never started) nothing plays.
CMusicManager* Music()
{
    return AI_SNDIsActive() ? CMusicManager::GetInstance() : nullptr;
}
CVoiceManager* Voices()
{
    return AI_SNDIsActive() ? CVoiceManager::GetInstance() : nullptr;
}

int32_t AI_SNDMusicPlayDirect(uint32_t event)
{
    CMusicManager* m = Music();
    return m ? m->StopCurrent(event) : -1;
}

void AI_SNDLoadVoiceBank(int32_t bank)
{
    if (CVoiceManager* v = Voices())
        v->LoadBank(uint32_t(bank));
}

void AI_SNDUnloadVoiceBank(int32_t bank)
{
    if (CVoiceManager* v = Voices())
        v->UnloadBank(uint32_t(bank));
}

void AI_SNDLoadOnlyVoiceBank(int32_t bank)
{
    if (CVoiceManager* v = Voices())
        v->LoadOnlyBank(uint32_t(bank));
}

int32_t AI_SNDIsVoiceBankReady(int32_t bank)
{
    const CVoiceManager* v = Voices();
    return v && v->IsBankReady(uint32_t(bank)) ? 1 : 0;
}

// The ring goes on with the next queued line.
void AI_SNDStopCurrentVoice()
{
    if (CVoiceManager* v = Voices())
        v->StopCurrentVoice(c_FadeVoice);
}

const CMusicManager::Channel* Overlay()
{
    const CMusicManager* m = Music();
    const CMusicManager::Channel* overlay = m ? &m->m_st_Overlay : nullptr;
    return overlay && AI_SNDMusicChannelIsPlaying(overlay) ? overlay : nullptr;
}
} // namespace

bool AI_SNDMusicChannelIsPlaying(const CMusicManager::Channel* c)
{
    return c->m_l_Kind < CMusicManager::KindNone && c->m_l_Play != -1 && SOUND_IsPlaying(c->m_l_Play);
}

int32_t AI_SNDMusicPlayKind(int32_t kind)
{
    CMusicManager* m = Music();
    return m ? m->PlayKind(kind) : -1;
}

int32_t AI_SNDMusicPlayEvent(int32_t kind, uint32_t event)
{
    CMusicManager* m = Music();
    return m ? m->SetMusicEvent(kind, event) : -1;
}

int32_t AI_SNDAddVoiceList(OBJ_tdst_GameObject* owner, int32_t bank, int32_t count, uint32_t* events)
{
    CVoiceManager* v = Voices();
    if (!v)
        return -1;
    return int32_t(v->AddVoiceList(uint32_t(reinterpret_cast<uintptr_t>(owner)), uint32_t(bank),
                                   events ? uint32_t(std::max(count, 0)) : 0u, events, 1));
}

void AI_SNDRemoveVoiceList(int32_t bank)
{
    if (CVoiceManager* v = Voices())
        v->RemoveVoiceList(uint32_t(bank));
}

void AI_SNDPlayVoice(OBJ_tdst_GameObject* o, int32_t bank, int32_t line, int32_t mode, float delay)
{
    AI_ReportBuiltin("AI_SNDPlayVoice", o, {double(bank), double(line), double(mode), delay});
    if (CVoiceManager* v = Voices(); v && line >= 0)
        v->PlayVoice(o, uint32_t(bank), uint32_t(line), mode, delay);
}

int32_t AI_SNDIsVoiceQueueEmpty()
{
    const CVoiceManager* v = Voices();
    return !v || v->m_l_Current >= v->m_l_Count ? 1 : 0;
}

void AI_SNDStopVoices()
{
    AI_ReportBuiltin("AI_SNDStopVoices", nullptr, {});
    if (CVoiceManager* v = Voices())
        v->SkipVoice(c_FadeVoice);
}

void AI_SNDMusicStop(int32_t kind)
{
    if (CMusicManager* m = Music())
        m->Stop(kind);
}

void AI_SNDQueueVoice(OBJ_tdst_GameObject* o, uint32_t event, int32_t mode, float delay)
{
    AI_ReportBuiltin("AI_SNDQueueVoice", o, {double(event), double(mode), delay});
    if (CVoiceManager* v = Voices())
        v->QueueVoice(o, event, mode, delay);
}

// A music that ended by itself reads as none before the music manager's
// next update notices it.
int32_t AI_SNDGetMusicState()
{
    const CMusicManager* m = Music();
    if (!m)
        return CMusicManager::KindNone;
    const CMusicManager::Channel* current = &m->m_st_Current;
    return AI_SNDMusicChannelIsPlaying(current) ? current->m_l_Kind : CMusicManager::KindNone;
}

void AI_SNDSyncClockToMusic()
{
    if (!AI_SNDIsActive())
        return;
    const CMusicManager::Channel* overlay = Overlay();
    g_PCClock.m_f_ForcedTime = overlay ? SND_fn_fGetPlayPosition(overlay->m_l_Play) : -1.0f;
}

// Acts also while sound is off: the clock must not stay on a music that
// will never move again.
void AI_SNDUnsyncClock()
{
    g_PCClock.m_f_ForcedTime = 0.0f;
    g_PCClock.m_f_LastForcedTime = 0.0f;
}

float AI_SNDGetMusicPosition()
{
    if (!AI_SNDIsActive())
        return 0.0f;
    const CMusicManager::Channel* overlay = Overlay();
    return overlay ? SND_fn_fGetPlayPosition(overlay->m_l_Play) : -1.0f;
}

AI_FUNCTIONS_SNDMUSIC(AI_DEFINE_EVALUATOR, AI_NO_ROW)
