#include "TrainingSword.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "ListFileWriter.h"
#include "MaterialWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingHero.h"
#include "TrainingSwordHits.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fix
{
namespace
{
// Geometry, texture and material of each look, three keys apart.
constexpr uint32_t kSwordFiles = 0x0E01B010;
constexpr uint32_t kSwordHalfGrey = 4;
constexpr uint8_t kSwordActorCategory = 1;
constexpr uint32_t kSwordBoneIds = 0x0E01D030;
constexpr uint8_t kSwordKeepVisual = 0xFF;
constexpr uint32_t kSwordSheathId = 18, kSwordSheathBone = 21;

struct SwordLook
{
    uint32_t Key;
    std::array<float, 3> Min, Max; // of the box, from the object's origin
    TrainingColour Colour;
};

// The blade runs along the object's z, from the hilt at its origin.
constexpr SwordLook kSwordLooks[] = {
    {kTrainingSword, {-0.05f, -0.05f, -0.15f}, {0.05f, 0.05f, 0.85f}, kTrainingSwordColour},
    {kTrainingDummy, {-0.3f, -0.1f, 0.0f}, {0.3f, 0.1f, 1.6f}, kTrainingDummyColour},
};

Bytes SwordBox(const SwordLook& look)
{
    Geometry g;
    for (int corner = 0; corner < 8; corner++)
    {
        const std::array<float, 3> p = {corner & 1 ? look.Max[0] : look.Min[0], corner & 2 ? look.Max[1] : look.Min[1],
                                        corner & 4 ? look.Max[2] : look.Min[2]};
        g.points.push_back(p);
        g.normals.push_back({corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f});
    }
    return BoxGraphic(std::move(g));
}

Bytes SwordTexture(const TrainingColour& rgb)
{
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    return TgaTexture(4, 4, 24, pixels);
}
} // namespace

EventTrackFile TrainingSelfMessageTrack(int32_t id, int32_t param, uint16_t atFrame, uint16_t frames)
{
    constexpr int32_t kSelfEventType = 2;
    constexpr int16_t kSelfInt = 33, kSelfSendTypeIdParam = 8067;
    constexpr uint8_t kSelfConstant = 1, kSelfCall = 3, kSelfEnd = 31;
    constexpr uint16_t kSelfScript = 0x0040, kSelfOnce = 0x0001;
    // Sent to himself, the object the track plays on.
    const std::vector<NodeFile> send = {{kSelfEventType, kSelfInt, 0, kSelfConstant},
                                        {id, kSelfInt, 0, kSelfConstant},
                                        {param, kSelfInt, 0, kSelfConstant},
                                        {0, kSelfSendTypeIdParam, 0, kSelfCall},
                                        {0, 0, 0, kSelfEnd}};
    EventTrackFile track;
    track.KeySize = 64;
    track.Events.push_back({atFrame, 0, true, {}});
    track.Events.push_back(
        {static_cast<uint16_t>(frames - atFrame), kSelfScript | kSelfOnce, true, ScriptNodes(send)});
    return track;
}

std::optional<EventTrackFile> TrainingSwordEvents(uint16_t action, uint16_t frames)
{
    if (action != kTrainingSwordDrawAction && action != kTrainingSwordSheatheAction)
        return TrainingSwordHitEvents(action, frames);
    // Both weapons' slots.
    constexpr int32_t kSwordWeapons = 2;
    return TrainingSelfMessageTrack(action == kTrainingSwordDrawAction ? 230 : 229, kSwordWeapons,
                                    kTrainingSwordSnapFrame, frames);
}

void AddTrainingSword(BigFileWriter& writer, UniverseWorld& world)
{
    // His draw and sheathe play over his other actions. His routines find
    // his bones by their ids, which his bone table gives: each its index,
    // but for the sheath's id, which names a bone high at his side, clear of
    // his trunk (and that bone's id the sheath's bone).
    std::vector<BoneVisualFile> ids;
    for (uint32_t bone = 0; bone < kTrainingHeroBones; bone++)
    {
        const uint32_t id = bone == kSwordSheathBone ? kSwordSheathId : bone == kSwordSheathId ? kSwordSheathBone : bone;
        ids.push_back({static_cast<uint8_t>(bone), static_cast<uint8_t>(id), kSwordKeepVisual});
    }
    writer.AddFile(kSwordBoneIds, WriteBoneVisuals(ids));
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingHero)
        {
            o.Object.IdentityFlags |= kGaoIdOverlayPlayer;
            o.Object.Animation.BoneVisualKey = kSwordBoneIds;
        }
    uint32_t next = kSwordFiles;
    for (const SwordLook& look : kSwordLooks)
    {
        const uint32_t geometry = next++, texture = next++, material = next++;
        writer.AddFile(geometry, SwordBox(look));
        writer.AddFile(texture, SwordTexture(look.Colour));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kSwordHalfGrey));
        const bool dummy = look.Key == kTrainingDummy;
        UniverseObject o = GeometryObject(look.Key, dummy ? kTrainingDummyX : 0.0f, geometry, material,
                                          dummy ? kTrainingDummyY : kTrainingHeroY, kTrainingFloorZ);
        o.Object.BoxMin = {look.Min[0], look.Min[1], look.Min[2]};
        o.Object.BoxMax = {look.Max[0], look.Max[1], look.Max[2]};
        if (dummy)
        {
            o.Object.Category |= kSwordActorCategory;
            // Its routine, when the list gives it one, came as a volume
            // with its key: the box takes the volume's place and script.
            auto scripted = std::find_if(world.Objects.begin(), world.Objects.end(),
                                         [](const UniverseObject& w) { return w.Key == kTrainingDummy; });
            if (scripted != world.Objects.end())
            {
                o.Object.IdentityFlags |= scripted->Object.IdentityFlags & (kGaoIdExtended | kGaoIdScript);
                o.Object.Extended.ScriptInstanceKey = scripted->Object.Extended.ScriptInstanceKey;
                *scripted = o;
                continue;
            }
        }
        else
        {
            // At his side from the start, until his set-up hangs it on his
            // bone 18, sheathed high on his body.
            o.Object.IdentityFlags |= kGaoIdHierarchy;
            o.Object.FatherKey = kTrainingHero;
            o.Object.LocalMatrix = Matrix::Translated(kTrainingSwordSheath[0], kTrainingSwordSheath[1], kTrainingSwordSheath[2]);
        }
        world.Objects.push_back(o);
    }
}
} // namespace fix
