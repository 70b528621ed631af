// The manager's creation for the tool facade, in a file of its own so that a
// test program can put a double in its place.
#include "sndmanager.h"
#include "sndtool.h"

SndManager* SndManager::Create(uint32_t rate, uint32_t bits, uint32_t channels, void* initRecord)
{
    const SndFormat format{SND_C_FormatPCM, uint16_t(bits), uint16_t(channels), rate};
    SndManager* manager = nullptr;
    return CreateSndManager(&manager, &format, initRecord) == 0 ? manager : nullptr;
}
