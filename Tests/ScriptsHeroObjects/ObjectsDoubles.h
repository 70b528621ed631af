// What the doubles of this program answer and saw: the pad and the stick,
// the secondary action, the collision queries (walls as planes, touched
// objects, crowded spots), the animation's end and item flags, the music
// state, the grab line the IO manager finds, the box faces and the
// bounding volume of a zone. Calls that reach other models or the engine
// are reported by name on the bench.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <vector>

struct OBJ_tdst_GameObject;

namespace heroObjects
{
// A wall: the plane through the point with the normal; a ray crossing it hits.
struct Wall
{
    MATH_tdst_Vector Point, Normal;
};

struct Doubles
{
    bool Held = true;
    int32_t Sector = 0;
    int32_t Secondary = -1;
    std::vector<Wall> Walls;
    // Spots within a radius of which something collidable stands.
    std::vector<MATH_tdst_Vector> Crowds;
    std::vector<OBJ_tdst_GameObject*> Touched;
    bool WallReport = false;
    bool AnimationDone = false;
    int32_t ItemFlags = 0;
    int32_t MusicState = 7;
    bool ChannelUsed = true;
    OBJ_tdst_GameObject* GrabLine = nullptr;
    MATH_tdst_Vector GrabPoint = {0, 0, 0}, GrabDirection = {0, 0, 0};
    bool FaceFree = true;
    bool InZone = false;
    // The objects copies are made as, taken in turn.
    std::vector<OBJ_tdst_GameObject*> Copies;
    // The handle line in front of the hero (none when its ends are equal).
    MATH_tdst_Vector LineA = {0, 0, 0}, LineB = {0, 0, 0}, LineDirection = {0, 0, 0};
    // The hero's speed as the dynamics keep it.
    MATH_tdst_Vector Speed = {0, 0, 0};

    void Reset() { *this = Doubles{}; }
};
extern Doubles g;
} // namespace heroObjects
