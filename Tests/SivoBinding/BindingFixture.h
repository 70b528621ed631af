// The sound binding started over the real sound engine: events are records
// of the test, found by editor id through the stand-in lookup, and the
// voices of the resource layer answer as the test says.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "PCClock.h"
#include "ResourceDouble.h"
#include "SOUNDbind_p.h"
#include "SOUNDbinding.h"
#include "SOUNDengine.h"
#include "Ptr32.h"
#include "snd3d_p.h"

// What the bank-set and language stand-ins heard, and how they answer.
struct EngineDouble
{
    std::vector<std::string> aCalls; // "load VM_00007 0", "language english", ...
    int32_t lProjectLoads = 1;
    std::map<std::string, int32_t> mLoadState;   // by name, 2 when missing
    std::map<std::string, int32_t> mUnloadState; // by name, 1 when missing
    std::map<SND_tdhBankSet, std::string> mNames;
    int32_t lNextSet = 1;
};
EngineDouble& Engine();

class BindingTest : public WorldTest
{
protected:
    static constexpr uint32_t kEffect = 0x100;
    static constexpr uint32_t kOther = 0x101;
    static constexpr uint32_t kStreamed = 0x102;
    static constexpr uint32_t kStop = 0x103;

    void SetUp() override;
    void TearDown() override;

    // A loaded single-resource event; streamed events use a streamed resource.
    static uint32_t NewEvent(uint32_t editorId, uint32_t kind = 1, bool streamed = false);
    static SndPlay* Leaf(SoundPlayId id);
    // Lets a play's voice end, as the engine sees at its next synchronisation.
    static void End(SoundPlayId id);
    // Seconds of the fade-out a play was given; -1 without one.
    static float FadeOut(SoundPlayId id);
    static void SetClock(double seconds);
    static void Advance(double seconds);
};
