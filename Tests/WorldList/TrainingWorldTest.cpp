// The sample's "Training" world list loads with its hero whole: the
// animated body on a skeleton of 22 bones, standing in his idle, with
// dynamics and his own zones 0-4.
#include "WorldListFixture.h"

#include "ACTstruct.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "BIGfiles.h"
#include "COLbroadphase.h"
#include "COLcontext.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "GRIDstruct.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SampleTraining.h"
#include "TEXlist.h"
#include "TrainingGrid.h"
#include "TrainingHero.h"
#include "TrainingHintYard.h"
#include "TEXfile.h"
#include "TXOfont.h"
#include "TXOstruct.h"
#include "UniverseWriter.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <string>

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
        WOR_gpst_CurrentWorld = nullptr;
    }
    // The sample's universe with the Training list, loaded.
    WOR_tdst_World* LoadTraining()
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe = fix::SampleUniverse();
        fix::AddTraining(writer, universe);
        fix::AddUniverse(writer, universe);
        Open(writer);
        WOR_LoadUniverse(LOA_C_NoKey);
        return WOR_LoadWOL(fix::kTrainingList, 0);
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
    ASSERT_NE(LoadTraining(), nullptr);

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

// The hero's zones collide through their descriptor: under his set-up's
// downward force he lands on the floor and stands (ground contact, no
// vertical speed), and a speed across the floor carries him along it.
TEST_F(TrainingWorld, TheHeroStandsOnTheFloorAndMovesAcrossIt)
{
    fix::BigFileWriter writer;
    fix::UniverseFiles universe = fix::SampleUniverse();
    fix::TrainingScript script;
    script.ObjectKey = fix::kTrainingHero;
    fix::AddTraining(writer, universe, {script});
    fix::AddUniverse(writer, universe);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    WOR_tdst_World* world = WOR_LoadWOL(fix::kTrainingList, 0);
    ASSERT_NE(world, nullptr);
    OBJ_tdst_GameObject* hero = Object(fix::kTrainingHero);
    ASSERT_NE(hero, nullptr);

    const COL_tdst_DetectionZoneSet* zones = COL_pst_GetZoneSet(hero);
    ASSERT_NE(zones, nullptr);
    ASSERT_TRUE(hero->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM);
    for (uint32_t slot = 0; slot < fix::kTrainingHeroZones; slot++)
    {
        EXPECT_TRUE(COL_ZoneSet_IsZoneActive(zones, slot)) << "slot " << slot;
        EXPECT_TRUE(zones->ppst_Slots.Get()[slot]->uc_Flags & COL_C_Zone_CollidesMaps) << "slot " << slot;
    }

    DYN_tdst_Dyna* d = hero->pst_Base->pst_Dyna;
    DYN_SetFlags(d, d->ul_Flags | DYN_C_ForcesRecord | DYN_C_Response, d->ul_Flags);
    d->pst_Forces->st_Force = {0.0f, 0.0f, -25.0f};
    g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    // What the world update does for a freshly loaded world.
    WOR_gpst_CurrentWorld = world;
    COL_BroadPhase_AddTable(world->pst_BroadPhase, &world->st_ActivObjects);
    const auto frames = [&](int n, const MATH_tdst_Vector* speed)
    {
        for (int i = 0; i < n; i++)
        {
            hero->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
            if (speed)
                DYN_SetSpeedKeepVertical(d, speed);
            DYN_WorldPass(world);
            COL_WorldPass(world);
            COL_ColMapVsColMapPass(world);
            DYN_ApplyCollisionReports(world, 0);
        }
    };
    frames(60, nullptr);
    const MATH_tdst_Vector start = OBJ_pst_GetGlobalMatrix(hero)->st_T;
    EXPECT_TRUE(d->ul_Flags & DYN_C_OnGround);
    EXPECT_NEAR(start.z, fix::kTrainingFloorZ, 0.01f);
    EXPECT_NEAR(d->st_Momentum.z, 0.0f, 1e-4f);

    const MATH_tdst_Vector across = {2.0f, 0.0f, 0.0f};
    frames(30, &across);
    const MATH_tdst_Vector end = OBJ_pst_GetGlobalMatrix(hero)->st_T;
    EXPECT_NEAR(end.x - start.x, 1.0f, 0.05f);
    EXPECT_NEAR(end.z, fix::kTrainingFloorZ, 0.01f);
    EXPECT_TRUE(d->ul_Flags & DYN_C_OnGround);
}

// The world's navigation grid: loaded with the world, open under the floors
// level with the main floor, the wall bit under the walls' feet and over the
// lower drop floor, nothing past the floors' near and east edges.
TEST_F(TrainingWorld, ItsGridIsOpenUnderTheFloorWithWallCellsUnderTheWalls)
{
    ASSERT_NE(LoadTraining(), nullptr);

    struct Case
    {
        const char* what;
        float x, y;
        int cost; // -1: off the grid
    };
    for (const Case& c : {Case{"the hero's start", 0.0f, fix::kTrainingHeroY, 0},
                          Case{"before the plain wall", 0.0f, fix::kTrainingWallY + 0.7f, 0},
                          Case{"the plain wall's foot", 0.0f, fix::kTrainingWallY - 0.25f, fix::kTrainingGridWall},
                          Case{"the red wall's foot", 5.0f, -12.25f, fix::kTrainingGridWall},
                          Case{"the green wall's foot", -5.0f, -12.25f, fix::kTrainingGridWall},
                          Case{"the floor's far corner", -7.5f, -16.5f, 0},
                          Case{"the gate yard's entrance", 2.6f, -26.0f, 0},
                          Case{"the west yard's far corner", -19.5f, -28.5f, 0},
                          Case{"the drop floor 6 m lower", -12.0f, -9.0f, fix::kTrainingGridWall},
                          Case{"past the floor's near edge", 0.0f, -0.5f, -1},
                          Case{"past its side", 8.5f, -6.0f, -1}})
    {
        const MATH_tdst_Vector at{c.x, c.y, fix::kTrainingFloorZ};
        const GRID_tdst_Grid* grid = GRID_FindGridAtPosition(&at);
        int x = 0, y = 0;
        const bool on = grid && GRID_PositionToWindowCell(grid, &at, &x, &y);
        EXPECT_EQ(on ? GRID_GetCellCost(grid, &at) : -1, c.cost) << c.what;
    }
}

// The hint manager writes its hints into the text object it is given as
// its visual, in the hint yard's font: the texture is taken for a font and
// its description gives each printable letter a cell as wide as the
// letter's advance, a space included.
TEST_F(TrainingWorld, TheHintManagersTextObjectHasAFontForEveryPrintableLetter)
{
    fix::TrainingScript manager;
    manager.ObjectKey = fix::kTrainingHintManager;
    manager.Volume = true;
    manager.Half = {0.1f, 0.1f, 0.1f};
    fix::BigFileWriter writer;
    fix::UniverseFiles universe = fix::SampleUniverse();
    fix::AddTraining(writer, universe, {manager});
    fix::AddUniverse(writer, universe);
    Open(writer);
    WOR_LoadUniverse(LOA_C_NoKey);
    ASSERT_NE(WOR_LoadWOL(fix::kTrainingList, 0), nullptr);

    OBJ_tdst_GameObject* o = Object(fix::kTrainingHintManager);
    ASSERT_NE(o, nullptr);
    TXO_tdst_TextObject* text = TXO_GetTextObject(o);
    ASSERT_NE(text, nullptr) << "the manager has no text object";
    EXPECT_GE(text->ul_NbLetters, 200u);
    EXPECT_GE(text->uc_NbStrings, 2);
    // The renderer reads the texture's pixels, which makes it a font.
    TEX_tdst_Image image{};
    ASSERT_EQ(TEX_ReadImageData(fix::kTrainingHintFont, &image), 1);
    TEX_FreeImage(&image);
    const TXO_tdst_Font* font = TXO_GetFontOfMaterial(OBJ_pst_GetVisual(o)->pst_Material, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ul_Key, fix::kTrainingHintFont) << "the material's texture is not taken for a font";
    for (const char c : std::string(" AWmgi.,'"))
    {
        const TXO_tdst_Glyph& g = TXO_GlyphOf(font, static_cast<uint32_t>(static_cast<uint8_t>(c)));
        EXPECT_GT(g.f_U1, g.f_U0) << "'" << c << "'";
        EXPECT_GT(g.f_V1, g.f_V0) << "'" << c << "'";
    }
    // Wide letters take wider cells than narrow ones.
    const TXO_tdst_Glyph& w = TXO_GlyphOf(font, 'W');
    const TXO_tdst_Glyph& i = TXO_GlyphOf(font, 'i');
    EXPECT_GT(w.f_U1 - w.f_U0, 1.5f * (i.f_U1 - i.f_U0));
}
