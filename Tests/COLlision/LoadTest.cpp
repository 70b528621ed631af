// Reading collision data files: material tables, cobs, maps, zone
// descriptors and detection-zone sets, in both forms, and files that lie.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "BIGio.h"
#include "COLload.h"
#include "CollisionWriter.h"
#include "LOAcursor.h"

namespace
{
using fix::DataForm;

// Reads as out of a speed-mode stream while it lives.
struct StreamedRead
{
    StreamedRead()
    {
        BIG_gb_SpeedModeAllowed = 1;
        BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    }
    ~StreamedRead()
    {
        BIG_gb_SpeedModeAllowed = 0;
        BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    }
};

std::vector<uint8_t> Bytes(const fix::ByteWriter& w)
{
    return w.Buffer();
}

// Writes a cob and reads it back. The buffer dies on return while the cob is used afterwards, so
// nothing in the cob may point into the file bytes. For the stream form the caller must hold a
// StreamedRead during the call.
COL_tdst_Cob* ReadCob(const fix::Cob& cob, DataForm form, COL_tdst_Refs* refs = nullptr)
{
    fix::ByteWriter w;
    fix::WriteCob(w, cob, form);
    COL_tdst_Refs local;
    return COL_ReadCob(w.Buffer().data(), static_cast<uint32_t>(w.Size()), refs ? refs : &local);
}

// Two triangles sharing the edge 1-2, in one element.
fix::Cob Quad()
{
    fix::Cob c;
    c.Kind = 5;
    c.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    c.FaceNormals = {{0, 0, 1}, {0, 0, 1}};
    c.Elements = {{44, 3, {{0, 1, 2}, {1, 3, 2}}}};
    c.Neighbours = {{0xFFFF, 0xFFFF, 1}, {0xFFFF, 0, 0xFFFF}};
    return c;
}

COL_tdst_Cob* BoxCobWithTable(COL_tdst_GameMaterialTable* table, uint32_t materialId)
{
    fix::Cob c;
    c.Kind = 1;
    c.MaterialId = materialId;
    c.Shape = {1, 1, 1, -1, -1, -1};
    COL_tdst_Cob* cob = ReadCob(c, DataForm::Direct);
    // The table is attached by hand in place of resolving a key. The tests set its user count to 1
    // to match this one cob and afterwards free the cob alone.
    cob->pst_MaterialTable = table;
    return cob;
}

COL_tdst_GameMaterialTable* Table(uint32_t count)
{
    std::vector<fix::GameMaterial> materials;
    // The ids rise in steps of three, which keeps the table sorted and leaves gaps for lookups
    // that must fail. The flags hold the index, so a hit tells which entry was found.
    for (uint32_t i = 0; i < count; i++)
        materials.push_back({0x10000 + i * 3, i, 0.5f, 2.0f, static_cast<uint8_t>(i), 0, 0});
    fix::ByteWriter w;
    fix::WriteGameMaterialTable(w, materials);
    return COL_ReadGameMaterialTable(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
}
} // namespace

TEST(LoadTest, MaterialLookupScansTenAndHalvesEleven)
{
    // 10 and 11 lie on either side of the change of method that the test's name speaks of, and 1
    // is the smallest table. The answers must be the same whichever method runs.
    for (uint32_t count : {1u, 10u, 11u, 12u, 37u})
    {
        COL_tdst_GameMaterialTable* table = Table(count);
        ASSERT_NE(table, nullptr);
        table->ul_UserCount = 1;
        COL_tdst_Cob* cob = BoxCobWithTable(table, 0);
        for (uint32_t i = 0; i < count; i++)
        {
            COL_pst_GetPrimitive(cob)->ul_MaterialId = 0x10000 + i * 3;
            COL_tdst_GameMaterial* m = COL_GetGameMaterial(cob, nullptr);
            ASSERT_NE(m, nullptr) << count << " " << i;
            EXPECT_EQ(m->ul_Flags, i);
            EXPECT_EQ(m->uw_Id, static_cast<uint16_t>(i * 3)); // the low 16 bits of the id
        }
        // These ids lie below the first entry, between the first two, one step past the last and
        // at the top of the range. With 37 entries the last id is 0x1006C, so the third one is
        // 0x1006F.
        for (uint32_t missing : {0u, 0x10001u, 0x10000u + count * 3, 0xFFFFFFFFu})
        {
            COL_pst_GetPrimitive(cob)->ul_MaterialId = missing;
            EXPECT_EQ(COL_GetGameMaterial(cob, nullptr), nullptr) << count << " " << missing;
        }
        COL_FreeCob(cob);
    }
}

TEST(LoadTest, MeshCobsTakeTheirElementsMaterial)
{
    COL_tdst_GameMaterialTable* table = Table(3);
    table->ul_UserCount = 1;
    COL_tdst_Cob* cob = ReadCob(Quad(), DataForm::Direct);
    ASSERT_NE(cob, nullptr);
    cob->pst_MaterialTable = table;
    COL_tdst_MeshElement* element = COL_pst_GetMesh(cob)->pst_Elements;
    element->ul_MaterialId = 0x10003;
    // A mesh cob has no material id of its own to fall back on, so without an element the lookup
    // gives null even though a table is attached. With the element, 0x10003 is the second entry,
    // whose flags are 1.
    EXPECT_EQ(COL_GetGameMaterial(cob, nullptr), nullptr);
    ASSERT_NE(COL_GetGameMaterial(cob, element), nullptr);
    EXPECT_EQ(COL_GetGameMaterial(cob, element)->ul_Flags, 1u);
    COL_FreeCob(cob);
}

TEST(LoadTest, PrimitiveCobsKeepTheirShapeAsStored)
{
    fix::Cob box;
    box.MaterialTableKey = 0x1234;
    box.Flags = 0x15; // bit 0x01 is recomputed
    box.MaterialId = 9;
    box.Shape = {1, 2, 3, -1, -2, -3};
    COL_tdst_Refs refs;
    COL_tdst_Cob* cob = ReadCob(box, DataForm::Direct, &refs);
    ASSERT_NE(cob, nullptr);
    EXPECT_EQ(cob->uc_Flags, 0x15);
    // The reader does not fetch the table; it queues the key in refs, to be resolved later.
    ASSERT_EQ(refs.ul_Count, 1u);
    EXPECT_EQ(refs.ast_Refs[0].ul_Key, 0x1234u);
    // The six words are stored with the maximum corner first, so the third word is st_Max.z and
    // the fourth is st_Min.x.
    const auto* shape = reinterpret_cast<const COL_tdst_Box*>(COL_pst_GetPrimitive(cob)->p_Shape.Get());
    EXPECT_EQ(shape->st_Max.z, 3.0f);
    EXPECT_EQ(shape->st_Min.x, -1.0f);
    EXPECT_EQ(COL_pst_GetPrimitive(cob)->ul_MaterialId, 9u);
    COL_FreeCob(cob);

    // Kind 2 has four shape words and kind 3 has five. Neither cob names a material table, so no
    // reference is queued and the material bit stays clear.
    for (const auto& [kind, words] :
         std::vector<std::pair<uint8_t, std::vector<float>>>{{2, {1, 2, 3, 0.5f}}, {3, {1, 2, 3, 0.5f, 4}}})
    {
        fix::Cob c;
        c.Kind = kind;
        c.Shape = words;
        COL_tdst_Refs none;
        cob = ReadCob(c, DataForm::Direct, &none);
        ASSERT_NE(cob, nullptr);
        EXPECT_EQ(none.ul_Count, 0u);
        EXPECT_EQ(cob->uc_Flags & COL_C_Cob_HasMaterials, 0);
        EXPECT_EQ(std::memcmp(COL_pst_GetPrimitive(cob)->p_Shape.Get(), words.data(), words.size() * 4), 0);
        COL_FreeCob(cob);
    }
}

TEST(LoadTest, CobOfKindFourIsNone)
{
    // Kind 4 gives null rather than an empty cob, so callers must be ready for a kind that yields
    // nothing.
    fix::Cob c;
    c.Kind = 4;
    EXPECT_EQ(ReadCob(c, DataForm::Direct), nullptr);
}

TEST(LoadTest, MeshNeighboursAndPartitionInBothForms)
{
    fix::Cob c = Quad();
    c.Flags = COL_C_Cob_Partition;
    c.Partition = {{{0, 0, 0}, {1, 1, 0}, {{0, {0, 1}}}}};

    // Read by key without the marker: no neighbours, no partition.
    COL_tdst_Cob* cob = ReadCob(c, DataForm::Direct);
    // The partition flag alone does not bring a partition in. Without the neighbour part in the
    // file the mesh is still valid, and its neighbour slots read as having none.
    ASSERT_NE(cob, nullptr);
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    EXPECT_EQ(mesh->pst_Partition.Get(), nullptr);
    EXPECT_EQ(mesh->pst_Elements->pst_Triangles.Get()[0].auw_Neighbour[2], COL_C_NoNeighbour);
    EXPECT_EQ(mesh->pst_Elements->uw_Word, 44);
    COL_FreeCob(cob);

    c.WithNeighbours = true;
    for (DataForm form : {DataForm::Direct, DataForm::Stream})
    {
        // The streaming mode must cover the read and nothing else. It is ended by hand before the
        // first ASSERT, because an ASSERT that leaves the test early would otherwise keep the
        // global mode on; deleting the null pointer of the direct form does nothing.
        StreamedRead* streamed = form == DataForm::Stream ? new StreamedRead : nullptr;
        cob = ReadCob(c, form);
        delete streamed;
        ASSERT_NE(cob, nullptr);
        mesh = COL_pst_GetMesh(cob);
        EXPECT_EQ(mesh->ul_NbPoints, 4u);
        EXPECT_EQ(mesh->ul_NbFaceNormals, 2u);
        EXPECT_EQ(mesh->pst_Elements->pst_Triangles.Get()[0].auw_Neighbour[2], 1);
        EXPECT_EQ(mesh->pst_Elements->pst_Triangles.Get()[1].auw_Neighbour[1], 0);
        ASSERT_NE(mesh->pst_Partition.Get(), nullptr);
        const COL_tdst_PartitionBox& box = mesh->pst_Partition->pst_Boxes.Get()[0];
        EXPECT_EQ(box.st_Max.x, 1.0f); // stored maximum first, held minimum first
        EXPECT_EQ(box.st_Min.x, 0.0f);
        EXPECT_EQ(box.pst_Lists->uw_NbTriangles, 2);
        COL_FreeCob(cob);
    }
}

TEST(LoadTest, ColMapInBothForms)
{
    fix::ByteWriter one;
    fix::WriteColMapOneKey(one, 0xFFFFFFFF);
    COL_tdst_Refs refs;
    // Four bytes are the whole file: a lone key stands for a map of one cob with all its mask bits
    // set.
    COL_tdst_ColMap* map = COL_ReadColMap(one.Buffer().data(), 4, &refs);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->uc_NbCobs, 1);
    EXPECT_EQ(map->uc_ActiveMask, 255);
    EXPECT_EQ(refs.ul_Count, 1u); // queued whatever its value
    COL_FreeLoadedColMap(map);

    fix::ByteWriter full;
    fix::WriteColMap(full, {0x10, 0xFFFFFFFF, 0x30}, 5, 7, 9);
    COL_tdst_Refs refs2;
    map = COL_ReadColMap(full.Buffer().data(), static_cast<uint32_t>(full.Size()), &refs2);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->uc_NbCobs, 3);
    EXPECT_EQ(map->uc_ActiveMask, 5);
    EXPECT_EQ(map->uc_Byte3, 9);
    // Three cobs but two references: in the full form a key of 0xFFFFFFFF is skipped, unlike in
    // the one-key form above.
    ASSERT_EQ(refs2.ul_Count, 2u);
    EXPECT_EQ(refs2.ast_Refs[1].ul_Key, 0x30u);
    // The skipped key still takes up its place, so the second reference fills slot 2 and not slot
    // 1. Packing the slots would shift cobs against the bits of the active mask.
    EXPECT_EQ(refs2.ast_Refs[1].pul_Slot, LOA_SlotOf(&map->ppst_Cobs.Get()[2]));
    COL_FreeLoadedColMap(map);
}

TEST(LoadTest, ZoneDescriptorInBothForms)
{
    fix::ZoneSet d;
    d.Byte1 = 3;
    d.IdTable.fill(0xFF);
    d.IdTable[2] = 1;
    // A box with six shape words, a sphere with four, and a kind 9 without any. The odd one must
    // still count as a zone and keep its place, with a null shape.
    d.Zones = {{0x05, 1, 0, 7, "box", {1, 1, 1, 0, 0, 0}},
               {0x01, 2, 0, 8, "ball", {0, 0, 1, 0.5f}},
               {0x00, 9, 0, 0, "odd", {}}};
    for (DataForm form : {DataForm::Direct, DataForm::Stream})
    {
        fix::ByteWriter w;
        fix::WriteZoneSet(w, d, form);
        StreamedRead* streamed = form == DataForm::Stream ? new StreamedRead : nullptr;
        COL_tdst_ZoneSet* zs = COL_ReadZoneSet(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
        delete streamed;
        ASSERT_NE(zs, nullptr);
        EXPECT_EQ(zs->uc_NbZones, 3);
        EXPECT_EQ(zs->uc_Byte1, 3);
        EXPECT_EQ(zs->puc_IdTable.Get()[2], 1);
        EXPECT_EQ(zs->pst_Zones.Get()[1].uc_Value, 8);
        EXPECT_EQ(reinterpret_cast<const COL_tdst_Sphere*>(zs->pst_Zones.Get()[1].p_Shape.Get())->f_Radius, 0.5f);
        EXPECT_EQ(zs->pst_Zones.Get()[2].p_Shape.Get(), nullptr);
        COL_FreeLoadedZoneSet(zs);
    }
}

TEST(LoadTest, DetectionZoneSetForms)
{
    fix::DetectionZoneSet s;
    s.DescriptorKey = 0x77;
    // The totals have to agree: two zones are one shared plus one own. The last part of this test
    // breaks this sum.
    s.NbZones = 2;
    s.NbShared = 1;
    s.Priority = 4;
    s.Slots = {0, 0};
    s.OwnZones = {{0x01, 2, 0, 6, "mine", {0, 0, 2, 1.5f}}};
    s.OwnMask = 0x2;
    s.MaterialMask = 0x30;
    s.Byte2 = 0xAB;

    fix::ByteWriter streamedFile;
    // The own zone makes up 24 of the bytes expected below: 4 for its fields, 4 for the name
    // length and 16 for the four sphere floats. The letters of the name are not among them.
    fix::WriteDetectionZoneSet(streamedFile, s, DataForm::Stream);
    // An own sphere zone in a stream: 4 bytes, its name length and its shape.
    EXPECT_EQ(streamedFile.Size(), 8u + 2u + 24u + 10u);
    for (DataForm form : {DataForm::Direct, DataForm::Stream})
    {
        fix::ByteWriter w;
        fix::WriteDetectionZoneSet(w, s, form);
        StreamedRead* streamed = form == DataForm::Stream ? new StreamedRead : nullptr;
        COL_tdst_Refs refs;
        COL_tdst_DetectionZoneSet* set =
            COL_ReadDetectionZoneSet(w.Buffer().data(), static_cast<uint32_t>(w.Size()), &refs);
        delete streamed;
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->l_Loaded, 1);
        EXPECT_EQ(set->uc_Priority, 4);
        EXPECT_EQ(set->uw_OwnMask, 0x2);
        EXPECT_EQ(set->uw_MaterialMask, 0x30);
        EXPECT_EQ(set->uc_Byte2, 0xAB);
        EXPECT_EQ(reinterpret_cast<const COL_tdst_Sphere*>(set->pst_OwnZones->p_Shape.Get())->f_Radius, 1.5f);
        // The single reference is the descriptor key; the own zone comes with its shape in the
        // file and needs none.
        ASSERT_EQ(refs.ul_Count, 1u);
        EXPECT_EQ(refs.ast_Refs[0].ul_Key, 0x77u);
        COL_FreeLoadedDetectionZoneSet(set);
    }

    fix::ByteWriter shortForm;
    fix::WriteDetectionZoneSetShort(shortForm, 0x77);
    COL_tdst_Refs refs;
    // A file of four bytes holds just the descriptor key. The set starts with no zones, all 16
    // active bits on and l_Loaded at 0, where the full form gives 1.
    COL_tdst_DetectionZoneSet* set = COL_ReadDetectionZoneSet(shortForm.Buffer().data(), 4, &refs);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->uc_NbZones, 0);
    EXPECT_EQ(set->uw_ActiveMask, 0xFFFF);
    EXPECT_EQ(set->l_Loaded, 0);
    COL_FreeLoadedDetectionZoneSet(set);

    // Now two zones face zero shared plus one own. The set is still returned, but all three counts
    // are zeroed, so a caller cannot take a set that is not null as proof that it has zones.
    s.NbShared = 0; // counts that do not add up keep no zones
    fix::ByteWriter odd;
    fix::WriteDetectionZoneSet(odd, s, DataForm::Direct);
    set = COL_ReadDetectionZoneSet(odd.Buffer().data(), static_cast<uint32_t>(odd.Size()), &refs);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->uc_NbZones + set->uc_NbShared + set->uc_NbOwn, 0);
    COL_FreeLoadedDetectionZoneSet(set);
}

// Pins the writer to literal bytes. The other tests read what the writer produced, so a mistake
// made alike in writer and reader would cancel out there and go unseen.
TEST(LoadTest, WriterBytesOfASphereCob)
{
    fix::Cob c;
    c.Kind = 2;
    c.MaterialId = 7;
    c.Shape = {1.0f, 0.0f, 0.0f, 2.0f};
    fix::ByteWriter w;
    fix::WriteCob(w, c, DataForm::Direct);
    // Little-endian floats: 1.0 is 0x3F800000 and appears as 0, 0, 0x80, 0x3F, while 2.0 is
    // 0x40000000 and ends in 0x40. The file comes to 4 + 2 + 4 + 16 + 4 = 30 bytes.
    const std::vector<uint8_t> expected = {
        0xFF, 0xFF, 0xFF, 0xFF,                            // no material table
        2,    0,                                           // kind, flags
        7,    0,    0,    0,                               // material id
        0,    0,    0x80, 0x3F,                            // centre 1, 0, 0
        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0x40, // radius 2
        0,    0,    0,    0,                               // no line events
    };
    EXPECT_EQ(Bytes(w), expected);
}

TEST(LoadTest, FilesThatLieAreRejectedAtEveryCut)
{
    fix::Cob c = Quad();
    c.WithNeighbours = true;
    c.Flags = COL_C_Cob_Partition;
    c.Partition = {{{0, 0, 0}, {1, 1, 0}, {{0, {0, 1}}}}};
    fix::ByteWriter w;
    fix::WriteCob(w, c, DataForm::Direct);
    const std::vector<uint8_t> whole = w.Buffer();
    // The last 4 bytes are the line-event block, which the cob needs whole.
    for (size_t cut = 0; cut + 4 < whole.size(); cut++)
    {
        // Each prefix gets a vector of exactly its own length, so a read past the cut also leaves
        // the vector and a memory checker can catch it. At cut 0 the vector is empty and its data
        // pointer may be null.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        COL_tdst_Refs refs;
        COL_tdst_Cob* cob = COL_ReadCob(part.data(), static_cast<uint32_t>(cut), &refs);
        // Cut right before the marker, the mesh reads as one without neighbours.
        if (cob)
        {
            // Whatever cut still yields a cob, it must not hold a partition that was read in part.
            EXPECT_EQ(COL_pst_GetMesh(cob)->pst_Partition.Get(), nullptr) << cut;
            COL_FreeCob(cob);
        }
    }

    struct Lie
    {
        const char* name;
        void (*change)(fix::Cob&);
    };
    // Each entry breaks one rule and goes just past the limit: point 4 of points 0 to 3, neighbour
    // 2 and partition triangle 2 where two triangles exist, element 1 where there is one, and one
    // normal for two triangles.
    const Lie lies[] = {
        {"point index", [](fix::Cob& m) { m.Elements[0].Triangles[1][1] = 4; }},
        {"neighbour", [](fix::Cob& m) { m.Neighbours[0][0] = 2; }},
        {"normal count", [](fix::Cob& m) { m.FaceNormals.pop_back(); }},
        {"partition element", [](fix::Cob& m) { m.Partition[0].Lists[0].Element = 1; }},
        {"partition triangle", [](fix::Cob& m) { m.Partition[0].Lists[0].Triangles[1] = 2; }},
    };
    for (const Lie& lie : lies)
    {
        // A fresh copy for each lie keeps the damage from piling up, so a refusal can be put down
        // to the one named change.
        fix::Cob bad = c;
        lie.change(bad);
        EXPECT_EQ(ReadCob(bad, DataForm::Direct), nullptr) << lie.name;
    }

    fix::ByteWriter nine;
    // Nine cobs are too many for a map. The refusal must come before any key is queued, since a
    // queued reference would point at a slot of a map that does not exist.
    fix::WriteColMap(nine, std::vector<uint32_t>(9, 0x10));
    COL_tdst_Refs refs;
    EXPECT_EQ(COL_ReadColMap(nine.Buffer().data(), static_cast<uint32_t>(nine.Size()), &refs), nullptr);
    EXPECT_EQ(refs.ul_Count, 0u);

    fix::ZoneSet d;
    // The zone itself is well formed, so the changed byte below is the one reason for the reader
    // to refuse the file.
    d.Zones = {{0x01, 2, 0, 8, "ball", {0, 0, 1, 0.5f}}};
    fix::ByteWriter zw;
    fix::WriteZoneSet(zw, d, DataForm::Direct);
    std::vector<uint8_t> zoneFile = zw.Buffer();
    zoneFile[24] = 0xFF; // a name length far past the end
    EXPECT_EQ(COL_ReadZoneSet(zoneFile.data(), static_cast<uint32_t>(zoneFile.size())), nullptr);
}
