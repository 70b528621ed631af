// The direct forms of the rewind recorder built-ins, and the tests of an
// object's second extended flag word.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_VCRStartRewind();
void AI_VCRAdvanceRewind();
int32_t AI_VCRIsRewinding();
void AI_VCRStopObjectTrack(OBJ_tdst_GameObject* object);
void AI_VCRSetReferenceObject(OBJ_tdst_GameObject* object);
// Recorded time over the 9 s window.
float AI_VCRGetFillRatio();
void AI_VCRReset();
// 0 when the recorder has no track to record.
int32_t AI_VCRStartRecording();
void AI_VCRPause();
void AI_VCRResume();
// Every bit of the mask set; without extended data only mask 0 passes.
int32_t AI_OBJHasExtFlags(OBJ_tdst_GameObject* object, int32_t mask);
void AI_VCRClearHistory();
void AI_VCRConsumeTime(float seconds);
void AI_VCRRemoveObject(OBJ_tdst_GameObject* object);
int32_t AI_VCRIsRecording();
int32_t AI_VCRIsInState5();
// The bits of the mask that are set; 0 without extended data.
int32_t AI_OBJGetExtFlagsB(OBJ_tdst_GameObject* object, int32_t mask);
