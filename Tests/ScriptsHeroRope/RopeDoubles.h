// A fake rope for the rope built-ins (the swing's speed, phase, amplitude,
// lock and the calls the routines make on it), the pad and stick answers
// the routines read, and the action player's frames and frequency.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <set>
#include <vector>

struct OBJ_tdst_GameObject;

namespace ropeTest
{
struct Rope
{
    float Speed = 0.0f;
    float Phase = 0.0f;
    float Amplitude = 1.0f; // the swing amplitude factor
    float MaxAngle = 0.785398f;
    float Length = 6.0f;
    bool Locked = false;
    int32_t ObjectState = 1;
    bool HangingNear = true;
    // Calls the routines made.
    int32_t Grabs = 0, Activations = 0, Detaches = 0;
    std::vector<float> SwingStarts; // the last value of each swing start
    std::vector<int32_t> SwingDirections;
    float PushScale = -1.0f;
    std::vector<int32_t> Reversals;
    std::vector<MATH_tdst_Vector> Pushes, PointPushes;
};

struct Pad
{
    std::set<int32_t> JustPressed, Held;
    MATH_tdst_Vector StickWorld = {0, 0, 0};
};

struct Player
{
    float Frame = 0.0f;
    int32_t FrameCount = 30;
    float Duration = 1.0f;
    std::vector<float> FramesSet;
    std::vector<float> Frequencies;
    std::vector<MATH_tdst_Vector> JumpTargets;
    // The pole's radius as the line events' length value.
    float LineLength = 0.2f;
};

extern Rope g_Rope;
extern Pad g_Pad;
extern Player g_Player;
} // namespace ropeTest
