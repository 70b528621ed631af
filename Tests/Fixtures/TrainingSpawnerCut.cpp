#include "TrainingSpawnerCut.h"

#include "GaoWriter.h"
#include "TrainingSornManBody.h"
#include "TrainingSpawner.h"

namespace fix
{
namespace
{
// The template's body; its kit has one action, which loops: the SornMan's
// states keep their own time.
constexpr SornManBody kSornManBody{0x0E045020, 0x0E045028, 0x0E045030, 0, 0};
// The copy's: its fall (actions 1 to 3 by the cut's kind) plays once.
constexpr SornManBody kCutBody{0x0E045140, 0x0E045118, 0x0E045120, kTrainingSpawnSornManCutLastAction, 255};
} // namespace

void AddTrainingSpawnerCut(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingSpawnSornMan)
            FurnishSornManBody(writer, universe, o.Object, kSornManBody);
    UniverseObject cut{kTrainingSpawnSornManCut, {}};
    cut.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdDynamics;
    const std::array<float, 3>& at = kTrainingSpawnSornManCutAt;
    cut.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
    cut.Object.BoxMin = {-kTrainingSpawnSornManHalf, -kTrainingSpawnSornManHalf, 0.0f};
    cut.Object.BoxMax = {kTrainingSpawnSornManHalf, kTrainingSpawnSornManHalf, kTrainingSpawnSornManHeight};
    FurnishSornManBody(writer, universe, cut.Object, kCutBody);
    world.Objects.push_back(cut);
}
} // namespace fix
