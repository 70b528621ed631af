// Sequences, switches, random choices and MultiLayers, heard through the
// voices they ask the recording manager for.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "ErrorLog.h"
#include "LayerTest.h"
#include "sndcomposite.h"
#include "sndthrd.h"

namespace
{
// Voices here end only when a test marks them dead, and a composite notices at the next
// IsPlayAlive or UpdatePlay. Heard looks up each handle of m_Order with at(), so ended voices have
// to stay in m_Voices.
class Composite : public LayerTest
{
protected:
    // The project indices of the leaves played, in order.
    std::vector<int32_t> Heard() const
    {
        std::vector<int32_t> out;
        for (int32_t h : m_pManager->m_Order)
            out.push_back(m_Project.LeafOf(m_pManager->m_Voices.at(h).pResource));
        return out;
    }
    // Only clears the flag of the voice started last and tells nobody. The caller has to check or
    // update the play afterwards for the composite to move on. Does nothing before the first
    // voice.
    void EndLatest()
    {
        if (!m_pManager->m_Order.empty())
            m_pManager->m_Voices[m_pManager->m_Order.back()].bAlive = false;
    }
    // Offsets returned by Add are relative to the start of this block and stay good as it grows.
    // Its address and size may change, so the block is declared again for each description.
    DataBlock m_Block;
};

TEST_F(Composite, SequenceLoopSectionPlaysCountPlusOneTimes)
{
    const uint32_t e0 = m_Project.AddLeaf(), e1 = m_Project.AddLeaf(), e2 = m_Project.AddLeaf();
    const uint32_t elements = m_Block.Add({e0, e1, e2});
    Descriptor d(0x40001, 4);
    // Elements 1 to 2 form the loop section with a count of 2: one pass and two repeats, so 1 + 3
    // * 2 = 7 voices are expected.
    d.Put(12, elements).Put(20, uint32_t(-3 << 16)).Put(24, 1).Put(28, 1).Put(32, 2).Put(36, 2).Put(40, 3).Put(44,
                                                                                                           0x30000);
    const uint32_t seq = m_Project.AddDescribed(d, m_Block);
    ASSERT_NE(m_Project[seq]->pLoaded, nullptr);
    EXPECT_EQ(GetResourceLoopState(m_Project[seq]), 2);
    EXPECT_EQ(GetResourceDurationByType(m_Project[seq]), 0x30000);

    const ResourcePlayHandle h = PlayResource(m_Project[seq], 0, &m_Par, 0, nullptr);
    ASSERT_NE(h, SND_C_NoResourcePlay);
    // The caller's volume is 0, so the voice carries the sequence's own -3 dB in 16.16.
    EXPECT_EQ(m_pManager->m_Voices.begin()->second.stPar.rVolume, -3 << 16);
    int guard = 0;
    // The check itself starts the next element once the current voice is dead, so each turn ends
    // one voice. The guard bounds a section that would repeat forever.
    while (IsPlayAlive(h) && ++guard < 20)
        EndLatest();
    const std::vector<int32_t> expected = {int32_t(e0), int32_t(e1), int32_t(e2), int32_t(e1),
                                           int32_t(e2), int32_t(e1), int32_t(e2)};
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(IsPlayAlive(h), 0);
}

TEST_F(Composite, SequenceStopsItsChild)
{
    const uint32_t e0 = m_Project.AddLeaf(), e1 = m_Project.AddLeaf();
    Descriptor d(0x40002, 4);
    d.Put(12, m_Block.Add({e0, e1})).Put(40, 2);
    const uint32_t seq = m_Project.AddDescribed(d, m_Block);
    const ResourcePlayHandle h = PlayResource(m_Project[seq], 0, &m_Par, 0, nullptr);
    EndLatest();
    EXPECT_EQ(UpdatePlay(h, &m_Par, nullptr), 1); // moved on to the second element
    EXPECT_EQ(m_pManager->AliveCount(), 1u);
    EXPECT_EQ(StopPlay(h), 1);
    EXPECT_EQ(m_pManager->AliveCount(), 0u);
    // Stopping the outer play has to give back its entries as well as silence the voice of the
    // current element.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetPlayEntry(i)->ulFree, 1u);
}

TEST_F(Composite, RandomWithoutRepeatsAlternates)
{
    const uint32_t a = m_Project.AddLeaf(), b = m_Project.AddLeaf();
    Descriptor d(0x40003, 10);
    // With two choices, barring the last one played leaves a single candidate. The strict
    // alternation checked below is therefore certain, although the choice is random.
    d.Put(12, m_Block.Add({a, 0x8000, 0, b, 0x8000, 0})).Put(24, 2).Put(28, 0).Put(32, 0);
    const uint32_t random = m_Project.AddDescribed(d, m_Block);
    for (int i = 0; i < 12; ++i)
        StopPlay(PlayResource(m_Project[random], 0, &m_Par, 0, nullptr));
    const std::vector<int32_t> heard = Heard();
    ASSERT_EQ(heard.size(), 12u);
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_NE(heard[i], heard[i - 1]) << i;
}

TEST_F(Composite, SwitchPlaysTheMatchingKeyAndFollowsChanges)
{
    const uint32_t a = m_Project.AddLeaf(), b = m_Project.AddLeaf();
    Descriptor d(0x40004, 8);
    // The entries are pairs of resource and key: 3 leads to a, 7 to b. The key is compared with
    // aulVoiceWords[1].
    d.Put(12, m_Block.Add({a, 3, b, 7})).Put(24, 2).Put(28, 0).Put(32, 0xFFFFFFFF).Put(36, 1);
    const uint32_t sw = m_Project.AddDescribed(d, m_Block);

    m_Par.aulVoiceWords[1] = 9; // no key matches, no default
    const ResourcePlayHandle silent = PlayResource(m_Project[sw], 0, &m_Par, 0, nullptr);
    // A switch without a match still yields a valid handle. It asks for no voice, and its first
    // update reports it as finished.
    ASSERT_NE(silent, SND_C_NoResourcePlay);
    EXPECT_TRUE(m_pManager->m_Order.empty());
    EXPECT_EQ(UpdatePlay(silent, &m_Par, nullptr), 0);

    m_Par.aulVoiceWords[1] = 7;
    const ResourcePlayHandle h = PlayResource(m_Project[sw], 0, &m_Par, 0, nullptr);
    // The key changes from 7 to 3 during play. The update has to stop b as well as start a, which
    // the count of one living voice confirms.
    m_Par.aulVoiceWords[1] = 3;
    EXPECT_EQ(UpdatePlay(h, &m_Par, nullptr), 1);
    const std::vector<int32_t> expected = {int32_t(b), int32_t(a)};
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(m_pManager->AliveCount(), 1u);
    StopPlay(h);
}

// One layer whose volume follows parameter 4 from (0, 0 dB) to (100, -20 dB).
uint32_t CurveLayerBlock(DataBlock& block, uint32_t leaf, uint32_t layers)
{
    // Built from the inside out, because a curve needs the offset of its points and a layer the
    // offset of its curve.
    const uint32_t points = block.Add({0, 0, 100, uint32_t(-20 << 16)});
    const uint32_t curves = block.Add({0, 4, 2, points, 0, 2});
    uint32_t first = 0;
    for (uint32_t i = 0; i < layers; ++i)
    {
        // Only the first offset is returned, so the layers must lie end to end: add nothing else
        // to the block inside this loop. All of them share one curve.
        const uint32_t at = block.Add({leaf, 1, curves, 0xFFFFFFFF, 0, 0, 1});
        first = i == 0 ? at : first;
    }
    return first;
}

TEST_F(Composite, MultiLayerCurvesShapeTheLayer)
{
    const uint32_t leaf = m_Project.AddLeaf(0x28000);
    Descriptor d(0x40005, 14);
    d.Put(12, CurveLayerBlock(m_Block, leaf, 1)).Put(24, 1);
    const uint32_t ml = m_Project.AddDescribed(d, m_Block);
    ASSERT_NE(m_Project[ml]->pLoaded, nullptr);
    EXPECT_EQ(GetResourceDurationByType(m_Project[ml]), 0x28000);

    SndParamBlock params{};
    params.alValues[4] = 50;
    params.ulOnOff = 1u << 4;
    const ResourcePlayHandle h = PlayResource(m_Project[ml], 0, &m_Par, 0, &params);
    ASSERT_NE(h, SND_C_NoResourcePlay);
    const PlayedVoice& voice = m_pManager->m_Voices.at(m_pManager->m_Order.back());
    // 50 is halfway from 0 to 100, so the volume is half of -20 dB. The margin of 16 in 65536
    // leaves room for fixed-point rounding.
    EXPECT_NEAR(voice.stPar.rVolume, -10 << 16, 16);

    ErrorLog log;
    // 200 lies beyond the last point at 100: the curve holds its end value of -20 dB and reports
    // the excess once.
    params.alValues[4] = 200;
    EXPECT_EQ(UpdatePlay(h, &m_Par, &params), 1);
    EXPECT_EQ(m_pManager->m_Voices.at(m_pManager->m_Order.back()).stPar.rVolume, -20 << 16);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_NE(log.Reports()[0].second.find("higher than the maximum range"), std::string::npos);
    StopPlay(h);

    Descriptor two(0x40006, 14);
    DataBlock other;
    two.Put(12, CurveLayerBlock(other, leaf, 2)).Put(24, 2);
    const uint32_t ml2 = m_Project.AddDescribed(two, other);
    // A single layer gave its leaf's duration, 0x28000. Two layers give an unknown one, even
    // though both name the same leaf.
    EXPECT_EQ(GetResourceDurationByType(m_Project[ml2]), SND_C_UnknownTime);
    EXPECT_EQ(GetResourceLoopState(m_Project[ml2]), 1);
}

TEST_F(Composite, CurveFailuresAndEmptyMultiLayers)
{
    SndCurvePoint points[2] = {{0, 0x10000}, {10, 0x20000}};
    SndCurve curve{1, 32, points, 2};
    SndLayer layer{nullptr, -1, 0, &curve, 1};
    SndParamBlock params{};
    SndPar par = m_Par;
    SndLayerApplied applied{};
    ErrorLog log;
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, &par, &params, &applied), 0); // parameter 32
    // The parameter is made valid before the point count is cut, so the second refusal comes from
    // the count alone: one point leaves no segment to interpolate.
    curve.ulParameter = 0;
    curve.ulPointCount = 1;
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, &par, &params, &applied), 0);
    EXPECT_TRUE(log.Has(29));
    EXPECT_TRUE(log.Has(30));
    curve.ulPointCount = 2;
    params.alValues[0] = 5; // pitch x 1.5
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, &par, &params, &applied), 1);
    // 5 is halfway between 0 and 10, giving 0x18000, and the pitch starts at 0x10000. The result
    // also shows that the two refused calls left the pitch unchanged.
    EXPECT_NEAR(par.rPitch, 0x18000, 8);
    EXPECT_EQ(applied.ulGiven, 2u);
    EXPECT_EQ(fn_bModifyMultiLayerParams(&layer, &par, nullptr, &applied), 0);

    Descriptor empty(0x40007, 14);
    const uint32_t ml = m_Project.AddDescribed(empty, m_Block);
    EXPECT_EQ(PlayResource(m_Project[ml], 0, &m_Par, 0, &params), SND_C_NoResourcePlay);
}

TEST_F(Composite, DescriptionsStayInsideTheData)
{
    const uint32_t leaf = m_Project.AddLeaf();
    m_Block.Add({leaf, leaf});
    struct Case
    {
        uint32_t type, offsetWord, offset, countWord, count;
    };
    // The block holds 8 bytes. Two sequence elements from offset 4 would end at 12, one random
    // entry takes 12 bytes and one layer 28. The count 0x40000000 times 4 bytes wraps to 0 in 32
    // bits, so a check on the wrapped product would let it through.
    const Case cases[] = {
        {4, 12, 4, 40, 2},  {4, 12, 0, 40, 0x40000000}, {8, 12, 4, 24, 1},
        {10, 12, 0, 24, 1}, {14, 12, 0, 24, 1},         {12, 12, 4, 40, 1},
    };
    for (const Case& c : cases)
    {
        Descriptor d(0x50000 + c.type, c.type);
        d.Put(c.offsetWord, c.offset).Put(c.countWord, c.count).Put(44, 0xFFFFFFFF);
        const uint32_t r = m_Project.AddDescribed(d, m_Block);
        EXPECT_EQ(m_Project[r]->pLoaded, nullptr) << c.type;
    }
    // Without a declared data block nothing is read.
    Descriptor fits(0x50004, 4);
    // Two elements from offset 0 would exactly fill the 8 bytes used above, so the refusal can
    // only come from the missing block. AddDescribed is avoided because it would declare one.
    fits.Put(12, 0).Put(40, 2);
    SndResRecord r{};
    SND_fn_vSetResourceDataBlock(nullptr, 0);
    EXPECT_EQ(DescribeResource(fits.Data(), &r, nullptr), nullptr);
}

TEST_F(Composite, AResourceThatNamesItselfIsRefusedNotFollowed)
{
    // The index the next record will get, which lets the description name itself. The assertion on
    // AddDescribed confirms the prediction.
    const uint32_t self = uint32_t(m_Project.aRecords.size());
    Descriptor seq(0x40008, 4);
    seq.Put(12, m_Block.Add({self})).Put(40, 1);
    ASSERT_EQ(m_Project.AddDescribed(seq, m_Block), self);
    ErrorLog log;
    EXPECT_EQ(PlayResource(m_Project[self], 0, &m_Par, 0, nullptr), SND_C_NoResourcePlay);
    ASSERT_FALSE(log.Reports().empty());
    EXPECT_EQ(log.Reports().back().second, "The sound resource 0x40008 nests too deep.");
    // The refusal comes deep in the nest, so every entry taken on the way down must be free again.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetPlayEntry(i)->ulFree, 1u);
    uint32_t flags = 0;
    GetResourceFlags(m_Project[self], &flags);
    EXPECT_EQ(flags, 0u);

    DataBlock block;
    const uint32_t layer = uint32_t(m_Project.aRecords.size());
    Descriptor ml(0x40009, 14);
    ml.Put(12, block.Add({layer, 0, 0, 0xFFFFFFFF, 0, 0, 0})).Put(24, 1);
    ASSERT_EQ(m_Project.AddDescribed(ml, block), layer);
    // The queries follow the layer reference too, and must come back with their fallback answers
    // instead of recursing without end.
    EXPECT_EQ(GetResourceDurationByType(m_Project[layer]), SND_C_UnknownTime);
    EXPECT_EQ(GetResourceLoopState(m_Project[layer]), 0);
}

// A sequence whose later element leads back to it, directly or through
// other composites, starts a new copy each time the one before ends: the
// liveness checks that start them share the play side's limits, so the
// chain stops growing and the play finishes.
TEST_F(Composite, SequencesThatLeadBackToThemselvesFinish)
{
    const uint32_t leaf = m_Project.AddLeaf();
    // Each shape gives the resource that the head sequence names second.
    const std::pair<const char*, std::function<uint32_t(uint32_t)>> shapes[] = {
        {"sequence -> itself", [](uint32_t head) { return head; }},
        {"sequence -> sequence",
         [&](uint32_t head)
         {
             Descriptor d(0x40011, 4);
             d.Put(12, m_Block.Add({leaf, head})).Put(40, 2);
             return m_Project.AddDescribed(d, m_Block);
         }},
        {"sequence -> random -> sequence",
         [&](uint32_t head)
         {
             Descriptor d(0x40012, 10);
             // The draw may pick the leaf and end the chain early, so only an upper bound on the
             // checks can be tested.
             d.Put(12, m_Block.Add({head, 0x8000, 0, leaf, 0x8000, 0})).Put(24, 2);
             return m_Project.AddDescribed(d, m_Block);
         }},
        {"sequence -> switch -> switch -> sequence",
         [&](uint32_t head)
         {
             Descriptor second(0x40013, 8);
             second.Put(12, m_Block.Add({head, 3})).Put(24, 1).Put(32, 0xFFFFFFFF).Put(36, 1);
             const uint32_t last = m_Project.AddDescribed(second, m_Block);
             Descriptor first(0x40014, 8);
             first.Put(12, m_Block.Add({last, 3})).Put(24, 1).Put(32, 0xFFFFFFFF).Put(36, 1);
             return m_Project.AddDescribed(first, m_Block);
         }},
    };
    // Both switches of the last shape carry the key 3, so each passes the play on towards the
    // head.
    m_Par.aulVoiceWords[1] = 3;
    for (const auto& [name, loopBack] : shapes)
    {
        SCOPED_TRACE(name);
        // The head names two leaves first, then the shape once it exists.
        Descriptor d(0x40010, 4);
        d.Put(12, m_Block.Add({leaf, leaf})).Put(40, 2);
        const uint32_t head = m_Project.AddDescribed(d, m_Block);
        const uint32_t back = loopBack(head);
        // The shape needs the head's index and the head needs the shape's. The head is therefore
        // described again in the same record, which keeps its index; AddDescribed would append a
        // new one.
        SND_fn_vUnLoadResBinarySnd(m_Project[head]);
        d.Put(12, m_Block.Add({leaf, back}));
        // The block has grown since it was last declared, so the new element list would lie
        // outside the old size.
        SND_fn_vSetResourceDataBlock(m_Block.aBytes.data(), uint32_t(m_Block.aBytes.size()));
        ASSERT_NE(DescribeResource(d.Data(), m_Project[head], nullptr), nullptr);

        const ResourcePlayHandle h = PlayResource(m_Project[head], 0, &m_Par, 0, nullptr);
        ASSERT_NE(h, SND_C_NoResourcePlay);
        int checks = 0;
        while (IsPlayAlive(h) && ++checks < 64)
            m_pManager->EndAll();
        EXPECT_LT(checks, 64) << "still playing";
        StopPlay(h);
        // Asserted, not just expected, since an entry left in use would carry over into the next
        // shape.
        for (uint32_t i = 0; i < SND_C_PlayListSize; ++i)
            ASSERT_EQ(GetPlayEntry(i)->ulFree, 1u) << i;
    }
}

TEST(CompositeMath, AtanTurnsToWholeDegrees)
{
    EXPECT_EQ(AtanTurns(0), 0);
    // Angles are in 1/65536 of a turn, so 45 degrees give 8192.
    EXPECT_EQ(AtanTurns(0x10000), 45 * 65536 / 360);  // tan 45 = 1
    EXPECT_EQ(AtanTurns(-0x10000), -(45 * 65536 / 360));
    EXPECT_EQ(AtanTurns(1), 1 * 65536 / 360);         // never 0 for a non-zero value
    EXPECT_EQ(AtanTurns(INT32_MAX), 90 * 65536 / 360);
    // 0x1BB68 is 113512, just above tan 60 * 65536 = 113511.7; 60 degrees give 10922 after the
    // division truncates.
    EXPECT_EQ(AtanTurns(0x1BB68), 60 * 65536 / 360); // tan 60 = 1.7320
}
} // namespace
