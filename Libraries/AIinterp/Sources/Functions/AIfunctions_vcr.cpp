// Rewind recorder built-ins: the rewind manager script starts, pauses and
// spends the recording and runs the rewinds; objects leave the recording.
#include "AIfunctions_vcr.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "CVCRManager.h"
#include "OBJstruct.h"

namespace
{
void AI_VCRCutHistory()
{
    CVCRManager::Restart();
}

OBJ_tdst_GameObject* AI_VCRGetReferenceObject()
{
    return CVCRManager::GetReferenceObject();
}
} // namespace

void AI_VCRStartRewind()
{
    CVCRManager::StartRewind();
}

void AI_VCRAdvanceRewind()
{
    CVCRManager::StopRewind();
}

int32_t AI_VCRIsRewinding()
{
    return CVCRManager::IsRewinding() ? 1 : 0;
}

void AI_VCRStopObjectTrack(OBJ_tdst_GameObject* o)
{
    CVCRManager::StopObjectTrack(o);
}

void AI_VCRSetReferenceObject(OBJ_tdst_GameObject* o)
{
    CVCRManager::SetReferenceObject(o);
}

float AI_VCRGetFillRatio()
{
    return static_cast<float>(CVCRManager::GetRecordedSpan()) / static_cast<float>(CVCRManager::LongestSpan);
}

void AI_VCRReset()
{
    CVCRManager::Stop();
}

int32_t AI_VCRStartRecording()
{
    CVCRManager::StartRecording();
    return CVCRManager::IsRecording() ? 1 : 0;
}

void AI_VCRPause()
{
    CVCRManager::Pause();
}

void AI_VCRResume()
{
    CVCRManager::ResumeRecording();
}

int32_t AI_OBJHasExtFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    return AI_OBJGetExtFlagsB(o, mask) == mask ? 1 : 0;
}

void AI_VCRClearHistory()
{
    CVCRManager::Reset();
}

void AI_VCRConsumeTime(float seconds)
{
    // The recorded time never exceeds the window, so more than the window
    // empties it; a negative or non-number span spends nothing (it would
    // push the recorded time past the window).
    const float window = static_cast<float>(CVCRManager::LongestSpan) / 1000000.0f;
    if (!(seconds > 0.0f))
        return;
    CVCRManager::ConsumeTime(seconds >= window ? CVCRManager::LongestSpan : static_cast<int64_t>(seconds * 1000000.0f));
}

void AI_VCRRemoveObject(OBJ_tdst_GameObject* o)
{
    CVCRManager::RemoveObject(o);
}

int32_t AI_VCRIsRecording()
{
    return CVCRManager::IsRecording() ? 1 : 0;
}

int32_t AI_VCRIsInState5()
{
    return CVCRManager::GetState() == CVCRManager::State_RewindEnded ? 1 : 0;
}

int32_t AI_OBJGetExtFlagsB(OBJ_tdst_GameObject* o, int32_t mask)
{
    const OBJ_tdst_Extended* e = o ? o->pst_Extended.Get() : nullptr;
    return e ? (e->uw_FlagsB & mask) : 0;
}

AI_FUNCTIONS_VCR(AI_DEFINE_EVALUATOR, AI_NO_ROW)
