/*
 * Logs play, stop, music, add and remove calls as short words in g_sound.text, each with a
 * trailing space, so a test can compare a whole frame's calls with one string. The listener
 * position and the answers come from g_sound, which a test sets beforehand; asking for the
 * listener is not logged.
 */
#include "SoundDoubles.h"

#include "SOUNDbinding.h"

SoundLog g_sound;

int32_t SOUND_PlayEventEx(int32_t first, OBJ_tdst_GameObject*, int32_t group, uint32_t event, int32_t force)
{
    g_sound.text += "play" + std::to_string(first) + "/" + std::to_string(group) + "/" + std::to_string(event) + "/" +
                    std::to_string(force) + " ";
    // The call is logged even when refused, so a test can count the attempts.
    return g_sound.refuse ? -1 : 7;
}
void SOUND_StopPlay(int32_t play, float fade)
{
    g_sound.text += "stop" + std::to_string(play) + "/" + std::to_string(fade) + " ";
}
void SOUND_GetListenerPosition(MATH_tdst_Vector* out)
{
    *out = g_sound.listener;
}
void SOUND_SetMusicEvent(uint32_t kind, uint32_t event)
{
    g_sound.text += "music" + std::to_string(kind) + "/" + std::to_string(event) + " ";
}
bool SOUND_AddVoiceList(OBJ_tdst_GameObject*, uint32_t key, uint32_t count, const uint32_t*, int32_t handles)
{
    g_sound.text += "add" + std::to_string(key) + "/" + std::to_string(count) + "/" + std::to_string(handles) + " ";
    return g_sound.keepLists;
}
void SOUND_RemoveVoiceList(uint32_t key)
{
    g_sound.text += "remove" + std::to_string(key) + " ";
}
