/*
 * Gives an animated creature its body, skeleton and actions. FurnishCreatureLook writes what
 * several bodies can share, the look's files and the kit, and then calls FurnishCreatureBody,
 * which makes the skeleton and the bone ids of one creature. Further bodies of the same look go
 * through FurnishCreatureBody alone, each with a skeleton key of its own, since the group, bones
 * and ids take their keys from it.
 */
#include "TrainingCreatureLook.h"

#include "ActionWriter.h"
#include "EventTrackWriter.h"
#include "SampleGraphicsParts.h"
#include "TrainingBox.h"

#include <utility>
#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kCreatureHalfGrey = 4;

} // namespace

void AddCreatureKit(BigFileWriter& writer, uint32_t kit, uint16_t frames, uint32_t lastAction, uint8_t loopItem)
{
    constexpr uint16_t Keys = 0x0080;
    const uint32_t action = kit + 1, track = kit + 2;
    EventTrackFile root;
    root.KeySize = 64;
    // Only a first track ending in keys gives an item its end; keys
    // without points leave the body where it is.
    root.Events.push_back({frames, 0, true, {}});
    root.Events.push_back({0, Keys, true, KeyPoints({})});
    EventListFile list;
    list.Tracks.push_back(root);
    writer.AddFile(track, WriteEventList(list));
    ActionItemFile item;
    item.Tracks[0] = track;
    ActionFile one;
    one.LoopItem = loopItem;
    one.Items = {item};
    writer.AddFile(action, WriteAction(one));
    // One entry for each number from 0 to lastAction, hence the + 1: a lastAction of 3 gives four
    // entries, all naming the same action.
    writer.AddFile(kit, WriteActionKit(std::vector<uint32_t>(lastAction + 1, action)));
}

void FurnishCreatureLook(BigFileWriter& writer, UniverseFiles& universe, GaoFile& creature, const CreatureLook& look,
                         Bytes geometry)
{
    writer.AddFile(look.Look, std::move(geometry));
    writer.AddFile(look.Look + 1, TrainingColourTexture(look.Colour));
    writer.AddFile(look.Look + 2, TexturedMaterial(look.Look + 1, 0xFFFFFFFFu, kCreatureHalfGrey));
    // Every action plays once and ends, which is what the states wait for.
    AddCreatureKit(writer, look.Kit, look.ActionFrames, look.LastAction, 255);
    FurnishCreatureBody(writer, universe, creature, look);
}

void FurnishCreatureBody(BigFileWriter& writer, UniverseFiles& universe, GaoFile& creature, const CreatureLook& look)
{
    // An animated object draws through its bones: the body is bone 0's.
    creature.IdentityFlags |= kGaoIdAnimation | kGaoIdDynamics | kGaoIdExtended;
    creature.Animation.ActionKitKey = look.Kit;
    creature.Animation.SkeletonGroupKey = look.Skeleton;
    GaoVisual body;
    body.GraphicObjectKey = look.Look;
    body.MaterialKey = look.Look + 2;
    body.DrawMask = kSampleDrawMask;
    UniverseGroup skeleton;
    skeleton.Key = look.Skeleton;
    skeleton.Group.ObjectTableKey = look.Skeleton + 1;
    for (uint32_t bone = 0; bone < look.Bones; bone++)
    {
        // The bones start at + 0x10, clear of the group's own key, its table at + 1 and the bone
        // ids at + 2.
        UniverseObject o{look.Skeleton + 0x10 + bone, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks | (bone == 0 ? kGaoIdVisual : 0);
        // The matrix and the box are copied as they stand now, so the creature's own must be set
        // before this call.
        o.Object.ObjectMatrix = creature.ObjectMatrix;
        o.Object.BoxMin = creature.BoxMin;
        o.Object.BoxMax = creature.BoxMax;
        if (bone == 0)
            o.Object.Visual = body;
        skeleton.Members.push_back(o);
    }
    universe.Groups.push_back(skeleton);
    std::vector<BoneVisualFile> ids;
    // Each id is the bone's index held in one byte, so a skeleton of more than 256 bones would
    // repeat ids.
    for (uint32_t bone = 0; bone < look.Bones; bone++)
        ids.push_back({static_cast<uint8_t>(bone), static_cast<uint8_t>(bone), 0xFF});
    writer.AddFile(look.Skeleton + 2, WriteBoneVisuals(ids));
    creature.Animation.BoneVisualKey = look.Skeleton + 2;
}
} // namespace fix
