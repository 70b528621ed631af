// The collision loader callbacks through the resource loader: a map's cobs
// and their material table are resolved by key from a data bigfile.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AIcompiled.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "COLload.h"
#include "CollisionWriter.h"
#include "LOAcursor.h"

namespace
{
// Packs a collision map, two cobs and a material table into a bigfile on disk, then loads them
// back through the resource loader. File turns each writer function into the bytes of one entry,
// and keys tie the entries together: map 0x100 names the cobs, and cob 0x200 names table 0x300.
// LOA_MakeFileRef asks for the map alone, and LOA_Resolve has to run before any pointer is read.
std::vector<uint8_t> File(void (*write)(fix::ByteWriter&))
{
    fix::ByteWriter w;
    write(w);
    return w.TakeBuffer();
}
} // namespace

TEST(LoaderTest, MapCobsAndMaterialsResolveByKey)
{
    fix::BigFileWriter big;
    big.AddFile(0x100, File([](fix::ByteWriter& w) { fix::WriteColMap(w, {0x200, 0xFFFFFFFF, 0x201}); }));
    big.AddFile(0x200, File(
                           [](fix::ByteWriter& w)
                           {
                               fix::Cob c;
                               c.Kind = 2;
                               c.MaterialTableKey = 0x300;
                               c.MaterialId = 5;
                               c.Shape = {0, 0, 0, 1};
                               fix::WriteCob(w, c, fix::DataForm::Direct);
                           }));
    big.AddFile(0x201, File(
                           [](fix::ByteWriter& w)
                           {
                               fix::Cob c;
                               c.Kind = 4; // a kind no cob has
                               fix::WriteCob(w, c, fix::DataForm::Direct);
                           }));
    big.AddFile(0x300, File([](fix::ByteWriter& w) { fix::WriteGameMaterialTable(w, {{5, 0x42, 1, 2, 3, 4, 0}}); }));

    // The process id in the path keeps test runs going on at the same time out of each other's
    // files.
    const std::string dir = "/tmp/varek-coltest-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    big.WriteTo(dir + "/Varek.BF");
    BIG_CreateDiskCache();
    AI_gul_CompiledScriptsEnable = 0;
    LOA_Init();
    BIG_Open(("C:" + dir + "/Varek.BF").c_str());

    Ptr32<COL_tdst_ColMap> map;
    LOA_MakeFileRef(0x100, LOA_SlotOf(&map), COL_LoadColMap, 17);
    LOA_Resolve();
    ASSERT_NE(map.Get(), nullptr);
    ASSERT_EQ(map->uc_NbCobs, 3);
    COL_tdst_Cob* sphere = map->ppst_Cobs.Get()[0];
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(map->ppst_Cobs.Get()[1].Get(), nullptr); // the empty slot
    EXPECT_EQ(map->ppst_Cobs.Get()[2].Get(), nullptr); // the cob of kind 4
    ASSERT_NE(sphere->pst_MaterialTable.Get(), nullptr);
    EXPECT_EQ(sphere->uc_Flags & COL_C_Cob_HasMaterials, COL_C_Cob_HasMaterials);
    // The sphere's MaterialId 5 picks the table's row 5, whose flags are the 0x42 written above.
    const COL_tdst_GameMaterial* m = COL_GetGameMaterial(sphere, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ul_Flags, 0x42u);

    // COL_ColMap_Init, which counts a table's users in PrepareTest, does not run here, so the test
    // sets the count before it frees the cob.
    sphere->pst_MaterialTable->ul_UserCount = 1;
    COL_FreeCob(sphere);
    COL_FreeLoadedColMap(map);
    LOA_Close();
    BIG_Close();
    // The flag is a global that this test cleared before loading; it is set again for tests that
    // run later in the process.
    AI_gul_CompiledScriptsEnable = 1;
    std::filesystem::remove_all(dir);
}
