// The loaded record of a sample (resource type 1): what the renderer keeps of
// it for DirectSound buffers, then what the software voices read of it. The
// renderer's part comes first, so that the record's address serves both.
#pragma once

#include "DS3DResource.h"
#include "ToolResource.h"

struct SndSampleResource
{
    DS3DResource stRenderer;
    SndToolResource stTool;
};

// Fills the software voices' view of a sample from its 128-byte descriptor and
// the data block the renderer was given (null for streamed samples).
void SND_fn_vDescribeToolSample(SndSampleResource* sample, const void* descriptor, const void* data);
// The software voices' record of a loaded resource of type 1, 13 or 15 (the
// loaded pointer), null for other types.
SndToolResource* SND_fn_pGetToolRecord(void* loaded);
