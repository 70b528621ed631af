// What the binding's own files share: the object types, volume lines and
// microphone that start-up fills, and the game object as the sound engine
// sees it. Private to the binding.
#pragma once

#include <cstdint>

#include "snd3d.h"

struct OBJ_tdst_GameObject;

struct SOUND_tdst_Types
{
    int32_t l_Music = -1;
    int32_t l_Voices = -1;
    int32_t l_Fourth = -1;
    int32_t l_Effects = -1;
    SND_tdhVolumeLine h_MusicLine = nullptr;
    SND_tdhVolumeLine h_VoicesLine = nullptr;
    SND_tdhVolumeLine h_EffectsLine = nullptr;
    SndMicroHandle h_Micro = SND_C_NoMicro;
};
extern SOUND_tdst_Types SOUND_gst_Types;

// Sound on and not disabled.
bool SOUND_IsActive();

// A game object as the engine's 32-bit object value; none gives -1.
SndObject SOUND_ObjectOf(const OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* SOUND_GameObjectOf(SndObject object);

// The event argument resolved to a handle as the editor-id mode says.
SoundEventHandle SOUND_ResolveEvent(uint32_t event);

// Source paths of the binding's reports.
inline constexpr const char* SOUND_C_InterfaceSource = "Libraries\\ENGine\\Sources\\Sivo\\sivointerface";
inline constexpr const char* SOUND_C_VoiceSource = "Libraries\\ENGine\\Sources\\Sivo\\cvoicemanager";

// A contract broken by a caller: the report goes to the log and to standard
// error, and the game goes on.
void SOUND_ReportError(const char* source, int32_t line, const char* message);
