// The sound binding's switches that the bigfile reader sets.
#pragma once

#include <cstdint>

// While set, sound keys in loaded data are editor ids. A streamed read turns
// it on; nothing here turns it off.
extern int32_t SOUND_gb_EditorIdMode;

struct OBJ_tdst_GameObject;
struct OBJ_tdst_SoundParam;

// Stops the object's plays in sound groups 1 and 2.
void SOUND_StopObject(OBJ_tdst_GameObject* object);
// Frees a SoundParam record with what the sound binding keeps in it.
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record);

// Whether sound is on and not disabled.
int32_t SOUND_b_IsOn();
// The handle of the sound event with that editor id; 0 when none.
uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId);
