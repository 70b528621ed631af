// The sample's companion course: a world list of its own
// ("CompanionCourse") that loads the Training world for the hero, the
// companion, the camera and the level's managers, and a world of its own
// far south of Training's rooms: a lower floor where she starts, parted by
// a gap she jumps, a floor raised by a step she climbs, its top edge a line
// event she finds, and a pit she climbs down into, where a high step she
// climbs carries the hero, with a navigation grid for each height she walks
// at.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kCompanionCourseList = 0x0E077000;
inline constexpr uint32_t kCompanionCourseWorld = 0x0E077001;
inline constexpr char kCompanionCourseName[] = "CompanionCourse";

inline constexpr uint32_t kCompanionCourseLower = 0x0E077010;
inline constexpr uint32_t kCompanionCourseStep = 0x0E077020;
inline constexpr uint32_t kCompanionCourseStart = 0x0E077060;
inline constexpr uint32_t kCompanionCourseCameraZone = 0x0E077080;

// The lower floor spans x -6..6, y 96..116, its top at Training's floor
// height; the raised floor y 116..132, its top a step higher. The step's
// face looks north (-y) at y 116.
inline constexpr float kCompanionCourseStepY = 116.0f;
inline constexpr float kCompanionCourseStepHeight = 0.5f;
inline constexpr std::array<float, 3> kCompanionCourseLowerCentre{0.0f, 111.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kCompanionCourseLowerHalf{6.0f, 5.0f, 0.5f};
// A gap 2 m wide (y 104..106) parts the lower floor; her start lies south
// of it. Edges of the step flag run along both its sides' tops.
inline constexpr uint32_t kCompanionCourseLowerSouth = 0x0E079010;
inline constexpr float kCompanionCourseGapY = 104.0f, kCompanionCourseGapWidth = 2.0f;
inline constexpr std::array<float, 3> kCompanionCourseLowerSouthCentre{0.0f, 100.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kCompanionCourseLowerSouthHalf{6.0f, 4.0f, 0.5f};
// The step's top edge: a line event of a flag her step search takes.
inline constexpr uint32_t kCompanionCourseStepEdgeFlags = 0x1;
// West of the raised floor a pit (x -18..-6, y 116..132) lies the drop
// lower than its top; the raised floor's west face carries an edge of the
// same flag along its top.
inline constexpr uint32_t kCompanionCoursePit = 0x0E077040;
inline constexpr float kCompanionCourseDrop = 3.5f;
inline constexpr float kCompanionCoursePitTop = kTrainingFloorZ + kCompanionCourseStepHeight - kCompanionCourseDrop;
inline constexpr float kCompanionCoursePitX = -6.0f;
inline constexpr std::array<float, 3> kCompanionCoursePitCentre{-12.0f, 124.0f, kCompanionCoursePitTop - 0.5f};
// The raised floor is a block down to the pit floor's underside, so that its
// west face is the pit's east wall: nothing walks under it.
inline constexpr float kCompanionCourseStepDepth = kCompanionCourseDrop + 1.0f;
inline constexpr std::array<float, 3> kCompanionCourseStepCentre{
    0.0f, 124.0f, kTrainingFloorZ + kCompanionCourseStepHeight - 0.5f * kCompanionCourseStepDepth};
inline constexpr std::array<float, 3> kCompanionCourseStepHalf{6.0f, 8.0f, 0.5f * kCompanionCourseStepDepth};
// In the pit's west part stands a high step (x -18..-11, y 118..132), its
// top this much above the pit's floor, edges of the step flag along the
// tops of its east (+x) and north (-y) faces.
inline constexpr uint32_t kCompanionCourseHighStep = 0x0E079000;
inline constexpr float kCompanionCourseHighStepHeight = 2.4f;
inline constexpr float kCompanionCourseHighStepX = -11.0f;
inline constexpr float kCompanionCourseHighStepTop = kCompanionCoursePitTop + kCompanionCourseHighStepHeight;
inline constexpr std::array<float, 3> kCompanionCourseHighStepCentre{
    -14.5f, 125.0f, kCompanionCoursePitTop + 0.5f * kCompanionCourseHighStepHeight};
inline constexpr std::array<float, 3> kCompanionCourseHighStepHalf{3.5f, 7.0f, 0.5f * kCompanionCourseHighStepHeight};
inline constexpr TrainingColour kCompanionCourseHighStepColour{0x70, 0x40, 0x90};
// The hero starts on the high step facing north (-y); she starts the given
// distances ahead of him and to his left, on the lower floor, this much
// higher than he: her way to him leads up the step, down into the pit and
// up the high step.
inline constexpr std::array<float, 3> kCompanionCourseHeroAt{-17.0f, 126.0f, kCompanionCourseHighStepTop};
inline constexpr float kCompanionCourseAhead = 24.0f;
inline constexpr float kCompanionCourseSide = 19.0f;
inline constexpr float kCompanionCourseHigher = kTrainingFloorZ - kCompanionCourseHighStepTop;
inline constexpr std::array<float, 3> kCompanionCoursePitHalf{6.0f, 8.0f, 0.5f};
inline constexpr TrainingColour kCompanionCoursePitColour{0x90, 0x70, 0x30};
inline constexpr TrainingColour kCompanionCourseLowerColour{0x58, 0x50, 0x48};
inline constexpr TrainingColour kCompanionCourseStepColour{0x30, 0x90, 0x70};

// The ladder course: a world list of its own ("CompanionLadder") over the
// Training level, east of the course: a floor with a tower on it that only
// a ladder up its -y face climbs, the hero on the tower's top, her on the
// floor ahead of him, and a switch on the floor that lights a lamp on the
// tower's top.
inline constexpr uint32_t kCompanionLadderList = 0x0E082000;
inline constexpr uint32_t kCompanionLadderWorld = 0x0E082001;
inline constexpr char kCompanionLadderName[] = "CompanionLadder";
inline constexpr uint32_t kCompanionLadderFloor = 0x0E082010;
inline constexpr uint32_t kCompanionLadderTower = 0x0E082020;
inline constexpr uint32_t kCompanionLadderLadder = 0x0E082030;
inline constexpr uint32_t kCompanionLadderSwitch = 0x0E082040;
inline constexpr uint32_t kCompanionLadderLamp = 0x0E082050;
inline constexpr uint32_t kCompanionLadderStart = 0x0E082070;
inline constexpr uint32_t kCompanionLadderCameraZone = 0x0E082080;
// The floor spans x 20..36, y 96..116, its top at Training's floor height.
inline constexpr std::array<float, 3> kCompanionLadderFloorCentre{28.0f, 106.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kCompanionLadderFloorHalf{8.0f, 10.0f, 0.5f};
// The tower (x 26..31, y 108..113) stands this high; its -y face at y 108.
inline constexpr float kCompanionLadderHeight = 6.0f;
inline constexpr float kCompanionLadderTowerTop = kTrainingFloorZ + kCompanionLadderHeight;
inline constexpr float kCompanionLadderFaceY = 108.0f;
inline constexpr std::array<float, 3> kCompanionLadderTowerCentre{28.5f, 110.5f,
                                                                  kTrainingFloorZ + 0.5f * kCompanionLadderHeight};
inline constexpr std::array<float, 3> kCompanionLadderTowerHalf{2.5f, 2.5f, 0.5f * kCompanionLadderHeight};
inline constexpr TrainingColour kCompanionLadderTowerColour{0x40, 0x60, 0x90};
// The ladder against the face at x 28.5: its object's origin at its foot
// (a climber's height is measured from there), its line event of the
// ladder flag up its outer side.
inline constexpr float kCompanionLadderX = 28.5f;
inline constexpr uint32_t kCompanionLadderFlag = 16;
inline constexpr std::array<float, 3> kCompanionLadderAt{kCompanionLadderX, kCompanionLadderFaceY - 0.05f,
                                                         kTrainingFloorZ};
inline constexpr std::array<float, 3> kCompanionLadderHalf{0.3f, 0.05f, kCompanionLadderHeight};
inline constexpr TrainingColour kCompanionLadderColour{0xA0, 0x60, 0x20};
// The switch, its origin on the floor, west of the ladder; the lamp on
// the tower's top by the face.
inline constexpr std::array<float, 3> kCompanionLadderSwitchAt{23.5f, 103.5f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kCompanionLadderSwitchHalf{0.1f, 0.1f, 0.6f};
inline constexpr TrainingColour kCompanionLadderSwitchColour{0x20, 0x20, 0x20};
inline constexpr std::array<float, 3> kCompanionLadderLampAt{26.6f, 108.4f, kCompanionLadderTowerTop + 0.3f};
inline constexpr std::array<float, 3> kCompanionLadderLampHalf{0.3f, 0.3f, 0.3f};
inline constexpr TrainingColour kCompanionLadderLampColour{0xF0, 0xF0, 0x10};
// The hero on the tower's top, facing +y (the start point's half turn);
// she starts this far behind him on the floor.
inline constexpr std::array<float, 3> kCompanionLadderHeroAt{kCompanionLadderX, 111.0f, kCompanionLadderTowerTop};
inline constexpr float kCompanionLadderBehind = 10.0f;

// The ladder course again, its keys this much higher ("CompanionLadderDown"):
// the hero on the floor beside the tower, her on its top, the way down its
// ladder; the lamp sends her to a switch that is busy: she waits the
// switch's seconds, then uses it again from 2 m in front of the object
// standing by it, and only then it lights the lamp.
inline constexpr uint32_t kCompanionLadderDownShift = 0x3000;
inline constexpr uint32_t kCompanionLadderDownList = kCompanionLadderList + kCompanionLadderDownShift;
inline constexpr char kCompanionLadderDownName[] = "CompanionLadderDown";
inline constexpr uint32_t kCompanionLadderDownStand = 0x0E085090;
// He stands off to the ladder's side facing the tower.
inline constexpr std::array<float, 3> kCompanionLadderDownHeroAt{kCompanionLadderX - 2.5f, 100.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kCompanionLadderDownStandAt{25.5f, 105.5f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kCompanionLadderDownStandHalf{0.2f, 0.2f, 0.1f};
inline constexpr float kCompanionLadderDownWait = 2.0f;
// The game frame at which the lamp sends her to the switch (12 s).
inline constexpr uint32_t kCompanionLadderDownSendFrame = 720;
// Its ladder stands this far out from the face: mounting it at the top
// she steps down behind its rungs, not into the tower. It is narrower than
// she is: the view from the floor sees her behind it.
inline constexpr float kCompanionLadderDownOff = 0.8f;
inline constexpr float kCompanionLadderDownHalfWidth = 0.08f;

// The course again, its keys this much higher ("CompanionPit"): the hero
// on the high step where the course starts him, her in the pit's north-east
// corner, where she may come down off the high step's north side.
inline constexpr uint32_t kCompanionPitShift = 0x1F000;
inline constexpr uint32_t kCompanionPitList = kCompanionCourseList + kCompanionPitShift;
inline constexpr char kCompanionPitName[] = "CompanionPit";
inline constexpr std::array<float, 3> kCompanionPitHerAt{-6.4f, 116.1f, kCompanionCoursePitTop};

// The pieces of the companion's worlds. Navigation grids of blocks of 4
// cells from one origin, one for each height she walks at: the set at
// setKey, then each grid's file and its cell data at the next two keys,
// each cell's value given by its column and row (a link cell's value is its
// link code, 2 on the lower grid of a climb, 4 on the higher).
struct CompanionGridLevel
{
    float Height;
    uint8_t (*Cost)(int x, int y);
};
void AddCompanionGrids(BigFileWriter& writer, UniverseWorld& world, uint32_t setKey, float originX, float originY,
                       int blocksX, int blocksY, const std::vector<CompanionGridLevel>& levels);
// One grid at the floor's height.
void AddCompanionGrid(BigFileWriter& writer, UniverseWorld& world, uint32_t setKey, float originX, float originY,
                      int blocksX, int blocksY, uint8_t (*cost)(int x, int y));
// A scripted volume: its model and variables at key and key + 1, unless it
// runs a shared model (written by the Training level, or here when
// writesModel), its instance at key + 2 and its own values at key + 3.
UniverseObject CompanionScripted(BigFileWriter& writer, const TrainingScript& script, uint32_t key,
                                 bool writesModel = false);

// Adds the list (named "CompanionCourse" in the world-list index), its
// world with the floors, the grids and the scripted objects (volumes, each
// a behaviour model of its own), and their files. With a shift, the list,
// its world and its pieces are the keys that much higher, the scripts'
// objects keyed so already.
void AddCompanionCourse(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects,
                        const char* name = kCompanionCourseName, uint32_t shift = 0);
// Adds the ladder course's list (named "CompanionLadder"), its world with
// the floor, the tower, the ladder, the grid and the scripted objects. The
// switch and the lamp are scripted objects of the keys above, drawn as
// boxes; an object whose model key is in ownModels writes that model with
// its Vars (the switch's model is the game's own key).
// With a shift, the list, its world and its objects are the keys that
// much higher, the scripts' objects keyed so already; the ladder stands
// ladderOff out from the tower's face, ladderHalfWidth to each side.
void AddCompanionLadder(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects,
                        const std::vector<uint32_t>& ownModels, const char* name = kCompanionLadderName,
                        uint32_t shift = 0, float ladderOff = 0.0f, float ladderHalfWidth = kCompanionLadderHalf[0]);
} // namespace fix
