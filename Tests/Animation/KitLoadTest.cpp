// A kit through the resource loader: its actions, their event-track lists
// and transitions are resolved by key from a data bigfile, and an object
// that takes the kit plays it.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "AIcompiled.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ActionWriter.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "LOAcursor.h"
#include "LOAdefs.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
class KitLoad : public AnimTest
{
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        fix::BigFileWriter big;
        for (const fix::KeyedFile& f : fix::SampleActorKit(0x0E000600))
            big.AddFile(f.Key, f.Bytes);
        m_dir = "/tmp/varek-kittest-" + std::to_string(getpid());
        std::filesystem::create_directories(m_dir);
        big.WriteTo(m_dir + "/Varek.BF");
        BIG_CreateDiskCache();
        AI_gul_CompiledScriptsEnable = 0;
        LOA_Init();
        BIG_Open(("C:" + m_dir + "/Varek.BF").c_str());
    }
    void TearDown() override
    {
        AnimTest::TearDown(); // the objects give the kit back first
        LOA_Close();
        BIG_Close();
        AI_gul_CompiledScriptsEnable = 1;
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};
} // namespace

TEST_F(KitLoad, ActionsTracksAndTransitionsResolveByKeyAndPlay)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(0x0E000600, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    ASSERT_EQ(kit->uw_ActionCount, 2);
    const ACT_tdst_Action* walk = ACT_pst_GetAction(kit, 1);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->uc_ItemCount, 2);
    // Both items name one list: it is loaded once.
    ASSERT_NE(ACT_pst_Items(walk)[0].apst_Tracks[0].Get(), nullptr);
    EXPECT_EQ(ACT_pst_Items(walk)[0].apst_Tracks[0].Get(), ACT_pst_Items(walk)[1].apst_Tracks[0].Get());
    EXPECT_EQ(ACT_FindTransition(kit, 0, 0, 1)->uc_Blend, 0x0B);

    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    GiveKit(o, kit);
    EXPECT_EQ(kit->uw_RefCount, 1);
    EXPECT_EQ(ACT_pst_Items(walk)[0].apst_Tracks[0]->ul_NbUsers, 2u);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    EXPECT_EQ(a->uw_CurrentAction, 0);
    ACT_SetAction(o, 1, 0, nullptr);
    EXPECT_EQ(a->uw_CurrentAction, 1);
    EXPECT_TRUE(ANI_IsBlendRunning(a));
    Step(o, 0.75f);
    EXPECT_EQ(a->uc_CurrentItem, 1);
    EXPECT_FALSE(a->uc_PlayerFlags & ANI_C_Player_Blend); // 12 frames are over
}
