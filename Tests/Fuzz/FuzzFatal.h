// The fuzz programs' fatal path: PCApp_Assert throws this instead of ending
// the process, so that one input's fatal error does not stop the run.
#pragma once

struct FuzzFatal
{
    const char* Message;
};
