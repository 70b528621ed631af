// Packed vertex and index buffers read from their own resource: the software
// fall-back, missing resources and blocks that lie about their size.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BIGopen.h"
#include "BIGread.h"
#include "BigFileWriter.h"
#include "GEOpacked.h"
#include "GEOskin.h"
#include "GameSettingsMgr.h"
#include "LOAdefs.h"
#include "SkinTestSupport.h"

namespace
{
// Loads meshes whose packed buffers lie under this key in a bigfile written for the test. Each
// PackedTest builds the packed bytes, passes them to Open, loads Mesh through the real geometry
// loader and checks whether the buffers were taken, left out or refused. A test that opens a
// second bigfile must call BIG_Close first, since Open does not. The streamed test at the end
// needs no bigfile and hands its bytes straight to GEOM_ReadPackedData.
constexpr uint32_t kPacked = 0x0B000010;

class PackedTest : public SkinTest
{
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        // The flag is static because the disk cache is made once per process and TearDown leaves
        // it in place.
        static bool cacheMade = false;
        if (!cacheMade)
        {
            BIG_CreateDiskCache();
            cacheMade = true;
        }
        const std::string dir = "/tmp/varek-packtest-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        m_Linux = dir + "/Packed.BF";
        // The same file as m_Linux, in the form BIG_Open takes; the two paths must be changed
        // together.
        m_Windows = "C:\\tmp\\varek-packtest-" + std::to_string(getpid()) + "\\Packed.BF";
        LOA_Init();
    }
    void TearDown() override
    {
        LOA_Close();
        // The bigfile is closed before its folder is removed.
        BIG_Close();
        std::filesystem::remove_all(std::filesystem::path(m_Linux).parent_path());
        // The capabilities are global, so a register count set by one test would otherwise reach
        // the next.
        GameSettingsMgr::Get().SetHardwareCaps(0);
        SkinTest::TearDown();
    }
    void Open(const fix::Bytes& packed)
    {
        fix::BigFileWriter big;
        big.AddFile(kPacked, packed);
        big.WriteTo(m_Linux);
        BIG_Open(m_Windows.c_str());
    }

    // Two elements of one and two triangles, skinned by two bones, asking
    // for the packed buffers of kPacked.
    fix::Geometry Mesh()
    {
        fix::Geometry g;
        g.extraFlags = 0x4;
        g.packedWord = kPacked;
        g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        g.elements.resize(2);
        g.elements[0].triangles = {{{0, 1, 2}, {}, 0}};
        g.elements[1].triangles = {{{0, 1, 2}, {}, 0}, {{2, 1, 0}, {}, 0}};
        m_Skin.bones.resize(2);
        m_Skin.bones[1].bone = 1;
        // The geometry points into the fixture, so it must not outlive the test, and later changes
        // to m_Skin show through it.
        g.skin = &m_Skin;
        return g;
    }
    // A consistent set: 3 vertices of stride 16 fill the 48 bytes, and the lists of 3 and 6
    // indices match the one and two triangles of Mesh. The refusal cases each spoil one of these
    // values.
    static fix::GeoPacked Packed(uint32_t format)
    {
        fix::GeoPacked p;
        p.format = format;
        p.vertexCount = 3;
        p.stride = 16;
        p.vertexData.assign(48, 0xAB);
        p.indices = {{0, 1, 2}, {0, 1, 2, 2, 1, 0}};
        return p;
    }

    std::string m_Linux, m_Windows;
    fix::GeoSkin m_Skin;
};

TEST_F(PackedTest, HardwareSkinFallsBackToSoftwareWhenTheBonesDoNotFit)
{
    Open(fix::GeoPackedData(Packed(GEO_C_Format_HardSkin)));
    for (uint32_t registers : {1u, 40u})
    {
        SCOPED_TRACE(registers);
        // The register count sits above the low three bits: 1 gives 0xF and 40 gives 0x147.
        GameSettingsMgr::Get().SetHardwareCaps(registers << 3 | 0x7);
        EXPECT_EQ(GEO_ul_BoneRegisters(), registers);
        GEO_tdst_Object* g = Load(Mesh());
        ASSERT_NE(g, nullptr);
        const auto* pb = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
        ASSERT_NE(pb, nullptr);
        // Two skin entries never fit one register; with forty the driver is asked,
        // and without a device it makes no buffer: the points are skinned here.
        EXPECT_EQ(pb->ul_Format, 0u);
        EXPECT_EQ(pb->ul_Software, 1u);
        EXPECT_EQ(pb->pst_VertexBuffer.Get(), nullptr);
        // The fall-back concerns the vertices only; there is still one index buffer per element.
        EXPECT_EQ(pb->l_NbIndexBuffers, 2);
        Free(g);
    }
}

TEST_F(PackedTest, MissingResourceLeavesTheGeometryAsItIs)
{
    Open(fix::Bytes(4, 0));
    fix::Geometry mesh = Mesh();
    // The bigfile holds only kPacked, so this key is not found. The load still succeeds, unlike
    // one whose resource is present but inconsistent.
    mesh.packedWord = 0x0B0000FF;
    GEO_tdst_Object* g = Load(mesh);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->p_PackedBuffers.Get(), nullptr);
    EXPECT_EQ(g->l_NbElements, 2);
    Free(g);

    // An empty vertex block: format 0, software path.
    fix::GeoPacked none;
    none.noVertexBlock = true;
    BIG_Close();
    Open(fix::GeoPackedData(none));
    g = Load(Mesh());
    ASSERT_NE(g, nullptr);
    const auto* pb = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->ul_Format, 0u);
    EXPECT_EQ(pb->ul_Software, 1u);
    EXPECT_EQ(pb->l_NbIndexBuffers, 0);
    Free(g);
}

TEST_F(PackedTest, BuffersLargerThanTheirBlockAreRefused)
{
    struct Case
    {
        const char* what;
        fix::GeoPacked packed;
    };
    std::vector<Case> cases;
    cases.push_back({"count x stride past the block", Packed(0)});
    // 4 x 16 = 64 bytes are claimed, but the block holds 48.
    cases.back().packed.vertexCount = 4;
    cases.push_back({"block past the resource", Packed(0)});
    cases.back().packed.blockSizeExtra = 4;
    cases.push_back({"indices past the resource", Packed(0)});
    // Leaves five indices where the second element's two triangles need six.
    cases.back().packed.indices[1].pop_back();
    cases.push_back({"huge count", Packed(0)});
    // 0x40000000 x 16 is 2^34, which is 0 in 32 bits, so a size check on a 32-bit product would
    // let it through.
    cases.back().packed.vertexCount = 0x40000000;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        BIG_Close();
        Open(fix::GeoPackedData(k.packed));
        // The whole geometry is refused, not just its buffers.
        EXPECT_EQ(Load(Mesh()), nullptr);
    }
    // The same buffers whole load.
    BIG_Close();
    Open(fix::GeoPackedData(Packed(0)));
    GEO_tdst_Object* g = Load(Mesh());
    EXPECT_NE(g, nullptr);
    Free(g);
}
} // namespace

namespace
{
TEST_F(SkinTest, StreamedPackedBuffersBringTheirElementHeads)
{
    fix::GeoPacked p;
    p.noVertexBlock = true;
    p.withElementHeads = true;
    // Each head is a sub-material and a triangle count, so the second element must come out with 5
    // and 2.
    p.elementHeads = {{3, 1}, {5, 2}};
    p.indices = {{0, 1, 2}, {0, 1, 2, 2, 1, 0}};
    fix::Bytes bytes = fix::GeoPackedData(p);
    // A geometry without elements takes them from the heads.
    GEO_tdst_Object* g = GEO_Create(3, 0, 0, 0);
    LOA_tdst_Cursor c = LOA_Cursor_Make(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(GEOM_ReadPackedData(g, &c, true));
    ASSERT_EQ(g->l_NbElements, 2);
    EXPECT_EQ(g->dst_Element[1].l_SubMaterial, 5);
    EXPECT_EQ(g->dst_Element[1].l_NbTriangles, 2);
    EXPECT_EQ(static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get())->l_NbIndexBuffers, 2);
    // The read has to stop exactly at the end of the data, or whatever followed in a stream would
    // be misread.
    EXPECT_EQ(LOA_Cursor_Left(&c), 0u);
    Free(g);

    // Elements read with the geometry must agree with the heads.
    struct Case
    {
        const char* what;
        int32_t elements, triangles;
    };
    // The heads describe two elements with one and two triangles. The first case differs in the
    // number of elements; the second has two elements, but four triangles in each.
    for (const Case& k : {Case{"another element count", 3, 1}, Case{"another triangle count", 2, 4}})
    {
        SCOPED_TRACE(k.what);
        g = GEO_Create(3, 0, k.elements, 0);
        for (int32_t i = 0; i < k.elements; i++)
        {
            g->dst_Element[i].l_NbTriangles = k.triangles;
            GEO_AllocTriangles(&g->dst_Element[i]);
        }
        // The earlier read moved the cursor, so each case starts on a new one.
        c = LOA_Cursor_Make(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_FALSE(GEOM_ReadPackedData(g, &c, true));
        // A refused read leaves the geometry with the caller, who still has to free it.
        Free(g);
    }
}
} // namespace
