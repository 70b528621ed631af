// Theme records and the Theme players, whose transition voice is the
// recording manager's: the test plays the voice's part by calling the two
// theme callbacks as the voice would.
#include <gtest/gtest.h>

#include "ErrorLog.h"
#include "Managers/sndtheme.h"
#include "LayerTest.h"
#include "sndthrd.h"

namespace
{
TEST(ThemeRecord, GroupsOfThePlaylistMustHoldTogether)
{
    SndToolResource leaf;
    leaf.m_ulType = TYPE_SILENCE;
    SndResRecord part{1, TYPE_SILENCE, &leaf};
    struct Case
    {
        std::vector<std::pair<uint32_t, uint32_t>> ab;
        int32_t valid;
    };
    // In each pair the first number opens a group and the second closes it. (1,0) (0,0) (0,1) is a
    // group of three, (1,1) a group of one, and (0,0) outside a group is allowed. Closing with no
    // group open, opening inside an open group and leaving a group open at the end are refused.
    const Case cases[] = {
        {{{1, 0}, {0, 0}, {0, 1}}, 1}, {{{1, 1}}, 1},          {{{0, 1}}, 0},
        {{{1, 0}, {1, 0}}, 0},         {{{1, 0}}, 0},          {{{0, 0}, {0, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<SndThemeElement> elements;
        // All elements share one loaded silence, so only the group marks decide the result.
        for (auto [a, b] : c.ab)
            elements.push_back({&part, a, b});
        SndThemeRecord t{};
        t.ulElementCount = t.ulCount = uint32_t(elements.size());
        t.pElements = elements.data();
        EXPECT_EQ(ValidateTheme(&t), c.valid) << c.ab.size() << " " << c.ab[0].first << c.ab[0].second;
    }
    ErrorLog log;
    SndThemeRecord empty{};
    EXPECT_EQ(ValidateTheme(&empty), 0);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0], std::make_pair(29, std::string("\nThe Theme have no part\n")));

    SndToolResource other;
    // The record has its pLoaded set and the element's marks 0, 0 are valid, which leaves the
    // part's type, 4, as the reason for the refusal.
    SndResRecord sequence{2, 4, &other};
    SndThemeElement wrong{&sequence, 0, 0};
    SndThemeRecord t{};
    t.ulElementCount = t.ulCount = 1;
    t.pElements = &wrong;
    EXPECT_EQ(ValidateTheme(&t), 0);
    t.pElements = nullptr;
    t.ulCount = 0;
    EXPECT_EQ(ValidateTheme(&t), 0); // counts disagree
}

class ThemePlayers : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Leaf i lasts i + 1 seconds, so a position in a theme tells which elements were counted
        // into it.
        for (int i = 0; i < 10; ++i)
            m_Project.AddLeaf(SndReal(0x10000 * (i + 1)));
    }
    // A theme over the given leaves; the ending element, when given, follows
    // the array.
    uint32_t Theme(std::vector<uint32_t> leaves, uint32_t kind, uint32_t noLoop, int32_t ending = -1)
    {
        DataBlock block;
        uint32_t offset = 0;
        for (size_t i = 0; i < leaves.size(); ++i)
        {
            // An element is three words, 12 bytes, starting with the index of its leaf; the theme
            // refers to the array by the offset of the first one.
            const uint32_t at = block.Add({leaves[i], 0, 0});
            offset = i == 0 ? at : offset;
        }
        if (ending >= 0)
            block.Add({uint32_t(ending), 0, 0});
        // The counter gives each theme of a test its own id.
        Descriptor d(0x60000 + m_ulThemes++, 12);
        d.Put(12, offset).Put(40, uint32_t(leaves.size())).Put(28, noLoop).Put(68, kind);
        // The ending element is given as a byte offset just past the array, 2 * 12 = 24 for two
        // leaves; 0xFFFFFFFF means there is none.
        d.Put(44, ending >= 0 ? uint32_t(leaves.size() * 12) : 0xFFFFFFFF);
        const uint32_t r = m_Project.AddDescribed(d, block);
        EXPECT_NE(m_Project[r]->pLoaded, nullptr);
        return r;
    }
    // This is the first voice played, so a play must have been accepted before it is called. It
    // serves a whole test because a theme player keeps one voice and queues its later elements on
    // it.
    PlayedVoice& Voice() { return m_pManager->m_Voices.at(m_pManager->m_Order.front()); }
    int32_t Leaf(void* tool) const { return m_Project.LeafOf(tool); }
    // Gives -1 while nothing has been queued; the element the voice was started with does not
    // count as queued.
    int32_t LastQueued() { return Voice().aQueued.empty() ? -1 : Leaf(Voice().aQueued.back()); }
    // Callback 0 makes the player choose its next element and queue it on the voice.
    void NearEnd() { SND_fn_pfnGetThemeCallback(0)(Voice().pPlayer); }
    // Callback 1 tells the player that the current element is over and the queued one is now
    // heard.
    void PlayedOut() { SND_fn_pfnGetThemeCallback(1)(Voice().pPlayer); }

    uint32_t m_ulThemes = 0;
};

TEST_F(ThemePlayers, TheSecondPartWaitsForTheEndOfTheCurrentElement)
{
    const uint32_t a = Theme({0, 1}, 0, 0), b = Theme({4, 5}, 0, 0);
    const ResourcePlayHandle pa = PlayResource(m_Project[a], 5, &m_Par, 0, nullptr);
    ASSERT_NE(pa, SND_C_NoResourcePlay);
    EXPECT_EQ(GetThemePlayerCount(), 1u);
    ASSERT_EQ(m_pManager->m_Order.size(), 1u);
    EXPECT_EQ(Leaf(Voice().pResource), 0);
    // Both plays pass 5 as their second argument, and the second one joins the player of the first
    // instead of starting its own.
    const ResourcePlayHandle pb = PlayResource(m_Project[b], 5, &m_Par, 0, nullptr);
    ASSERT_NE(pb, SND_C_NoResourcePlay);
    EXPECT_EQ(m_pManager->m_Order.size(), 1u); // the same voice
    EXPECT_EQ(GetThemePlayerCount(), 1u);
    EXPECT_EQ(UpdatePlay(pb, &m_Par, nullptr), 1); // waiting as next part
    // The clock of a waiting part has not started.
    EXPECT_EQ(GetPlayPosition(pb), 0);

    NearEnd();
    EXPECT_EQ(LastQueued(), 4); // the next part takes over at the element boundary
    // Leaf 4 is only queued so far; the first part is still heard and stays alive until the
    // element has played out.
    EXPECT_EQ(IsPlayAlive(pa), 1);
    PlayedOut();
    EXPECT_EQ(IsPlayAlive(pa), 0); // its timing ended when the next part was heard
    EXPECT_EQ(IsPlayAlive(pb), 1);
    NearEnd();
    EXPECT_EQ(LastQueued(), 5);
    // No other part is left, so stopping this one also ends the player and its voice.
    EXPECT_EQ(StopPlay(pb), 1);
    EXPECT_EQ(GetThemePlayerCount(), 0u);
    EXPECT_EQ(m_pManager->AliveCount(), 0u);
}

TEST_F(ThemePlayers, KindThreeResumesAtTheNextIndexOfTheNewPart)
{
    // Only the first theme is of kind 3, so it is the part being left that decides where the new
    // one starts.
    const uint32_t a = Theme({0, 1, 2, 3}, 3, 0), b = Theme({4, 5, 6, 7, 8}, 0, 0);
    const ResourcePlayHandle pa = PlayResource(m_Project[a], 9, &m_Par, 0, nullptr);
    for (int element = 1; element <= 2; ++element)
    {
        NearEnd();
        EXPECT_EQ(LastQueued(), element);
        PlayedOut();
    }
    // The third element (2) plays; a part asked for now starts at its fourth.
    const ResourcePlayHandle pb = PlayResource(m_Project[b], 9, &m_Par, 0, nullptr);
    // Index 2 is playing, so the new part enters at index 3, which is leaf 7 in its list; in the
    // test above, with kind 0, it entered at its first element.
    NearEnd();
    EXPECT_EQ(LastQueued(), 7);
    PlayedOut();
    // b's clock starts after the three elements it skipped (1 + 2 + 3 s of
    // leaves 4, 5, 6 last 5, 6, 7 s).
    EXPECT_EQ(GetPlayPosition(pb), SndReal(18 << 16));
    EXPECT_EQ(IsPlayAlive(pa), 0);
    StopPlay(pb);
}

TEST_F(ThemePlayers, APartThatDoesNotLoopEndsWithItsEndingElement)
{
    const uint32_t a = Theme({0, 1}, 0, 1, 3);
    const ResourcePlayHandle pa = PlayResource(m_Project[a], 2, &m_Par, 0, nullptr);
    NearEnd();
    EXPECT_EQ(LastQueued(), 1);
    PlayedOut();
    NearEnd();
    EXPECT_EQ(LastQueued(), 3); // the ending element
    PlayedOut();
    // The part still counts as alive while its ending element is heard.
    EXPECT_EQ(IsPlayAlive(pa), 1);
    EXPECT_EQ(Voice().ulNothingFollows, 0u);
    NearEnd(); // nothing follows: the player ends, and tells its voice so
    // The queue keeps its two entries, leaves 1 and 3; the end arrives as a null element, which
    // the recording manager counts separately.
    EXPECT_EQ(Voice().aQueued.size(), 2u);
    EXPECT_EQ(Voice().ulNothingFollows, 1u);
    PlayedOut();
    EXPECT_EQ(IsPlayAlive(pa), 0);
    EXPECT_EQ(GetThemePlayerCount(), 0u);
}

TEST_F(ThemePlayers, UnloadedPartsRefuseToPlay)
{
    const uint32_t a = Theme({0, 1}, 0, 0);
    // Only the theme's second element loses its data, and the play is still refused at the start
    // rather than when that element comes up.
    m_Project[1]->pLoaded = nullptr;
    ErrorLog log;
    EXPECT_EQ(PlayResource(m_Project[a], 1, &m_Par, 0, nullptr), SND_C_NoResourcePlay);
    EXPECT_TRUE(log.Has(8));
    EXPECT_EQ(GetThemePlayerCount(), 0u);
    // The record gets its leaf back before the fixture is torn down.
    m_Project[1]->pLoaded = m_Project.aLeaves[1].get();
}
} // namespace
