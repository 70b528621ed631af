#include "TrainingCompanion.h"

#include "TrainingHero.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kCompanionSkeleton = 0x0E00E000;
constexpr uint32_t kCompanionBoneTable = kCompanionSkeleton + 1;
constexpr uint32_t kCompanionZones = kCompanionSkeleton + 2;
constexpr uint32_t kCompanionKit = 0x0E077800;
constexpr uint32_t kCompanionBoneBase = kCompanionSkeleton + 0x10;
} // namespace

std::array<float, 3> TrainingSideObjectPlace(uint32_t i)
{
    return {5.0f - 2.5f * static_cast<float>(i), -10.0f, kTrainingFloorZ + 0.5f};
}

void AddTrainingCompanionAnimation(BigFileWriter& writer, UniverseFiles& universe, GaoFile& her, const GaoVisual& joint,
                                   const GaoVisual& mark)
{
    const GaoVisual body = her.Visual;
    // Her place is kept as her initial matrix, as a level keeps its
    // actors': a reset of the world (a Retry) puts her back there.
    her.IdentityFlags =
        (her.IdentityFlags & ~kGaoIdVisual) | kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdExtended | kGaoIdInitialMatrix;
    // Her body weighs and collides like his: the ground carries her, a
    // step's face stops her.
    AddTrainingBodyZones(writer, her, kCompanionZones);
    her.Visual = {};
    her.Animation.ActionKitKey = kCompanionKit;
    for (const KeyedFile& file : TrainingCompanionKit(kCompanionKit))
        writer.AddFile(file.Key, file.Bytes);
    her.Animation.SkeletonGroupKey = kCompanionSkeleton;
    UniverseGroup skeleton;
    skeleton.Key = kCompanionSkeleton;
    skeleton.Group.ObjectTableKey = kCompanionBoneTable;
    for (uint32_t bone = 0; bone < kTrainingHeroBones; bone++)
    {
        UniverseObject o{kCompanionBoneBase + bone, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
        o.Object.ObjectMatrix = her.ObjectMatrix;
        o.Object.BoxMin = her.BoxMin;
        o.Object.BoxMax = her.BoxMax;
        o.Object.Visual = bone == 0 ? body : bone == 2 || bone == 7 || bone == 9 ? mark : joint;
        skeleton.Members.push_back(o);
    }
    universe.Groups.push_back(skeleton);
}

} // namespace fix
