// The sound binding is built by a later issue; its editor-id switch exists
// meanwhile so that a streamed read can set it.
#include "SOUNDbinding.h"

int32_t SOUND_gb_EditorIdMode = 0;

#include "base/memory/Allocator.h"

// No play exists until the sound binding does; the record holds nothing of
// the binding yet, so freeing it is all there is to do.
void SOUND_StopObject(OBJ_tdst_GameObject*) {}
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record)
{
    nok::Free(record);
}

// No sound engine exists yet: sound is off and no event has a handle.
int32_t SOUND_b_IsOn()
{
    return 0;
}
uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t)
{
    return 0;
}
