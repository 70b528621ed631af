#include "CompanionCourse.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "CompanionFight.h"
#include "GridWriter.h"
#include "ScriptWriter.h"
#include "TrainingBox.h"
#include "TrainingSpawner.h"

#include <algorithm>
#include <cmath>

namespace fix
{
namespace
{
constexpr uint32_t kCourseObjectList = 0x0E077002;
constexpr uint32_t kCourseMaterialTable = 0x0E077003;
constexpr uint32_t kCourseFloorMaterial = 1;
constexpr uint32_t kCourseGridSet = 0x0E077030;
constexpr uint32_t kCourseGridFile = kCourseGridSet + 1;
constexpr uint32_t kCourseGridCells = kCourseGridSet + 2;
// Model, variables and instance of each script, four keys apart.
constexpr uint32_t kCourseScriptBase = 0x0E077100;

// The grid over the floors and the pit, x -18..6, y 96..132, in blocks of
// 4 cells: open ground, walls where no floor is (west of the lower floor).
constexpr float kCourseGridX = -18.0f, kCourseGridY = 96.0f;
constexpr int kCourseGridEdge = 4, kCourseGridBlocksX = 6, kCourseGridBlocksY = 9;
constexpr uint8_t kCourseGridWall = 0x20, kCourseGridGap = 0x10;

uint8_t CourseGridCost(int x, int y)
{
    const float cx = kCourseGridX + static_cast<float>(x) + 0.5f, cy = kCourseGridY + static_cast<float>(y) + 0.5f;
    if (cx < kCompanionCoursePitX && cy < kCompanionCourseStepY)
        return kCourseGridWall;
    return cy > kCompanionCourseGapY && cy < kCompanionCourseGapY + kCompanionCourseGapWidth ? kCourseGridGap : 0;
}

void AddCourseGrid(BigFileWriter& writer, UniverseWorld& world)
{
    static_assert(kCourseGridFile == kCourseGridSet + 1 && kCourseGridCells == kCourseGridSet + 2);
    AddCompanionGrid(writer, world, kCourseGridSet, kCourseGridX, kCourseGridY, kCourseGridBlocksX, kCourseGridBlocksY,
                     CourseGridCost);
}

// The ladder course's grid over its floor (x 20..36, y 96..116): the
// tower's rim is wall but for the cell at the ladder's top, and the cell
// at its foot below it; the two are a ladder's ends.
constexpr uint32_t kLadderGridSet = 0x0E082060;
constexpr float kLadderGridX = 20.0f, kLadderGridY = 96.0f;
constexpr int kLadderGridBlocksX = 4, kLadderGridBlocksY = 5;
constexpr uint8_t kLadderFoot = 0x2, kLadderTop = 0x4;

uint8_t LadderGridCost(int x, int y)
{
    const float cx = kLadderGridX + static_cast<float>(x) + 0.5f, cy = kLadderGridY + static_cast<float>(y) + 0.5f;
    const auto& c = kCompanionLadderTowerCentre;
    const auto& h = kCompanionLadderTowerHalf;
    const bool onLadder = std::abs(cx - kCompanionLadderX) < 0.5f;
    if (onLadder && std::abs(cy - (kCompanionLadderFaceY - 0.5f)) < 0.5f)
        return kLadderFoot;
    if (onLadder && std::abs(cy - (kCompanionLadderFaceY + 0.5f)) < 0.5f)
        return kLadderTop;
    const float dx = std::abs(cx - c[0]), dy = std::abs(cy - c[1]);
    return dx < h[0] && dy < h[1] && (dx > h[0] - 1.0f || dy > h[1] - 1.0f) ? kCourseGridWall : 0;
}

// The edge along the top of the raised floor's -x face, over the pit,
// pointing out of it.
LineEvt CoursePitEdge()
{
    const auto& h = kCompanionCourseStepHalf;
    LineEvt edge;
    edge.Flags = kCompanionCourseStepEdgeFlags;
    edge.End0 = {-h[0], h[1], h[2]};
    edge.End1 = {-h[0], -h[1], h[2]};
    edge.Direction = {-1.0f, 0.0f, 0.0f};
    edge.Length = 2.0f * h[1];
    return edge;
}

// A scripted object drawn as a box of one colour: the box's files at
// boxKey + 1..3.
UniverseObject ColouredScripted(BigFileWriter& writer, const TrainingScript& script, uint32_t key, bool writesModel,
                                uint32_t boxKey, const TrainingColour& colour)
{
    UniverseObject o = CompanionScripted(writer, script, key, writesModel);
    const UniverseObject box = TrainingColouredBox(writer, boxKey, script.Centre, script.Half, colour);
    o.Object.IdentityFlags |= box.Object.IdentityFlags;
    o.Object.Visual = box.Object.Visual;
    return o;
}
} // namespace

void AddCompanionGrid(BigFileWriter& writer, UniverseWorld& world, uint32_t setKey, float originX, float originY,
                      int blocksX, int blocksY, uint8_t (*cost)(int x, int y))
{
    std::vector<std::vector<GridRun>> runs;
    for (int by = 0; by < blocksY; by++)
        for (int bx = 0; bx < blocksX; bx++)
        {
            std::vector<uint8_t> cells;
            for (int y = 0; y < kCourseGridEdge; y++)
                for (int x = 0; x < kCourseGridEdge; x++)
                    cells.push_back(cost(bx * kCourseGridEdge + x, by * kCourseGridEdge + y));
            runs.push_back(EncodeGridBlock(cells));
        }
    const GridCellData data = WriteCellData(runs);
    GridFile grid;
    grid.CellDataKey = setKey + 2;
    grid.Height = kTrainingFloorZ;
    grid.OriginX = grid.WindowOriginX = originX;
    grid.OriginY = grid.WindowOriginY = originY;
    grid.BlocksX = grid.WindowWidth = blocksX;
    grid.BlocksY = grid.WindowHeight = blocksY;
    grid.Edge = kCourseGridEdge;
    grid.BlockTable = data.Offsets;
    writer.AddFile(setKey, WriteGridSet({{setKey + 1}}));
    writer.AddFile(setKey + 1, WriteGrid(grid));
    writer.AddFile(setKey + 2, data.Bytes);
    world.World.GridKeyA = setKey;
}

UniverseObject CompanionScripted(BigFileWriter& writer, const TrainingScript& script, uint32_t key, bool writesModel)
{
    uint32_t model = script.ModelKey, own = kNoKey;
    if (writesModel)
    {
        writer.AddFile(model, WriteModel({{key + 1, ".ova"}}));
        writer.AddFile(key + 1, WriteVars(script.Vars));
    }
    if (!model)
    {
        model = key;
        std::vector<ModelRecord> records = {{key + 1, ".ova"}};
        for (uint32_t f : script.FunctionKeys)
            records.push_back({f, ".ofc"});
        writer.AddFile(model, WriteModel(records));
        writer.AddFile(key + 1, WriteVars(script.Vars));
    }
    else if (script.InstanceVars)
    {
        own = key + 3;
        writer.AddFile(own, WriteVars(*script.InstanceVars));
    }
    writer.AddFile(key + 2, WriteInstance(model, own));
    UniverseObject o{script.ObjectKey, {}};
    o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdScript;
    o.Object.StatusFlags = script.StatusFlags;
    o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
    o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
    o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
    o.Object.Extended.ScriptInstanceKey = key + 2;
    return o;
}

void AddCompanionCourse(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects)
{
    UniverseWorld world;
    world.Key = kCompanionCourseWorld;
    world.World.Name = kCompanionCourseName;
    world.World.ObjectListKey = kCourseObjectList;
    world.World.BackgroundColour = 0xFF302820;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kCourseFloorMaterial}});
    writer.AddFile(kCourseMaterialTable, table.TakeBuffer());
    UniverseObject lower = TrainingColouredBox(writer, kCompanionCourseLower, kCompanionCourseLowerCentre,
                                               kCompanionCourseLowerHalf, kCompanionCourseLowerColour);
    TrainingMakeSolid(writer, lower, kCompanionCourseLowerHalf, kCourseMaterialTable, kCourseFloorMaterial,
                      {TrainingTopEdgeMinusY(kCompanionCourseLowerHalf, kCompanionCourseStepEdgeFlags)});
    world.Objects.push_back(lower);
    const auto& southHalf = kCompanionCourseLowerSouthHalf;
    UniverseObject south = TrainingColouredBox(writer, kCompanionCourseLowerSouth, kCompanionCourseLowerSouthCentre,
                                               southHalf, kCompanionCourseLowerColour);
    LineEvt gapEdge = TrainingTopEdgeMinusY(southHalf, kCompanionCourseStepEdgeFlags);
    gapEdge.End0.Y = gapEdge.End1.Y = southHalf[1];
    gapEdge.Direction = {0.0f, 1.0f, 0.0f};
    TrainingMakeSolid(writer, south, southHalf, kCourseMaterialTable, kCourseFloorMaterial, {gapEdge});
    world.Objects.push_back(south);
    UniverseObject step = TrainingColouredBox(writer, kCompanionCourseStep, kCompanionCourseStepCentre,
                                              kCompanionCourseStepHalf, kCompanionCourseStepColour);
    TrainingMakeSolid(
        writer, step, kCompanionCourseStepHalf, kCourseMaterialTable, kCourseFloorMaterial,
        {TrainingTopEdgeMinusY(kCompanionCourseStepHalf, kCompanionCourseStepEdgeFlags), CoursePitEdge()});
    world.Objects.push_back(step);
    UniverseObject pit = TrainingColouredBox(writer, kCompanionCoursePit, kCompanionCoursePitCentre,
                                             kCompanionCoursePitHalf, kCompanionCoursePitColour);
    TrainingMakeSolid(writer, pit, kCompanionCoursePitHalf, kCourseMaterialTable, kCourseFloorMaterial);
    world.Objects.push_back(pit);
    const auto& highHalf = kCompanionCourseHighStepHalf;
    UniverseObject high = TrainingColouredBox(writer, kCompanionCourseHighStep, kCompanionCourseHighStepCentre,
                                              highHalf, kCompanionCourseHighStepColour);
    TrainingMakeSolid(writer, high, highHalf, kCourseMaterialTable, kCourseFloorMaterial,
                      {TrainingTopEdgeX(highHalf, kCompanionCourseStepEdgeFlags),
                       TrainingTopEdgeMinusY(highHalf, kCompanionCourseStepEdgeFlags)});
    world.Objects.push_back(high);
    AddCourseGrid(writer, world);

    for (size_t i = 0; i < objects.size(); i++)
        world.Objects.push_back(
            CompanionScripted(writer, objects[i], kCourseScriptBase + 4 * static_cast<uint32_t>(i)));
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kCompanionCourseList, {WolEntry::World(kTrainingWorld), WolEntry::World(kCompanionCourseWorld)}});
    universe.IndexedLaterLists.push_back(kCompanionCourseList);
}

void AddCompanionLadder(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects,
                        const std::vector<uint32_t>& ownModels, const char* name, uint32_t shift, float ladderOff,
                        float ladderHalfWidth)
{
    const uint32_t objectList = 0x0E082002 + shift, materialTable = 0x0E082003 + shift, scriptBase = 0x0E082200 + shift;
    UniverseWorld world;
    world.Key = kCompanionLadderWorld + shift;
    world.World.Name = name;
    world.World.ObjectListKey = objectList;
    world.World.BackgroundColour = 0xFF302820;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kCourseFloorMaterial}});
    writer.AddFile(materialTable, table.TakeBuffer());
    UniverseObject floor = TrainingColouredBox(writer, kCompanionLadderFloor + shift, kCompanionLadderFloorCentre,
                                               kCompanionLadderFloorHalf, kCompanionCourseLowerColour);
    TrainingMakeSolid(writer, floor, kCompanionLadderFloorHalf, materialTable, kCourseFloorMaterial);
    world.Objects.push_back(floor);
    UniverseObject tower = TrainingColouredBox(writer, kCompanionLadderTower + shift, kCompanionLadderTowerCentre,
                                               kCompanionLadderTowerHalf, kCompanionLadderTowerColour);
    TrainingMakeSolid(writer, tower, kCompanionLadderTowerHalf, materialTable, kCourseFloorMaterial);
    world.Objects.push_back(tower);
    // The ladder's box reaches as far below its foot as above it, hidden
    // under the floor, so that its origin is the foot.
    const std::array<float, 3> half{ladderHalfWidth, kCompanionLadderHalf[1], kCompanionLadderHalf[2]};
    const std::array<float, 3> ladderAt{kCompanionLadderAt[0], kCompanionLadderAt[1] - ladderOff,
                                        kCompanionLadderAt[2]};
    UniverseObject ladder =
        TrainingColouredBox(writer, kCompanionLadderLadder + shift, ladderAt, half, kCompanionLadderColour);
    LineEvt side;
    side.Flags = kCompanionLadderFlag;
    side.End0 = {0.0f, -half[1], 0.0f};
    side.End1 = {0.0f, -half[1], kCompanionLadderHeight};
    side.Direction = {0.0f, -1.0f, 0.0f};
    side.Length = kCompanionLadderHeight;
    TrainingMakeSolid(writer, ladder, half, materialTable, kCourseFloorMaterial, {side});
    world.Objects.push_back(ladder);
    AddCompanionGrid(writer, world, kLadderGridSet + shift, kLadderGridX, kLadderGridY, kLadderGridBlocksX,
                     kLadderGridBlocksY, LadderGridCost);

    std::vector<uint32_t> written;
    for (size_t i = 0; i < objects.size(); i++)
    {
        const TrainingScript& script = objects[i];
        const bool writesModel = script.ModelKey &&
                                 std::find(ownModels.begin(), ownModels.end(), script.ModelKey) != ownModels.end() &&
                                 std::find(written.begin(), written.end(), script.ModelKey) == written.end();
        if (writesModel)
            written.push_back(script.ModelKey);
        const uint32_t key = scriptBase + 4 * static_cast<uint32_t>(i);
        if (script.ObjectKey == kCompanionLadderSwitch + shift)
            world.Objects.push_back(
                ColouredScripted(writer, script, key, writesModel, script.ObjectKey, kCompanionLadderSwitchColour));
        else if (script.ObjectKey == kCompanionLadderLamp + shift)
            world.Objects.push_back(
                ColouredScripted(writer, script, key, writesModel, script.ObjectKey, kCompanionLadderLampColour));
        else if (script.ObjectKey == kCompanionLadderDownStand)
            world.Objects.push_back(
                ColouredScripted(writer, script, key, writesModel, script.ObjectKey, kCompanionLadderSwitchColour));
        else
            world.Objects.push_back(CompanionScripted(writer, script, key, writesModel));
        // The start point turns half round: the hero it places faces +y.
        if (script.ObjectKey == kCompanionLadderStart + shift)
        {
            Matrix& m = world.Objects.back().Object.ObjectMatrix;
            m.AxisX = {-1.0f, 0.0f, 0.0f};
            m.AxisY = {0.0f, -1.0f, 0.0f};
            m.TypeFlags |= 0x04;
        }
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kCompanionLadderList + shift, {WolEntry::World(kTrainingWorld), WolEntry::World(world.Key)}});
    universe.IndexedLaterLists.push_back(kCompanionLadderList + shift);
}

namespace
{
constexpr uint32_t kFightObjectList = 0x0E093002;
constexpr uint32_t kFightMaterialTable = 0x0E093003;
constexpr uint32_t kFightFloorMaterial = 1;
// The SornMen's bodies: the hero's zone flags carry this flag from his
// set-up on, so his zones and rays pass them while others' meet them.
constexpr uint32_t kFightBodyMaterial = 2;
constexpr uint32_t kFightBodyMaterialFlags = 0x2000;
constexpr uint32_t kFightGridSet = 0x0E093020;
// The SornMan's look and body zone, then its collision map and box.
constexpr uint32_t kFightSornManFiles = 0x0E093040;
constexpr uint32_t kFightSornManBox = kFightSornManFiles + 5;
// Model, variables, instance and own values of each script, four keys apart.
constexpr uint32_t kFightScriptBase = 0x0E093100;

// The grid over the floor, open all over.
constexpr int kFightGridBlocksX = 4, kFightGridBlocksY = 5;

uint8_t FightOpenGround(int, int)
{
    return 0;
}

} // namespace

void AddCompanionFight(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects)
{
    UniverseWorld world;
    world.Key = kCompanionFightWorld;
    world.World.Name = kCompanionFightName;
    world.World.ObjectListKey = kFightObjectList;
    world.World.BackgroundColour = 0xFF302820;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kFightFloorMaterial}, {kFightBodyMaterial, kFightBodyMaterialFlags}});
    writer.AddFile(kFightMaterialTable, table.TakeBuffer());
    UniverseObject floor = TrainingColouredBox(writer, kCompanionFightFloor, kCompanionFightFloorCentre,
                                               kCompanionFightFloorHalf, kCompanionFightFloorColour);
    TrainingMakeSolid(writer, floor, kCompanionFightFloorHalf, kFightMaterialTable, kFightFloorMaterial);
    world.Objects.push_back(floor);
    const auto& c = kCompanionFightFloorCentre;
    const auto& h = kCompanionFightFloorHalf;
    AddCompanionGrid(writer, world, kFightGridSet, c[0] - h[0], c[1] - h[1], kFightGridBlocksX, kFightGridBlocksY,
                     FightOpenGround);

    for (size_t i = 0; i < 3; i++)
    {
        UniverseObject spot{kCompanionFightSpots[i], {}};
        spot.Object.IdentityFlags = kGaoIdBaseBlocks;
        const std::array<float, 3>& at = kCompanionFightSpotsAt[i];
        spot.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
        world.Objects.push_back(spot);
    }
    for (size_t i = 0; i < objects.size(); i++)
    {
        UniverseObject o = CompanionScripted(writer, objects[i], kFightScriptBase + 4 * static_cast<uint32_t>(i));
        if (o.Key == kCompanionFightSornMan)
        {
            FurnishTrainingSpawnSornMan(writer, o.Object, kFightSornManFiles);
            AddTrainingSpawnSornManBox(writer, o.Object, kFightMaterialTable, kFightBodyMaterial, kFightSornManBox);
        }
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kCompanionFightList, {WolEntry::World(kTrainingWorld), WolEntry::World(kCompanionFightWorld)}});
    universe.IndexedLaterLists.push_back(kCompanionFightList);
}
} // namespace fix
