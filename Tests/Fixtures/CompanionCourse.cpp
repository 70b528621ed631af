#include "CompanionCourse.h"

#include "GridWriter.h"
#include "ScriptWriter.h"
#include "TrainingBox.h"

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
    std::vector<std::vector<GridRun>> runs;
    for (int by = 0; by < kCourseGridBlocksY; by++)
        for (int bx = 0; bx < kCourseGridBlocksX; bx++)
        {
            std::vector<uint8_t> cells;
            for (int y = 0; y < kCourseGridEdge; y++)
                for (int x = 0; x < kCourseGridEdge; x++)
                    cells.push_back(CourseGridCost(bx * kCourseGridEdge + x, by * kCourseGridEdge + y));
            runs.push_back(EncodeGridBlock(cells));
        }
    const GridCellData data = WriteCellData(runs);
    GridFile grid;
    grid.CellDataKey = kCourseGridCells;
    grid.Height = kTrainingFloorZ;
    grid.OriginX = grid.WindowOriginX = kCourseGridX;
    grid.OriginY = grid.WindowOriginY = kCourseGridY;
    grid.BlocksX = grid.WindowWidth = kCourseGridBlocksX;
    grid.BlocksY = grid.WindowHeight = kCourseGridBlocksY;
    grid.Edge = kCourseGridEdge;
    grid.BlockTable = data.Offsets;
    writer.AddFile(kCourseGridSet, WriteGridSet({{kCourseGridFile}}));
    writer.AddFile(kCourseGridFile, WriteGrid(grid));
    writer.AddFile(kCourseGridCells, data.Bytes);
    world.World.GridKeyA = kCourseGridSet;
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

// A scripted volume: its model and variables at key and key + 1, unless
// it runs a shared model (written by the Training level), its instance at
// key + 2 and its own values at key + 3.
UniverseObject CourseScripted(BigFileWriter& writer, const TrainingScript& script, uint32_t key)
{
    uint32_t model = script.ModelKey, own = kNoKey;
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
} // namespace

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
        world.Objects.push_back(CourseScripted(writer, objects[i], kCourseScriptBase + 4 * static_cast<uint32_t>(i)));
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kCompanionCourseList, {WolEntry::World(kTrainingWorld), WolEntry::World(kCompanionCourseWorld)}});
    universe.IndexedLaterLists.push_back(kCompanionCourseList);
}
} // namespace fix
