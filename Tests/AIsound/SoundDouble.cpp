/*
 * Implements the SOUND functions and methods of the listener, music and voice managers without
 * making any sound. Commands become text lines in g.Calls through Log, while queries are answered
 * from fields of g that a test sets beforehand. Plays join the two sides: SOUND_PlayEvent puts a
 * handle into g.Playing, SOUND_IsPlaying and SND_fn_fGetPlayPosition look it up there, and
 * SOUND_StopPlay takes it out. Since g is global, records and answers carry over from one test to
 * the next until Reset runs.
 */
#include "SoundDouble.h"

#include "PCMenuGlue.h"
#include "SOUNDbinding.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"

#include <sstream>

namespace snd
{
Binding g;

// The three managers are destroyed and created again because the voice ring and the listener's
// object live in their instances, where a fresh g does not reach.
void Reset()
{
    g = Binding();
    SOUND_gb_SoundOn = 1;
    SOUND_gb_SoundDisabled = 0;
    CMusicManager::Destroy();
    CMusicManager::Create();
    CVoiceManager::Destroy();
    CVoiceManager::Create();
    CSoundListener::Destroy();
    CSoundListener::Create();
}

namespace
{
// Puts one space before each argument, so StopPlay with 100 and 0.5f gives "StopPlay 100 0.5".
// Floats take the stream's default format: 1.0f is written as "1", and expected strings must match
// that.
template <class... A> void Log(const char* name, A... args)
{
    std::ostringstream s;
    s << name;
    ((s << ' ' << args), ...);
    g.Calls.push_back(s.str());
}
} // namespace
} // namespace snd

using snd::g;
using snd::Log;

int32_t SOUND_PlayEvent(OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t forced)
{
    // Recorded before the refusal below, so refused plays appear in g.Plays as well.
    g.Plays.push_back({object, group, event, forced});
    // Event 0 is refused even when forced; PlaysAllowed stops only unforced plays. A refusal uses
    // up no handle.
    if (event == 0 || (!forced && !g.PlaysAllowed))
        return -1;
    g.Playing.insert(g.NextPlay);
    return g.NextPlay++;
}
bool SOUND_IsPlaying(int32_t play)
{
    return g.Playing.count(play) != 0;
}
void SOUND_StopPlay(int32_t play, float fade)
{
    Log("StopPlay", play, fade);
    g.Playing.erase(play);
}
bool SOUND_IsOutputMode1()
{
    return g.OutputMode == 1;
}
bool SOUND_SetOutputMode1()
{
    Log("SetOutputMode1");
    g.OutputMode = 1;
    return true;
}
float SOUND_GetGroupVolume(int32_t group)
{
    // Volume and level use different factors so that a test can tell them apart: group 2 has
    // volume 0.5 and level 1.0. SOUND_SetGroupVolume does not change either.
    return 0.25f * static_cast<float>(group);
}
void SOUND_SetGroupVolume(int32_t group, float volume)
{
    Log("SetGroupVolume", group, volume);
}
float SOUND_GetGroupLevel(int32_t group)
{
    return 0.5f * static_cast<float>(group);
}
void SOUND_SetMultiTrackChannel(float value1, float value2, uint32_t channel)
{
    Log("SetMultiTrackChannel", value1, value2, channel);
}
uint32_t SOUND_GetGroupEventId(int32_t group)
{
    return 7000 + group;
}
void SOUND_StopGroupWithFade(int32_t group, float value, uint32_t mode)
{
    Log("StopGroupWithFade", group, value, mode);
}
void SOUND_StopAllWithFade(float value, uint32_t mode)
{
    Log("StopAllWithFade", value, mode);
}
void SOUND_StopAll()
{
    // Only logged: g.Playing keeps its handles, unlike after SOUND_StopPlay.
    Log("StopAll");
}
float SND_fn_fGetPlayPosition(int32_t play)
{
    return g.Playing.count(play) ? g.Position : -2.0f;
}
void PCMenuGlue_SetSaveSoundPlay(int32_t play)
{
    Log("SetSaveSoundPlay", play);
}

// The binding's managers answer from the double; their instances are the
// binding's own.
void CSoundListener::SetObject(OBJ_tdst_GameObject* object)
{
    m_pst_First = object;
}
void CSoundListener::SetObjects(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, float factor)
{
    Log("SetObjects", factor);
}

int32_t CMusicManager::PlayKind(int32_t kind)
{
    Log("PlayKind", kind);
    // The bases 40, 50 and 60 show which music method gave a result: kind 2 gives 42 here and 52
    // from SetMusicEvent.
    return 40 + kind;
}
int32_t CMusicManager::SetMusicEvent(int32_t kind, uint32_t event)
{
    Log("SetMusicEvent", kind, event);
    return 50 + kind;
}
void CMusicManager::Stop(int32_t kind)
{
    Log("MusicStop", kind);
}
int32_t CMusicManager::StopCurrent(uint32_t event)
{
    // Logged under a different name than the method's, which expected lines must use.
    Log("PlayDirect", event);
    return 60;
}

uint32_t CVoiceManager::AddVoiceList(uint32_t, uint32_t key, uint32_t count, const uint32_t* events, int32_t handles)
{
    Log("AddVoiceList", key, count, handles);
    // Copied, so the caller's array may go away after the call; the previous list is replaced.
    g.VoiceEvents.assign(events, events + count);
    return uint32_t(++g.VoiceLists);
}
void CVoiceManager::RemoveVoiceList(uint32_t key)
{
    Log("RemoveVoiceList", key);
}
void CVoiceManager::LoadBank(uint32_t key)
{
    Log("LoadBank", key);
}
void CVoiceManager::UnloadBank(uint32_t key)
{
    Log("UnloadBank", key);
}
void CVoiceManager::LoadOnlyBank(uint32_t key)
{
    Log("LoadOnlyBank", key);
}
bool CVoiceManager::IsBankReady(uint32_t) const
{
    return g.ReadyBanks;
}
void CVoiceManager::PlayVoice(OBJ_tdst_GameObject*, uint32_t key, uint32_t line, int32_t mode, float delay)
{
    Log("PlayVoice", key, line, mode, delay);
}
void CVoiceManager::QueueVoice(OBJ_tdst_GameObject*, uint32_t event, int32_t mode, float delay)
{
    Log("QueueVoice", event, mode, delay);
    // With a full ring the entry is dropped, though its log line is already written.
    if (m_l_Count < RingSize)
        m_ast_Ring[m_l_Count++] = {nullptr, event, -1, 0.0f, delay, 0.0f};
}
int32_t CVoiceManager::SkipVoice(int32_t fade)
{
    Log("SkipVoice", fade);
    // Entries from the current index onwards no longer count as queued.
    m_l_Count = m_l_Current;
    return 0;
}
int32_t CVoiceManager::StopCurrentVoice(int32_t fade)
{
    Log("StopCurrentVoice", fade);
    return g.VoicePlaying ? 1 : 0;
}
