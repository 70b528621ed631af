// Script-only objects of the rewind recorder: their scripts keep running
// while a rewind plays, and one that ends the script pass stops the
// playback of the tracks after it for that frame.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "CVCRManager.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Script returns this value, so a test picks the control code of the next frame by setting it.
// 1000 lets the tracks after the script go on, as the second rewind frame shows.
int32_t g_Code = 1000;
int32_t g_Runs = 0;

int32_t Script()
{
    g_Runs++;
    return g_Code;
}

class RewindScript : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        m_SavedEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
        AI_InitLinkTable();
        AI_ResetContext();
        // The clock is a global that the test advances by hand, so the whole struct is saved here
        // and put back in TearDown.
        m_SavedClock = g_PCClock;
        g_PCClock.m_ll_TotalMicroseconds = 1000000;
        g_PCClock.m_ll_FrameMicroseconds = 17000;
        m_Function.pfni_Compiled = Script;
        g_Code = 1000;
        g_Runs = 0;
        CVCRManager::Create();
    }
    void TearDown() override
    {
        CVCRManager::Destroy();
        for (OBJ_tdst_GameObject* o : m_Objects)
        {
            // The script instance is a member of the fixture, so it is detached before the object
            // is removed.
            o->pst_Extended->pst_Ai = nullptr;
            OBJ_GameObject_Remove(o, 0);
        }
        g_PCClock = m_SavedClock;
        AI_gul_CompiledScriptsEnable = m_SavedEnable;
        AI_ResetContext();
        LoaderTest::TearDown();
    }

    // Tracks are added in call order, which decides what comes after what: an object created later
    // is played back later in the frame. All scripted objects share the one m_Instance.
    OBJ_tdst_GameObject* Object(uint16_t recording, bool scripted)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject |
                                                       OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_AI);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        o->pst_Extended->uw_FlagsB = recording;
        if (scripted)
        {
            m_Instance.pst_Model = &m_Model;
            m_Instance.apst_Tracks[0] = &m_Function;
            // A marker takes the place of a node address here, so the track runs the compiled
            // function in m_Function.
            m_Instance.apst_CurrentNode[0] = Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
            o->pst_Extended->pst_Ai = &m_Instance;
        }
        m_Objects.push_back(o);
        CVCRManager::AddObjectTrack(o);
        return o;
    }

    uint32_t m_SavedEnable = 0;
    PCClock m_SavedClock;
    AI_tdst_Model m_Model = {};
    AI_tdst_Function m_Function = {};
    AI_tdst_Instance m_Instance = {};
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};

TEST_F(RewindScript, EndingThePassStopsTheLaterTracksForTheFrame)
{
    Object(0x0800, true);
    OBJ_tdst_GameObject* mover = Object(0x0100, false);
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 120; frame++)
    {
        g_PCClock.m_ll_TotalMicroseconds += 17000;
        // x is the frame number, rising from 0 to 119, so any earlier moment of the recording has
        // a smaller x than the last.
        OBJ_pst_GetGlobalMatrix(mover)->st_T.x = float(frame);
        CVCRManager::RecordFrame();
    }
    const float end = OBJ_pst_GetGlobalMatrix(mover)->st_T.x;
    CVCRManager::StartRewind();
    ASSERT_TRUE(CVCRManager::IsRewinding());

    // The script ends the pass: the mover after it stays where it is.
    g_Code = AI_C_Code_EndPass;
    g_PCClock.m_ll_TotalMicroseconds += 17000;
    CVCRManager::RewindFrame();
    // The count is 1 after 120 recorded frames and one rewind frame, so recording ran no script.
    EXPECT_EQ(g_Runs, 1);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(mover)->st_T.x, end);
    // Going on: the mover is played back again.
    g_Code = 1000;
    g_PCClock.m_ll_TotalMicroseconds += 17000;
    CVCRManager::RewindFrame();
    EXPECT_EQ(g_Runs, 2);
    // Played back to an earlier moment, x must be below the 119 it ended on.
    EXPECT_LT(OBJ_pst_GetGlobalMatrix(mover)->st_T.x, end);
}
} // namespace
