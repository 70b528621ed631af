// The dynamic loader: loads world lists on a thread of its own in slices of
// the main thread's frames.
#pragma once

#include <cstdint>

class cLoader
{
public:
    // Called by every long loading step after each unit of work, with the
    // step's name and number. On the loading thread it hands control back to
    // the main thread once the slice is used up; elsewhere it does nothing.
    static void CheckTimeSlice(const char* label, uint32_t step);
};
