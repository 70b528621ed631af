// What a loaded visual finishes when its object joins a world: its light
// references, its colours, its transparency and shadow bits, and the records
// visuals share by key.
#include "WorldTestSupport.h"

#include "GOBJtypes.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "LightWriter.h"
#include "ListFileWriter.h"
#include "MDFmodifier.h"
#include "MaterialWriter.h"
#include "PRT/PRT.h"
#include "ParticleWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "BIGfat.h"
#include "LOAdefs.h"
#include "WORfile.h"
#include "WORmerge.h"
#include "WorldFileWriter.h"

namespace
{
using namespace fix;

constexpr uint32_t kWorld = 0x0B300010, kList = 0x0B300011;
constexpr uint32_t kGeometry = 0x0B300500, kStone = 0x0B300510, kGlass = 0x0B300511, kGlassMulti = 0x0B300512;
constexpr uint32_t kBrokenMulti = 0x0B300513, kBrokenMaterial = 0x0B3005FF;
constexpr uint32_t kAmbientLight = 0x0B300520, kPointLight = 0x0B300521, kFogLight = 0x0B300522;
constexpr uint32_t kAmbientLamp = 0x0B300100, kPointLamp = 0x0B300101, kFogZone = 0x0B300102;
constexpr uint32_t kFirst = 0x0B300110, kSecond = 0x0B300111, kThird = 0x0B300112, kFourth = 0x0B300113,
                   kFifth = 0x0B300115;
constexpr uint32_t kRecord = 0x0B300600;
constexpr uint32_t kGenerator = 0x0B300530, kSparks = 0x0B300114;

// Describes a drawable object that names kGeometry. Callers vary the material and the draw mask,
// and change the returned copy for anything else, as Load does when it swaps the geometry for the
// particle generator.
GaoFile Drawn(uint32_t material, uint32_t drawMask)
{
    GaoFile g;
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    g.BoxMax = {1.0f, 1.0f, 1.0f};
    g.Visual.GraphicObjectKey = kGeometry;
    g.Visual.MaterialKey = material;
    g.Visual.DrawMask = drawMask;
    return g;
}

// Light carriers have a visual as well, so the first test can read a draw mask from each object
// without a null check. The identity bits are therefore added to those set by Drawn, not assigned.
GaoFile Lamp(uint32_t light)
{
    GaoFile g = Drawn(kStone, 0);
    g.IdentityFlags |= kGaoIdExtended | kGaoIdLight;
    g.Extended.LightKey = light;
    return g;
}

Bytes LightOfKind(uint32_t kind)
{
    // The kind sits in the low four bits and the other default flags are kept, so kind has to stay
    // below 16 or it would spill into them.
    Light l;
    l.flags = (l.flags & ~0xFu) | kind;
    return GraphicObject(GOBJ_C_Type_Light, 9, LightData(l, 9));
}

class VisualAfterLoad : public LoaderTest
{
protected:
    // Writes one bigfile with nine objects, opens it and loads the world. The EXPECT does not stop
    // the test on failure, so callers assert the result again before using it, and they free the
    // world themselves.
    WOR_tdst_World* Load()
    {
        BigFileWriter w;
        WowFile wow;
        wow.Name = "AfterLoad";
        wow.ObjectCapacity = 16;
        wow.ObjectListKey = kList;
        w.AddFile(kWorld, WriteWow(wow));
        w.AddFile(kList, WriteKeyList({kAmbientLamp, kPointLamp, kFogZone, kFirst, kSecond, kThird, kFourth, kFifth, kSparks}));
        w.AddFile(kGenerator, ParticleGeneratorResource(ParticleGenerator{}, 23));
        // A generator keeps no light references: the slots hold its instance.
        GaoFile sparks = Drawn(kStone, 0x0D2255FF);
        sparks.Visual.GraphicObjectKey = kGenerator;
        sparks.Visual.FirstObjectKey = kAmbientLamp;
        w.AddFile(kSparks, WriteGao(sparks));
        Geometry triangle;
        // Three points fix the expected length of the instance colours: a count word and three
        // colours. Changing this number changes both expected arrays in the first test.
        triangle.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        triangle.elements.resize(1);
        triangle.elements[0].triangles = {{{0, 1, 2}, {0, 0, 0}, 0}};
        w.AddFile(kGeometry, GraphicObject(GOBJ_C_Type_Geometry, 7, GeometryData(triangle, 7)));
        // Blended (its summary says sorted) but without the material flag
        // that collects shadows; the glass has that flag and an opaque layer.
        Material stone;
        stone.layers.resize(1);
        stone.layers[0].flags = 0x40;
        w.AddFile(kStone, GraphicObject(GOBJ_C_Type_Material, 6, MaterialData(stone, 6)));
        Material glass;
        glass.layers.resize(1);
        glass.flags = 0x80;
        w.AddFile(kGlass, GraphicObject(GOBJ_C_Type_Material, 6, MaterialData(glass, 6)));
        w.AddFile(kGlassMulti, GraphicObject(GOBJ_C_Type_MultiMaterial, 0, MultiMaterialData({kGlass})));
        // Its first sub-material, the one the geometry's element uses, fails to load.
        w.AddFile(kBrokenMaterial, Bytes{1, 2, 3});
        // The intact glass in the second slot has the shadow-collecting flag. It must not count
        // for the object using this material, because the geometry's element does not refer to
        // that slot.
        w.AddFile(kBrokenMulti, GraphicObject(GOBJ_C_Type_MultiMaterial, 0, MultiMaterialData({kBrokenMaterial, kGlass})));
        // Kind 5 is accepted as an ambient source and kind 3 as a fog zone. Kind 1 is the point
        // light that the ambient slot has to refuse.
        w.AddFile(kAmbientLight, LightOfKind(5));
        w.AddFile(kPointLight, LightOfKind(1));
        w.AddFile(kFogLight, LightOfKind(3));
        w.AddFile(kAmbientLamp, WriteGao(Lamp(kAmbientLight)));
        w.AddFile(kPointLamp, WriteGao(Lamp(kPointLight)));
        w.AddFile(kFogZone, WriteGao(Lamp(kFogLight)));

        // Five colours for three points, the right lights in the right slots.
        GaoFile first = Drawn(kGlass, 0x0D2255FF);
        first.Visual.Words = {1, 2, 3, 4, 5};
        first.Visual.RecordListKey = kRecord;
        first.Visual.FirstObjectKey = kAmbientLamp;
        first.Visual.SecondObjectKey = kFogZone;
        w.AddFile(kFirst, WriteGao(first));
        // Never transparent; lights of the wrong kinds; one colour.
        GaoFile second = Drawn(kGlass, 0x0D2255FF | 0x200);
        second.Visual.Words = {9};
        second.Visual.RecordListKey = kRecord;
        // Both keys name lamps that do load, so an empty reference afterwards comes from the check
        // of the light's kind and not from a missing object.
        second.Visual.FirstObjectKey = kPointLamp;
        second.Visual.SecondObjectKey = kAmbientLamp;
        w.AddFile(kSecond, WriteGao(second));
        // A multi-material, which has no flag of its own: its element's
        // sub-material has it.
        w.AddFile(kThird, WriteGao(Drawn(kGlassMulti, 0x0D2255FF)));
        // Without the flag: a stale bit from the file goes.
        w.AddFile(kFourth, WriteGao(Drawn(kStone, 0x0D2255FF | 0x10000)));
        // The bit 0x10000 is already set in the file, so finding it clear after the load shows
        // that the load removed it and did not just leave it unset.
        w.AddFile(kFifth, WriteGao(Drawn(kBrokenMulti, 0x0D2255FF | 0x10000)));
        Open(w);
        WOR_tdst_World* world = WOR_LoadWorld(kWorld, 1);
        EXPECT_NE(world, nullptr);
        return world;
    }
};

// Matches an object to its key through the file position the loader keeps for its address,
// compared with the position of the key in the bigfile. A key that matches none of the given
// objects gives null, which most callers here dereference without a check.
OBJ_tdst_GameObject* Find(const std::vector<OBJ_tdst_GameObject*>& objects, uint32_t key)
{
    for (OBJ_tdst_GameObject* o : objects)
        if (LOA_GetPositionOfAddress(host::Addr32(o)) == BIG_KeyToPos(key))
            return o;
    return nullptr;
}
} // namespace

// Checks the state the load leaves behind, object by object, and then runs the finishing step once
// more by hand for a visual whose object has gained a modifier.
TEST_F(VisualAfterLoad, LightsColoursAndTransparencyAreSettled)
{
    WOR_tdst_World* world = Load();
    ASSERT_NE(world, nullptr);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(world);
    OBJ_tdst_GameObject* first = Find(objects, kFirst);
    OBJ_tdst_GameObject* second = Find(objects, kSecond);
    ASSERT_TRUE(first && second);
    const VIS_tdst_Visual* a = OBJ_pst_GetVisual(first);
    const VIS_tdst_Visual* b = OBJ_pst_GetVisual(second);

    EXPECT_EQ(a->pst_AmbientSource.Get(), Find(objects, kAmbientLamp));
    EXPECT_EQ(a->pst_FogZone.Get(), Find(objects, kFogZone));
    EXPECT_EQ(b->pst_AmbientSource.Get(), nullptr) << "a point light gives no ambient colour";
    EXPECT_EQ(b->pst_FogZone.Get(), nullptr) << "an ambient light is no fog zone";

    ASSERT_NE(a->pul_InstanceColours.Get(), nullptr);
    // The first word is the count and the colours follow. The file has 1, 2, 3, 4, 5 for three
    // points, so 4 and 5 are dropped and the result is 3, 1, 2, 3.
    EXPECT_EQ(std::vector<uint32_t>(a->pul_InstanceColours.Get(), a->pul_InstanceColours.Get() + 4),
              (std::vector<uint32_t>{3, 1, 2, 3}));
    // With a single colour in the file the count is still that of the points, and the two points
    // without a colour get 0: 3, 9, 0, 0.
    EXPECT_EQ(std::vector<uint32_t>(b->pul_InstanceColours.Get(), b->pul_InstanceColours.Get() + 4),
              (std::vector<uint32_t>{3, 9, 0, 0}));

    // The mask 0x0D2255FF in the file has this bit clear, so it can only have been set during the
    // load, from the flag of the glass.
    EXPECT_NE(a->ul_DrawMask & 0x10000, 0u);
    // The same glass, but the bit 0x200 in this visual's mask keeps it from being treated as
    // transparent.
    EXPECT_EQ(b->ul_DrawMask & 0x10000, 0u);
    EXPECT_NE(OBJ_pst_GetVisual(Find(objects, kThird))->ul_DrawMask & 0x10000, 0u);
    EXPECT_EQ(OBJ_pst_GetVisual(Find(objects, kFourth))->ul_DrawMask & 0x10000, 0u);
    EXPECT_EQ(OBJ_pst_GetVisual(Find(objects, kFifth))->ul_DrawMask & 0x10000, 0u)
        << "a sub-material that failed to load collects nothing";
    for (const OBJ_tdst_GameObject* o : objects)
        EXPECT_EQ(OBJ_pst_GetVisual(o)->ul_DrawMask & 0x80000000u, 0u) << "no shadow modifier";
    const VIS_tdst_Visual* sparks = OBJ_pst_GetVisual(Find(objects, kSparks));
    ASSERT_EQ(GOBJ_ul_GetType(sparks->pst_Object), GOBJ_C_Type_ParticleGenerator);
    EXPECT_NE(PRT_GetInstance(sparks), nullptr);
    // The first object key still resolves to the lamp although the visual has a particle instance.
    EXPECT_EQ(sparks->pst_AmbientSource.Get(), Find(objects, kAmbientLamp));
    // An object with a shadow modifier marks its visual.
    OBJ_tdst_GameObject* lamp = Find(objects, kPointLamp);
    // The modifier arrives after the load has finished its visuals, so VIS_FinishAfterLoad has to
    // be called again for the mask to reflect it.
    MDF_AppendModifier(lamp, MDF_CreateModifier(lamp, 6, nullptr));
    VIS_FinishAfterLoad(lamp, OBJ_pst_GetVisual(lamp));
    EXPECT_NE(OBJ_pst_GetVisual(lamp)->ul_DrawMask & 0x80000000u, 0u);
    WOR_FreeWorld(world);
}

// Follows the use count of a record through loading, duplicating, removing and freeing the world.
// The count is the number of holders, and each VIS_GetSharedRecord needs its own release.
TEST_F(VisualAfterLoad, VisualsNamingOneRecordKeyShareItUntilTheLastGoes)
{
    WOR_tdst_World* world = Load();
    ASSERT_NE(world, nullptr);
    const std::vector<OBJ_tdst_GameObject*> objects = ObjectsOf(world);
    VIS_tdst_SharedRecord* record = OBJ_pst_GetVisual(Find(objects, kFirst))->pst_Shared;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(Find(objects, kSecond))->pst_Shared.Get(), record);
    EXPECT_EQ(record->ul_Key, kRecord);
    // One use each for the first and second objects, the two whose files name kRecord. The third
    // names no record and so has a null pointer.
    EXPECT_EQ(record->l_UseCount, 2);
    EXPECT_EQ(OBJ_pst_GetVisual(Find(objects, kThird))->pst_Shared.Get(), nullptr);

    // A duplicate takes a use of the same record instead of copying it, and removing the duplicate
    // gives that use back: 2, 3, 2.
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(world, Find(objects, kFirst), 0, 0, nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(copy)->pst_Shared.Get(), record);
    EXPECT_EQ(record->l_UseCount, 3);
    OBJ_GameObject_Remove(copy, 0);
    EXPECT_EQ(record->l_UseCount, 2);

    // Another key gets a record of its own; the last release frees it.
    VIS_tdst_SharedRecord* other = VIS_GetSharedRecord(kRecord + 1);
    EXPECT_NE(other, record);
    EXPECT_EQ(other->l_UseCount, 1);
    // Asking again returns the same record but also adds a use, which is why two releases follow.
    EXPECT_EQ(VIS_GetSharedRecord(kRecord + 1), other);
    VIS_ReleaseSharedRecord(other);
    VIS_ReleaseSharedRecord(other);
    WOR_FreeWorld(world);
    // The old pointer must not be used after the world is freed, so the record is asked for anew.
    // A use left behind by a visual would make the count higher than 1.
    VIS_tdst_SharedRecord* again = VIS_GetSharedRecord(kRecord);
    EXPECT_EQ(again->l_UseCount, 1) << "the world's users are gone";
    VIS_ReleaseSharedRecord(again);
}
