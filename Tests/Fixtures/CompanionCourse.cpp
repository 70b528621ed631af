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
// Model, variables and instance of each script, four keys apart.
constexpr uint32_t kCourseScriptBase = 0x0E077100;

// The grids over the floors and the pit, x -18..6, y 96..132, in blocks of
// 4 cells, one for each height she walks at. Nothing lies west of the lower
// floor: a wall on every grid.
constexpr float kCourseGridX = -18.0f, kCourseGridY = 96.0f;
constexpr int kCourseGridEdge = 4, kCourseGridBlocksX = 6, kCourseGridBlocksY = 9;
constexpr uint8_t kCourseGridWall = 0x20, kCourseGridGap = 0x10;
constexpr uint8_t kLinkLower = 0x2, kLinkHigher = 0x4;

struct CellCentre
{
    float x, y;
};

CellCentre CourseCell(int x, int y)
{
    return {kCourseGridX + static_cast<float>(x) + 0.5f, kCourseGridY + static_cast<float>(y) + 0.5f};
}

// Whether a cell centre lies in the cell row or column at the value.
bool Near(float centre, float at)
{
    return std::abs(centre - at) < 0.5f;
}

bool InPit(CellCentre c)
{
    return c.x < kCompanionCoursePitX && c.y > kCompanionCourseStepY;
}

bool OnHighStep(CellCentre c)
{
    return InPit(c) && c.x < kCompanionCourseHighStepX &&
           c.y > kCompanionCourseHighStepCentre[1] - kCompanionCourseHighStepHalf[1];
}

// Where the step climbs join the lower and the raised floor: cells on the
// line of the step's face, this many apart.
bool AtStepLink(CellCentre c)
{
    return c.x > kCompanionCoursePitX && static_cast<int>(c.x + 6.0f) % 4 == 2;
}

// Where the high step's faces join its top and the pit's floor: two cells
// along its north face, three along its east face, in the row and the
// column given (on the top's side of the face or on the pit's).
constexpr float kHighStepNorthY = kCompanionCourseHighStepCentre[1] - kCompanionCourseHighStepHalf[1];

bool AtHighStepLink(CellCentre c, float northRow, float eastColumn)
{
    const float x = kCompanionCourseHighStepX;
    const bool north = Near(c.y, northRow) && (Near(c.x, x - 2.5f) || Near(c.x, x - 5.5f));
    const bool east =
        Near(c.x, eastColumn) &&
        (Near(c.y, kHighStepNorthY + 2.5f) || Near(c.y, kHighStepNorthY + 6.5f) || Near(c.y, kHighStepNorthY + 10.5f));
    return north || east;
}

// The lower floor's grid: its own floor with the gap, and beyond the step
// what she reaches from it by climbing, the raised floor, the pit and the
// high step, for a way toward a target there.
uint8_t LowerGridCost(int x, int y)
{
    const CellCentre c = CourseCell(x, y);
    if (c.x < kCompanionCoursePitX && c.y < kCompanionCourseStepY)
        return kCourseGridWall;
    if (Near(c.y, kCompanionCourseStepY - 0.5f) && AtStepLink(c))
        return kLinkLower;
    return c.y > kCompanionCourseGapY && c.y < kCompanionCourseGapY + kCompanionCourseGapWidth ? kCourseGridGap : 0;
}

// The raised floor's grid: its own floor, and what she reaches from it by
// climbing down into the pit.
uint8_t RaisedGridCost(int x, int y)
{
    const CellCentre c = CourseCell(x, y);
    if (c.y < kCompanionCourseStepY)
        return kCourseGridWall;
    return Near(c.y, kCompanionCourseStepY + 0.5f) && AtStepLink(c) ? kLinkHigher : 0;
}

// The pit's grid: its floor round the high step, links at the step's faces.
uint8_t PitGridCost(int x, int y)
{
    const CellCentre c = CourseCell(x, y);
    if (!InPit(c) || OnHighStep(c))
        return kCourseGridWall;
    return AtHighStepLink(c, kHighStepNorthY - 0.5f, kCompanionCourseHighStepX + 0.5f) ? kLinkLower : 0;
}

// The high step's top, links along its edges over the pit's.
uint8_t HighStepGridCost(int x, int y)
{
    const CellCentre c = CourseCell(x, y);
    if (!OnHighStep(c))
        return kCourseGridWall;
    return AtHighStepLink(c, kHighStepNorthY + 0.5f, kCompanionCourseHighStepX - 0.5f) ? kLinkHigher : 0;
}

void AddCourseGrids(BigFileWriter& writer, UniverseWorld& world, uint32_t shift)
{
    AddCompanionGrids(writer, world, kCourseGridSet + shift, kCourseGridX, kCourseGridY, kCourseGridBlocksX,
                      kCourseGridBlocksY,
                      {{kTrainingFloorZ, LowerGridCost},
                       {kTrainingFloorZ + kCompanionCourseStepHeight, RaisedGridCost},
                       {kCompanionCoursePitTop, PitGridCost},
                       {kCompanionCourseHighStepTop, HighStepGridCost}});
}

// The ladder course's grids over its floor (x 20..36, y 96..116): the
// floor's, the tower a wall on it, and the tower top's, its rim a wall. The
// cell at the ladder's foot and the one at its top link the two.
constexpr uint32_t kLadderGridSet = 0x0E082060;
constexpr float kLadderGridX = 20.0f, kLadderGridY = 96.0f;
constexpr int kLadderGridBlocksX = 4, kLadderGridBlocksY = 5;

CellCentre LadderCell(int x, int y)
{
    return {kLadderGridX + static_cast<float>(x) + 0.5f, kLadderGridY + static_cast<float>(y) + 0.5f};
}

bool OnLadder(CellCentre c, float y)
{
    return std::abs(c.x - kCompanionLadderX) < 0.5f && std::abs(c.y - y) < 0.5f;
}

uint8_t LadderFloorCost(int x, int y)
{
    const CellCentre c = LadderCell(x, y);
    if (OnLadder(c, kCompanionLadderFaceY - 0.5f))
        return kLinkLower;
    const auto& m = kCompanionLadderTowerCentre;
    const auto& h = kCompanionLadderTowerHalf;
    return std::abs(c.x - m[0]) < h[0] && std::abs(c.y - m[1]) < h[1] ? kCourseGridWall : 0;
}

uint8_t LadderTopCost(int x, int y)
{
    const CellCentre c = LadderCell(x, y);
    if (OnLadder(c, kCompanionLadderFaceY + 0.5f))
        return kLinkHigher;
    const auto& m = kCompanionLadderTowerCentre;
    const auto& h = kCompanionLadderTowerHalf;
    return std::abs(c.x - m[0]) < h[0] - 1.0f && std::abs(c.y - m[1]) < h[1] - 1.0f ? 0 : kCourseGridWall;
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

void AddCompanionGrids(BigFileWriter& writer, UniverseWorld& world, uint32_t setKey, float originX, float originY,
                       int blocksX, int blocksY, const std::vector<CompanionGridLevel>& levels)
{
    std::vector<GridSetEntry> entries;
    uint32_t key = setKey + 1;
    for (const CompanionGridLevel& level : levels)
    {
        const GridCellData data = WriteCellData(EncodeGridBlocks(blocksX, blocksY, kCourseGridEdge, level.Cost));
        GridFile grid;
        grid.CellDataKey = key + 1;
        grid.Height = level.Height;
        grid.OriginX = grid.WindowOriginX = originX;
        grid.OriginY = grid.WindowOriginY = originY;
        grid.BlocksX = grid.WindowWidth = blocksX;
        grid.BlocksY = grid.WindowHeight = blocksY;
        grid.Edge = kCourseGridEdge;
        grid.BlockTable = data.Offsets;
        writer.AddFile(key, WriteGrid(grid));
        writer.AddFile(key + 1, data.Bytes);
        entries.push_back({key});
        key += 2;
    }
    writer.AddFile(setKey, WriteGridSet(entries));
    world.World.GridKeyA = setKey;
}

void AddCompanionGrid(BigFileWriter& writer, UniverseWorld& world, uint32_t setKey, float originX, float originY,
                      int blocksX, int blocksY, uint8_t (*cost)(int x, int y))
{
    AddCompanionGrids(writer, world, setKey, originX, originY, blocksX, blocksY, {{kTrainingFloorZ, cost}});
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

void AddCompanionCourse(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects,
                        const char* name, uint32_t shift)
{
    const uint32_t objectList = kCourseObjectList + shift, materialTable = kCourseMaterialTable + shift;
    UniverseWorld world;
    world.Key = kCompanionCourseWorld + shift;
    world.World.Name = name;
    world.World.ObjectListKey = objectList;
    world.World.BackgroundColour = 0xFF302820;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kCourseFloorMaterial}});
    writer.AddFile(materialTable, table.TakeBuffer());
    UniverseObject lower = TrainingColouredBox(writer, kCompanionCourseLower + shift, kCompanionCourseLowerCentre,
                                               kCompanionCourseLowerHalf, kCompanionCourseLowerColour);
    TrainingMakeSolid(writer, lower, kCompanionCourseLowerHalf, materialTable, kCourseFloorMaterial,
                      {TrainingTopEdgeMinusY(kCompanionCourseLowerHalf, kCompanionCourseStepEdgeFlags)});
    world.Objects.push_back(lower);
    const auto& southHalf = kCompanionCourseLowerSouthHalf;
    UniverseObject south =
        TrainingColouredBox(writer, kCompanionCourseLowerSouth + shift, kCompanionCourseLowerSouthCentre, southHalf,
                            kCompanionCourseLowerColour);
    LineEvt gapEdge = TrainingTopEdgeMinusY(southHalf, kCompanionCourseStepEdgeFlags);
    gapEdge.End0.Y = gapEdge.End1.Y = southHalf[1];
    gapEdge.Direction = {0.0f, 1.0f, 0.0f};
    TrainingMakeSolid(writer, south, southHalf, materialTable, kCourseFloorMaterial, {gapEdge});
    world.Objects.push_back(south);
    UniverseObject step = TrainingColouredBox(writer, kCompanionCourseStep + shift, kCompanionCourseStepCentre,
                                              kCompanionCourseStepHalf, kCompanionCourseStepColour);
    TrainingMakeSolid(
        writer, step, kCompanionCourseStepHalf, materialTable, kCourseFloorMaterial,
        {TrainingTopEdgeMinusY(kCompanionCourseStepHalf, kCompanionCourseStepEdgeFlags), CoursePitEdge()});
    world.Objects.push_back(step);
    UniverseObject pit = TrainingColouredBox(writer, kCompanionCoursePit + shift, kCompanionCoursePitCentre,
                                             kCompanionCoursePitHalf, kCompanionCoursePitColour);
    TrainingMakeSolid(writer, pit, kCompanionCoursePitHalf, materialTable, kCourseFloorMaterial);
    world.Objects.push_back(pit);
    const auto& highHalf = kCompanionCourseHighStepHalf;
    UniverseObject high = TrainingColouredBox(writer, kCompanionCourseHighStep + shift, kCompanionCourseHighStepCentre,
                                              highHalf, kCompanionCourseHighStepColour);
    TrainingMakeSolid(writer, high, highHalf, materialTable, kCourseFloorMaterial,
                      {TrainingTopEdgeX(highHalf, kCompanionCourseStepEdgeFlags),
                       TrainingTopEdgeMinusY(highHalf, kCompanionCourseStepEdgeFlags)});
    world.Objects.push_back(high);
    AddCourseGrids(writer, world, shift);

    for (size_t i = 0; i < objects.size(); i++)
        world.Objects.push_back(
            CompanionScripted(writer, objects[i], kCourseScriptBase + shift + 4 * static_cast<uint32_t>(i)));
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kCompanionCourseList + shift, {WolEntry::World(kTrainingWorld), WolEntry::World(world.Key)}});
    universe.IndexedLaterLists.push_back(kCompanionCourseList + shift);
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
    AddCompanionGrids(writer, world, kLadderGridSet + shift, kLadderGridX, kLadderGridY, kLadderGridBlocksX,
                      kLadderGridBlocksY,
                      {{kTrainingFloorZ, LadderFloorCost}, {kCompanionLadderTowerTop, LadderTopCost}});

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
