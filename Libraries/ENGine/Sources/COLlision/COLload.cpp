// Collision data files. Every count, index and length read from a file is
// checked against what the file holds before it is used.
#include "COLload.h"

#include <cstring>

#include "BIGread.h"
#include "COLlineevt.h"
#include "LOAcursor.h"
#include "LOAread.h"
#include "OBJgameobject.h"
#include "PCLog.h"
#include "base/memory/Allocator.h"

namespace
{
// Each LOA_Cursor_Skip below gets this flag; the bytes it covers, zone names among them, are
// stored in no record.
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;
constexpr uint32_t kNeighbourMarker = 0xFFFEDCBA;

void* AllocZero(uint64_t size)
{
    // A size of zero gives a null pointer rather than an empty block, so arrays made here may be
    // null and are only to be reached through their counts.
    if (size == 0)
        return nullptr;
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(size));
    std::memset(p, 0, static_cast<size_t>(size));
    return p;
}
// No constructor runs, so T must be valid as all zero bytes. The readers lean on this when they
// free a half-read record, whose unread pointers are still null.
template <class T> T* NewZeroed(uint64_t count = 1)
{
    return static_cast<T*>(AllocZero(count * sizeof(T)));
}

// Gives the field itself as the 32-bit slot kept in COL_tdst_Refs, so the record that holds the
// field has to stay in place until the loader is done with the key.
template <class T> uint32_t* Slot(Ptr32<T>* field)
{
    return LOA_SlotOf(field);
}

// The key comes from the loader's current file and not from the caller, so a reader has to log
// while that file is still being loaded.
void Rejected(const char* reader, const char* what)
{
    PCLog_Printf("[Error] %s() - File 0x%08X %s\n", reader, LOA_GetCurrentKey(), what);
}

// A shape of the kind read from the file; null for a kind without shape.
Ptr32<uint8_t> ReadShape(LOA_tdst_Cursor* c, uint8_t kind)
{
    const uint32_t size = COL_ShapeSize(kind);
    // A null result has two meanings, a kind without a shape or too few bytes left; the callers
    // look at b_Short of the cursor afterwards to turn down a short file.
    if (size == 0 || !LOA_Cursor_Has(c, size))
        return nullptr;
    auto* shape = static_cast<float*>(AllocZero(size));
    for (uint32_t i = 0; i < size / 4; i++)
        shape[i] = LOA_Cursor_Float(c);
    return reinterpret_cast<uint8_t*>(shape);
}

// Goes through the full count even if reading stopped early: the array was zeroed, so zones that
// were not reached have a null shape.
void FreeZones(COL_tdst_DetectionZone* zones, uint32_t count)
{
    for (uint32_t i = 0; zones && i < count; i++)
        nok::Free(zones[i].p_Shape.Get());
    nok::Free(zones);
}

// A zone record; own zones of a set carry an editor byte before the name length.
void ReadZone(LOA_tdst_Cursor* c, COL_tdst_DetectionZone* zone, bool ownZone)
{
    zone->uc_Flags = LOA_Cursor_Char(c);
    zone->uc_Kind = LOA_Cursor_Char(c);
    zone->uc_Byte2 = LOA_Cursor_Char(c);
    zone->uc_Value = LOA_Cursor_Char(c);
    if (ownZone)
        LOA_Cursor_Skip(c, 1, E);
    // The name is not kept. Its length is read so that the skip knows how far to go, and one more
    // byte after the name is skipped before the shape starts.
    const uint32_t nameLength = LOA_Cursor_Long(c);
    LOA_Cursor_Skip(c, nameLength, E);
    LOA_Cursor_Skip(c, 1, E);
    zone->p_Shape = ReadShape(c, zone->uc_Kind);
}

// Fills the mesh in file order: points, face normals, elements with their triangles, then
// neighbours and partition if present. The mesh is hung on the cob before the first read, so on
// false the caller can free whatever was built through the cob. error is replaced only where a
// more exact text than the caller's default applies.
bool ReadMesh(LOA_tdst_Cursor* c, COL_tdst_Cob* cob, const char** error)
{
    auto* mesh = NewZeroed<COL_tdst_TriangleMesh>();
    cob->p_KindData = reinterpret_cast<uint8_t*>(mesh);

    mesh->ul_NbPoints = LOA_Cursor_Long(c);
    // The product is taken in 64 bits: 0x15555556 points of 12 bytes make 0x100000008, which would
    // wrap to 8 in 32 bits and let the huge count pass. The same goes for the counts below.
    if (!LOA_Cursor_Has(c, uint64_t{mesh->ul_NbPoints} * 12))
        return false;
    mesh->pst_Points = NewZeroed<MATH_tdst_Vector>(mesh->ul_NbPoints);
    for (uint32_t i = 0; i < mesh->ul_NbPoints; i++)
        LOA_Cursor_Vector(c, &mesh->pst_Points.Get()[i]);

    const uint32_t nbNormals = LOA_Cursor_Long(c);
    if (!LOA_Cursor_Has(c, uint64_t{nbNormals} * 12))
        return false;
    mesh->ul_NbFaceNormals = nbNormals;
    mesh->pst_FaceNormals = NewZeroed<MATH_tdst_Vector>(nbNormals);
    for (uint32_t i = 0; i < nbNormals; i++)
        LOA_Cursor_Vector(c, &mesh->pst_FaceNormals.Get()[i]);

    const uint32_t nbElements = LOA_Cursor_Long(c);
    // Eight bytes are the fixed part of an element, two shorts and a long; its triangles vary in
    // number and are checked element by element.
    if (!LOA_Cursor_Has(c, uint64_t{nbElements} * 8))
        return false;
    // The count covers all elements before they are read; those a rejected file does not get to
    // stay zeroed, with null triangle arrays.
    mesh->ul_NbElements = nbElements;
    mesh->pst_Elements = NewZeroed<COL_tdst_MeshElement>(nbElements);
    uint64_t nbTriangles = 0;
    for (uint32_t e = 0; e < nbElements; e++)
    {
        COL_tdst_MeshElement& element = mesh->pst_Elements.Get()[e];
        element.uw_NbTriangles = LOA_Cursor_Short(c);
        element.uw_Word = LOA_Cursor_Short(c);
        element.ul_MaterialId = LOA_Cursor_Long(c);
        if (!LOA_Cursor_Has(c, uint64_t{element.uw_NbTriangles} * 6))
            return false;
        element.pst_Triangles = NewZeroed<COL_tdst_MeshTriangle>(element.uw_NbTriangles);
        for (uint32_t t = 0; t < element.uw_NbTriangles; t++)
        {
            COL_tdst_MeshTriangle& triangle = element.pst_Triangles.Get()[t];
            for (uint16_t& index : triangle.auw_Index)
            {
                index = LOA_Cursor_Short(c);
                // COL_Mesh_GetTriangleVertices indexes the points with no check of its own, so a
                // bad index has to be stopped here.
                if (index >= mesh->ul_NbPoints)
                {
                    *error = "names a point the mesh does not have";
                    return false;
                }
            }
            // Every edge starts as 0xFFFF, which remains if the file carries no neighbours.
            std::memset(triangle.auw_Neighbour, 0xFF, sizeof triangle.auw_Neighbour);
        }
        // The running total also numbers triangles across the mesh: with elements of 2 and 3
        // triangles, the second triangle of the second element has global index 3, and 5 normals
        // are required.
        nbTriangles += element.uw_NbTriangles;
    }
    // The face normals are reached by global triangle index.
    if (nbTriangles != nbNormals)
    {
        *error = "has not one face normal per triangle";
        return false;
    }

    // In a streamed read the neighbours are taken to be there without a marker; otherwise the
    // marker decides.
    bool neighbours = true;
    if (!LOA_IsStreamedRead())
    {
        // Without the marker nothing is consumed: the line events follow.
        uint32_t marker = 0;
        // memcpy reads the four bytes without asking for alignment, and the cursor moves only once
        // the marker has matched.
        if (LOA_Cursor_Left(c) >= 4)
            std::memcpy(&marker, c->pc_Cur, 4);
        neighbours = LOA_Cursor_Left(c) >= 4 && LOA_ToHostLong(marker) == kNeighbourMarker;
        if (neighbours)
            c->pc_Cur += 4;
    }
    // This leaves before the partition too, since that part follows the neighbours in the file.
    if (!neighbours)
        return true;
    // Six bytes per triangle, one short for each of its three edges.
    if (!LOA_Cursor_Has(c, nbTriangles * 6))
        return false;
    for (uint32_t e = 0; e < nbElements; e++)
    {
        const COL_tdst_MeshElement& element = mesh->pst_Elements.Get()[e];
        for (uint32_t t = 0; t < element.uw_NbTriangles; t++)
            for (uint16_t& n : element.pst_Triangles.Get()[t].auw_Neighbour)
            {
                n = LOA_Cursor_Short(c);
                // Neighbours are global triangle numbers, so the limit is the total of the mesh
                // and not that of the element.
                if (n != COL_C_NoNeighbour && n >= nbTriangles)
                {
                    *error = "names a neighbour triangle the mesh does not have";
                    return false;
                }
            }
    }
    if (!(cob->uc_Flags & COL_C_Cob_Partition))
        return true;

    const int32_t nbBoxes = static_cast<int32_t>(LOA_Cursor_Long(c));
    // 28 bytes are the fixed part of a box: a list count and two vectors of 12. A negative count
    // is refused first, as the cast to 64 bits would turn it into a huge value.
    if (nbBoxes < 0 || !LOA_Cursor_Has(c, uint64_t(nbBoxes) * 28))
    {
        *error = "holds a partition beyond its end";
        return false;
    }
    auto* partition = NewZeroed<COL_tdst_MeshPartition>();
    mesh->pst_Partition = partition;
    partition->pst_Boxes = NewZeroed<COL_tdst_PartitionBox>(nbBoxes);
    partition->l_Capacity = nbBoxes;
    for (int32_t b = 0; b < nbBoxes; b++)
    {
        COL_tdst_PartitionBox& box = partition->pst_Boxes.Get()[b];
        // The counts of boxes and lists grow with the reading, so after an early exit they cover
        // just the entries reached, the partly read one included, when the partition is freed.
        partition->l_NbBoxes = b + 1;
        const int32_t nbLists = static_cast<int32_t>(LOA_Cursor_Long(c));
        LOA_Cursor_Vector(c, &box.st_Max);
        LOA_Cursor_Vector(c, &box.st_Min);
        if (nbLists < 0 || !LOA_Cursor_Has(c, uint64_t(nbLists) * 4))
        {
            *error = "holds a partition beyond its end";
            return false;
        }
        box.pst_Lists = NewZeroed<COL_tdst_PartitionList>(nbLists);
        for (int32_t l = 0; l < nbLists; l++)
        {
            COL_tdst_PartitionList& list = box.pst_Lists.Get()[l];
            box.l_NbLists = l + 1;
            list.uw_Element = LOA_Cursor_Short(c);
            list.uw_NbTriangles = LOA_Cursor_Short(c);
            if (list.uw_Element >= nbElements || !LOA_Cursor_Has(c, uint64_t{list.uw_NbTriangles} * 2))
            {
                *error = "holds a partition list beyond the mesh";
                return false;
            }
            // Partition lists number triangles within their element, unlike the neighbours; with 4
            // triangles in the element, 0 to 3 are accepted.
            const uint16_t inElement = mesh->pst_Elements.Get()[list.uw_Element].uw_NbTriangles;
            list.puw_Triangles = NewZeroed<uint16_t>(list.uw_NbTriangles);
            for (uint32_t k = 0; k < list.uw_NbTriangles; k++)
            {
                list.puw_Triangles.Get()[k] = LOA_Cursor_Short(c);
                if (list.puw_Triangles.Get()[k] >= inElement)
                {
                    *error = "holds a partition list beyond the mesh";
                    return false;
                }
            }
        }
    }
    return true;
}

void FreeLoadedCob(COL_tdst_Cob* cob)
{
    // The material table is not loaded yet: only its key was met.
    cob->pst_MaterialTable = nullptr;
    COL_FreeCob(cob);
}
} // namespace

// Keys beyond COL_C_MaxCobs are dropped without notice. The readers stay within it: a map with
// more cobs is refused, and the other kinds add at most one key.
void COL_tdst_Refs::Add(uint32_t key, uint32_t* slot, LOA_tdpfnul_CallbackLoad callback, uint32_t flags)
{
    if (ul_Count < COL_C_MaxCobs)
        ast_Refs[ul_Count++] = {key, slot, callback, flags};
}

// Hands the keys over in the order they were added. The slots point into the record just read, so
// from here on it must not move or be freed before the loader is done with them.
void COL_tdst_Refs::Submit() const
{
    for (uint32_t i = 0; i < ul_Count; i++)
        LOA_MakeFileRef(ast_Refs[i].ul_Key, ast_Refs[i].pul_Slot, ast_Refs[i].pfn_Callback, ast_Refs[i].ul_Flags);
}

COL_tdst_GameMaterialTable* COL_ReadGameMaterialTable(const void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    const uint32_t count = LOA_Cursor_Long(&c);
    // Each material takes 20 bytes, split over two runs: all ids of 4 bytes first, then all
    // records of 16. Two materials need 40 bytes after the count, 8 for the ids and 32 for the
    // records.
    if (!LOA_Cursor_Has(&c, uint64_t{count} * 20))
    {
        Rejected("COL_LoadGameMaterialTable", "is cut short");
        return nullptr;
    }
    auto* table = NewZeroed<COL_tdst_GameMaterialTable>();
    table->ul_NbMaterials = count;
    // The id at index i belongs to the record at index i. COL_GetGameMaterial relies on this
    // pairing, and from 11 materials on also on ascending ids; the file's order is kept as it is.
    table->pul_Ids = NewZeroed<uint32_t>(count);
    table->pst_Materials = NewZeroed<COL_tdst_GameMaterial>(count);
    for (uint32_t i = 0; i < count; i++)
        table->pul_Ids.Get()[i] = LOA_Cursor_Long(&c);
    for (uint32_t i = 0; i < count; i++)
    {
        COL_tdst_GameMaterial& m = table->pst_Materials.Get()[i];
        m.ul_Flags = LOA_Cursor_Long(&c);
        m.f_Factor1 = LOA_Cursor_Float(&c);
        m.f_Factor2 = LOA_Cursor_Float(&c);
        m.uc_SoundMaterial = LOA_Cursor_Char(&c);
        m.uc_Byte = LOA_Cursor_Char(&c);
        m.uw_Id = LOA_Cursor_Short(&c);
    }
    return table;
}

// Reads the key, kind and flags, then the mesh or primitive, then the line events. The material
// key is added to refs last, so every path that returns null leaves refs untouched.
COL_tdst_Cob* COL_ReadCob(const void* data, uint32_t length, COL_tdst_Refs* refs)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    const uint32_t materialKey = LOA_Cursor_Long(&c);
    const uint8_t kind = LOA_Cursor_Char(&c);
    // The bit is cleared whatever the file says and set again further down only if there is a
    // material key, so it agrees with what is queued.
    const uint8_t flags = LOA_Cursor_Char(&c) & ~COL_C_Cob_HasMaterials;
    if (c.b_Short)
    {
        Rejected("COL_LoadCob", "is cut short");
        return nullptr;
    }
    // Other kinds give null without a log line, unlike damaged files.
    if (kind != COL_C_Box && kind != COL_C_Sphere && kind != COL_C_Cylinder && kind != COL_C_TriangleMesh)
        return nullptr;

    auto* cob = NewZeroed<COL_tdst_Cob>();
    cob->uc_Kind = kind;
    cob->uc_Flags = flags;
    const char* error = "is cut short";
    bool ok = true;
    if (kind == COL_C_TriangleMesh)
        ok = ReadMesh(&c, cob, &error);
    else
    {
        auto* primitive = NewZeroed<COL_tdst_CobPrimitive>();
        cob->p_KindData = reinterpret_cast<uint8_t*>(primitive);
        primitive->ul_MaterialId = LOA_Cursor_Long(&c);
        primitive->p_Shape = ReadShape(&c, kind);
    }
    ok = ok && !c.b_Short;
    if (ok)
    {
        // The line events are the last part, so the cursor is not moved past them; a used size
        // above what is left means the list ran over the end.
        const uint32_t left = LOA_Cursor_Left(&c);
        const uint32_t used = COL_LoadLineEvtList(&cob->pst_LineEvts, c.pc_Cur, left);
        ok = used <= left;
        error = "holds line events beyond its end";
    }
    if (!ok)
    {
        Rejected("COL_LoadCob", error);
        FreeLoadedCob(cob);
        return nullptr;
    }
    if (materialKey != LOA_C_NoKey)
    {
        refs->Add(materialKey, Slot(&cob->pst_MaterialTable), COL_LoadGameMaterialTable, LOA_C_MustExist);
        cob->uc_Flags |= COL_C_Cob_HasMaterials;
    }
    cob->uw_UseCount = 0;
    return cob;
}

// Two layouts are told apart by length alone. A 4-byte file is a single cob key, and the active
// mask stays 255; any other is a 4-byte header with one key per cob, so 3 cobs take 16 bytes.
COL_tdst_ColMap* COL_ReadColMap(const void* data, uint32_t length, COL_tdst_Refs* refs)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    uint32_t keys[COL_C_MaxCobs];
    auto* map = NewZeroed<COL_tdst_ColMap>();
    map->uc_ActiveMask = 255;
    if (length == 4)
    {
        map->uc_NbCobs = 1;
        keys[0] = LOA_Cursor_Long(&c);
    }
    else
    {
        map->uc_NbCobs = LOA_Cursor_Char(&c);
        map->uc_ActiveMask = LOA_Cursor_Char(&c);
        map->uc_Byte2 = LOA_Cursor_Char(&c);
        map->uc_Byte3 = LOA_Cursor_Char(&c);
        // Has to come before the keys are read, since the local array has room for COL_C_MaxCobs
        // entries.
        if (map->uc_NbCobs > COL_C_MaxCobs || !LOA_Cursor_Has(&c, uint64_t{map->uc_NbCobs} * 4))
        {
            Rejected("COL_LoadColMap", map->uc_NbCobs > COL_C_MaxCobs ? "names more than 8 cobs" : "is cut short");
            nok::Free(map);
            return nullptr;
        }
        for (uint32_t i = 0; i < map->uc_NbCobs; i++)
            keys[i] = LOA_Cursor_Long(&c);
    }
    map->ppst_Cobs = NewZeroed<Ptr32<COL_tdst_Cob>>(map->uc_NbCobs);
    // An entry without a key keeps its null slot, so users of the map must expect gaps. In the
    // 4-byte layout the key is queued without that test.
    for (uint32_t i = 0; i < map->uc_NbCobs; i++)
        if (length == 4 || keys[i] != LOA_C_NoKey)
            refs->Add(keys[i], Slot(&map->ppst_Cobs.Get()[i]), COL_LoadCob, LOA_C_MustExist);
    return map;
}

COL_tdst_ZoneSet* COL_ReadZoneSet(const void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    // The descriptor comes with its id table in place, which is why the 16 bytes below are copied
    // straight into it.
    COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
    d->uc_NbZones = LOA_Cursor_Char(&c);
    d->uc_Byte1 = LOA_Cursor_Char(&c);
    d->uw_UseCount = 0;
    LOA_Cursor_Skip(&c, 2, E);
    if (LOA_Cursor_Has(&c, 16))
    {
        std::memcpy(d->puc_IdTable.Get(), c.pc_Cur, 16);
        c.pc_Cur += 16;
    }
    d->pst_Zones = NewZeroed<COL_tdst_DetectionZone>(d->uc_NbZones);
    // Stops after the first zone that runs out of data; the ones behind it stay zeroed and are
    // released with the rest.
    for (uint32_t i = 0; i < d->uc_NbZones && !c.b_Short; i++)
        ReadZone(&c, &d->pst_Zones.Get()[i], false);
    if (c.b_Short)
    {
        Rejected("COL_LoadZoneSet", "is cut short");
        COL_FreeLoadedZoneSet(d);
        return nullptr;
    }
    return d;
}

// A 4-byte file holds only the key of the zone descriptor; the set then has no zones, l_Loaded
// stays 0 and all bits of the active mask are on. Longer files go on with counts, slots, own zones
// and masks.
COL_tdst_DetectionZoneSet* COL_ReadDetectionZoneSet(const void* data, uint32_t length, COL_tdst_Refs* refs)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    auto* set = NewZeroed<COL_tdst_DetectionZoneSet>();
    set->uw_ActiveMask = 0xFFFF;
    set->pst_PreviousMatrix = NewZeroed<MATH_tdst_Matrix>();
    const uint32_t key = LOA_Cursor_Long(&c);
    if (!c.b_Short && length != 4)
    {
        set->uc_NbZones = LOA_Cursor_Char(&c);
        set->uc_NbShared = LOA_Cursor_Char(&c);
        set->uc_NbOwn = LOA_Cursor_Char(&c);
        // The total must be shared plus own, such as 5 for 3 and 2. Otherwise the rest of the file
        // is ignored and the set is kept without zones, l_Loaded still 0, while its descriptor key
        // is queued all the same.
        if (set->uc_NbShared + set->uc_NbOwn != set->uc_NbZones)
            set->uc_NbZones = set->uc_NbShared = set->uc_NbOwn = 0;
        else
        {
            set->uc_Priority = LOA_Cursor_Char(&c);
            set->ppst_Slots = NewZeroed<Ptr32<COL_tdst_DetectionZone>>(set->uc_NbZones);
            // Until preparation each slot holds the index of its zone.
            for (uint32_t i = 0; i < set->uc_NbZones; i++)
                set->ppst_Slots.Get()[i] = host::FromAddr32<COL_tdst_DetectionZone>(LOA_Cursor_Char(&c));
            set->pst_OwnZones = NewZeroed<COL_tdst_DetectionZone>(set->uc_NbOwn);
            for (uint32_t i = 0; i < set->uc_NbOwn && !c.b_Short; i++)
                ReadZone(&c, &set->pst_OwnZones.Get()[i], true);
            // These fields come after zones of varying length, so their place is known only once
            // each own zone has been read in full.
            set->uw_ActiveMask = LOA_Cursor_Short(&c);
            set->uw_OwnMask = LOA_Cursor_Short(&c);
            LOA_Cursor_Skip(&c, 2, E);
            set->uw_MaterialMask = LOA_Cursor_Short(&c);
            set->uw_ContactWord = LOA_Cursor_Short(&c);
            set->uc_Byte1 = LOA_Cursor_Char(&c);
            set->uc_Byte2 = LOA_Cursor_Char(&c);
            set->l_Loaded = 1;
        }
    }
    if (c.b_Short)
    {
        Rejected("COL_LoadDetectionZoneSet", "is cut short");
        COL_FreeLoadedDetectionZoneSet(set);
        return nullptr;
    }
    // Queued only after the set is accepted, since the slot lies inside the set that the rejection
    // above frees.
    if (key != LOA_C_NoKey)
        refs->Add(key, Slot(&set->pst_Descriptor), COL_LoadZoneSet, LOA_C_MustExist);
    return set;
}

// Frees the map and its slot array, but not the cobs the slots lead to.
void COL_FreeLoadedColMap(COL_tdst_ColMap* map)
{
    if (!map)
        return;
    nok::Free(map->ppst_Cobs.Get());
    nok::Free(map);
}

void COL_FreeLoadedZoneSet(COL_tdst_ZoneSet* d)
{
    if (!d)
        return;
    FreeZones(d->pst_Zones, d->uc_NbZones);
    nok::Free(d->puc_IdTable.Get());
    nok::Free(d);
}

// Leaves the descriptor and the targets of ppst_Slots alone; before preparation those slots hold
// plain indices, which must not be freed as addresses.
void COL_FreeLoadedDetectionZoneSet(COL_tdst_DetectionZoneSet* set)
{
    if (!set)
        return;
    FreeZones(set->pst_OwnZones, set->uc_NbOwn);
    nok::Free(set->ppst_Slots.Get());
    nok::Free(set->pst_PreviousMatrix.Get());
    nok::Free(set);
}

namespace
{
// Common path of the public loaders: fetch the bytes, let read build the record, hand over its
// keys and return its 32-bit address. Zero means the file was rejected, and then no collected key
// is submitted.
template <class T, class Reader> uint32_t Load(uint32_t position, Reader read)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    COL_tdst_Refs refs;
    T* record = read(data, length, &refs);
    if (!record)
        return 0;
    refs.Submit();
    return host::Addr32(record);
}
} // namespace

uint32_t COL_LoadColMap(uint32_t position)
{
    return Load<COL_tdst_ColMap>(position, COL_ReadColMap);
}

uint32_t COL_LoadCob(uint32_t position)
{
    return Load<COL_tdst_Cob>(position, COL_ReadCob);
}

uint32_t COL_LoadGameMaterialTable(uint32_t position)
{
    // This reader collects no keys, so the lambda drops the refs argument to fit the call made in
    // Load.
    return Load<COL_tdst_GameMaterialTable>(position, [](const void* d, uint32_t l, COL_tdst_Refs*)
                                            { return COL_ReadGameMaterialTable(d, l); });
}

uint32_t COL_LoadZoneSet(uint32_t position)
{
    return Load<COL_tdst_ZoneSet>(position,
                                  [](const void* d, uint32_t l, COL_tdst_Refs*) { return COL_ReadZoneSet(d, l); });
}

uint32_t COL_LoadDetectionZoneSet(uint32_t position)
{
    return Load<COL_tdst_DetectionZoneSet>(position, COL_ReadDetectionZoneSet);
}
