// What the engine's loop, world loader, rewind recorder and modifiers call,
// in the words they use, over the binding and its managers.
#include <map>
#include <string>

#include "Math/MATHstruct.h"
#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "SOUNDengine.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
// The last request's handle of each bank set the world loader asked for.
std::map<std::string, SND_tdhBankSet>& BankSets()
{
    // Built on first use and kept until the program ends, so request and state calls share one
    // map.
    static std::map<std::string, SND_tdhBankSet> sets;
    return sets;
}
} // namespace

void SOUND_Synchronize()
{
    // Skipped while sound is off or disabled, so queued changes are not handed over then.
    if (SOUND_IsActive())
        SND_fn_vSynchroSound();
}

void SOUND_UpdateMusic()
{
    // The instance is tested first, because the manager exists only between start-up and shutdown.
    if (CMusicManager* m = CMusicManager::GetInstance(); m && SOUND_IsActive())
        m->Update();
}

void SOUND_UpdateVoices()
{
    if (CVoiceManager* v = CVoiceManager::GetInstance(); v && SOUND_IsActive())
        v->Update();
}

void SOUND_AdvanceLevelFade()
{
    SOUND_UpdateGlobalLevelFade();
}

void SOUND_TrimHistory()
{
    SOUND_TrimPlayHistory();
}

int32_t SOUND_StartLevelFade(float level, float duration)
{
    SOUND_StartGlobalLevelFade(level, duration);
    return 0;
}

void SOUND_ResetMusic()
{
    // No test for active sound here, unlike the update, so the manager's state is reset even while
    // sound is off.
    if (CMusicManager* m = CMusicManager::GetInstance())
        m->Reset();
}

void SOUND_ClearVoices()
{
    if (CVoiceManager* v = CVoiceManager::GetInstance())
        v->Clear();
}

void SOUND_SetNotRewinding(int32_t notRewinding)
{
    // Any non-zero value is stored as 1.
    SOUND_gb_PlaysAllowed = notRewinding ? 1 : 0;
}

void SOUND_AfterRewind(int64_t)
{
    if (!SOUND_IsActive())
        return;
    // The order matters: plays started after the restored time are stopped before the general
    // resume, which would otherwise let them be heard again. Queued voices and the music follow
    // once the rest runs.
    SOUND_StopPlaysAfterNow();
    SOUND_ResumeAll();
    if (CVoiceManager* v = CVoiceManager::GetInstance())
        v->PlayQueued();
    if (CMusicManager* m = CMusicManager::GetInstance())
        m->EnsurePlaying();
}

void SOUND_GetListenerPosition(MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    // Without a listener the caller gets the origin written above.
    if (CSoundListener* l = CSoundListener::GetInstance())
        l->GetPosition(out);
}

float SOUND_f_GetMusicPlayPosition()
{
    const CMusicManager* m = CMusicManager::GetInstance();
    // A kind at or above KindNone means no current music, so its play id is not consulted.
    if (!m || m->m_st_Current.m_l_Kind >= CMusicManager::KindNone || !SOUND_IsPlaying(m->m_st_Current.m_l_Play))
        return -1.0f;
    return SND_fn_fGetPlayPosition(m->m_st_Current.m_l_Play);
}

void SOUND_SetMusicEvent(uint32_t kind, uint32_t event)
{
    if (CMusicManager* m = CMusicManager::GetInstance(); m && SOUND_IsActive())
        m->SetMusicEvent(static_cast<int32_t>(kind), event);
}

bool SOUND_AddVoiceList(OBJ_tdst_GameObject* object, uint32_t key, uint32_t count, const uint32_t* events,
                        int32_t handles)
{
    CVoiceManager* v = CVoiceManager::GetInstance();
    if (!v)
        return false;
    // The manager's call gives no result used here, so success is read from the list count: 3
    // before and 4 after gives true, 3 and 3 gives false.
    const int32_t before = v->m_l_ListCount;
    v->AddVoiceList(SOUND_ObjectOf(object), key, count, events, handles);
    return v->m_l_ListCount > before;
}

void SOUND_RemoveVoiceList(uint32_t key)
{
    if (CVoiceManager* v = CVoiceManager::GetInstance())
        v->RemoveVoiceList(key);
}

void SOUND_RequestBankSet(const char* name, int32_t load)
{
    // Load and unload share one entry per name, so a later request replaces the handle of an
    // earlier one.
    BankSets()[name] = load ? SND_fn_hLoadBankSet(name, 1) : SND_fn_hUnloadBankSet(name, 1);
}

void SOUND_ProcessBankSetRequests()
{
    SND_fn_vProcessBankSetRequests();
}

void SOUND_ProgressBankSets()
{
    if (SOUND_gb_SoundOn)
        SND_fn_vUpdateBankRequests();
}

int32_t SOUND_i_BankSetState(const char* name, int32_t load)
{
    // Uses find, since indexing would add an empty entry for a name never requested. Such a name,
    // or a null handle, answers 0. The load argument should match the last request, whose handle
    // is the one queried.
    const auto it = BankSets().find(name);
    if (it == BankSets().end() || !it->second)
        return 0;
    return load ? SND_fn_lGetBankSetLoadState(it->second) : SND_fn_lGetBankSetUnloadState(it->second);
}
