// Worlds of their own that list one object: it is prepared once, each world
// holds it, and it goes with the last of them.
#include "WorldTestSupport.h"

#include "BIGfat.h"
#include "COLstruct.h"
#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "ListFileWriter.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "WORfile.h"
#include "WORmerge.h"
#include "WORstruct.h"
#include "WorldFileWriter.h"

namespace
{
using namespace fix;

constexpr uint32_t kFirstWorld = 0x0B000610;
constexpr uint32_t kSecondWorld = 0x0B000611;
constexpr uint32_t kFirstList = 0x0B000612;
constexpr uint32_t kSecondList = 0x0B000613;
constexpr uint32_t kShared = 0x0B000620;
constexpr uint32_t kOwn = 0x0B000621;
constexpr uint32_t kMap = 0x0B000630;
constexpr uint32_t kCob = 0x0B000631;

// Every object built here names the same collision map, so all of them share its one cob; x only
// sets them apart in space.
std::vector<uint8_t> Collider(float x)
{
    GaoFile g;
    g.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdCollisionMap;
    g.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
    g.BoxMax = {1.0f, 1.0f, 1.0f};
    g.CollisionMapKey = kMap;
    return WriteGao(g);
}

std::vector<uint8_t> World(const char* name, uint32_t list)
{
    WowFile wow;
    wow.Name = name;
    wow.ObjectCapacity = 8;
    wow.ObjectListKey = list;
    return WriteWow(wow);
}

// Asks the loader by key and never touches the object, so it can be called after the object is
// freed.
bool StillLoaded(uint32_t key)
{
    return LOA_GetLoadedAddress(BIG_KeyToPos(key)) != LOA_C_NotLoaded;
}

// Gives the first cob of the object's collision map, or null when there is no map or it lists no
// cobs. The extended and collision records are read unchecked, so the object must have both.
const COL_tdst_Cob* CobOf(const OBJ_tdst_GameObject* o)
{
    const COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    return map && map->uc_NbCobs ? map->ppst_Cobs.Get()[0].Get() : nullptr;
}

class LoneWorlds : public LoaderTest
{
protected:
    // The files are chained by key: world to list, list to objects, object to map, map to cob.
    // Call it before loading either world.
    void OpenWorlds()
    {
        BigFileWriter w;
        w.AddFile(kFirstWorld, World("First", kFirstList));
        w.AddFile(kSecondWorld, World("Second", kSecondList));
        w.AddFile(kFirstList, WriteKeyList({kShared}));
        // kShared is in both lists and kOwn only in this one, so the second world adds one object
        // and one more user of the cob.
        w.AddFile(kSecondList, WriteKeyList({kShared, kOwn}));
        w.AddFile(kShared, Collider(0.0f));
        w.AddFile(kOwn, Collider(3.0f));
        ByteWriter map;
        WriteColMapOneKey(map, kCob);
        w.AddFile(kMap, map.TakeBuffer());
        ByteWriter cob;
        Cob sphere;
        sphere.Kind = 2;
        sphere.Shape = {0, 0, 0, 1};
        WriteCob(cob, sphere, DataForm::Direct);
        w.AddFile(kCob, cob.TakeBuffer());
        Open(w);
    }
};
} // namespace

TEST_F(LoneWorlds, AnObjectOfTwoIsPreparedOnceAndGoesWithTheLast)
{
    OpenWorlds();
    WOR_tdst_World* first = WOR_LoadWorld(kFirstWorld, 1);
    ASSERT_NE(first, nullptr);
    OBJ_tdst_GameObject* shared = ObjectsOf(first).at(0);
    // Read through this pointer only while a world still holds the object.
    const COL_tdst_Cob* cob = CobOf(shared);
    ASSERT_NE(cob, nullptr);
    EXPECT_EQ(cob->uw_UseCount, 1);

    WOR_tdst_World* second = WOR_LoadWorld(kSecondWorld, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Holds(second, shared));
    ASSERT_EQ(ObjectsOf(second).size(), 2u);
    // kShared took one use with the first world and kOwn takes the second; preparing kShared again
    // would make it 3.
    EXPECT_EQ(cob->uw_UseCount, 2) << "one for each object, none for the second world's look at the first";
    EXPECT_EQ(shared->l_WorldRefCount, 2);

    // Either world may close first; the object stays with the other.
    WOR_FreeWorld(first);
    EXPECT_TRUE(StillLoaded(kShared));
    EXPECT_EQ(shared->l_WorldRefCount, 1);
    // Still 2, because kShared and kOwn both live on in the second world.
    EXPECT_EQ(cob->uw_UseCount, 2);
    WOR_FreeWorld(second);
    // Checked by key, since shared and cob may point to released memory by now.
    for (uint32_t key : {kShared, kOwn, kMap, kCob})
        EXPECT_FALSE(StillLoaded(key)) << std::hex << key;
}
