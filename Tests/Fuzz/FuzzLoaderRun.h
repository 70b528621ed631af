// One fuzz input run with the resource loader open and its switches set as
// the input asks: the stream form (only the readers' own test of it, no
// stream runs) and the byte order. Fatal errors and memory exhaustion end the
// input quietly; the switches and the loader are put back after it.
#pragma once

#include "FuzzFatal.h"

#include "BIGfiles.h"
#include "Exception.h"
#include "LOAdefs.h"
#include "LOAread.h"

template <class Body> void FuzzWithLoader(bool stream, bool bigEndian, Body body)
{
    LOA_Init();
    LOA_gb_BigEndian = bigEndian;
    BIG_gb_SpeedModeAllowed = stream;
    BIG_gi_SpeedMode = stream ? BIG_SpeedMode_Streaming : BIG_SpeedMode_Idle;
    try
    {
        body();
    }
    catch (const FuzzFatal&)
    {
    }
    catch (const nok::MemoryException&)
    {
    }
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;
    LOA_gb_BigEndian = false;
    // Drops the references the file queued.
    LOA_Close();
}
