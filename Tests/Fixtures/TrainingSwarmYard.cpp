#include "TrainingSwarmYard.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "ModifierEffectsWriter.h"
#include "ModifierWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingBox.h"
#include "TrainingCreatureLook.h"
#include "TrainingTexts.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kBatLook = 0x0E087870;
constexpr uint32_t kBatKit = 0x0E087874;
constexpr uint32_t kBatSkeleton = 0x0E087880;
constexpr uint32_t kBatBoneTable = kBatSkeleton + 1;
constexpr uint32_t kBatBone = 0x0E087890;
constexpr uint32_t kSwarmHalfGrey = 4;
constexpr uint32_t kInstancer = 31;
// The swarm's own checks: its place kept as its initial matrix, and the
// extended flags 256, 4096 and 32.
constexpr uint16_t kSwarmFlagsA = 256 | 4096 | 32;

UniverseObject Bat(BigFileWriter& writer, UniverseFiles& universe)
{
    const float b = kTrainingSwarmBatHalf;
    writer.AddFile(kBatLook, GraphicObject(1, kSampleGeometryVersion,
                                           GeometryData(BoxShape(b, -b, b), kSampleGeometryVersion)));
    writer.AddFile(kBatLook + 1, TrainingColourTexture(kTrainingSwarmBatColour));
    writer.AddFile(kBatLook + 2, TexturedMaterial(kBatLook + 1, 0xFFFFFFFFu, kSwarmHalfGrey));
    // One looping action of a few frames: the bat is a skeleton that plays.
    AddCreatureKit(writer, kBatKit, 15, 0, 0);
    UniverseObject bat{kTrainingSwarmBat, {}};
    GaoFile& o = bat.Object;
    const auto& at = kTrainingSwarmBatAt;
    o.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
    o.BoxMin = {-b, -b, -b};
    o.BoxMax = {b, b, b};
    // Drawn through its bone.
    o.IdentityFlags = kGaoIdBaseBlocks | kGaoIdAnimation;
    o.Animation.ActionKitKey = kBatKit;
    o.Animation.SkeletonGroupKey = kBatSkeleton;
    UniverseGroup skeleton;
    skeleton.Key = kBatSkeleton;
    skeleton.Group.ObjectTableKey = kBatBoneTable;
    UniverseObject bone{kBatBone, {}};
    bone.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    bone.Object.ObjectMatrix = o.ObjectMatrix;
    bone.Object.BoxMin = o.BoxMin;
    bone.Object.BoxMax = o.BoxMax;
    bone.Object.Visual.GraphicObjectKey = kBatLook;
    bone.Object.Visual.MaterialKey = kBatLook + 2;
    bone.Object.Visual.DrawMask = kSampleDrawMask;
    skeleton.Members.push_back(bone);
    universe.Groups.push_back(skeleton);
    return bat;
}
} // namespace

void FurnishTrainingSwarmYard(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key != kTrainingSwarm)
            continue;
        // Every slot draws the one bat: the swarm's variants all look alike.
        const uint32_t slots[5] = {kTrainingSwarmBat, kTrainingSwarmBat, kTrainingSwarmBat, kTrainingSwarmBat,
                                   kTrainingSwarmBat};
        // Its instancer draws when the swarm itself is drawn: it shows as
        // one more bat where its first bat flies.
        o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdInitialMatrix | kGaoIdVisual;
        o.Object.Visual.GraphicObjectKey = kBatLook;
        o.Object.Visual.MaterialKey = kBatLook + 2;
        o.Object.Visual.DrawMask = kSampleDrawMask;
        o.Object.Extended.FlagWordA |= kSwarmFlagsA;
        o.Object.Extended.ModifierList = ModifierRecords({{kInstancer, 0, InstancerBlock(slots, {})}});
    }
    // The list's last world is its main one, whose texts the game loads:
    // without the Training texts the save trigger's box has no question
    // and never shows.
    world.World.TextKey = kTrainingTexts;
    // Read before the swarm, whose instancer names it.
    world.Objects.insert(world.Objects.begin(), Bat(writer, universe));
}
} // namespace fix
