// Sound built-ins: sound events played on objects, the sound groups' volumes,
// levels and pauses, single plays, the listener and the global level.
#include "AIfunctions_snd.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIhook.h"

#include "MDFmodifier.h"
#include "MDFsound.h"
#include "OBJstruct.h"
#include "PCMenuGlue.h"
#include "SOUNDbinding.h"
#include "Math/TABles.h"
#include "WORstruct.h"
#include "WORworldlist.h"

namespace
{
// Script calls to sound pass through a gate here: AI_SNDIsActive is asked first, and only then
// does a call go on to the SOUND_ binding or the listener. With the gate shut, setters do nothing
// and getters answer a fixed default, so scripts run the same with or without sound. Plays share
// the local Play helper, which differs between callers only in its forced argument. Calls that
// report themselves do so before the gate, so the report also covers calls made while sound is
// off. The list macro on the last line expands where the namespace-local functions are still in
// scope.
constexpr uint32_t MDF_SoundZone = 15; // the modifier type
constexpr int32_t c_GroupVoices = 1;

// While sound is off an event reads as 0, which the binding refuses.
int32_t Play(OBJ_tdst_GameObject* o, int32_t group, uint32_t event, int32_t forced)
{
    // The same -1 is screened out by AI_SNDIsPlaying, so a script may keep the id of a play that
    // never started and ask about it later.
    if (!AI_SNDIsActive())
        return -1;
    return SOUND_PlayEvent(o, group, event, forced);
}

int32_t AI_SNDIsOutputMode1()
{
    // The answer is 0 only when sound is active and the binding denies the mode; with sound off it
    // is 1.
    return !AI_SNDIsActive() || SOUND_IsOutputMode1() ? 1 : 0;
}

// The argument is read and ignored: the mode is always 1.
void AI_SNDSetOutputMode1(int32_t)
{
    if (AI_SNDIsActive())
        SOUND_SetOutputMode1();
}

void AI_SNDPauseAll()
{
    if (AI_SNDIsActive())
        SOUND_PauseAll();
}

void AI_SNDResumeAll()
{
    if (AI_SNDIsActive())
        SOUND_ResumeAll();
}

float AI_SNDGetObjectVolume(OBJ_tdst_GameObject* o, int32_t group)
{
    // A 0 can mean a silent object or sound being off, so callers that must tell them apart have
    // to ask AI_SNDIsActive.
    return AI_SNDIsActive() ? SOUND_GetObjectVolume(o, group) : 0.0f;
}

void AI_SNDSetObjectVolume(OBJ_tdst_GameObject* o, int32_t group, float volume)
{
    if (AI_SNDIsActive())
        SOUND_SetObjectVolume(o, group, volume);
}

float AI_SNDGetGroupLevel(int32_t group)
{
    return AI_SNDIsActive() ? SOUND_GetGroupLevel(group) : 0.0f;
}

void AI_SNDSetGroupLevel(int32_t group, float level)
{
    if (AI_SNDIsActive())
        SOUND_SetGroupLevel(group, level);
}

void AI_SNDSetDopplerFactor(float factor)
{
    if (AI_SNDIsActive())
        SOUND_SetDopplerFactor(factor);
}

void AI_SNDSetMultiTrackChannel(float value1, float value2, int32_t channel)
{
    if (AI_SNDIsActive())
        SOUND_SetMultiTrackChannel(value1, value2, channel);
}

int32_t AI_SNDChangeSubMap(int32_t subMap)
{
    // The active test comes first, so with sound off the sub-map is not changed and the answer is
    // 0, the same as when the binding refuses.
    return AI_SNDIsActive() && SOUND_ChangeSubMap(subMap) ? 1 : 0;
}

void AI_SNDStopGroup(int32_t group)
{
    AI_ReportBuiltin("AI_SNDStopGroup", nullptr, {double(group)});
    if (AI_SNDIsActive())
        SOUND_StopGroup(group);
}

int32_t AI_SNDGetGroupEventId(int32_t group)
{
    return AI_SNDIsActive() ? SOUND_GetGroupEventId(group) : -1;
}

void AI_SNDClearObjectVolume(OBJ_tdst_GameObject* o, int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_ClearObjectVolume(o, group);
}

void AI_SNDPauseGroup(int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_PauseGroup(group);
}

void AI_SNDResumeGroup(int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_ResumeGroup(group);
}

void AI_SNDPauseAllButGroup(int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_PauseAllButGroup(group);
}

void AI_SNDResumeAllButGroup(int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_ResumeAllButGroup(group);
}

void AI_SNDPauseObject(OBJ_tdst_GameObject* o, int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_PauseObject(o, group);
}

void AI_SNDResumeObject(OBJ_tdst_GameObject* o, int32_t group)
{
    if (AI_SNDIsActive())
        SOUND_ResumeObject(o, group);
}

int32_t AI_SNDIsPlaying(int32_t play)
{
    // Tests the no-play id first, so -1 never reaches the binding.
    return play != -1 && AI_SNDIsActive() && SOUND_IsPlaying(play) ? 1 : 0;
}


void AI_SNDSetListenerObjects(OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second, float factor)
{
    // The listener can be missing even while sound is active, so the pointer is tested as well and
    // the request is dropped without one.
    if (CSoundListener* l = AI_SNDIsActive() ? CSoundListener::GetInstance() : nullptr)
        l->SetObjects(first, second, factor);
}

void AI_SNDSetObjectSoundParam(OBJ_tdst_GameObject* o, int32_t value)
{
    if (AI_SNDIsActive())
        SOUND_SetObjectSoundParam(o, value);
}

void AI_SNDStopGroupWithFade(int32_t group, float value, int32_t mode)
{
    if (AI_SNDIsActive())
        SOUND_StopGroupWithFade(group, value, mode);
}

// A playing zone's sound stops (a plane zone keeps its own) and the zone
// reads as idle, so that it starts afresh.
void ResetSoundZone(MDF_tdst_Modifier* m)
{
    // Only a zone marked as inside has anything to undo; one without data or already idle is left
    // alone.
    auto* zone = static_cast<MDF_tdst_SoundZone*>(m->p_Data);
    if (!zone || !(zone->ul_Flags & MDF_C_SoundZone_Inside))
        return;
    // Must run before the flags are cleared below, so that the refresh still finds the zone marked
    // as inside.
    if (!(zone->ul_Flags & MDF_C_SoundZone_Plane))
        MDF_SoundZone_Refresh(m);
    // Clears just the three state bits; the plane bit and other settings of the zone survive the
    // reset.
    zone->ul_Flags &= ~(MDF_C_SoundZone_Inside | MDF_C_SoundZone_Front | MDF_C_SoundZone_Back);
}

// Walks the active objects of one world and the modifier chain of each extended object. With an
// end index of 3, world indices 0 to 2 pass the range test, while -1 and 3 return at once.
void AI_SNDResetSoundZones(int32_t worldIndex)
{
    // An index outside the world table resets nothing.
    if (!AI_SNDIsActive() || !WOR_WorldTable.p_Table || worldIndex < 0 ||
        static_cast<uint32_t>(worldIndex) >= TAB_EndIndex(&WOR_WorldTable))
        return;
    const uint32_t worldEntry = TAB_PairTable_First(&WOR_WorldTable)[worldIndex].ul_Ptr;
    // A slot below the end index may still be free, so it is checked before its value is turned
    // into a world pointer.
    if (TAB_IsFreeOrEmpty(worldEntry))
        return;
    TAB_tdst_Table* active = &host::FromAddr32<WOR_tdst_World>(worldEntry)->st_ActivObjects;
    // The table pointer and end index are read again on each pass, so a world without an active
    // table ends the loop immediately.
    for (uint32_t i = 0; active->p_Table && i < TAB_EndIndex(active); ++i)
    {
        const uint32_t entry = TAB_PairTable_First(active)[i].ul_Ptr;
        if (TAB_IsFreeOrEmpty(entry))
            continue;
        const OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(entry);
        // Both the identity flag and the pointer are needed before the modifier chain may be read.
        if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Extended)
            continue;
        // The search does not stop at the first match, so an object carrying several sound zones
        // has them all reset.
        for (MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers; m; m = m->pst_Next)
            if (m->pst_Type && m->pst_Type->ul_Type == MDF_SoundZone)
                ResetSoundZone(m);
    }
}
} // namespace

void AI_SNDStopPlay(int32_t play, float fade)
{
    AI_ReportBuiltin("AI_SNDStopPlay", nullptr, {double(play), fade});
    if (AI_SNDIsActive())
        SOUND_StopPlay(play, fade);
}

bool AI_SNDIsActive()
{
    // Two separate switches: sound must be on, and it must not be disabled.
    return SOUND_gb_SoundOn && !SOUND_gb_SoundDisabled;
}

int32_t AI_SNDPlay(OBJ_tdst_GameObject* o, int32_t group, uint32_t event)
{
    AI_ReportBuiltin("AI_SNDPlay", o, {double(group), double(event)});
    return Play(o, group, event, 0);
}

int32_t AI_SNDPlayForced(OBJ_tdst_GameObject* o, int32_t group, uint32_t event)
{
    AI_ReportBuiltin("AI_SNDPlayForced", o, {double(group), double(event)});
    return Play(o, group, event, 1);
}

int32_t AI_SNDPlayAndTrack(OBJ_tdst_GameObject* o, int32_t group, uint32_t event)
{
    AI_ReportBuiltin("AI_SNDPlayAndTrack", o, {double(group), double(event)});
    // Leaving here keeps the front end's stored play as it was. With sound active, a voices play
    // is handed over even when it failed, so -1 then replaces the stored id.
    if (!AI_SNDIsActive())
        return -1;
    const int32_t play = Play(o, group, event, 0);
    if (group == c_GroupVoices)
        PCMenuGlue_SetSaveSoundPlay(play);
    return play;
}

float AI_SNDGetGroupVolume(int32_t group)
{
    return AI_SNDIsActive() ? SOUND_GetGroupVolume(group) : 0.0f;
}

void AI_SNDSetGroupVolume(int32_t group, float volume)
{
    if (AI_SNDIsActive())
        SOUND_SetGroupVolume(group, volume);
}

void AI_SNDSetListenerObject(OBJ_tdst_GameObject* o)
{
    if (CSoundListener* l = AI_SNDIsActive() ? CSoundListener::GetInstance() : nullptr)
        l->SetObject(o);
}

void AI_SNDSetListenerOrientationObject(OBJ_tdst_GameObject* o)
{
    if (CSoundListener* l = AI_SNDIsActive() ? CSoundListener::GetInstance() : nullptr)
        l->m_pst_Orientation = o;
}

void AI_SNDStartLevelFade(float level, float duration)
{
    if (AI_SNDIsActive())
        SOUND_StartGlobalLevelFade(level, duration);
}

// Compiled scripts stop every play through the engine's own stop-all; the
// interpreted form goes through the binding's stop with fade.
void AI_SNDStopAllWithFade(float value, int32_t mode)
{
    // In this form the value and mode reach only the report; the stop itself takes neither.
    AI_ReportBuiltin("AI_SNDStopAllWithFade", nullptr, {value, double(mode)});
    if (AI_SNDIsActive())
        SOUND_StopAll();
}

AI_tdst_Node* AI_EvalFunc_SNDStopAllWithFade(AI_tdst_Node* node)
{
    // Values come off the stack in reverse order, mode before value. Both are popped before the
    // active test, so the stack stays balanced when sound is off.
    const int32_t mode = AI_PopInt();
    const float value = AI_PopFloat();
    if (AI_SNDIsActive())
        SOUND_StopAllWithFade(value, mode);
    return node + 1;
}

AI_FUNCTIONS_SND(AI_DEFINE_EVALUATOR, AI_NO_ROW)
