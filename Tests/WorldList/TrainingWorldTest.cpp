// The sample's "Training" world list loads with its hero whole: the
// animated body on a skeleton of 22 bones, standing in his idle, with
// dynamics and his own zones 0-4.
#include "WorldListFixture.h"

#include "ACTstruct.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "BIGfiles.h"
#include "COLcontext.h"
#include "COLstruct.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SampleTraining.h"
#include "TEXlist.h"
#include "TrainingHero.h"
#include "UniverseWriter.h"
#include "WORworldlist.h"

namespace
{
// The world's boxes each bring a texture.
class TrainingWorld : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        TEX_InitGlobalList();
    }
    void TearDown() override
    {
        WorldList::TearDown();
        TEX_CloseGlobalList();
    }
    static OBJ_tdst_GameObject* Object(uint32_t key)
    {
        const uint32_t position = BIG_KeyToPos(key);
        const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
        return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(address);
    }
};
} // namespace

TEST_F(TrainingWorld, TheHeroLoadsAnimatedOnHisSkeletonInHisIdleWithDynamicsAndZones)
{
    fix::BigFileWriter writer;
    fix::UniverseFiles universe = fix::SampleUniverse();
    fix::AddTraining(writer, universe);
    fix::AddUniverse(writer, universe);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    ASSERT_NE(WOR_LoadWOL(fix::kTrainingList, 0), nullptr);

    OBJ_tdst_GameObject* hero = Object(fix::kTrainingHero);
    ASSERT_NE(hero, nullptr);
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->pst_ActionKit.Get(), nullptr);
    EXPECT_EQ(GRP_MemberCount(a->pst_Skeleton), fix::kTrainingHeroBones);
    EXPECT_EQ(a->pst_CurrentAction.Get(), ACT_pst_GetAction(a->pst_ActionKit, fix::kTrainingHeroIdle));
    EXPECT_TRUE(hero->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna);
    EXPECT_NE(hero->pst_Base->pst_Dyna.Get(), nullptr);
    const COL_tdst_DetectionZoneSet* zones = COL_pst_GetZoneSet(hero);
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->uc_NbZones, fix::kTrainingHeroZones);
    EXPECT_EQ(zones->uc_NbOwn, fix::kTrainingHeroZones);
    // The placeholders and the managers are there to be found by key.
    for (uint32_t key : {fix::kTrainingGameState, 0x08002717u, 0x330057fdu, 0x33000a12u})
        EXPECT_NE(Object(key), nullptr) << std::hex << key;
}
