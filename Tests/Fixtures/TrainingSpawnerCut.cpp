#include "TrainingSpawnerCut.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TrainingSpawner.h"

namespace fix
{
namespace
{
constexpr uint32_t kCutLook = 0x0E045110;
constexpr uint32_t kCutKit = 0x0E045118;
// The group, its table at +1, its bone ids at +2, its bones from +0x10.
constexpr uint32_t kCutSkeleton = 0x0E045120;
} // namespace

void AddTrainingSpawnerCut(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world)
{
    UniverseObject cut{kTrainingSpawnSornManCut, {}};
    cut.Object.IdentityFlags = kGaoIdBaseBlocks;
    const std::array<float, 3>& at = kTrainingSpawnSornManCutAt;
    cut.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
    cut.Object.BoxMin = {-kTrainingSpawnSornManHalf, -kTrainingSpawnSornManHalf, 0.0f};
    cut.Object.BoxMax = {kTrainingSpawnSornManHalf, kTrainingSpawnSornManHalf, kTrainingSpawnSornManHeight};
    CreatureLook look;
    look.Look = kCutLook;
    look.Kit = kCutKit;
    look.Skeleton = kCutSkeleton;
    look.Bones = kTrainingSpawnSornManCutBones;
    look.LastAction = kTrainingSpawnSornManCutLastAction;
    look.Colour = kTrainingSpawnSornManColour;
    FurnishCreatureLook(
        writer, universe, cut.Object, look,
        GraphicObject(1, kSampleGeometryVersion,
                      GeometryData(BoxShape(kTrainingSpawnSornManHalf, 0.0f, kTrainingSpawnSornManHeight),
                                   kSampleGeometryVersion)));
    world.Objects.push_back(cut);
}
} // namespace fix
