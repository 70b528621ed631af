// The loop state of a leaf resource's loaded record, in a file of its own so
// that a test program can answer for resources of its own.
#include "Managers/VoicePriorityList.h"
#include "ToolSample.h"

int32_t GetToolResourceLoopState(void* resource)
{
    switch ((resource ? static_cast<const uint32_t*>(resource)[1] : 0))
    {
    case TYPE_SAMPLE:
        return static_cast<const DS3DResource*>(resource)->m_bLoop ? 2 : 1;
    case TYPE_MULTITRACK:
        return static_cast<const SndToolResource*>(resource)->m_bLoop ? 2 : 1;
    case TYPE_SILENCE:
        return 1;
    default:
        return 0;
    }
}
