// Keyed textures shared by key, and the deferred pass that draws the objects
// showing them from their packed buffers.
#include <gtest/gtest.h>

#include "DISdata.h"
#include "DisplayTestSupport.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "RecordingDriver.h"
#include "TEXlist.h"
#include "VISkeyed.h"
#include "VISstruct.h"

namespace
{
// Checks two linked things: how a texture looked up by key is counted and freed, and how the
// deferred list queues objects and later draws them through the recording driver. Shown builds an
// object whose visual holds a counted keyed texture, and m_Matrix is the display's current matrix,
// so a test moves it between calls to queue at a new place. Drawing the list empties it, and the
// recorded driver calls then tell what was drawn.
class DeferredTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // The base creates the display behind d, so it has to run before the matrix is set on it.
        DisplayTest::SetUp();
        MTX_SetIdentity(&m_Matrix);
        d->pst_CurrentMatrix = &m_Matrix;
    }
    OBJ_tdst_GameObject* Shown(uint32_t textureKey)
    {
        OBJ_tdst_GameObject* o = NewShown();
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
        v->pst_Object = &GEO_Create(3, 3, 1, 0)->st_Header;
        v->pst_Object->l_RefCount = 1;
        // This lookup takes the visual's reference to the texture; the field is a byte pointer,
        // hence the cast, which the draw test undoes.
        v->p_KeyedTextures = reinterpret_cast<uint8_t*>(VIS_GetKeyedTexture(textureKey, true, true, false));
        return o;
    }

    MATH_tdst_Matrix m_Matrix = {};
};

TEST_F(DeferredTest, KeyedTexturesAreCountedAndFreedWithTheLastRelease)
{
    VIS_tdst_KeyedTexture* a = VIS_GetKeyedTexture(0x11, true, true, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(VIS_GetKeyedTexture(0x11, true, true, false), a);
    // The lookup that made the entry and the one that found it both count, so two releases are
    // needed below.
    EXPECT_EQ(a->uw_RefCount, 2);
    ASSERT_GE(a->l_Texture, 0);
    EXPECT_EQ(TEX_GetTexture(a->l_Texture)->ul_Key, 0x11u);
    EXPECT_EQ(VIS_GetKeyedTexture(0x22, false, true, false), nullptr) << "not made unless asked";

    VIS_tdst_KeyedTexture* lazy = VIS_GetKeyedTexture(0x22, true, true, true);
    EXPECT_EQ(lazy->uw_RefCount, 0);
    // With the last argument true the entry is made without a reference or a texture, so -1 must
    // not be used as an index into marks.
    EXPECT_EQ(lazy->l_Texture, -1);
    uint8_t marks[TEX_C_MaxTextures] = {};
    VIS_MarkKeyedTextures(marks);
    EXPECT_EQ(marks[a->l_Texture], 1);

    // Copied now, because the entry cannot be read after its last release.
    const int32_t texture = a->l_Texture;
    VIS_ReleaseKeyedTexture(a);
    // With the third argument false a lookup leaves the count at 1, so the next release is still
    // the last.
    EXPECT_EQ(VIS_GetKeyedTexture(0x11, false, false, false), a);
    EXPECT_TRUE(TEX_TextureExists(texture));
    VIS_ReleaseKeyedTexture(a);
    EXPECT_EQ(VIS_GetKeyedTexture(0x11, false, false, false), nullptr);
    EXPECT_FALSE(TEX_TextureExists(texture)) << "the texture went with its last reference";
    VIS_ReleaseKeyedTexture(lazy);
    EXPECT_EQ(VIS_GetKeyedTexture(0x22, false, false, false), nullptr);
}

TEST_F(DeferredTest, DeferredPassDrawsEachObjectOnceWithItsTexture)
{
    OBJ_tdst_GameObject* a = Shown(0x31);
    OBJ_tdst_GameObject* b = Shown(0x32);
    m_Matrix.st_T = {1, 2, 3};
    EXPECT_TRUE(DISP_DeferObjectChecked(a));
    EXPECT_FALSE(DISP_DeferObjectChecked(a)) << "queued twice in the same place: once";
    m_Matrix.st_T = {4, 5, 6};
    EXPECT_TRUE(DISP_DeferObjectChecked(b));
    EXPECT_EQ(DISP_l_DeferredCount(), 2);

    auto& r = fix::RecordingDriver::Get();
    r.Clear();
    DISP_DrawDeferredList();
    EXPECT_EQ(DISP_l_DeferredCount(), 0);
    const auto states = r.Of(12);
    ASSERT_EQ(states.size(), 2u);
    const auto* keyed = reinterpret_cast<const VIS_tdst_KeyedTexture*>(OBJ_pst_GetVisual(a)->p_KeyedTextures.Get());
    EXPECT_EQ(states[0].args[0], static_cast<uint64_t>(keyed->l_Texture));
    EXPECT_EQ(states[0].args[1], DISP_C_DeferredFlags);
    ASSERT_EQ(r.Count(8), 2u);
    EXPECT_EQ(DISP_pst_Work(d)->ul_ConstantColor, DISP_C_DeferredColor);
    EXPECT_EQ(DISP_pst_Work(d)->pul_DriverColors.Get(), nullptr);
    EXPECT_EQ(d->ul_PassFlags & DISP_C_Pass_DeferredList, 0u);
}

TEST_F(DeferredTest, TheListHoldsFiveHundredAndTwelve)
{
    OBJ_tdst_GameObject* a = Shown(0x41);
    int32_t taken = 0;
    for (int i = 0; i < 513; i++)
    {
        // A new x for every call makes the same object count as a new entry instead of a
        // duplicate.
        m_Matrix.st_T.x = static_cast<float>(i);
        taken += DISP_DeferObjectChecked(a);
    }
    EXPECT_EQ(taken, 512) << "the 513th is not drawn";
    fix::RecordingDriver::Get().Clear();
    DISP_DrawDeferredList();
    EXPECT_EQ(fix::RecordingDriver::Get().Count(12), 512u);
}
} // namespace
