// The doubles of the traps' and breakables' tests: a navigation grid of
// cells kept in a map (one cell a metre), detection zones and what touches
// them, animation players, bones, copies, and the hero's life points.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;

namespace trapstest
{
struct Grid
{
    bool Exists = false;
    std::map<std::pair<int32_t, int32_t>, int32_t> Cells;
    static std::pair<int32_t, int32_t> Cell(const MATH_tdst_Vector& p);
    int32_t At(float x, float y) const
    {
        auto it = Cells.find(Cell({x, y, 0.0f}));
        return it == Cells.end() ? -1 : it->second;
    }
};
extern Grid g_Grid;

using ZoneKey = std::pair<OBJ_tdst_GameObject*, int32_t>;

struct World
{
    // Active zone masks; zone values (-1 when never set); the objects
    // touching a zone (zone 3 answers only while it is active).
    std::map<OBJ_tdst_GameObject*, int32_t> ActiveZones;
    std::map<ZoneKey, int32_t> ZoneValues;
    std::map<ZoneKey, std::vector<OBJ_tdst_GameObject*>> Touching;
    // Animation: whether the action has run out, player 0's frequency,
    // frame and frame count, and the actions requested.
    std::map<OBJ_tdst_GameObject*, bool> ActionDone;
    std::map<OBJ_tdst_GameObject*, float> Frequency;
    std::map<OBJ_tdst_GameObject*, float> Frame;
    std::map<OBJ_tdst_GameObject*, int32_t> FrameCount;
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Actions;
    std::map<ZoneKey, OBJ_tdst_GameObject*> Bones;
    // The objects the next copies answer, in turn (none when empty).
    std::vector<OBJ_tdst_GameObject*> Copies;
    int32_t LifePoints = 100;
    // Bounding-volume maxima, the hero's touch report, the actors the
    // actor manager finds in a volume, and event tracks still playing.
    std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector> BVMin, BVMax;
    // The ground under x (whole metres) that a downward ray hits; none: no hit.
    std::map<int32_t, float> GroundZ;
    MATH_tdst_Vector RayHit = {0.0f, 0.0f, 0.0f};
    // The hero's weapon kind; the objects whose volume holds any point;
    // the draws of random integers (their upper bounds) and the answer.
    int32_t WeaponKind = 0;
    std::vector<OBJ_tdst_GameObject*> VolumesHoldingPoints;
    std::vector<int32_t> RandomBounds;
    int32_t RandomAnswer = 1;
    bool HeroTouches = false;
    std::vector<OBJ_tdst_GameObject*> ActorsInVolume;
    std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, bool> TrackPlaying;
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> TracksStarted; // -1: all of them
};
extern World g_World;
} // namespace trapstest
