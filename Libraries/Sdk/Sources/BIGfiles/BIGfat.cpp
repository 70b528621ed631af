/*
 * Loads the lookup tables of the bigfile and answers key queries from them. BIG_ReadHeader has to
 * run first: BIG_ReadFat takes its counts from the header and reads the first descriptor from
 * wherever the file position was left. BIG_LoadStreamTable follows, since it finds its own file
 * through BIG_KeyToPos. Both key tables are filled with LOA_gb_SortKeyTables off and sorted once
 * at the end. Words from the file pass through BIG_Swap before they are used.
 */
#include "BIGfat.h"

#include "AIcompiled.h"
#include "BIGfatal.h"
#include "BIGio.h"
#include "BIGprivate.h"
#include "BIGread.h"
#include "LOAdefs.h"

#include "memory/Allocator.h"

#include <cstring>
#include <unordered_set>

#define BIGFAT_SOURCE BIG_SOURCE_DIR "BIGfat.cpp"

// Number of the 8-byte entry that LOA_PickLinkKey tries first.
int32_t LOA_gi_VariantIndex = 1;
LOA_tdst_KeyTable BIG_gst_StreamTable;

namespace
{
// Reads one descriptor's table in batches through the scratch buffer BIG_gst.dst_FileTable, which
// BIG_ReadFat must have allocated. The keys go in unsorted; the caller sorts after the last table.
void ReadFatTable(const BIG_tdst_FatDes* _pst_Fat)
{
    if (_pst_Fat->ul_NumEntries == 0)
        return;
    if (BIG_fseek((BIG_gst.h_CLibFileHandle), _pst_Fat->ul_PosFat + (0), 0) != 0)
        BIG_Fatal(BIGFAT_SOURCE, 156, "BIG_fseek((BIG_gst.h_CLibFileHandle), _pst_Fat->ul_PosFat + (0), 0) == 0",
                  "fseek error");

    uint32_t left = _pst_Fat->ul_NumEntries;
    while (left != 0)
    {
        const uint32_t ul_NumRead = left < BIG_FileTableEntries ? left : BIG_FileTableEntries;
        if (BIG_fread((uint8_t*)BIG_gst.dst_FileTable, ul_NumRead * sizeof(BIG_tdst_File),
                      (BIG_gst.h_CLibFileHandle)) != 1)
            BIG_Fatal(BIGFAT_SOURCE, 177,
                      "BIG_fread ( (UCHAR *) BIG_gst.dst_FileTable, ul_NumRead * sizeof(BIG_tdst_File), "
                      "(BIG_gst.h_CLibFileHandle) ) == 1",
                      "Error while reading file");
        for (uint32_t i = 0; i < ul_NumRead; ++i)
        {
            // Unused slots are skipped but still count in ul_NumEntries, so left drops by the
            // batch size and not by the number of keys inserted.
            const uint32_t key = BIG_Swap(BIG_gst.dst_FileTable[i].ul_Key);
            if (key != BIG_UnusedKey)
                LOA_KeyTable_Insert(key, BIG_Swap(BIG_gst.dst_FileTable[i].ul_Pos), &BIG_gst.st_FatKeys);
        }
        left -= ul_NumRead;
    }
}
} // namespace

void BIG_ReadHeader()
{
    if (BIG_fread(&BIG_gst.st_ToSave, sizeof(BIG_gst.st_ToSave), (BIG_gst.h_CLibFileHandle)) != 1)
        BIG_Fatal(BIGFAT_SOURCE, 55,
                  "BIG_fread(&BIG_gst.st_ToSave, sizeof(BIG_gst.st_ToSave), (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");

    // The signature is plain bytes and stays as read; the ten words behind it make up the other 40
    // of the header's 44 bytes.
    uint32_t* words = &BIG_gst.st_ToSave.ul_Kept04;
    for (uint32_t i = 0; i < 10; ++i)
        words[i] = BIG_Swap(words[i]);

    // Compares four bytes, so the zero after the letters is part of the signature.
    if (std::memcmp(BIG_gst.st_ToSave.ac_Def, "BIG\0", 4) != 0)
        BIG_Fatal(BIGFAT_SOURCE, 79, "strcmp(BIG_gst.st_ToSave.ac_Def, \"BIG\\0\") == 0", "Big file corrupt");
}

void BIG_ReadFat()
{
    const uint32_t numFat = BIG_gst.st_ToSave.ul_NumFat;
    // Descriptors are 24-byte records of the file: a count that cannot fit is
    // a corrupt header, and must not size an allocation.
    if (uint64_t(numFat) * sizeof(BIG_tdst_FatDes) > BIG_gull_FileSize)
        BIG_Fatal(BIGFAT_SOURCE, 330, "BIG_gst.st_ToSave.ul_NumFat * sizeof(BIG_tdst_FatDes) <= file size",
                  "Big file corrupt");

    BIG_gst.dst_FatTable = nullptr;
    if (numFat != 0)
    {
        BIG_gst.dst_FatTable =
            static_cast<BIG_tdst_FatDes*>(nok::GetMainAllocator()->Malloc(numFat * sizeof(BIG_tdst_FatDes)));
        if (BIG_gst.dst_FatTable == nullptr)
            BIG_Fatal(BIGFAT_SOURCE, 332, "BIG_gst.dst_FatTable != 0L", "Not enough memory");
    }

    // A chain that comes back to a descriptor already read would list the same
    // tables again and again.
    std::unordered_set<uint64_t> visited;
    for (uint32_t i = 0; i < numFat; ++i)
    {
        const int64_t where = ftello(BIG_gst.h_CLibFileHandle);
        if (!visited.insert(uint64_t(where)).second)
            BIG_Fatal(BIGFAT_SOURCE, 372, "FAT descriptor chain without a loop", "Big file corrupt");

        if (BIG_fread((uint8_t*)&(BIG_gst.dst_FatTable[i]), sizeof(BIG_gst.dst_FatTable[i]),
                      (BIG_gst.h_CLibFileHandle)) != 1)
            BIG_Fatal(BIGFAT_SOURCE, 348,
                      "BIG_fread ( (UCHAR *) &(BIG_gst.dst_FatTable[i]), sizeof(BIG_gst.dst_FatTable[i]), "
                      "(BIG_gst.h_CLibFileHandle) ) == 1",
                      "Error while reading file");
        // Six words are the whole 24-byte descriptor. They must be swapped before ul_NextPosFat is
        // tested below.
        uint32_t* words = &BIG_gst.dst_FatTable[i].ul_NumEntries;
        for (uint32_t w = 0; w < 6; ++w)
            words[w] = BIG_Swap(words[w]);

        // The link points 24 bytes past the start of the next descriptor, hence the subtraction:
        // 0x1000 seeks to 0xFE8. With BIG_NoNextFat there is no seek, and a further descriptor is
        // read from directly behind this one.
        if (BIG_gst.dst_FatTable[i].ul_NextPosFat != BIG_NoNextFat)
        {
            if (BIG_fseek((BIG_gst.h_CLibFileHandle), BIG_gst.dst_FatTable[i].ul_NextPosFat - sizeof(BIG_tdst_FatDes),
                          0) != 0)
                BIG_Fatal(BIGFAT_SOURCE, 371,
                          "BIG_fseek ( (BIG_gst.h_CLibFileHandle), BIG_gst.dst_FatTable[i].ul_NextPosFat - "
                          "sizeof(BIG_tdst_FatDes), 0 ) == 0",
                          "fseek error");
        }
    }

    // Scratch space for ReadFatTable only; it is freed again once all tables are read.
    BIG_gst.dst_FileTable = static_cast<BIG_tdst_File*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), BIG_FileTableEntries * sizeof(BIG_tdst_File)));

    // Room for every file, but never more than the file could list: the count
    // comes from the file.
    uint64_t capacity = uint64_t(BIG_gst.st_ToSave.ul_NumFiles) + 1;
    // The sum is 64 bits wide so that a count of 0xFFFFFFFF does not wrap to a capacity of 0; this
    // limit then brings it down to what the file size allows.
    if (capacity > BIG_gull_FileSize / sizeof(BIG_tdst_File) + 1)
        capacity = BIG_gull_FileSize / sizeof(BIG_tdst_File) + 1;
    LOA_gull_TablesChange++;
    LOA_KeyTable_Init(&BIG_gst.st_FatKeys, 0);
    BIG_gst.st_FatKeys.p_Pairs = static_cast<LOA_tdst_KeyPair*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), uint32_t(capacity) * sizeof(LOA_tdst_KeyPair)));
    BIG_gst.st_FatKeys.ul_Capacity = uint32_t(capacity);
    BIG_gst.st_FatKeys.ul_Step = BIG_FatKeysStep;

    BIG_gst.st_ToSave.ul_Cleared10 = 0;

    LOA_gb_SortKeyTables = false;
    for (uint32_t i = 0; i < numFat; ++i)
        ReadFatTable(&BIG_gst.dst_FatTable[i]);
    LOA_gb_SortKeyTables = true;
    LOA_KeyTable_Sort(&BIG_gst.st_FatKeys);

    nok::Free(BIG_gst.dst_FileTable);
    BIG_gst.dst_FileTable = nullptr;
}

// The result alone does not tell a found position from a key standing for itself; a caller that
// cares compares it with the key, as BIG_LoadStreamTable does.
uint32_t BIG_KeyToPos(uint32_t key)
{
    const uint32_t position = LOA_KeyTable_Find(key, &BIG_gst.st_FatKeys);
    if (position != LOA_KeyTable_NotFound)
        return position;
    if (BIG_IsStreaming() || AI_gul_CompiledScriptsEnable != 0)
        return key;
    return BIG_NoPosition;
}

void LOA_SetVariantIndex(int32_t index)
{
    LOA_gi_VariantIndex = index;
}

// The data is an array of 8-byte entries with the key in the first four bytes. A length of 20
// gives two entries: variant 1 reads bytes 8 to 11, while variant 4 falls back to entry 0. A
// negative index turns into a huge unsigned one and falls back too.
uint32_t LOA_PickLinkKey(const void* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return BIG_NoPosition;
    // Shorter than one entry: no key to take (entry 0 would lie past the data).
    const uint32_t n = length / 8;
    if (n == 0)
        return BIG_NoPosition;

    const uint8_t* entries = static_cast<const uint8_t*>(data);
    uint32_t i = static_cast<uint32_t>(LOA_gi_VariantIndex);
    uint32_t key = 0;
    if (i < n)
        std::memcpy(&key, entries + i * 8, 4);
    // Testing for zero before BIG_Swap is fine, because zero is the same in either byte order.
    if (i >= n || key == 0)
        std::memcpy(&key, entries, 4);
    if (key == 0)
        return BIG_NoPosition;
    return BIG_Swap(key);
}

void BIG_InitStreamTable(uint32_t capacity)
{
    LOA_KeyTable_Free(&BIG_gst_StreamTable);
    LOA_KeyTable_Init(&BIG_gst_StreamTable, capacity);
}

void BIG_LoadStreamTable()
{
    const uint32_t position = BIG_KeyToPos(BIG_StreamTableKey);
    // Either result means that the FAT has no stream table. The table is left empty, and streams
    // then start without a known size.
    if (position == BIG_NoPosition || position == BIG_StreamTableKey)
    {
        BIG_InitStreamTable(0);
        return;
    }

    uint32_t length = 0;
    uint8_t* block = static_cast<uint8_t*>(BIG_ReadFileAlloc(position, &length, true));
    // Pairs of key and size, 8 bytes each; a trailing remainder is dropped, so 20 bytes give two
    // pairs.
    const uint32_t count = length / 8;
    BIG_InitStreamTable(count);
    LOA_gb_SortKeyTables = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t pair[2];
        std::memcpy(pair, block + i * 8, 8);
        LOA_KeyTable_Insert(BIG_Swap(pair[0]), BIG_Swap(pair[1]), &BIG_gst_StreamTable);
    }
    LOA_gb_SortKeyTables = true;
    LOA_KeyTable_Sort(&BIG_gst_StreamTable);
    nok::Free(block);
}
