/*
 * Checks the images that fix::WriteGao and fix::WriteGaoVisual produce against field-by-field
 * descriptions built with ExpectedBytes. Helpers fill an object or visual with easily told values,
 * a test describes the expected layout, and the two are compared in the direct or stream form, in
 * many tests both. Which blocks appear depends on the version, the identity flags, the control
 * byte and the visual's option bits, so tests often fill fields that must not be written. An
 * ExpectedBytes has to be constructed for the same form as the write, because that decides whether
 * its editor-only fields count.
 */
#include "GaoWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
using fixtest::Bytes;
using fixtest::ExpectedBytes;

constexpr fix::DataForm kForms[] = {fix::DataForm::Direct, fix::DataForm::Stream};

// One description serves both orders, since ExpectedBytes keeps a little-endian and a big-endian
// image side by side. The form passed here must match the one that expected was built with.
void ExpectBothByteOrders(const fix::GaoFile& object, fix::DataForm form, const ExpectedBytes& expected)
{
    EXPECT_EQ(fix::WriteGao(object, form), expected.Little());
    EXPECT_EQ(fix::WriteGao(object, form, true), expected.Big());
}

// Identity flags stay unset, so no optional block follows the box. The small values differ from
// one another, so two exchanged fields would show up in the comparison.
fix::GaoFile HeaderOnly()
{
    fix::GaoFile object;
    object.IgnoredWord = 0x77;
    object.ExtraBlock = {'x', 'y'};
    object.StatusFlags = 0x20000000;
    object.ControlByte = 0x30;
    object.DisplayLevel = 5;
    object.UnnamedByte = 6;
    object.Category = 7;
    object.Marks = 0x0C;
    object.ObjectMatrix = fix::Matrix::Translated(4.0f, 5.0f, 6.0f);
    object.BoxMin = {-1.0f, -2.0f, -3.0f};
    object.BoxMax = {1.0f, 2.0f, 3.0f};
    return object;
}

// Everything from the status flags to the bounding box.
void HeaderBody(ExpectedBytes& out)
{
    out.U32(0x20000000).U8(0x30).U8(0).Editor(2).U8(5).U8(6).U8(7).U8(0x0C);
    // The word after the 16 floats is the matrix's flags: 2 for the translated matrices in these
    // tests, 0 for the identity.
    out.Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}, 2).Editor(4);
    out.F32(-1).F32(-2).F32(-3).F32(1).F32(2).F32(3);
}

TEST(GaoWriter, HeaderInBothFormsAndByteOrders)
{
    for (const fix::DataForm form : kForms)
    {
        SCOPED_TRACE(form == fix::DataForm::Stream ? "stream" : "direct");
        ExpectedBytes expected(form == fix::DataForm::Stream);
        expected.Tag(".gao").U32(10).U32(0x77).U32(0).U32(2).Raw("xy", 2);
        HeaderBody(expected);
        ExpectBothByteOrders(HeaderOnly(), form, expected);
    }
    // Direct: display level at 22 + 4 + 1 + 1 + 2, the box at 34 + 68 + 4.
    const Bytes direct = fix::WriteGao(HeaderOnly());
    // The 22 is five 4-byte words plus the two bytes of the extra block; the box adds six floats,
    // 24 bytes.
    ASSERT_EQ(direct.size(), 106u + 24u);
    EXPECT_EQ(direct[30], 5);
    EXPECT_EQ(direct[106 + 3], 0xBF); // -1.0f
    // Stream: the level right after the second header byte, the box right
    // after the matrix.
    const Bytes stream = fix::WriteGao(HeaderOnly(), fix::DataForm::Stream);
    // Six bytes shorter than the direct form: two editor bytes before the display level and four
    // after the matrix are gone.
    ASSERT_EQ(stream.size(), 100u + 24u);
    EXPECT_EQ(stream[28], 5);
    EXPECT_EQ(stream[100 + 3], 0xBF);
}

// Version 1 keeps its extra block after the last block, behind the zone-set
// and collision-map keys.
TEST(GaoWriter, VersionOneExtraBlockComesLast)
{
    // The extra block from HeaderOnly is kept, so the test can show it moving from before the
    // status flags to the end.
    fix::GaoFile object = HeaderOnly();
    object.Version = 1;
    object.IdentityFlags = fix::kGaoIdZoneSetB | fix::kGaoIdCollisionMap;
    object.ZoneSetKey = 0x0E000500;
    object.CollisionMapKey = 0x0E000501;
    ExpectedBytes expected;
    // 0x500 is both identity bits together. The status flags follow at once, with no extra-block
    // size between them as in version 10.
    expected.Tag(".gao").U32(1).U32(0x77).U32(0x500);
    HeaderBody(expected);
    expected.U32(0x0E000500).U32(0x0E000501).U32(2).Raw("xy", 2);
    ExpectBothByteOrders(object, fix::DataForm::Direct, expected);
}

TEST(GaoWriter, VersionOutsideOneToTenIsRefused)
{
    // 0 and 11 are the nearest values on either side of the accepted range.
    fix::GaoFile object;
    object.Version = 0;
    EXPECT_THROW(fix::WriteGao(object), std::invalid_argument);
    object.Version = 11;
    EXPECT_THROW(fix::WriteGao(object), std::invalid_argument);
}

// Every optional part has something to write, so what is missing from the output was left out
// because of the version, the options or the form, not because it was empty.
fix::GaoVisual FullVisual(uint32_t options)
{
    fix::GaoVisual visual;
    visual.GraphicObjectKey = 0x0E000400;
    visual.MaterialKey = 0x0E000401;
    visual.DrawMask = 0x00100200;
    visual.SecondOptionByte = 0xA1;
    visual.FirstOptionByte = 0xB2;
    visual.Options = options;
    visual.Words = {0x55};
    visual.Block1Word = 1;
    visual.RecordListKey = 0x0E000402;
    visual.RecordGroupSizes = {1};
    visual.FirstObjectKey = 0x0E000100;
    visual.SecondObjectKey = fix::kNoKey;
    visual.ExtraDataKey = 0x0E000403;
    return visual;
}

TEST(GaoWriter, VisualBlockFollowsTheVersion)
{
    struct Case
    {
        uint32_t Version;
        uint32_t Options;
        // A function rather than finished bytes, because each case is replayed into one
        // ExpectedBytes per form.
        std::function<void(ExpectedBytes&)> Expected;
    };
    const auto keys = [](ExpectedBytes& out) { out.U32(0x0E000400).U32(0x0E000401).U32(0x00100200); };
    // Leaves nothing in the stream form. The eight extra bytes belong to a block-1 word of 1.
    const auto block1 = [](ExpectedBytes& out) { out.EditorU32(1).Editor(8); };
    // The zero word and the record-list key are in both forms; the group data after them is
    // editor-only.
    const auto block2 = [](ExpectedBytes& out) { out.U32(0).U32(0x0E000402).EditorU32(1).EditorU32(1).Editor(24); };
    const Case cases[] = {
        // Options bits 8, 9, 10 and 13 set: no optional block.
        {2, 0x2703, [&](ExpectedBytes& out) { keys(out), out.U32(0x2703).U32(1).U32(0x55); }},
        // Bits 9 and 10 set: blocks 1 and 4.
        {3, 0x0601,
         [&](ExpectedBytes& out)
         {
             // Version 3 puts SecondOptionByte before the options. A set bit leaves a block out:
             // 0x0601 has bits 9 and 10 set but 8 and 13 clear, so two blocks remain, and the last
             // word is SecondObjectKey, with kNoKey written as 0xFFFFFFFF.
             keys(out), out.U8(0xA1).U32(0x0601).U32(1).U32(0x55);
             block1(out), out.U32(0xFFFFFFFF);
         }},
        // From version 4 every block, whatever the bits say.
        {4, 0x2701,
         [&](ExpectedBytes& out)
         {
             // 0x2701 sets the same four bits that emptied the version 2 case, yet all the blocks
             // are here. The two zero bytes at the end are in both forms.
             keys(out), out.U8(0xA1).U32(0x2701).U32(1).U32(0x55);
             block1(out), block2(out), out.U32(0x0E000100).U32(0xFFFFFFFF).Zeros(2);
         }},
        {5, 0x0001,
         [&](ExpectedBytes& out)
         {
             // Version 5 adds FirstOptionByte, which comes after SecondOptionByte despite its
             // name.
             keys(out), out.U8(0xA1).U8(0xB2).U32(0x0001).U32(1).U32(0x55);
             block1(out), block2(out), out.U32(0x0E000100).U32(0xFFFFFFFF).Zeros(2);
         }},
        {7, 0x0001,
         [&](ExpectedBytes& out)
         {
             keys(out), out.U8(0xA1).U8(0xB2).U32(0x0001).U32(1).U32(0x55);
             block1(out), block2(out), out.U32(0x0E000100).U32(0xFFFFFFFF);
             // Instead of version 5's two zero bytes, the direct form ends with 16 bytes around
             // ExtraDataKey. The stream form has a single zero word there and does not carry the
             // key.
             out.Editor(8).EditorU32(0x0E000403).Editor(4).StreamU32(0);
         }},
    };
    for (const Case& test : cases)
        for (const fix::DataForm form : kForms)
        {
            SCOPED_TRACE(testing::Message()
                         << "version " << test.Version << (form == fix::DataForm::Stream ? " stream" : " direct"));
            ExpectedBytes expected(form == fix::DataForm::Stream);
            test.Expected(expected);
            fix::ByteWriter out;
            // Called without WriteGao, so the buffer holds the visual block alone, with no header
            // before it.
            fix::WriteGaoVisual(out, FullVisual(test.Options), test.Version, form);
            EXPECT_EQ(out.Buffer(), expected.Little());
        }
}

// A visual without a record list has no editor groups; a block-1 word other
// than 1 stands alone.
TEST(GaoWriter, VisualWithoutRecordList)
{
    fix::GaoVisual visual;
    visual.Block1Word = 2;
    // Set although there is no record list, to show that the group sizes are then ignored.
    visual.RecordGroupSizes = {3};
    ExpectedBytes expected;
    expected.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U8(0).U8(0).U32(0).U32(0);
    expected.U32(2).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF).Zeros(8).U32(0xFFFFFFFF).Zeros(4);
    // WriteGaoVisual takes no byte-order argument; the order comes from the writer it is given.
    fix::ByteWriter out(true);
    fix::WriteGaoVisual(out, visual, 10, fix::DataForm::Direct);
    EXPECT_EQ(out.Buffer(), expected.Big());
}

fix::GaoVisual PlainVisual(uint32_t graphicObjectKey)
{
    fix::GaoVisual visual;
    visual.GraphicObjectKey = graphicObjectKey;
    return visual;
}

// A plain version-10 visual as written by PlainVisual.
void PlainVisualBytes(ExpectedBytes& out, uint32_t graphicObjectKey)
{
    out.U32(graphicObjectKey).U32(0xFFFFFFFF).U32(0).U8(0).U8(0).U32(0).U32(0);
    // The first word is the block-1 word, 0 and editor-only; next come block 2's zero word and its
    // missing record-list key, then the two missing object keys.
    out.EditorU32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    out.Editor(8).EditorU32(0xFFFFFFFF).Editor(4).StreamU32(0);
}

TEST(GaoWriter, BaseBlocksInTheirOrder)
{
    fix::GaoFile object;
    object.IdentityFlags = fix::kGaoIdBaseBlocks | fix::kGaoIdVisual | fix::kGaoIdHierarchy | fix::kGaoIdAnimation |
                           fix::kGaoIdAddMatrices | fix::kGaoIdOrientedBox;
    object.OrientedBoxMin = {-4, -5, -6};
    object.OrientedBoxMax = {4, 5, 6};
    object.Visual = PlainVisual(0x0E000400);
    object.FatherKey = 0x0E000100;
    object.LocalMatrix = fix::Matrix::Translated(1, 0, 0);
    object.Animation.AnimationKey = 0x0E000600;
    object.Animation.BoneVisualKey = 0x0E000601;
    object.Animation.SkeletonGroupKey = 0x0E000602;
    // An entry may have no visual. The array is written as its count, 2, then a word per entry: 1
    // followed by a visual block, or a bare 0 for the empty entry.
    object.Animation.Visuals = {PlainVisual(0x0E000410), std::nullopt};
    object.Animation.ActionKitKey = 0x0E000603;
    object.AddMatrices = {{fix::Matrix::Translated(0, 0, 2), "Bone"}};

    for (const fix::DataForm form : kForms)
    {
        SCOPED_TRACE(form == fix::DataForm::Stream ? "stream" : "direct");
        ExpectedBytes expected(form == fix::DataForm::Stream);
        expected.Tag(".gao").U32(10).U32(0).U32(object.IdentityFlags).U32(0);
        // Default fields: an identity matrix with flags 0 and an all-zero bounding box. The blocks
        // chosen by the identity flags start after this box, the oriented box first.
        expected.U32(0).U8(0).U8(0).Editor(2).U8(0).U8(0).U8(0).U8(0).Identity().Editor(4).Zeros(24);
        expected.F32(-4).F32(-5).F32(-6).F32(4).F32(5).F32(6);
        PlainVisualBytes(expected, 0x0E000400);
        // The hierarchy block is the father key followed by the local matrix.
        expected.U32(0x0E000100).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 2);
        expected.U32(0x0E000600).U32(0x0E000601).U32(0x0E000602).U32(2);
        expected.U32(1);
        PlainVisualBytes(expected, 0x0E000410);
        expected.U32(0).U32(0x0E000603);
        expected.U32(1).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1}, 2);
        // The name is zero-padded to 64 bytes and exists in the direct form only; the stream form
        // keeps just the matrix.
        if (form == fix::DataForm::Direct)
            expected.Raw("Bone", 64);
        ExpectBothByteOrders(object, form, expected);
    }
}

// Version 1 has no visual array in the animation block; bone links replace
// the named matrices; without identity 0x1000 no base block is written.
TEST(GaoWriter, AnimationOfVersionOneAndBoneLinks)
{
    fix::GaoFile object;
    object.Version = 1;
    object.IdentityFlags = fix::kGaoIdBaseBlocks | fix::kGaoIdAnimation | fix::kGaoIdAddMatrices | fix::kGaoIdBoneLinks;
    // One empty entry, so a visual array written by mistake would add its count and a zero word.
    object.Animation.Visuals = {std::nullopt};
    object.BoneLinks = {{0x0E000100, 3}, {fix::kNoKey, 0xFFFFFFFF}};
    // Filled along with BoneLinks and with both flags set, so the test shows that the links win
    // and the matrix is not written.
    object.AddMatrices = {{}};
    ExpectedBytes expected(true);
    expected.Tag(".gao").U32(1).U32(0).U32(object.IdentityFlags);
    expected.U32(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).Identity().Zeros(24);
    // Animation, bone visual, skeleton group and action kit keys, all missing. No array count
    // stands between the third and the fourth.
    expected.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    expected.U32(2).U32(0x0E000100).U32(3).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    // The size of the empty extra block, which version 1 puts last.
    expected.U32(0);
    ExpectBothByteOrders(object, fix::DataForm::Stream, expected);

    // The animation, matrix and link flags stay set, so the size proves that they have no effect
    // without the base-block flag: 20 + 6 + 68 + 24 + 4 = 122 bytes.
    object.IdentityFlags &= ~fix::kGaoIdBaseBlocks;
    // Header words, six bytes, matrix, box, the empty extra block.
    EXPECT_EQ(fix::WriteGao(object, fix::DataForm::Stream).size(), 4u * 5 + 6 + 68 + 24 + 4);
}

// Fills the extended parts whatever the arguments say, so identity, control and the test's own
// changes decide which of them reach the output.
fix::GaoFile ExtendedObject(uint32_t identity, uint8_t control)
{
    fix::GaoFile object;
    object.IdentityFlags = fix::kGaoIdExtended | identity;
    object.ControlByte = control;
    fix::GaoExtended& extended = object.Extended;
    extended.GroupKey = 0x0E000030;
    extended.FirstPlainWord = 0x11;
    extended.SquaredDisplayDistance = 4.0f;
    extended.FlagWordA = 0x1234;
    extended.ExecutionOrder = 9;
    extended.ByteAfterOrder = 0x22;
    extended.FlagWordB = 0x000F;
    extended.ScriptInstanceKey = 0x0E000700;
    extended.EventTrackKey = 0x0E000701;
    extended.DroppedWord = 0x33;
    extended.SoundParam = {16, {1, 2, 3}, {0.5f, 2.0f}};
    extended.LinkTableKey = 0x0E000702;
    extended.LightKey = 0x0E000703;
    extended.ParamRecord.MaskA = 0x44;
    extended.ParamRecord.VectorB = {1, 2, 3};
    extended.ParamRecord.ObjectKeys = {0x0E000100, 0, 0, 0x0E000101};
    extended.ParamRecord.MaskBInitial = 0x55;
    extended.ModifierList = {0xAA, 0xBB, 0xCC, 0xDD};
    extended.WindSlotFollowedKey = 0x0E000101;
    return object;
}

// The fixed part of the extended block, up to flag word B.
void ExtendedHead(ExpectedBytes& out, uint32_t modifierWord)
{
    // The modifier word is not a field of the object: it is 1 when ModifierList has content and 0
    // when it is empty. The head takes 44 bytes in the direct form and 22 in the stream form,
    // where the 20 and 2 editor bytes drop out.
    out.U32(0x0E000030).U32(modifierWord).U32(0x11).F32(4.0f).Editor(20);
    out.U16(0x1234).Editor(2).U8(9).U8(0x22).U16(0x000F);
}

TEST(GaoWriter, ExtendedBlockWithEveryPart)
{
    const uint32_t identity = fix::kGaoIdGroupMember | fix::kGaoIdScript | fix::kGaoIdEventTracks |
                              fix::kGaoIdDroppedWord | fix::kGaoIdSoundParam | fix::kGaoIdLinkTable | fix::kGaoIdLight |
                              fix::kGaoIdParamRecord;
    // Control byte 0x10 brings the closing pair of words, a zero and WindSlotFollowedKey.
    // HeaderOnly sets 0x30 without the extended flag and gets no such words.
    const fix::GaoFile object = ExtendedObject(identity, 0x10);
    for (const fix::DataForm form : kForms)
    {
        SCOPED_TRACE(form == fix::DataForm::Stream ? "stream" : "direct");
        ExpectedBytes expected(form == fix::DataForm::Stream);
        expected.Tag(".gao").U32(10).U32(0).U32(object.IdentityFlags).U32(0);
        expected.U32(0).U8(0x10).U8(0).Editor(2).U8(0).U8(0).U8(0).U8(0).Identity().Editor(4).Zeros(24);
        ExtendedHead(expected, 1);
        expected.U32(0x0E000700).U32(0x0E000701).U32(0x33);
        // The size word comes first and is written as given; with 16 the three words are followed
        // by two floats.
        expected.U32(16).U32(1).U32(2).U32(3).F32(0.5f).F32(2.0f);
        expected.U32(0x0E000702).U32(0x0E000703);
        // The parameter record is 92 bytes and the same in both forms. Object keys of 0 stay 0 and
        // are not turned into the 0xFFFFFFFF of a missing key.
        expected.U32(0).U32(0x44).Zeros(16).Zeros(12).F32(1).F32(2).F32(3);
        expected.U32(0x0E000100).U32(0).U32(0).U32(0x0E000101).Zeros(16).U32(0).U32(0x55).U32(0);
        // Modifiers are copied as raw bytes, so they read the same in both byte orders. The word
        // after them ends the list.
        expected.Raw("\xAA\xBB\xCC\xDD", 4).U32(0xFFFFFFFF);
        expected.U32(0).U32(0x0E000101);
        ExpectBothByteOrders(object, form, expected);
    }
}

// A short SoundParam block has no floats; control 0x20 makes a wind slot with
// no data; no modifiers, no end word.
TEST(GaoWriter, ExtendedBlockShortSoundParamAndPlainWindSlot)
{
    // The group-member flag is absent here, yet the head still holds the group key; the script,
    // event-track, link-table and light keys are filled too but stay out of the output.
    fix::GaoFile object = ExtendedObject(fix::kGaoIdSoundParam, 0x20);
    // 12 covers just the three words, so the two floats filled in by ExtendedObject are skipped.
    object.Extended.SoundParam.Size = 12;
    object.Extended.ModifierList.clear();
    ExpectedBytes expected;
    expected.Tag(".gao").U32(10).U32(0).U32(object.IdentityFlags).U32(0);
    expected.U32(0).U8(0x20).U8(0).Zeros(2).U8(0).U8(0).U8(0).U8(0).Identity().Zeros(4).Zeros(24);
    ExtendedHead(expected, 0);
    // The image ends here: the empty modifier list writes no end word, and control byte 0x20 adds
    // nothing for its slot.
    expected.U32(12).U32(1).U32(2).U32(3);
    ExpectBothByteOrders(object, fix::DataForm::Direct, expected);
}
} // namespace
