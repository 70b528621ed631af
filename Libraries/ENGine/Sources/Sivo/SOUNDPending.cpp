// The sound binding is built by a later issue; its editor-id switch exists
// meanwhile so that a streamed read can set it.
#include "SOUNDbinding.h"

int32_t SOUND_gb_EditorIdMode = 0;
