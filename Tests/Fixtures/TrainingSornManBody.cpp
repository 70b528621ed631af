/*
 * Builds a body drawn through bones instead of by the object itself. Three stacked boxes, a
 * paletted texture and its materials are written first, then the action kit; the object is
 * switched from a visual to an animation, and a skeleton group of four bones is added to the
 * universe, three of them drawing a box each. The keys count up from the three bases in the body
 * description, so those ranges must not overlap another body's.
 */
#include "TrainingSornManBody.h"

#include "ListFileWriter.h"
#include "MaterialWriter.h"
#include "ModifierEffectsWriter.h"
#include "ModifierWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingCreatureLook.h"
#include "TrainingSpawner.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kBodyDissolveModifier = 28;
constexpr uint8_t kBodyRawKind = 6;
constexpr uint8_t kBodyPaletteRefKind = 7;
constexpr uint8_t kBodyRawFormat8 = 64;
constexpr uint32_t kBodyHalfGrey = 4;

Bytes BoxPart(float bottom, float top)
{
    return GraphicObject(1, kSampleGeometryVersion,
                         GeometryData(BoxShape(kTrainingSpawnSornManHalf, bottom, top), kSampleGeometryVersion));
}

// 4 x 4 indexes, all of palette entry 0, the SornMan's colour.
void AddPalettedTexture(BigFileWriter& writer, uint32_t texture)
{
    // The texture file holds only the references to these two, so one texture takes three keys in
    // a row.
    const uint32_t image = texture + 1, palette = texture + 2;
    TexHeader ref;
    ref.kind = kBodyPaletteRefKind;
    writer.AddFile(texture, TextureResource(PaletteRefData(image, palette), ref));
    TexHeader raw;
    raw.kind = kBodyRawKind;
    // One byte for each index: the 4 x 4 image is the 16 zero bytes written below.
    raw.format = kBodyRawFormat8;
    raw.width = 4;
    raw.height = 4;
    writer.AddFile(image, TextureResource(Bytes(16, 0), raw));
    // Alpha, red, green, blue from the top byte down.
    const TrainingColour& c = kTrainingSpawnSornManColour;
    // The other 255 entries stay opaque black, and no index points at them.
    std::vector<uint32_t> colours(256, 0xFF000000u);
    // For the colour A0 F0 20 this gives 0xFFA0F020.
    colours[0] = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    writer.AddFile(palette, PaletteData(colours, 4));
}
} // namespace

void FurnishSornManBody(BigFileWriter& writer, UniverseFiles& universe, GaoFile& object, const SornManBody& body)
{
    // The material comes at + 6 because the texture fills + 3 to + 5 with its image and palette.
    const uint32_t upper = body.Files, lower = body.Files + 1, pelvis = body.Files + 2, texture = body.Files + 3,
                   material = body.Files + 6, materials = body.Files + 7;
    const float height = kTrainingSpawnSornManHeight;
    // The parts meet without a gap: lower 0 to 0.8, pelvis 0.8 to 0.9, upper 0.9 to 1.7.
    writer.AddFile(upper, BoxPart(kSornManBodyWaistHigh, height));
    writer.AddFile(lower, BoxPart(0.0f, kSornManBodyWaistLow));
    writer.AddFile(pelvis, BoxPart(kSornManBodyWaistLow, kSornManBodyWaistHigh));
    AddPalettedTexture(writer, texture);
    writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kBodyHalfGrey));
    // The box's sides and its ends.
    constexpr size_t kWithCutFaces = 13;
    // Every entry names the same material, so the count alone differs: 13 makes entries 9 to 12
    // exist, 2 leaves just the sides and ends.
    writer.AddFile(materials,
                   GraphicObject(4, 0, MultiMaterialData(std::vector<uint32_t>(body.CutFaces ? kWithCutFaces : 2,
                                                                               material))));
    AddCreatureKit(writer, body.Kit, 30, body.LastAction, body.LoopItem);

    // The visual flag is cleared and its block emptied together, while the object's other flags
    // stay.
    object.IdentityFlags = (object.IdentityFlags & ~kGaoIdVisual) | kGaoIdAnimation | kGaoIdExtended;
    object.Visual = GaoVisual{};
    object.Animation.ActionKitKey = body.Kit;
    object.Animation.SkeletonGroupKey = body.Skeleton;
    object.Animation.BoneVisualKey = body.Skeleton + 2;
    UniverseGroup skeleton;
    skeleton.Key = body.Skeleton;
    skeleton.Group.ObjectTableKey = body.Skeleton + 1;
    std::vector<BoneVisualFile> ids;
    for (uint32_t bone = 0; bone < kSornManBodyBones; bone++)
    {
        UniverseObject o{body.Skeleton + 0x10 + bone, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        // Each bone starts with the object's place and box, so both must be set before this
        // function is called.
        o.Object.ObjectMatrix = object.ObjectMatrix;
        o.Object.BoxMin = object.BoxMin;
        o.Object.BoxMax = object.BoxMax;
        // Bone 0 draws nothing; it is there so that the numbers of the drawn bones start at 1.
        if (bone != 0)
        {
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.GraphicObjectKey = bone == kSornManBodyUpperBone   ? upper
                                               : bone == kSornManBodyLowerBone ? lower
                                                                               : pelvis;
            o.Object.Visual.MaterialKey = materials;
            o.Object.Visual.DrawMask = kSampleDrawMask;
        }
        if (bone == kSornManBodyPelvisBone)
        {
            // Its sides dissolve; the script sets the timing when it starts it.
            TriggeredEffectBlock dissolve;
            o.Object.IdentityFlags |= kGaoIdExtended;
            o.Object.Extended.ModifierList =
                ModifierRecords({{kBodyDissolveModifier, 0, TriggeredEffectBlockBytes(dissolve)}});
        }
        // Pushed in bone order, so a member's position in the group is its bone number, the same
        // number its id entry gives.
        skeleton.Members.push_back(o);
        ids.push_back({static_cast<uint8_t>(bone), static_cast<uint8_t>(bone), 0xFF});
    }
    // The group is copied in here, so it has to be complete by now.
    universe.Groups.push_back(skeleton);
    writer.AddFile(body.Skeleton + 2, WriteBoneVisuals(ids));
}
} // namespace fix
