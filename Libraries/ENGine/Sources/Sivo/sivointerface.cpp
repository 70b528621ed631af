// The sound binding's calls: plays by group, pauses, volumes and levels,
// the rewind history of effects plays and the global extra value.
#include <cstdio>
#include <cstring>

#include "Ptr32.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PCLog.h"
#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "SOUNDengine.h"
#include "base/memory/Allocator.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"
#include "sndxdtool.h"

// Connects game code to the sound engine. Plays, pauses and volume calls do nothing unless
// SOUND_IsActive; they turn a group into an engine type or volume line, and game objects and
// events into engine handles. A play call returns an id, or -1 when it is refused. Pausing and
// resuming also keep the voice and music managers in step. Effects plays are logged in a ring by
// start time, so that those started after the present clock time can be stopped when the clock
// goes back. The global level fade stands apart, advanced by its own update call.
int32_t SOUND_gb_SoundOn = 0;
int32_t SOUND_gb_SoundDisabled = 0;
int32_t SOUND_gb_EditorIdMode = 0;
// When 0, plays are refused unless the caller passes a non-zero force.
int32_t SOUND_gb_PlaysAllowed = 1;
SOUND_tdst_Types SOUND_gst_Types;

namespace
{
constexpr uint32_t HistorySize = 500;
// The rewind window: older plays can no longer be rewound to.
constexpr int64_t HistoryWindow = 9000000;

struct HistoryEntry
{
    int32_t l_Play;
    int64_t ll_Start;
};
// Entries run from oldest to newest, from s_ul_Read up to but not including s_ul_Write; equal
// indexes mean an empty ring.
HistoryEntry s_ast_History[HistorySize];
uint32_t s_ul_Read = 0;
uint32_t s_ul_Write = 0;

struct GlobalFade
{
    float f_From = 1.0f;
    float f_Target = 1.0f;
    float f_Progress = 1.0f;
    // 0 means that no fade is running.
    float f_Duration = 0.0f;
} s_st_Fade;

// A group that is neither music nor voices gets the effects type, which is why SOUND_SetGroupLevel
// treats SOUND_C_GroupAll itself.
int32_t TypeOf(int32_t group)
{
    if (group == SOUND_C_GroupMusic)
        return SOUND_gst_Types.l_Music;
    if (group == SOUND_C_GroupVoices)
        return SOUND_gst_Types.l_Voices;
    return SOUND_gst_Types.l_Effects;
}

SND_tdhVolumeLine LineOf(int32_t group)
{
    if (group == SOUND_C_GroupMusic)
        return SOUND_gst_Types.h_MusicLine;
    if (group == SOUND_C_GroupVoices)
        return SOUND_gst_Types.h_VoicesLine;
    return SOUND_gst_Types.h_EffectsLine;
}

int64_t Clock()
{
    return g_PCClock.m_ll_TotalMicroseconds;
}

bool Refused(int32_t force)
{
    return !SOUND_IsActive() || (!SOUND_gb_PlaysAllowed && force == 0);
}

// Music is played without an object, whatever the caller passes. Only effects with force 0 enter
// the rewind history, so forced plays are not stopped by SOUND_StopPlaysAfterNow.
int32_t Play(OBJ_tdst_GameObject* object, int32_t group, SoundEventHandle handle, int32_t force)
{
    if (handle == 0)
        return -1;
    if (group == SOUND_C_GroupMusic)
        return SND_fn_lPlaySoundEvent(SND_C_NoObject, SOUND_gst_Types.l_Music, handle, 0);
    const int32_t play = SND_fn_lPlaySoundEvent(SOUND_ObjectOf(object), TypeOf(group), handle, 0);
    if (force == 0 && group == SOUND_C_GroupEffects)
        SOUND_RecordEffectPlay(handle, play);
    return play;
}

int32_t PlayEx(int32_t extraId, OBJ_tdst_GameObject* object, int32_t group, SoundEventHandle handle, int32_t force)
{
    if (handle == 0)
        return -1;
    if (group == SOUND_C_GroupMusic)
        return SND_fn_lPlaySoundEventEx(-1, SND_C_NoObject, SOUND_gst_Types.l_Music, handle, 0);
    // Without an extra id the play is tied to no object and is not recorded.
    if (extraId == -1)
        return SND_fn_lPlaySoundEventEx(-1, SND_C_NoObject, TypeOf(group), handle, 0);
    const int32_t play = SND_fn_lPlaySoundEventEx(extraId, SOUND_ObjectOf(object), TypeOf(group), handle, 0);
    if (force == 0 && group == SOUND_C_GroupEffects)
        SOUND_RecordEffectPlay(handle, play);
    return play;
}

// Holds the voice queue only; the plays themselves are paused by the engine calls.
void SetVoicesPaused(bool paused)
{
    if (CVoiceManager* v = CVoiceManager::GetInstance())
        v->m_b_Paused = paused ? 1 : 0;
}

// Starts the current kind's new event if its table entry has changed, for example during a pause.
void ReapplyMusic()
{
    if (CMusicManager* m = CMusicManager::GetInstance())
        m->Reapply();
}
} // namespace

bool SOUND_IsActive()
{
    return SOUND_gb_SoundOn && !SOUND_gb_SoundDisabled;
}

// The engine is given objects as 32-bit addresses, with SND_C_NoObject standing for null.
SndObject SOUND_ObjectOf(const OBJ_tdst_GameObject* object)
{
    return object ? host::Addr32(object) : SND_C_NoObject;
}

OBJ_tdst_GameObject* SOUND_GameObjectOf(SndObject object)
{
    return object == SND_C_NoObject ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(object);
}

// In editor id mode game code passes ids, which need a lookup; otherwise the event already is the
// handle.
SoundEventHandle SOUND_ResolveEvent(uint32_t event)
{
    return SOUND_gb_EditorIdMode ? SND_fn_hGetSoundEventHandleFromEditorId(event) : event;
}

void SOUND_ReportError(const char* source, int32_t line, const char* message)
{
    PCLog_Printf("%s(%d) : %s\n", source, line, message);
    std::fprintf(stderr, "%s(%d) : %s\n", source, line, message);
}

int32_t SOUND_PlayEvent(OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t force)
{
    if (Refused(force))
        return -1;
    return Play(object, group, SOUND_ResolveEvent(event), force);
}

// Takes an editor id whatever SOUND_gb_EditorIdMode says.
int32_t SOUND_PlayEventById(OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t force)
{
    if (Refused(force))
        return -1;
    return Play(object, group, SND_fn_hGetSoundEventHandleFromEditorId(event), force);
}

int32_t SOUND_PlayEventEx(int32_t extraId, OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t force)
{
    if (Refused(force))
        return -1;
    return PlayEx(extraId, object, group, SOUND_ResolveEvent(event), force);
}

int32_t SOUND_PlayEventByIdEx(int32_t extraId, OBJ_tdst_GameObject* object, int32_t group, uint32_t event,
                              int32_t force)
{
    if (Refused(force))
        return -1;
    return PlayEx(extraId, object, group, SND_fn_hGetSoundEventHandleFromEditorId(event), force);
}

// With sound inactive this is false even for a live play, so the managers see their music and
// lines as no longer playing.
bool SOUND_IsPlaying(int32_t play)
{
    return SOUND_IsActive() && play != -1 && SND_fn_bIsPlayAlive(play) != 0;
}

void SOUND_StopPlay(int32_t play, float fade)
{
    if (SOUND_IsActive())
        SND_fn_vStopPlayWithFade(play, fade, 0);
}

bool SOUND_IsOutputMode1()
{
    return !SOUND_IsActive() || SND_fn_lGetOutputMode() == 1;
}

bool SOUND_SetOutputMode1()
{
    // The facade takes the tool lock and answers 0 without a manager.
    return SOUND_IsActive() && SetOutputMode(1) != 0;
}

void SOUND_PauseAll()
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vPauseAllPlays();
    SetVoicesPaused(true);
}

void SOUND_ResumeAll()
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vResumeAllPlays();
    ReapplyMusic();
    SetVoicesPaused(false);
}

void SOUND_ResumeAllWithFade(float fade, uint32_t shape)
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vResumeAllPlaysWithFade(fade, shape);
    ReapplyMusic();
    SetVoicesPaused(false);
}

void SOUND_PauseAllButGroup(int32_t group)
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vPauseOtherGroupsPlays(TypeOf(group));
    if (group != SOUND_C_GroupVoices)
        SetVoicesPaused(true);
}

void SOUND_ResumeAllButGroup(int32_t group)
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vResumeOtherGroupsPlays(TypeOf(group));
    // The excluded group keeps its state, so its manager is not touched on its behalf.
    if (group != SOUND_C_GroupVoices)
        SetVoicesPaused(false);
    if (group != SOUND_C_GroupMusic)
        ReapplyMusic();
}

void SOUND_PauseGroup(int32_t group)
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vPauseGroupPlays(TypeOf(group));
    if (group == SOUND_C_GroupVoices)
        SetVoicesPaused(true);
}

void SOUND_ResumeGroup(int32_t group)
{
    if (!SOUND_IsActive())
        return;
    SND_fn_vResumeGroupPlays(TypeOf(group));
    if (group == SOUND_C_GroupVoices)
        SetVoicesPaused(false);
    if (group == SOUND_C_GroupMusic)
        ReapplyMusic();
}

void SOUND_PauseObject(OBJ_tdst_GameObject* object, int32_t group)
{
    if (SOUND_IsActive())
        SND_fn_vPauseObjectPlays(SOUND_ObjectOf(object), TypeOf(group));
}

void SOUND_ResumeObject(OBJ_tdst_GameObject* object, int32_t group)
{
    if (SOUND_IsActive())
        SND_fn_vResumeObjectPlays(SOUND_ObjectOf(object), TypeOf(group));
}

float SOUND_GetGroupVolume(int32_t group)
{
    return SOUND_IsActive() ? SND_fn_fGetVolumeLine(LineOf(group)) : 0.0f;
}

void SOUND_SetGroupVolume(int32_t group, float value)
{
    if (SOUND_IsActive())
        SND_fn_vSetVolumeLine(LineOf(group), value);
}

float SOUND_GetObjectVolume(OBJ_tdst_GameObject* object, int32_t group)
{
    return SOUND_IsActive() ? SND_fn_fGetObjectVolume(SOUND_ObjectOf(object), TypeOf(group)) : 0.0f;
}

void SOUND_SetObjectVolume(OBJ_tdst_GameObject* object, int32_t group, float value)
{
    if (SOUND_IsActive())
        SND_fn_vSetObjectVolume(SOUND_ObjectOf(object), TypeOf(group), value);
}

void SOUND_ClearObjectVolume(OBJ_tdst_GameObject* object, int32_t group)
{
    SOUND_SetObjectVolume(object, group, 0.0f);
}

float SOUND_GetGroupLevel(int32_t group)
{
    return SOUND_IsActive() ? SND_fn_fGetObjectTypeLevel(TypeOf(group)) : 0.0f;
}

void SOUND_SetGroupLevel(int32_t group, float value)
{
    if (!SOUND_IsActive())
        return;
    // The engine call takes one type at a time, so all groups means three calls.
    if (group != SOUND_C_GroupAll)
    {
        SND_fn_vSetObjectTypeLevel(TypeOf(group), value);
        return;
    }
    SND_fn_vSetObjectTypeLevel(SOUND_gst_Types.l_Music, value);
    SND_fn_vSetObjectTypeLevel(SOUND_gst_Types.l_Voices, value);
    SND_fn_vSetObjectTypeLevel(SOUND_gst_Types.l_Effects, value);
}

void SOUND_SetDopplerFactor(float factor)
{
    // The engine's doppler parameter switches doppler and sets the factor
    // on the engine and on the tool facade.
    if (SOUND_IsActive())
        SND_fn_vSetDopplerParameter(factor);
}

void SOUND_SetMultiTrackChannel(float a, float b, uint32_t c)
{
    if (SOUND_IsActive())
        SND_fn_vSetMultiTrackChannel(a, b, 0, c, 0);
}

bool SOUND_ChangeSubMap(int32_t subMap)
{
    return SOUND_IsActive() && SND_fn_bChangeSubMap(subMap) != 0;
}

void SOUND_StopAll()
{
    if (SOUND_IsActive())
        SND_fn_vStopAllPlaysAtOnce();
}

void SOUND_StopAllWithFade(float fade, uint32_t shape)
{
    if (SOUND_IsActive())
        SND_fn_vStopAllPlays(fade, shape);
}

void SOUND_StopObject(OBJ_tdst_GameObject* object, int32_t group)
{
    if (SOUND_IsActive())
        SND_fn_vStopObjectPlays(SOUND_ObjectOf(object), TypeOf(group));
}

// Music is left out because its plays carry no object.
void SOUND_StopObject(OBJ_tdst_GameObject* object)
{
    SOUND_StopObject(object, SOUND_C_GroupVoices);
    SOUND_StopObject(object, SOUND_C_GroupEffects);
}

void SOUND_StopGroup(int32_t group)
{
    if (SOUND_IsActive())
        SND_fn_vStopGroupPlays(TypeOf(group), 0.0f, 0);
}

void SOUND_StopGroupWithFade(int32_t group, float fade, uint32_t shape)
{
    if (SOUND_IsActive())
        SND_fn_vStopGroupPlays(TypeOf(group), fade, shape);
}

// 0xFFFFFFFF stands for no event, both with sound inactive and when the group has no last event.
uint32_t SOUND_GetGroupEventId(int32_t group)
{
    if (!SOUND_IsActive())
        return 0xFFFFFFFFu;
    const SoundEventHandle last = SND_fn_hGetObjectTypeLastEvent(TypeOf(group));
    return last ? SND_fn_ulGetEditorIdFromHandle(last) : 0xFFFFFFFFu;
}

// An event that resolves to 0 lasts 0, so CVoiceManager::PlayQueued passes over it.
float SOUND_GetEventDuration(uint32_t event)
{
    const SoundEventHandle handle = SOUND_ResolveEvent(event);
    return handle ? SND_fn_fGetEventDuration(handle) : 0.0f;
}

bool SOUND_IsEventStreamed(uint32_t event)
{
    const SoundEventHandle handle = SOUND_ResolveEvent(event);
    if (!handle)
        return false;
    uint32_t info[5] = {8, 0, 0, 0, 0};
    SND_fn_vGetEventInfo(handle, info);
    // Either of the two bits counts as streamed; CVoiceManager then holds the line back while two
    // music plays overlap.
    return (info[4] & 6u) != 0;
}

void SOUND_RecordEffectPlay(uint32_t handle, int32_t play)
{
    uint32_t info[5] = {1, 0, 0, 0, 0};
    SND_fn_vGetEventInfo(handle, info);
    // Stop events start no play.
    if (info[1] == 3 || info[1] == 4)
        return;
    // One slot stays unused to tell a full ring from an empty one: with read 0 and write 499, (499
    // + 1) % 500 is 0, so 499 plays fit. A full ring drops the new play, not the oldest.
    if ((s_ul_Write + 1) % HistorySize == s_ul_Read)
        return;
    s_ast_History[s_ul_Write] = {play, Clock()};
    s_ul_Write = (s_ul_Write + 1) % HistorySize;
}

// Walks from newest to oldest and ends at the first play that started at or before the clock,
// relying on the entries being in start order. With starts 10, 20 and 30 and the clock at 20, the
// play from 30 is stopped and s_ul_Write lands just after the one from 20. If every play is later,
// the ring is emptied.
void SOUND_StopPlaysAfterNow()
{
    const int64_t now = Clock();
    uint32_t i = s_ul_Write;
    while (i != s_ul_Read)
    {
        // Adding HistorySize - 1 instead of subtracting 1 keeps the unsigned index from going
        // below 0: from slot 0 the step leads to 499.
        const uint32_t newest = (i + HistorySize - 1) % HistorySize;
        if (s_ast_History[newest].ll_Start <= now)
        {
            s_ul_Write = i;
            return;
        }
        SND_fn_vStopPlay(s_ast_History[newest].l_Play);
        i = newest;
    }
    s_ul_Read = s_ul_Write = 0;
}

// Forgets old entries without stopping their plays. With the clock at 20000000 microseconds,
// entries started before 11000000 go; the scan ends at the first one young enough, as the entries
// are in start order.
void SOUND_TrimPlayHistory()
{
    const int64_t oldest = Clock() - HistoryWindow;
    for (uint32_t i = s_ul_Read; i != s_ul_Write; i = (i + 1) % HistorySize)
        if (s_ast_History[i].ll_Start >= oldest)
        {
            s_ul_Read = i;
            return;
        }
    s_ul_Read = s_ul_Write = 0;
}

// Linear between both ends: from 1 to 0 with progress 0.25 gives 0.75. A finished fade returns the
// target exactly.
float SOUND_GetGlobalLevel()
{
    const GlobalFade& f = s_st_Fade;
    if (f.f_Progress >= 1.0f)
        return f.f_Target;
    return (1.0f - f.f_Progress) * f.f_From + f.f_Progress * f.f_Target;
}

void SOUND_StartGlobalLevelFade(float target, float duration)
{
    // Has to come before the other fields change: it samples the level in mid-fade, so the new
    // fade starts without a jump.
    s_st_Fade.f_From = SOUND_GetGlobalLevel();
    s_st_Fade.f_Target = target;
    s_st_Fade.f_Duration = duration;
    s_st_Fade.f_Progress = 0.0f;
}

void SOUND_UpdateGlobalLevelFade()
{
    GlobalFade& f = s_st_Fade;
    if (f.f_Duration <= 0.0f)
        return;
    // A frame of 0.02 seconds in a fade of 2 adds 0.01.
    f.f_Progress += g_PCClock.m_f_FrameSeconds / f.f_Duration;
    if (f.f_Progress >= 1.0f)
    {
        f.f_Progress = 1.0f;
        f.f_Duration = 0.0f;
    }
}

void SOUND_SetObjectSoundParam(OBJ_tdst_GameObject* object, int32_t value)
{
    if (!object || !object->pst_Extended)
        return;
    OBJ_tdst_SoundParam* p = object->pst_Extended->pst_SoundParam;
    if (!p)
    {
        // The object code allocates the block; a caller that skipped it
        // loses the value, not the game.
        SOUND_ReportError(SOUND_C_InterfaceSource, 1290, "The SoundParam not allocated.");
        return;
    }
    p->ul_Last = static_cast<uint32_t>(value);
}

// Clears the caller's pointer as well, so a second call on the same slot does nothing.
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam** slot)
{
    if (!slot || !*slot)
        return;
    nok::Free(*slot);
    *slot = nullptr;
}

// The caller's own pointer stays set and must not be used afterwards.
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record)
{
    nok::Free(record);
}
