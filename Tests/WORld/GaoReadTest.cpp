// Game object files: every version's layout, the flag rules of the reader,
// and files that are not what they say.
#include "WorldTestSupport.h"

#include "ANImain.h"
#include "BIGfiles.h"
#include "BigStreamWriter.h"
#include "COLstruct.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "VISstruct.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
using namespace fix;

// Every block a file of any version can carry, with values that show where
// a misplaced field would land.
GaoFile RichObject(uint32_t version)
{
    // The content is the same for every version. Differences after reading therefore come from the
    // version's layout and rules, which the tests work out from the number alone.
    GaoFile g;
    g.Version = version;
    // These flags announce which blocks the file carries. Animation is left out because a file
    // with both a visual and an animation is refused, as the "both" file in
    // FilesThatEndTooEarlyAreRejected shows.
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual | kGaoIdHierarchy | kGaoIdAddMatrices | kGaoIdExtended |
                      kGaoIdParamRecord | kGaoIdSoundParam | kGaoIdOrientedBox | 0x10000;
    g.ExtraBlock = {1, 2, 3, 4, 5};
    g.StatusFlags = 0x20001200;
    // Some values are chosen to change on the way in: this one reads back as 0x40 without its low
    // four bits, while Marks, 0xFF below, keeps only its low four and becomes 0x0F.
    g.ControlByte = 0x4F;
    g.SecondHeaderByte = 0;
    g.DisplayLevel = 7;
    g.UnnamedByte = 0x99;
    g.Category = 0x42;
    g.Marks = 0xFF;
    g.ObjectMatrix = Matrix::Translated(1.0f, 2.0f, 3.0f);
    g.BoxMin = {-1.0f, -2.0f, -3.0f};
    g.BoxMax = {1.0f, 2.0f, 3.0f};
    g.OrientedBoxMin = {-4.0f, -5.0f, -6.0f};
    g.OrientedBoxMax = {4.0f, 5.0f, 6.0f};
    // With every bit set, whatever the reader clears for an older version shows up as a gap.
    g.Visual.DrawMask = 0xFFFFFFFF;
    g.Visual.SecondOptionByte = 0x33;
    g.Visual.FirstOptionByte = 0x55;
    g.Visual.Options = 0x0C; // sort layer 12 → -4
    g.Visual.Words = {7, 8, 9};
    g.Visual.Block1Word = 1;
    g.Visual.RecordListKey = 0x1234;
    g.Visual.RecordGroupSizes = {2, 1};
    g.LocalMatrix = Matrix::Translated(0.0f, 0.0f, 5.0f);
    g.AddMatrices = {{Matrix::Translated(9.0f, 0.0f, 0.0f), "first"}, {Matrix{}, "second"}};
    GaoExtended& e = g.Extended;
    e.FirstPlainWord = 0xABCD;
    // The reader is expected to discard this and leave 0, so a non-zero value is needed to prove
    // it.
    e.SquaredDisplayDistance = 99.0f;
    e.FlagWordA = 0x1357;
    e.ExecutionOrder = 3;
    e.ByteAfterOrder = 0x77;
    e.FlagWordB = 0x00FF;
    e.SoundParam.Size = 16;
    e.SoundParam.Words = {0xFFFFFFF0, 2, 3};
    e.SoundParam.Floats = {0.5f, 0.25f};
    e.ParamRecord.MaskA = 0x11;
    e.ParamRecord.ObjectKeys = {0, 0x0B000001, 0, 0};
    // Differs from the initial mask on purpose: the object must end up with 0x33 in its current
    // mask, not with this value.
    e.ParamRecord.MaskBCurrent = 0x22;
    e.ParamRecord.MaskBInitial = 0x33;
    e.ParamRecord.LastWord = 0x44;
    return g;
}

// Objects are read either straight from bytes with Read, which registers them for removal, or
// through LOA_MakeFileRef and LOA_Resolve. In the second case the test has to add them to
// m_Objects itself, including those that were loaded only because another object names them.
class GaoRead : public LoaderTest
{
protected:
    OBJ_tdst_GameObject* Read(std::vector<uint8_t> bytes)
    {
        // The bytes move into a member so they outlive the call; the next Read replaces them.
        m_Bytes = std::move(bytes);
        OBJ_tdst_GameObject* o = OBJ_ReadGaoData(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()));
        // A refused file gives null, which must not reach the removal in TearDown.
        if (o)
            m_Objects.push_back(o);
        return o;
    }
    void TearDown() override
    {
        // Objects go before the base fixture takes the loader down.
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        LoaderTest::TearDown();
    }

    std::vector<uint8_t> m_Bytes;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};

struct VersionCase
{
    uint32_t Version;
    bool Swap;
};

// Joins the reading helpers of GaoRead with a parameter, so one test body runs for every pair of
// version and byte order.
class GaoVersions : public GaoRead, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(GaoVersions, EveryBlockLandsInItsField)
{
    const VersionCase vc = GetParam();
    // The reader takes the byte order from this global, so it must agree with the swap given to
    // the writer before Read is called.
    LOA_gb_BigEndian = vc.Swap;
    const uint32_t v = vc.Version;
    OBJ_tdst_GameObject* o = Read(WriteGao(RichObject(v), DataForm::Direct, vc.Swap));
    ASSERT_NE(o, nullptr);

    // The file holds 0x20001200. Its bit 29 makes the reader add bit 21, 0x00200000, which gives
    // 0x20201200.
    EXPECT_EQ(o->ul_StatusFlags, 0x20201200u) << "initially hidden: hidden, and kept for resets";
    EXPECT_EQ(o->uc_ControlFlags, 0x40);
    EXPECT_EQ(o->uc_SecondByte, 16) << "0 in the file";
    EXPECT_EQ(o->uc_DisplayLevel, 7);
    EXPECT_EQ(o->uc_FileByte, 0x99);
    EXPECT_EQ(o->uc_Category, 0x42);
    EXPECT_EQ(o->uc_Marks, 0x0F);
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    EXPECT_EQ(m->st_T.z, 3.0f);
    EXPECT_EQ(m->ul_Type, MATH_Cul_Translation);
    // The file stores one object matrix, and the initial matrix is expected to match it, so a
    // reset leads back to the loaded position.
    EXPECT_EQ(OBJ_pst_GetInitialMatrix(o)->st_T.y, 2.0f);
    EXPECT_EQ(o->pst_BV->st_RefMax.z, 3.0f);
    EXPECT_EQ(o->pst_BV->st_Min.x, -1.0f);
    EXPECT_EQ(o->pst_BV->st_OBBMin.z, -6.0f);

    const VIS_tdst_Visual* vis = OBJ_pst_GetVisual(o);
    // Below version 9 bit 20 is cleared, and below 10 also the bits 0x000C0200. From all ones,
    // version 8 ends at 0xFFE3FDFF, version 9 at 0xFFF3FDFF, and version 10 keeps everything.
    uint32_t mask = 0xFFFFFFFF;
    if (v < 9)
        mask &= ~0x100000u;
    if (v < 10)
        mask &= 0xFFF3FDFFu;
    EXPECT_EQ(vis->ul_DrawMask, mask);
    // The two option bytes count from different versions, 3 and 5; in older files they must come
    // out as 0, not as bytes of a neighbouring field.
    EXPECT_EQ(vis->uc_Flags, v >= 3 ? 0x33 : 0);
    EXPECT_EQ(vis->uc_LightGroupMask, v >= 5 ? 0x55 : 0);
    EXPECT_EQ(vis->c_SortLayer, -4);
    ASSERT_TRUE(vis->pul_InstanceColours);
    // Element 0 of the array is the number of words and the words follow, so the third one, 9,
    // sits at index 3.
    EXPECT_EQ(vis->pul_InstanceColours.Get()[0], 3u);
    EXPECT_EQ(vis->pul_InstanceColours.Get()[3], 9u);

    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    EXPECT_FALSE(h->pst_Father) << "father key none";
    EXPECT_FALSE(h->pst_FatherInit);
    EXPECT_EQ(h->st_LocalMatrix.st_T.z, 5.0f);
    const OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
    ASSERT_EQ(am->ul_Count, 2u);
    // The array is untyped. For objects with plain extra matrices it holds matrices; with bone
    // links the same pointer leads to OBJ_tdst_AddPosition entries.
    EXPECT_EQ(reinterpret_cast<const MATH_tdst_Matrix*>(am->p_Array.Get())[0].st_T.x, 9.0f);

    const OBJ_tdst_Extended* e = o->pst_Extended;
    EXPECT_EQ(e->ul_FileWord, 0xABCDu);
    EXPECT_EQ(e->f_DisplayDistance2, 0.0f);
    EXPECT_EQ(e->uw_FlagsA, 0x1357);
    EXPECT_EQ(e->uw_FlagsAInit, 0x1357);
    EXPECT_EQ(e->uc_AiPrio, 3);
    EXPECT_EQ(e->uc_FileByte, 0x77);
    // Bit 3 is dropped for every version, 0xFF to 0xF7. Versions 6 and 7 also lose bit 0 and give
    // 0xF6, and versions below 6 lose bits 0 and 1 and give 0xF4.
    uint16_t flagsB = 0x00F7;
    if (v < 6)
        flagsB &= ~2u;
    if (v < 8)
        flagsB &= ~1u;
    EXPECT_EQ(e->uw_FlagsB, flagsB);
    // The file word 0xFFFFFFF0 is taken as a signed number.
    EXPECT_EQ(e->pst_SoundParam->l_Value, -16);
    EXPECT_EQ(e->pst_SoundParam->f_Float2, 0.25f);
    const OBJ_tdst_ParamRecord* p = e->pst_Design;
    EXPECT_EQ(p->ul_MaskA, 0x11u);
    // Reading from raw bytes does not resolve references, so the slot still holds the file key and
    // must not be followed as a pointer.
    EXPECT_EQ(p->apst_Objects[1].Raw(), 0x0B000001u) << "a key until the world is loaded";
    EXPECT_EQ(p->ul_MaskB, 0x33u) << "current mask B from the initial one";
    EXPECT_EQ(p->ul_Last, 0x44u);
}

std::vector<VersionCase> AllVersions()
{
    std::vector<VersionCase> cases;
    // Ten versions in two byte orders make 20 cases.
    for (uint32_t v = 1; v <= 10; ++v)
        for (bool swap : {false, true})
            cases.push_back({v, swap});
    return cases;
}

std::string VersionName(const ::testing::TestParamInfo<VersionCase>& info)
{
    // Gives names such as V3Big. GoogleTest wants them unique and made of letters, digits or
    // underscores, so the version and the byte order both have to appear.
    std::string name = std::to_string(info.param.Version);
    name.insert(0, 1, 'V');
    name.append(info.param.Swap ? "Big" : "Little");
    return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, GaoVersions, ::testing::ValuesIn(AllVersions()), VersionName);

TEST_F(GaoRead, StatusFlagsFromTheFile)
{
    // Identity and File go into the file, Status is the complete flag word expected back, and
    // Overlap tells whether the object must have received an overlap record.
    struct Case
    {
        uint32_t Identity;
        uint32_t File;
        uint32_t Status;
        bool Overlap;
    };
    // In the first two rows a file bit brings in a second one eight places lower: 0x20000000 adds
    // 0x00200000, and 0x40000000 adds 0x00400000. Script processing adds 0x20 and a collision map
    // 0x80, so a script object whose file says 0x80 ends at 0xA0.
    const Case cases[] = {
        {0, 0x20000000, 0x20200000, false},
        {0, 0x40000000, 0x40400000, false},
        {0, 0x8000FF01, 0x0000FF00, false}, // bits outside the mask are dropped
        {0, 0x00100000, 0x00100020, true},  // script processing asked for
        {kGaoIdExtended | kGaoIdScript, 0x80, 0xA0, true},
        {kGaoIdExtended | kGaoIdCollisionMap, 0, 0x80, false},
    };
    for (const Case& c : cases)
    {
        GaoFile g;
        g.IdentityFlags = c.Identity;
        g.StatusFlags = c.File;
        OBJ_tdst_GameObject* o = Read(WriteGao(g));
        ASSERT_NE(o, nullptr) << std::hex << c.File;
        EXPECT_EQ(o->ul_StatusFlags, c.Status) << std::hex << c.File;
        // An object without an extended part counts as having no overlap record. The fourth row
        // asks for one with no identity flags at all, so there the reader has to create the
        // extended part itself.
        const COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
        EXPECT_EQ(col && col->pst_Overlap, c.Overlap) << std::hex << c.File;
    }

    // Matrices shared with another object cannot come from a file.
    GaoFile shared;
    // The 0x8 must disappear from the identity flags while the other two stay.
    shared.IdentityFlags = 0x8 | kGaoIdBaseBlocks | kGaoIdHierarchy;
    OBJ_tdst_GameObject* o = Read(WriteGao(shared));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ul_IdentityFlags, kGaoIdBaseBlocks | kGaoIdHierarchy);
}

TEST_F(GaoRead, OldVisualOptionsSayWhichBlocksFollow)
{
    GaoFile g;
    // In this version the option bits decide which visual blocks are present, so a bit read
    // wrongly shifts everything behind the visual.
    g.Version = 3;
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    // Only the top four bits are set. The masks applied to versions below 10 do not touch them, so
    // the change to 0x80000000 comes from the option bit alone.
    g.Visual.DrawMask = 0xF0000000;
    g.Visual.Options = kGaoVisualNoBlock1 | kGaoVisualNoBlock2 | kGaoVisualNoBlock4 | 0x800 | 0xFF;
    g.Category = 0x5A; // after the visual: misread when the blocks are
    g.Visual.FirstObjectKey = kNoKey;
    OBJ_tdst_GameObject* o = Read(WriteGao(g));
    ASSERT_NE(o, nullptr);
    const VIS_tdst_Visual* vis = OBJ_pst_GetVisual(o);
    EXPECT_EQ(vis->ul_DrawMask, 0x80000000u) << "bits 28-30 cleared by option bit 11";
    EXPECT_EQ(vis->c_SortLayer, 0) << "layer 0xFF";
    EXPECT_FALSE(vis->pst_Shared);

    // With this option the stored mask, 0 here, gives way to a fixed one. The version mask is
    // applied too but removes nothing: 0x02C1A800 comes through unchanged.
    g.Visual.Options = 0x1000;
    g.Visual.DrawMask = 0;
    o = Read(WriteGao(g));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(o)->ul_DrawMask, 0x02C1A800u & 0xFFF3FDFFu);
}

TEST_F(GaoRead, WrongTagGivesNoObjectAndNewerVersionIsFatal)
{
    std::vector<uint8_t> bytes = WriteGao(GaoFile{});
    // Byte 3 still belongs to the file's tag. A wrong tag means "not a game object" and gives
    // null, with no error raised.
    bytes[3] = 'x';
    EXPECT_EQ(Read(bytes), nullptr);

    bytes = WriteGao(GaoFile{});
    // The version follows the tag, low byte first. 10 is the newest one accepted, so 11 is the
    // smallest that must fail.
    bytes[4] = 11;
    // The error leaves Read as an exception before an object is registered, so TearDown has
    // nothing to remove for it.
    try
    {
        Read(bytes);
        ADD_FAILURE() << "version 11 was read";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Expression, "ulGaoVersion <= 10");
        EXPECT_EQ(e.Message, "The gao file format is newer than supported by this version of the editor");
    }
}

TEST_F(GaoRead, AMatrixOfNoNumbersBecomesTheIdentity)
{
    GaoFile g;
    g.ObjectMatrix = Matrix::Translated(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f);
    // A second bad number sits in an axis. The matrix is replaced as a whole, so the translation
    // goes too and the type falls to 0, which means no translation flag.
    g.ObjectMatrix.AxisX.Y = std::numeric_limits<float>::infinity();
    OBJ_tdst_GameObject* o = Read(WriteGao(g));
    ASSERT_NE(o, nullptr);
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    EXPECT_EQ(m->st_X.x, 1.0f);
    EXPECT_EQ(m->st_X.y, 0.0f);
    EXPECT_EQ(m->st_T.x, 0.0f);
    EXPECT_EQ(m->ul_Type, 0u);
}

// Every cut of a file of each version, and counts that run past the end:
// rejected, with nothing left queued that points into the dropped object
// (the resolve pass that follows would write into freed memory).
TEST_F(GaoRead, FilesThatEndTooEarlyAreRejected)
{
    // The father is a valid file, so a broken child that gets as far as its father key really does
    // have a reference to queue, and that reference must be gone when the child is dropped.
    constexpr uint32_t kFather = 0x0B000010;
    BigFileWriter w;
    w.AddFile(kFather, WriteGao(GaoFile{}));
    std::vector<std::vector<uint8_t>> broken;
    for (uint32_t v : {1u, 2u, 7u, 10u})
    {
        GaoFile g = RichObject(v);
        g.FatherKey = kFather;
        const std::vector<uint8_t> whole = WriteGao(g);
        // The first 64 bytes are cut at every position and the rest at every seventh, to keep the
        // number of files down. The cut stays below the full size, so the complete file is not
        // among the broken ones.
        for (size_t cut = 0; cut < whole.size(); cut += (cut < 64 ? 1 : 7))
            broken.emplace_back(whole.begin(), whole.begin() + cut);
    }
    GaoFile words;
    words.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    // The value is a marker: its little-endian bytes A4 A3 A2 A1 are searched for below to find
    // where the words begin, without relying on fixed offsets. The four bytes in front of it are
    // the word count, so changing the last of them turns 1 into 0x7F000001.
    words.Visual.Words = {0xA1A2A3A4};
    std::vector<uint8_t> bytes = WriteGao(words);
    const uint8_t firstWord[] = {0xA4, 0xA3, 0xA2, 0xA1};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(firstWord), std::end(firstWord));
    ASSERT_NE(at, bytes.end());
    *(at - 1) = 0x7F; // the word count's top byte
    broken.push_back(bytes);
    GaoFile extra;
    extra.ExtraBlock = {1};
    bytes = WriteGao(extra);
    // The block now announces 240 bytes although one was written.
    bytes[16] = 0xF0; // extra block length
    broken.push_back(bytes);
    GaoFile both;
    // Not cut short at all: the two kinds of block exclude each other, and the reader must refuse
    // the pair.
    both.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual | kGaoIdAnimation;
    broken.push_back(WriteGao(both));

    for (size_t i = 0; i < broken.size(); ++i)
        w.AddFile(0x0C000000 + static_cast<uint32_t>(i), broken[i]);
    Open(w);
    // Starting at 1 makes the final 0 meaningful, since the loader must have written it. The
    // vector keeps its size from here on because the loader holds pointers to its elements.
    std::vector<uint32_t> addresses(broken.size(), 1);
    for (size_t i = 0; i < broken.size(); ++i)
        LOA_MakeFileRef(0x0C000000 + static_cast<uint32_t>(i), &addresses[i], OBJ_ReadGao, LOA_C_MustExist);
    // Reads the queued files and fills the addresses. References left behind by a dropped object
    // would be written in this pass.
    LOA_Resolve();
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_EQ(addresses[i], 0u) << "file " << i << " of " << broken[i].size() << " bytes";
}

TEST_F(GaoRead, FatherKeysFillBothFathersOrNeither)
{
    constexpr uint32_t kFather = 0x0B000020, kChild = 0x0B000021, kOrphan = 0x0B000022;
    GaoFile child;
    child.IdentityFlags = kGaoIdBaseBlocks | kGaoIdHierarchy;
    child.FatherKey = kFather;
    // A copy of the child, so only the father key separates the two outcomes.
    GaoFile orphan = child;
    orphan.FatherKey = 0x0BADBEEF; // names no file
    BigFileWriter w;
    w.AddFile(kFather, WriteGao(GaoFile{}));
    w.AddFile(kChild, WriteGao(child));
    w.AddFile(kOrphan, WriteGao(orphan));
    Open(w);
    uint32_t childAddress = 0, orphanAddress = 0;
    LOA_MakeFileRef(kChild, &childAddress, OBJ_ReadGao, LOA_C_MustExist);
    LOA_MakeFileRef(kOrphan, &orphanAddress, OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    auto* c = host::FromAddr32<OBJ_tdst_GameObject>(childAddress);
    auto* o = host::FromAddr32<OBJ_tdst_GameObject>(orphanAddress);
    ASSERT_TRUE(c && o);
    // Registered before the next assertion, so the objects are removed even if it ends the test.
    m_Objects = {c, o};
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(c);
    ASSERT_TRUE(h->pst_Father);
    EXPECT_EQ(h->pst_Father, h->pst_FatherInit);
    // The father was loaded only because the child names it, so nobody else would remove it.
    m_Objects.push_back(h->pst_Father);
    EXPECT_FALSE(OBJ_pst_GetHierarchy(o)->pst_Father);
    EXPECT_FALSE(OBJ_pst_GetHierarchy(o)->pst_FatherInit);
}
} // namespace

namespace
{
// The blocks that this program cannot keep yet (animation records) are
// still read through, so that what follows them lands right; positions name
// objects that the resolve pass fills in.
TEST_F(GaoRead, AnimationBlocksAreReadThroughAndPositionsNameObjects)
{
    constexpr uint32_t kTarget = 0x0B000030, kAnimated = 0x0B000031, kLinked = 0x0B000032;
    BigFileWriter w;
    w.AddFile(kTarget, WriteGao(GaoFile{}));
    // The oldest and the newest layout stand for the rest. Multiplying the version by 0x100 keeps
    // the keys apart: 0x0B000131 and 0x0B000A31.
    for (uint32_t v : {1u, 10u})
    {
        GaoFile animated;
        animated.Version = v;
        animated.IdentityFlags = kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdExtended;
        // One entry with a visual and one without, so the reader has to handle both while passing
        // over the list. The visual is laid out by version too and therefore comes from the same
        // one.
        animated.Animation.Visuals = {RichObject(v).Visual, std::nullopt};
        animated.Animation.ActionKitKey = 0x0B0000FF;
        // Comes after the animation block and serves as a probe: the value survives only if
        // exactly the right number of bytes was passed over.
        animated.Extended.FlagWordA = 0x4242;
        w.AddFile(kAnimated + v * 0x100, WriteGao(animated));
    }
    GaoFile linked;
    linked.IdentityFlags = kGaoIdBaseBlocks | kGaoIdBoneLinks | kGaoIdAddMatrices;
    // The first link names a real object, the second none, and the second must still take its
    // place in the array with an empty reference.
    linked.BoneLinks = {{kTarget, 7}, {kNoKey, 8}};
    w.AddFile(kLinked, WriteGao(linked));
    Open(w);

    uint32_t addresses[3] = {};
    LOA_MakeFileRef(kAnimated + 0x100, &addresses[0], OBJ_ReadGao, LOA_C_MustExist);
    LOA_MakeFileRef(kAnimated + 0xA00, &addresses[1], OBJ_ReadGao, LOA_C_MustExist);
    LOA_MakeFileRef(kLinked, &addresses[2], OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    for (uint32_t address : addresses)
    {
        ASSERT_NE(address, 0u);
        m_Objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(address));
    }
    EXPECT_EQ(m_Objects[0]->pst_Extended->uw_FlagsA, 0x4242);
    EXPECT_EQ(m_Objects[1]->pst_Extended->uw_FlagsA, 0x4242);
    const OBJ_tdst_AddMatrices* am = m_Objects[2]->pst_Base->pst_AddMatrices;
    ASSERT_EQ(am->ul_Count, 2u);
    const auto* positions = reinterpret_cast<const OBJ_tdst_AddPosition*>(am->p_Array.Get());
    ASSERT_TRUE(positions[0].pst_Object);
    // The target was loaded through the link alone, so it has to be added for removal.
    m_Objects.push_back(positions[0].pst_Object);
    EXPECT_EQ(positions[0].ul_Value, 7u);
    EXPECT_EQ(positions[0].pst_Matrix.Get(), nullptr);
    EXPECT_FALSE(positions[1].pst_Object);
}

// A kit key that names a file loaded earlier as a game object (a wrong or
// duplicate key) leaves the object without a kit: never a game object
// handed to the kit code.
TEST_F(GaoRead, AKitKeyNamingAnObjectFileGivesNoKit)
{
    constexpr uint32_t kTarget = 0x0B000040, kAnimated = 0x0B000041;
    BigFileWriter w;
    w.AddFile(kTarget, WriteGao(GaoFile{}));
    GaoFile animated;
    animated.IdentityFlags = kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdExtended;
    animated.Animation.ActionKitKey = kTarget;
    w.AddFile(kAnimated, WriteGao(animated));
    Open(w);

    uint32_t addresses[2] = {};
    // The target is queued as a game object ahead of the one that names it as a kit, so the key is
    // already known under another kind when the kit is looked up.
    LOA_MakeFileRef(kTarget, &addresses[0], OBJ_ReadGao, LOA_C_MustExist);
    LOA_MakeFileRef(kAnimated, &addresses[1], OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    for (uint32_t address : addresses)
    {
        ASSERT_NE(address, 0u);
        m_Objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(address));
    }
    // The slot itself must exist, since the object has an animation part; it is its content that
    // has to be 0.
    const uint32_t* kit = ANI_ActionKitSlot(OBJ_pst_GetAnim(m_Objects[1]));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(*kit, 0u);
}
} // namespace

namespace
{
std::string Describe(const OBJ_tdst_GameObject* o)
{
    // Follows the visual, hierarchy, extended, sound and parameter parts without checking them, so
    // it fits only objects that carry every block of RichObject. Plain file fields such as
    // ul_FileWord and uc_FileByte are not in the line and so are not compared.
    const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    const OBJ_tdst_Extended* e = o->pst_Extended;
    const OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
    char line[256];
    std::snprintf(line, sizeof line,
                  "id=%08X st=%08X c=%02X lv=%u cat=%02X m=%02X x=%g obb=%g mask=%08X o=%02X/%02X l=%d w=%u "
                  "local=%g add=%u a=%04X b=%04X prio=%u snd=%d p=%08X",
                  o->ul_IdentityFlags, o->ul_StatusFlags, o->uc_ControlFlags, o->uc_DisplayLevel, o->uc_Category,
                  o->uc_Marks, OBJ_pst_GetGlobalMatrix(o)->st_T.x, o->pst_BV->st_OBBMax.y, v->ul_DrawMask, v->uc_Flags,
                  v->uc_LightGroupMask, v->c_SortLayer, v->pul_InstanceColours.Get()[0],
                  OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T.z, am->ul_Count, e->uw_FlagsA, e->uw_FlagsB,
                  e->uc_AiPrio, e->pst_SoundParam->l_Value, e->pst_Design->ul_MaskB);
    return line;
}

// Every version read by key and out of a stream, where the editor-only
// fields are absent: the same objects.
TEST_F(GaoRead, EveryVersionReadsTheSameFromAStream)
{
    constexpr uint32_t kWorld = 0x0B100000, kFirst = 0x0B100010;
    BigFileWriter direct;
    BigStreamWriter stream;
    // Both containers get the same content under the same keys. Only the form differs, which lets
    // Describe compare the results directly.
    for (uint32_t v = 1; v <= 10; ++v)
    {
        direct.AddFile(kFirst + v, WriteGao(RichObject(v)));
        stream.AddFile(kFirst + v, WriteGao(RichObject(v), DataForm::Stream));
    }
    // The whole stream is stored as one raw entry under a key derived from the world's, which is
    // how StartStream finds it.
    direct.AddRaw(BigWorldStreamKey(kWorld), stream.Build());
    Open(direct);

    // Eleven elements let the version serve as the index; element 0 stays unused.
    std::vector<uint32_t> fromFiles(11), fromStream(11);
    for (uint32_t v = 1; v <= 10; ++v)
        LOA_MakeFileRef(kFirst + v, &fromFiles[v], OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    // Loaded again, from the stream: the files read by key are forgotten.
    for (uint32_t v = 1; v <= 10; ++v)
        LOA_DeleteAddress(fromFiles[v]);
    // Until StopStream the references are served from the stream. The resolve must therefore
    // happen between the two calls.
    StartStream(kWorld);
    for (uint32_t v = 1; v <= 10; ++v)
        LOA_MakeFileRef(kFirst + v, &fromStream[v], OBJ_ReadGao, LOA_C_MustExist);
    LOA_Resolve();
    StopStream();

    for (uint32_t v = 1; v <= 10; ++v)
    {
        ASSERT_TRUE(fromFiles[v] && fromStream[v]) << v;
        auto* a = host::FromAddr32<OBJ_tdst_GameObject>(fromFiles[v]);
        auto* b = host::FromAddr32<OBJ_tdst_GameObject>(fromStream[v]);
        // Forgetting an address does not destroy its object, so both copies exist and both need
        // removing.
        m_Objects.push_back(a);
        m_Objects.push_back(b);
        EXPECT_EQ(Describe(a), Describe(b)) << "version " << v;
    }
}
} // namespace

namespace
{
// A visual's packed vertex buffer comes from its own resource when read by
// key, and in-line out of a stream; a block that does not hold what it
// announces is refused without touching the rest of the object.
TEST_F(GaoRead, VisualPackedBufferFromItsResourceOrInLineInAStream)
{
    constexpr uint32_t kWorld = 0x0B200000, kWhole = 0x0B200001, kShort = 0x0B200002, kObject = 0x0B200010;
    VisPacked whole;
    // Three vertices of 16 bytes fill the 48 bytes exactly.
    whole.vertexCount = 3;
    whole.stride = 16;
    whole.vertexData.assign(48, 0x5A);
    VisPacked pastBlock = whole; // count x stride beyond its block
    // Four vertices of 16 bytes need 64, more than the 48 in the block.
    pastBlock.vertexCount = 4;
    VisPacked pastFile = whole; // the block beyond the file
    pastFile.blockSizeExtra = 64;
    VisPacked absent;
    absent.present = false;

    // Builds the same object for both ways of reading: by key with no in-line data, or from the
    // stream with the buffer written among the object's own fields.
    const auto object = [](uint32_t key, const VisPacked* inLine)
    {
        GaoFile g = RichObject(10);
        g.Visual.ExtraDataKey = key;
        if (inLine)
            g.Visual.StreamExtraData = VisPackedData(*inLine);
        return g;
    };
    BigFileWriter direct;
    direct.AddFile(kWhole, VisPackedData(whole));
    direct.AddFile(kShort, VisPackedData(pastBlock));
    BigStreamWriter stream;
    // The flag tells whether the object is expected to load. In a stream the buffer stands in the
    // middle of the object, so one that cannot be read costs the whole object, while a broken
    // separate resource costs only the buffer.
    const std::vector<std::pair<const VisPacked*, bool>> streamed = {
        {&whole, true}, {&absent, true}, {&pastBlock, false}, {&pastFile, false}};
    for (size_t i = 0; i < streamed.size(); i++)
        stream.AddFile(kObject + static_cast<uint32_t>(i),
                       WriteGao(object(kNoKey, streamed[i].first), DataForm::Stream));
    direct.AddRaw(BigWorldStreamKey(kWorld), stream.Build());
    Open(direct);

    // By key: the object file's cursor is left as it is.
    char bytes[4] = {};
    // Four bytes that nothing should read: the buffer comes from its own resource, and the check
    // on what is left below would reveal a cursor that moved.
    LOA_tdst_Cursor c = LOA_Cursor_Make(bytes, sizeof bytes);
    VIS_tdst_Visual v{};
    EXPECT_TRUE(VIS_LoadPackedBuffer(&v, &c, kWhole));
    EXPECT_FALSE(VIS_LoadPackedBuffer(&v, &c, kShort));
    EXPECT_TRUE(VIS_LoadPackedBuffer(&v, &c, 0x0B2000FF)) << "a missing key reads nothing";
    EXPECT_EQ(LOA_Cursor_Left(&c), sizeof bytes);
    EXPECT_EQ(v.pst_VertexBuffer.Get(), nullptr) << "no device: no driver buffer";

    OBJ_tdst_GameObject* byKey = Read(WriteGao(object(kWhole, nullptr)));
    ASSERT_NE(byKey, nullptr);
    // The object with a whole buffer sets the standard for the refused one and for the two that
    // load from the stream.
    const std::string expected = Describe(byKey);
    OBJ_tdst_GameObject* refused = Read(WriteGao(object(kShort, nullptr)));
    ASSERT_NE(refused, nullptr) << "a broken buffer resource leaves the object whole";
    EXPECT_EQ(Describe(refused), expected);

    std::vector<uint32_t> fromStream(streamed.size());
    StartStream(kWorld);
    for (size_t i = 0; i < streamed.size(); i++)
        LOA_MakeFileRef(kObject + static_cast<uint32_t>(i), &fromStream[i], OBJ_ReadGao, 0);
    LOA_Resolve();
    StopStream();
    for (size_t i = 0; i < streamed.size(); i++)
    {
        SCOPED_TRACE(i);
        // Checked before the address is used: a refused object has address 0 and there is nothing
        // further to compare.
        ASSERT_EQ(fromStream[i] != 0, streamed[i].second);
        if (!fromStream[i])
            continue;
        auto* o = host::FromAddr32<OBJ_tdst_GameObject>(fromStream[i]);
        m_Objects.push_back(o);
        EXPECT_EQ(Describe(o), expected) << "the fields after the block read in place";
    }
}
} // namespace
