// The world the wall-run, beam and climbing tests put round the hero: the
// line events of a query slot, rays answered from a queue, contact reports
// by selector, the pad, the action player and a rope. The bench's worlds
// carry no collision data, so this program replaces those built-ins.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

struct OBJ_tdst_GameObject;

namespace wallTest
{
struct Segment
{
    MATH_tdst_Vector A, B;
    MATH_tdst_Vector Direction = {0, 1, 0};
    int32_t Flags = 0;
    OBJ_tdst_GameObject* Owner = nullptr;
    float Thickness = 0.0f;
    // The index of the segment joined at each end (-1 none).
    int32_t JoinedAtB = -1, JoinedAtA = -1;
};

struct Ray
{
    bool Hits = false;
    MATH_tdst_Vector Point = {0, 0, 0};
    MATH_tdst_Vector Normal = {0, 0, 1};
    int32_t MaterialFlags = 0;
    OBJ_tdst_GameObject* Object = nullptr;
};

struct Report
{
    MATH_tdst_Vector Normal = {0, 1, 0};
    int32_t MaterialFlags = 0;
    int32_t MaterialByte = 0;
    OBJ_tdst_GameObject* Object = nullptr;
};

struct Doubles
{
    std::vector<Segment> Segments;
    // Queued answers first, one a ray; then the standing answer.
    std::deque<Ray> Rays;
    Ray Standing;
    int32_t RaysCast = 0;
    Ray LastHit;
    std::map<int32_t, Report> Reports;
    bool SphereTouches = false;
    // The pad: actions held and actions pressed this frame.
    std::set<int32_t> Held, JustPressed;
    // The action player.
    int32_t CurrentAction = 1;
    int32_t Item = 0;
    int32_t ItemFlags = 0;
    bool MainDone = false;
    float Frequency = 1.0f;
    float ItemDuration = 0.5f;
    std::vector<int32_t> Started;
    std::map<int32_t, float> ChannelWeights;
    MATH_tdst_Vector Speed = {0, 0, 0};
    // A rope's point object, when the line's owner hangs on a rope.
    OBJ_tdst_GameObject* RopePoint = nullptr;
    // Answers of the hang-point searches (the far point when empty).
    std::deque<MATH_tdst_Vector> HangPoints;
};
extern Doubles g_World;
} // namespace wallTest
