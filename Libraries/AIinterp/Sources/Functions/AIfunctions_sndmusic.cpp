// Voice and music built-ins: voice lists and queued voice lines, music by
// kind, and the game clock following the music for scenes timed on it.
#include "AIfunctions_snd.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_arr.h"

#include "PCClock.h"
#include "SOUNDbinding.h"

#include <algorithm>

namespace
{
// The voice line stops with a short fade.
constexpr int32_t c_FadeVoice = 1;

int32_t AI_SNDMusicPlayDirect(uint32_t event)
{
    return AI_SNDIsActive() ? CMusicManager::GetInstance()->PlayDirect(event) : -1;
}

void AI_SNDLoadVoiceBank(int32_t bank)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->LoadBank(bank);
}

void AI_SNDUnloadVoiceBank(int32_t bank)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->UnloadBank(bank);
}

void AI_SNDLoadOnlyVoiceBank(int32_t bank)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->LoadOnlyBank(bank);
}

int32_t AI_SNDIsVoiceBankReady(int32_t bank)
{
    return AI_SNDIsActive() && CVoiceManager::GetInstance()->IsBankReady(bank) ? 1 : 0;
}

// The ring goes on with the next queued line.
void AI_SNDStopCurrentVoice()
{
    if (!AI_SNDIsActive())
        return;
    CVoiceManager* v = CVoiceManager::GetInstance();
    if (v->StopCurrentVoice(c_FadeVoice))
        v->m_ast_Ring[v->m_ul_Read % CVoiceManager::RingSize].i_PlayId = -1;
}

const SOUND_tdst_MusicChannel* Overlay()
{
    const SOUND_tdst_MusicChannel* overlay = &CMusicManager::GetInstance()->m_st_Overlay;
    return AI_SNDMusicChannelIsPlaying(overlay) ? overlay : nullptr;
}
} // namespace

bool AI_SNDMusicChannelIsPlaying(const SOUND_tdst_MusicChannel* c)
{
    return c->i_Kind < CMusicManager::KindNone && c->i_PlayId != -1 && SOUND_IsPlaying(c->i_PlayId);
}

int32_t AI_SNDMusicPlayKind(int32_t kind)
{
    return AI_SNDIsActive() ? CMusicManager::GetInstance()->PlayKind(kind) : -1;
}

int32_t AI_SNDMusicPlayEvent(int32_t kind, uint32_t event)
{
    return AI_SNDIsActive() ? CMusicManager::GetInstance()->SetMusicEvent(kind, event) : -1;
}

int32_t AI_SNDAddVoiceList(OBJ_tdst_GameObject* owner, int32_t bank, int32_t count, uint32_t* events)
{
    if (!AI_SNDIsActive())
        return -1;
    return CVoiceManager::GetInstance()->AddVoiceList(owner, bank, events ? std::max(count, 0) : 0, events, 1);
}

void AI_SNDRemoveVoiceList(int32_t bank)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->RemoveVoiceList(bank);
}

void AI_SNDPlayVoice(OBJ_tdst_GameObject* o, int32_t bank, int32_t line, int32_t mode, float delay)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->PlayVoice(o, bank, line, mode, delay);
}

int32_t AI_SNDIsVoiceQueueEmpty()
{
    if (!AI_SNDIsActive())
        return 1;
    const CVoiceManager* v = CVoiceManager::GetInstance();
    return v->m_ul_Read == v->m_ul_Write ? 1 : 0;
}

void AI_SNDStopVoices()
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->SkipVoice(c_FadeVoice);
}

void AI_SNDMusicStop(int32_t kind)
{
    if (AI_SNDIsActive())
        CMusicManager::GetInstance()->Stop(kind);
}

void AI_SNDQueueVoice(OBJ_tdst_GameObject* o, uint32_t event, int32_t mode, float delay)
{
    if (AI_SNDIsActive())
        CVoiceManager::GetInstance()->QueueVoice(o, event, mode, delay);
}

// A music that ended by itself reads as none before the music manager's
// next update notices it.
int32_t AI_SNDGetMusicState()
{
    if (!AI_SNDIsActive())
        return CMusicManager::KindNone;
    const SOUND_tdst_MusicChannel* current = &CMusicManager::GetInstance()->m_st_Current;
    return AI_SNDMusicChannelIsPlaying(current) ? current->i_Kind : CMusicManager::KindNone;
}

void AI_SNDSyncClockToMusic()
{
    if (!AI_SNDIsActive())
        return;
    const SOUND_tdst_MusicChannel* overlay = Overlay();
    g_PCClock.m_f_ForcedTime = overlay ? SND_fn_fGetPlayPosition(overlay->i_PlayId) : -1.0f;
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
    const SOUND_tdst_MusicChannel* overlay = Overlay();
    return overlay ? SND_fn_fGetPlayPosition(overlay->i_PlayId) : -1.0f;
}

AI_FUNCTIONS_SNDMUSIC(AI_DEFINE_EVALUATOR, AI_NO_ROW)
