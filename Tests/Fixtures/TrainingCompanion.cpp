#include "TrainingCompanion.h"

#include "TrainingHero.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kCompanionSkeleton = 0x0E00E000;
constexpr uint32_t kCompanionBoneTable = kCompanionSkeleton + 1;
constexpr uint32_t kCompanionBoneBase = kCompanionSkeleton + 0x10;
} // namespace

std::array<float, 3> TrainingSideObjectPlace(uint32_t i)
{
    return {5.0f - 2.5f * static_cast<float>(i), -10.0f, kTrainingFloorZ + 0.5f};
}

void AddTrainingCompanionAnimation(UniverseFiles& universe, GaoFile& her, const GaoVisual& joint,
                                   const GaoVisual& mark)
{
    const GaoVisual body = her.Visual;
    her.IdentityFlags = (her.IdentityFlags & ~kGaoIdVisual) | kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdExtended;
    her.Visual = {};
    her.Animation.ActionKitKey = kTrainingHeroKit;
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
