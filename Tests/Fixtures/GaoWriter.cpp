/*
 * Turns a GaoFile record into the bytes of a game object file, always front to back through one
 * ByteWriter that WriteGao makes and hands to each block helper. Identity flags choose the blocks,
 * the version chooses fields inside them and where the extra block goes, and the form drops
 * editor-only data from streams. No block stores its own identity or an offset, so the order of
 * the calls is the format itself. Visuals are written by one function whether they belong to the
 * object or to its animation.
 */
#include "GaoWriter.h"

#include <stdexcept>
#include <string>

namespace fix
{
namespace
{
// True only when every bit of the mask is set, so a test for either of two flags can't use it.
bool Has(uint32_t flags, uint32_t bits)
{
    return (flags & bits) == bits;
}

void WriteExtraBlock(ByteWriter& out, const std::vector<uint8_t>& extra)
{
    // The length word is written even for an empty block, which then takes four bytes.
    out.U32(static_cast<uint32_t>(extra.size()));
    out.Bytes(extra);
}

void WriteEditorU32(ByteWriter& out, DataForm form, uint32_t value)
{
    if (form == DataForm::Direct)
        out.U32(value);
}

// Before version 4 the options word says which optional blocks follow.
bool VisualBlockFollows(const GaoVisual& visual, uint32_t version, uint32_t absentBit)
{
    // Example: version 3 with options 0x300 leaves out blocks 1 and 2 but writes 3 and 4. From
    // version 4 on the options are not consulted and all four blocks are written.
    return version >= 4 || (visual.Options & absentBit) == 0;
}

void WriteAnimationBlock(ByteWriter& out, const GaoAnimation& animation, uint32_t version, DataForm form)
{
    out.U32(animation.AnimationKey);
    out.U32(animation.BoneVisualKey);
    out.U32(animation.SkeletonGroupKey);
    // A version 1 file goes straight from the group key to the action kit key, so filled Visuals
    // are ignored there.
    if (version >= 2)
    {
        out.U32(static_cast<uint32_t>(animation.Visuals.size()));
        for (const std::optional<GaoVisual>& visual : animation.Visuals)
        {
            // The presence word keeps an empty entry's place in the list. A present visual takes
            // the file's own version and form, as its layout depends on both.
            out.U32(visual ? 1 : 0);
            if (visual)
                WriteGaoVisual(out, *visual, version, form);
        }
    }
    out.U32(animation.ActionKitKey);
}

void WriteAddMatrixBlock(ByteWriter& out, const GaoFile& object, DataForm form)
{
    // Bone links take the place of the named matrices under the same identity flag. With both
    // vectors filled only the links are written, hence the early return.
    if (Has(object.IdentityFlags, kGaoIdBoneLinks))
    {
        out.U32(static_cast<uint32_t>(object.BoneLinks.size()));
        for (const GaoBoneLink& link : object.BoneLinks)
        {
            out.U32(link.ObjectKey);
            out.U32(link.Value);
        }
        return;
    }
    out.U32(static_cast<uint32_t>(object.AddMatrices.size()));
    for (const GaoNamedMatrix& matrix : object.AddMatrices)
    {
        WriteMatrix(out, matrix.Value);
        if (form == DataForm::Direct)
            out.FixedString(matrix.Name, 64);
    }
}

void WriteParamRecord(ByteWriter& out, const GaoParamRecord& record)
{
    out.U32(record.MaskA);
    for (const uint32_t word : record.WordsA)
        out.U32(word);
    WriteVector(out, record.VectorA);
    WriteVector(out, record.VectorB);
    for (const uint32_t key : record.ObjectKeys)
        out.U32(key);
    for (const uint32_t word : record.WordsB)
        out.U32(word);
    out.U32(record.MaskBCurrent);
    out.U32(record.MaskBInitial);
    out.U32(record.LastWord);
}

void WriteExtendedBlock(ByteWriter& out, const GaoFile& object, DataForm form)
{
    const GaoExtended& extended = object.Extended;
    const uint32_t identity = object.IdentityFlags;
    out.U32(extended.GroupKey);
    // Announces the modifier list, which comes only after all the flag-dependent fields below.
    // Both places test the same vector, so the word and the list can't disagree.
    out.U32(extended.ModifierList.empty() ? 0 : 1);
    out.U32(extended.FirstPlainWord);
    out.F32(extended.SquaredDisplayDistance);
    WriteEditorZeros(out, form, 5 * 4);
    out.U16(extended.FlagWordA);
    WriteEditorZeros(out, form, 2);
    out.U8(extended.ExecutionOrder);
    out.U8(extended.ByteAfterOrder);
    out.U16(extended.FlagWordB);
    if (Has(identity, kGaoIdScript))
        out.U32(extended.ScriptInstanceKey);
    if (Has(identity, kGaoIdEventTracks))
        out.U32(extended.EventTrackKey);
    if (Has(identity, kGaoIdDroppedWord))
        out.U32(extended.DroppedWord);
    if (Has(identity, kGaoIdSoundParam))
    {
        const GaoSoundParam& sound = extended.SoundParam;
        out.U32(sound.Size);
        for (const uint32_t word : sound.Words)
            out.U32(word);
        // The stored size is not worked out from what is written: 16, 20 and 24 all give the same
        // 24 bytes, with only the size word differing.
        if (sound.Size >= 16)
            for (const float value : sound.Floats)
                out.F32(value);
    }
    if (Has(identity, kGaoIdLinkTable))
        out.U32(extended.LinkTableKey);
    if (Has(identity, kGaoIdLight))
        out.U32(extended.LightKey);
    if (Has(identity, kGaoIdParamRecord))
    {
        // A skipped word, then all 22 words of the record (92 bytes): the
        // reader fills every word, mask B's current one included.
        out.U32(0);
        WriteParamRecord(out, extended.ParamRecord);
    }
    if (!extended.ModifierList.empty())
    {
        // The records are copied as raw bytes, so they must already be in the byte order of this
        // file. The end word closes them, as no length is stored.
        out.Bytes(extended.ModifierList);
        out.U32(0xFFFFFFFF);
    }
    // This block hangs on the control byte rather than an identity flag, but it is still inside
    // the extended block: without kGaoIdExtended the bit adds nothing.
    if (object.ControlByte & 0x10)
    {
        out.U32(0);
        out.U32(extended.WindSlotFollowedKey);
    }
}
} // namespace

void WriteGaoVisual(ByteWriter& out, const GaoVisual& visual, uint32_t version, DataForm form)
{
    out.U32(visual.GraphicObjectKey);
    out.U32(visual.MaterialKey);
    out.U32(visual.DrawMask);
    if (version >= 3)
        out.U8(visual.SecondOptionByte);
    if (version >= 5)
        out.U8(visual.FirstOptionByte);
    out.U32(visual.Options);
    out.U32(static_cast<uint32_t>(visual.Words.size()));
    for (const uint32_t word : visual.Words)
        out.U32(word);
    if (VisualBlockFollows(visual, version, kGaoVisualNoBlock1))
    {
        WriteEditorU32(out, form, visual.Block1Word);
        // Both words are editor-only, so block 1 leaves no bytes in a stream even when its options
        // bit says that it follows.
        if (visual.Block1Word == 1)
            WriteEditorZeros(out, form, 8);
    }
    if (VisualBlockFollows(visual, version, kGaoVisualNoBlock2))
    {
        out.U32(0);
        out.U32(visual.RecordListKey);
        if (visual.RecordListKey != kNoKey)
        {
            // Example: group sizes {3, 1} give the words 2 and 3, 72 zero bytes, the word 1 and 24
            // zero bytes. A stream holds none of it and ends block 2 at the key.
            WriteEditorU32(out, form, static_cast<uint32_t>(visual.RecordGroupSizes.size()));
            for (const uint32_t size : visual.RecordGroupSizes)
            {
                WriteEditorU32(out, form, size);
                WriteEditorZeros(out, form, size * 24);
            }
        }
    }
    if (VisualBlockFollows(visual, version, kGaoVisualNoBlock3))
        out.U32(visual.FirstObjectKey);
    if (VisualBlockFollows(visual, version, kGaoVisualNoBlock4))
        out.U32(visual.SecondObjectKey);
    // These two bytes belong to both forms, unlike most of the version 7 tail that replaces them.
    if (version >= 4 && version <= 6)
        out.Zeros(2);
    if (version >= 7)
    {
        WriteEditorZeros(out, form, 8);
        WriteEditorU32(out, form, visual.ExtraDataKey);
        WriteEditorZeros(out, form, 4);
        // Where a keyed file has the editor words and a key, a stream has the packed block itself.
        // Its bytes are copied unchanged, so they must have been built with this file's byte
        // order.
        if (form == DataForm::Stream)
        {
            if (visual.StreamExtraData.empty())
                out.U32(0);
            else
                out.Bytes(visual.StreamExtraData.data(), visual.StreamExtraData.size());
        }
    }
}

std::vector<uint8_t> WriteGao(const GaoFile& object, DataForm form, bool byteSwap)
{
    const uint32_t version = object.Version;
    // Checked before anything is written. Version 0 would match neither of the two places for the
    // extra block and lose it silently.
    if (version < 1 || version > kGaoMaxVersion)
        throw std::invalid_argument("no game object file of version " + std::to_string(version));
    const uint32_t identity = object.IdentityFlags;

    ByteWriter out(byteSwap);
    WriteTag(out, ".gao");
    out.U32(version);
    out.U32(object.IgnoredWord);
    out.U32(identity);
    if (version >= 2)
        WriteExtraBlock(out, object.ExtraBlock);
    out.U32(object.StatusFlags);
    out.U8(object.ControlByte);
    out.U8(object.SecondHeaderByte);
    WriteEditorZeros(out, form, 2);
    out.U8(object.DisplayLevel);
    out.U8(object.UnnamedByte);
    out.U8(object.Category);
    out.U8(object.Marks);
    WriteMatrix(out, object.ObjectMatrix);
    WriteEditorZeros(out, form, 4);
    WriteVector(out, object.BoxMin);
    WriteVector(out, object.BoxMax);
    if (Has(identity, kGaoIdOrientedBox))
    {
        WriteVector(out, object.OrientedBoxMin);
        WriteVector(out, object.OrientedBoxMax);
    }
    // The four inner flags count only together with this one: 0x4000 alone writes no visual,
    // 0x5000 does.
    if (Has(identity, kGaoIdBaseBlocks))
    {
        if (Has(identity, kGaoIdVisual))
            WriteGaoVisual(out, object.Visual, version, form);
        if (Has(identity, kGaoIdHierarchy))
        {
            out.U32(object.FatherKey);
            WriteMatrix(out, object.LocalMatrix);
        }
        if (Has(identity, kGaoIdAnimation))
            WriteAnimationBlock(out, object.Animation, version, form);
        if (Has(identity, kGaoIdAddMatrices))
            WriteAddMatrixBlock(out, object, form);
    }
    if (Has(identity, kGaoIdExtended))
        WriteExtendedBlock(out, object, form);
    // One key serves both zone set flags, so it is written once even when both are set.
    if ((identity & (kGaoIdZoneSetA | kGaoIdZoneSetB)) != 0)
        out.U32(object.ZoneSetKey);
    if (Has(identity, kGaoIdCollisionMap))
        out.U32(object.CollisionMapKey);
    if (version == 1)
        WriteExtraBlock(out, object.ExtraBlock);
    return out.TakeBuffer();
}
} // namespace fix
