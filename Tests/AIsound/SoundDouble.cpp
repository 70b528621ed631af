#include "SoundDouble.h"

#include "PCMenuGlue.h"
#include "SOUNDbinding.h"

#include <sstream>

namespace snd
{
Binding g;

void Reset()
{
    g = Binding();
    SOUND_gb_SoundOn = 1;
    SOUND_gb_SoundDisabled = 0;
    *CMusicManager::GetInstance() = CMusicManager();
    *CVoiceManager::GetInstance() = CVoiceManager();
    *CSoundListener::GetInstance() = CSoundListener();
}

namespace
{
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
    g.Plays.push_back({object, group, event, forced});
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
void SOUND_SetOutputMode1(int32_t ignored)
{
    Log("SetOutputMode1", ignored);
    g.OutputMode = 1;
}
float SOUND_GetGroupVolume(int32_t group)
{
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
void SOUND_SetMultiTrackChannel(float value1, float value2, int32_t channel)
{
    Log("SetMultiTrackChannel", value1, value2, channel);
}
int32_t SOUND_GetGroupEventId(int32_t group)
{
    return 7000 + group;
}
void SOUND_StopGroupWithFade(int32_t group, float value, int32_t mode)
{
    Log("StopGroupWithFade", group, value, mode);
}
void SOUND_StopAllWithFade(float value, int32_t mode)
{
    Log("StopAllWithFade", value, mode);
}
void SOUND_StopAll()
{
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

void CSoundListener::SetObjects(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, float factor)
{
    Log("SetObjects", factor);
}

int32_t CMusicManager::PlayKind(int32_t kind)
{
    Log("PlayKind", kind);
    return 40 + kind;
}
int32_t CMusicManager::SetMusicEvent(int32_t kind, uint32_t event)
{
    Log("SetMusicEvent", kind, event);
    return 50 + kind;
}

int32_t CVoiceManager::AddVoiceList(OBJ_tdst_GameObject*, int32_t bank, int32_t count, const uint32_t* events,
                                    int32_t handles)
{
    Log("AddVoiceList", bank, count, handles);
    g.VoiceEvents.assign(events, events + count);
    return ++g.VoiceLists;
}
bool CVoiceManager::IsBankReady(int32_t)
{
    return g.ReadyBanks;
}
void CVoiceManager::PlayVoice(OBJ_tdst_GameObject*, int32_t bank, int32_t line, int32_t mode, float delay)
{
    Log("PlayVoice", bank, line, mode, delay);
}
void CVoiceManager::QueueVoice(OBJ_tdst_GameObject*, uint32_t event, int32_t mode, float delay)
{
    Log("QueueVoice", event, mode, delay);
    m_ast_Ring[m_ul_Write % RingSize] = {nullptr, event, -1, delay};
    m_ul_Write = (m_ul_Write + 1) % RingSize;
}
void CVoiceManager::SkipVoice(int32_t fade)
{
    Log("SkipVoice", fade);
    m_ul_Write = m_ul_Read;
}
int32_t CVoiceManager::StopCurrentVoice(int32_t fade)
{
    Log("StopCurrentVoice", fade);
    return g.VoicePlaying ? 1 : 0;
}
