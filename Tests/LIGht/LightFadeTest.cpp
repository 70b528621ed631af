// Fading the lights an object holds in and out.
#include <gtest/gtest.h>

#include <cstring>

#include "LIGHTstate.h"
#include "LOAhandle.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"

namespace
{
struct Held
{
    LIGHT_tdst_ObjectLights st_State;
    OBJ_tdst_GameObject ast_Light[3];
};

class LightFadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Held = static_cast<Held*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(Held)));
        std::memset(static_cast<void*>(m_Held), 0, sizeof(Held));
        // Taken before the slots get their handles, so TearDown can require the exact same number
        // in use.
        m_Used = LOA_gst_Handles.ul_NumUsed;
        LIGHT_tdst_ObjectLights& s = m_Held->st_State;
        // One slot for each state: fading in from 0, fading out with two steps of 0.05 left, and
        // full.
        const uint8_t states[3] = {LIGHT_C_State_FadingIn, LIGHT_C_State_FadingOut, LIGHT_C_State_Full};
        const float fades[3] = {0.0f, 0.1f, 1.0f};
        for (uint32_t i = 0; i < 3; i++)
        {
            s.apst_Light[i] = &m_Held->ast_Light[i];
            // The keys 0x77000001 to 0x77000003 differ, so each slot holds a handle of its own and
            // every release shows in the count.
            s.apst_Handle[i] = LOA_Handle_GetByKey(0x77000001u + i);
            s.auc_State[i] = states[i];
            s.af_Fade[i] = fades[i];
        }
        s.uw_NbLights = 3;
    }
    void TearDown() override
    {
        // Only slots below uw_NbLights still own a handle; those dropped by a fade were released
        // there, and a second release would upset the count.
        LIGHT_tdst_ObjectLights& s = m_Held->st_State;
        for (uint32_t i = 0; i < s.uw_NbLights; i++)
            LOA_Handle_Release(s.apst_Handle[i]);
        EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, m_Used);
        nok::Free(m_Held);
    }

    Held* m_Held = nullptr;
    uint32_t m_Used = 0;
};

TEST_F(LightFadeTest, FadingOutReleasesAndTheLastMovesUp)
{
    LIGHT_tdst_ObjectLights& s = m_Held->st_State;
    float importance[4] = {1, 1, 1, 0};
    LIGHT_FadeObjectLights(&s, importance);
    ASSERT_EQ(s.uw_NbLights, 3u);
    // One call moves a fade by 0.05: slot 0 rises from 0 and slot 1 falls from 0.1, so both meet
    // at 0.05.
    EXPECT_FLOAT_EQ(s.af_Fade[0], 0.05f);
    EXPECT_NEAR(s.af_Fade[1], 0.05f, 1e-6f);
    // The second step takes the fading-out light to 0: released, the full one takes its slot.
    LIGHT_FadeObjectLights(&s, importance);
    ASSERT_EQ(s.uw_NbLights, 2u);
    EXPECT_EQ(s.apst_Light[1].Get(), &m_Held->ast_Light[2]);
    EXPECT_EQ(s.auc_State[1], LIGHT_C_State_Full);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, m_Used + 2);
    // Fading in reaches full after 20 steps in all.
    for (int i = 0; i < 18; i++)
        LIGHT_FadeObjectLights(&s, importance);
    // The two calls above and these 18 make 20 steps of 0.05, which is 1.0.
    EXPECT_EQ(s.auc_State[0], LIGHT_C_State_Full);
    EXPECT_FLOAT_EQ(s.af_Fade[0], 1.0f);
}

TEST_F(LightFadeTest, NoImportanceOrNoLightReleases)
{
    LIGHT_tdst_ObjectLights& s = m_Held->st_State;
    // Only the light pointer is cleared; the slot still holds its handle, which the fade has to
    // give back.
    s.apst_Light[2] = nullptr;
    float importance[4] = {0, 1, 1, 0};
    LIGHT_FadeObjectLights(&s, importance);
    // Slot 0 had no importance, the gone light moved into it and went too.
    ASSERT_EQ(s.uw_NbLights, 1u);
    // Slot 0 is refilled from the end twice: three lights become two, then one, and the light that
    // began in slot 1 ends in slot 0.
    EXPECT_EQ(s.apst_Light[0].Get(), &m_Held->ast_Light[1]);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, m_Used + 1);
}
} // namespace
