// The skin block of a geometry: its entries in slot order, and blocks that lie.
#include "GEOskin.h"
#include "SkinTestSupport.h"

namespace
{
// Three points, a skin of two bone entries.
fix::Geometry Skinned(const fix::GeoSkin& skin)
{
    fix::Geometry g;
    g.points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    g.skin = &skin;
    return g;
}

fix::GeoSkin TwoBones()
{
    fix::GeoSkin s;
    s.word = 0x1234;
    s.bones.resize(2);
    s.bones[0].bone = 5;
    s.bones[0].offset = fix::Matrix::Translated(1, 2, 3);
    s.bones[0].weights = {{0, 1.0f}, {2, 0.5f}};
    s.bones[1].bone = 1;
    s.bones[1].weights = {{2, 0.5f}};
    return s;
}

TEST_F(SkinTest, SkinBlockLoadsInSlotOrder)
{
    const fix::GeoSkin s = TwoBones();
    for (uint32_t v : {3u, 7u})
    {
        SCOPED_TRACE(v);
        GEO_tdst_Object* g = Load(Skinned(s), v);
        ASSERT_NE(g, nullptr);
        const auto* skin = static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get());
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->uw_Word, 0x1234);
        ASSERT_EQ(skin->uw_NbBones, 2);
        const GEO_tdst_SkinBone* b0 = skin->dpst_Bones[0];
        EXPECT_EQ(b0->uw_Bone, 5);
        EXPECT_EQ(b0->st_Offset.st_T.z, 3.0f);
        ASSERT_EQ(b0->uw_NbWeights, 2);
        EXPECT_EQ(GEO_ul_WeightPoint(b0->dul_Weights[1]), 2u);
        EXPECT_NEAR(GEO_f_Weight(b0->dul_Weights[1]), 0.5f, 1e-4f);
        EXPECT_EQ(b0->dul_Weights[2], 0u) << "16 zero bytes follow the weights";
        EXPECT_EQ(skin->dpst_Bones[1]->uw_Bone, 1);
        EXPECT_EQ(g->l_NbPoints, 3) << "the rest of the file follows the block";
        EXPECT_EQ(g->dst_Point[2].z, 1.0f);
        Free(g);
    }
}

TEST_F(SkinTest, SkinBlocksThatLieAreRefused)
{
    // A weight naming a point past the point count.
    fix::GeoSkin past = TwoBones();
    past.bones[1].weights = {{3, 1.0f}};
    EXPECT_EQ(Load(Skinned(past)), nullptr);

    // Every cut of a skinned file is refused or loads whole.
    const fix::GeoSkin s = TwoBones();
    const fix::Bytes full = fix::GeometryData(Skinned(s), 7);
    for (size_t cut = 0; cut < full.size(); cut++)
    {
        Free(LoadBytes(fix::Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut)), 7));
    }

    // An entry count far past the block.
    fix::Bytes lying = full;
    const size_t skinAt = 4 * 8 + 4; // flags, extra flags, five counts, optional word, tag
    ASSERT_EQ(lying[skinAt - 4], 0x02);
    lying[skinAt + 2] = 0xFF;
    lying[skinAt + 3] = 0x7F;
    EXPECT_EQ(LoadBytes(lying, 7), nullptr);
}
} // namespace
