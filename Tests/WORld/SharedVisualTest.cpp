// Graphic objects that several visuals (or a multi-material and a visual)
// share are counted once per holder and freed with the last of them.
#include "WorldTestSupport.h"

#include "GOBJtypes.h"
#include "BIGfat.h"
#include "GaoWriter.h"
#include "LOAdefs.h"
#include "MaterialWriter.h"
#include "GeometryWriter.h"
#include "LightWriter.h"
#include "ListFileWriter.h"
#include "MATerial/MATstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TextureWriter.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORstruct.h"
#include "WorldFileWriter.h"

namespace
{
using namespace fix;

// OpenWorld writes one file under each of these keys, and the files refer to one another by key
// alone.
constexpr uint32_t kWorld = 0x0B000010;
constexpr uint32_t kList = 0x0B000011;
constexpr uint32_t kGeometry = 0x0B000500;
constexpr uint32_t kStone = 0x0B000510;
constexpr uint32_t kMulti = 0x0B000511;
constexpr uint32_t kFirst = 0x0B000100;
constexpr uint32_t kSecond = 0x0B000101;
constexpr uint32_t kThird = 0x0B000102;
constexpr uint32_t kLight = 0x0B000520;

// Geometry and material are given as keys, so objects built with the same key end up sharing one
// graphic object once loaded.
GaoFile Drawn(float x, uint32_t geometry, uint32_t material)
{
    GaoFile g;
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    g.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
    g.BoxMax = {1.0f, 1.0f, 1.0f};
    g.Visual.GraphicObjectKey = geometry;
    g.Visual.MaterialKey = material;
    g.Visual.DrawMask = 0x0D2255FF;
    return g;
}

// The object also holds the shared light.
GaoFile Lit(GaoFile g)
{
    // Added to the flags that Drawn set, so the object keeps its visual.
    g.IdentityFlags |= kGaoIdExtended | kGaoIdLight;
    g.Extended.LightKey = kLight;
    return g;
}

Bytes Triangle()
{
    Geometry g;
    g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}};
    g.elements.resize(1);
    // The indices 0 to 2 cover the three points and three UVs above.
    g.elements[0].triangles = {{{0, 1, 2}, {0, 1, 2}, 0}};
    return GraphicObject(GOBJ_C_Type_Geometry, 7, GeometryData(g, 7));
}

class SharedVisual : public LoaderTest
{
protected:
    // Three objects draw one geometry; the first with a multi-material whose
    // only sub-material the second uses as its own material; the third
    // with the multi-material again. The first two share a light.
    void OpenWorld()
    {
        BigFileWriter w;
        WowFile wow;
        wow.Name = "Shared";
        wow.ObjectCapacity = 8;
        wow.ObjectListKey = kList;
        w.AddFile(kWorld, WriteWow(wow));
        // The tests index the loaded objects in this order: 0 is kFirst, 1 is kSecond, 2 is
        // kThird.
        w.AddFile(kList, WriteKeyList({kFirst, kSecond, kThird}));
        w.AddFile(kFirst, WriteGao(Lit(Drawn(0.0f, kGeometry, kMulti))));
        w.AddFile(kSecond, WriteGao(Lit(Drawn(2.0f, kGeometry, kStone))));
        w.AddFile(kThird, WriteGao(Drawn(4.0f, kGeometry, kMulti)));
        w.AddFile(kGeometry, Triangle());
        w.AddFile(kStone, GraphicObject(GOBJ_C_Type_Material, 6, MaterialData(Material{}, 6)));
        // The multi-material's file names kStone too, which makes the stone reachable both through
        // it and directly from the second object.
        w.AddFile(kMulti, GraphicObject(GOBJ_C_Type_MultiMaterial, 0, MultiMaterialData({kStone})));
        w.AddFile(kLight, GraphicObject(GOBJ_C_Type_Light, 9, LightData(Light{}, 9)));
        Open(w);
    }
};

const VIS_tdst_Visual* VisualOf(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetVisual(o);
}

// Looks the key up in the loader's address table, so it can be asked after the object is freed,
// when a pointer to it must not be read.
bool StillLoaded(uint32_t key)
{
    return LOA_GetLoadedAddress(BIG_KeyToPos(key)) != LOA_C_NotLoaded;
}
} // namespace

TEST_F(SharedVisual, EachHolderCountsOnceAndTheLastOneFrees)
{
    OpenWorld();
    WOR_tdst_World* world = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(world, nullptr);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(world);
    ASSERT_EQ(objects.size(), 3u);
    // These plain pointers hold no reference of their own; they are good until WOR_FreeWorld.
    GOBJ_tdst_Object* geometry = VisualOf(objects[0])->pst_Object;
    GOBJ_tdst_Object* multi = VisualOf(objects[0])->pst_Material;
    GOBJ_tdst_Object* stone = VisualOf(objects[1])->pst_Material;
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(VisualOf(objects[1])->pst_Object.Get(), geometry) << "one key, one object";
    ASSERT_EQ(VisualOf(objects[2])->pst_Material.Get(), multi);
    ASSERT_EQ(GOBJ_ul_GetType(multi), GOBJ_C_Type_MultiMaterial);
    // The stone found through the multi-material must be the very object the second visual uses,
    // or the counts below would belong to two separate copies.
    ASSERT_EQ(&reinterpret_cast<MTL_tdst_MultiMaterial*>(multi)->dpst_Material[0].Get()->st_Header, stone);
    EXPECT_EQ(geometry->l_RefCount, 3);
    EXPECT_EQ(multi->l_RefCount, 2);
    // One from the second object, plus two because the multi-material is held by the first and the
    // third: 1 + 2 = 3.
    EXPECT_EQ(stone->l_RefCount, 3) << "its own holder and one for each reference of the multi-material";
    GOBJ_tdst_Object* light = objects[0]->pst_Extended->pst_Light;
    ASSERT_EQ(objects[1]->pst_Extended->pst_Light.Get(), light);
    EXPECT_EQ(light->l_RefCount, 2);

    // Asking for the world again finds it loaded: nothing is counted twice.
    EXPECT_EQ(WOR_LoadWorld(kWorld, 1), world);
    EXPECT_EQ(geometry->l_RefCount, 3);

    WOR_FreeWorld(world);
    // Checked by key, since the pointers above are stale by now. One reference too many on any of
    // the four would leave its key loaded.
    for (uint32_t key : {kGeometry, kStone, kMulti, kLight})
        EXPECT_FALSE(StillLoaded(key)) << std::hex << key << " freed with its last holder";
}

// A copy holds references of its own, whether it joins the world or not,
// and gives them back when it goes.
TEST_F(SharedVisual, ARunTimeCopyHoldsItsOwnReferences)
{
    OpenWorld();
    WOR_tdst_World* world = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(world, nullptr);
    // The first object is the useful source: it holds the geometry, the multi-material and the
    // light at once.
    OBJ_tdst_GameObject* source = ObjectsOf(world)[0];
    GOBJ_tdst_Object* geometry = VisualOf(source)->pst_Object;
    GOBJ_tdst_Object* multi = VisualOf(source)->pst_Material;

    GOBJ_tdst_Object* light = source->pst_Extended->pst_Light;

    // The third argument is 0, so the copy stays out of the world and the test has to remove it
    // itself.
    OBJ_tdst_GameObject* loose = OBJ_GameObject_Duplicate(world, source, 0, 0, nullptr);
    // Each count goes up by one for the copy: geometry 3 to 4, multi-material 2 to 3, light 2 to
    // 3.
    EXPECT_EQ(geometry->l_RefCount, 4);
    EXPECT_EQ(multi->l_RefCount, 3);
    EXPECT_EQ(light->l_RefCount, 3);
    OBJ_GameObject_Remove(loose, 0);
    // Back to the counts from before the copy; the world's own objects still hold the rest.
    EXPECT_EQ(geometry->l_RefCount, 3);
    EXPECT_EQ(multi->l_RefCount, 2);
    EXPECT_EQ(light->l_RefCount, 2);

    // With 1 the copy joins the world, so its pointer is not kept and freeing the world has to
    // release it.
    OBJ_GameObject_Duplicate(world, source, 1, 0, nullptr);
    // A second reference taken on joining would make this 5.
    EXPECT_EQ(geometry->l_RefCount, 4) << "joining the world takes no second reference";
    EXPECT_EQ(multi->l_RefCount, 3);
    EXPECT_EQ(light->l_RefCount, 3);

    WOR_FreeWorld(world);
    // The joined copy is among the holders here, so this also proves that its references were
    // given back.
    for (uint32_t key : {kGeometry, kStone, kMulti, kLight})
        EXPECT_FALSE(StillLoaded(key)) << std::hex << key;
}
