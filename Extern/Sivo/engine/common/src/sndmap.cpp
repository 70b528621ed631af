// Sound maps: one current map and one map fix, each with a normal and (for
// a localised project) a localised half read from "MAPS.SM0" / "MAPS.LM0".
// A map's sample data comes with its submaps: the submap fix, loaded with
// the map, and at most one current submap.
#include "sndmap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "snddir.h"
#include "sndbank_p.h"
#include "snd3d.h"
#include "sndplay.h"
#include "ToolResource.h"
#include "sndproj.h"
#include "sndres.h"
#include "sndstr.h"
#include "sndlock.h"
#include "sndwin.h"

namespace
{
// Stands for both "no map" in lMapId and "no submap" in lCurrentSub. It must differ from
// kSubMapFix, since -1 is an id that really occurs in a submap table.
constexpr int32_t kNoId = -2;
constexpr int32_t kSubMapFix = -1;
constexpr uint32_t kNameBytes = 36;
// ParseBlock reads words 1 to 8 of the block, so a block shorter than 9 words (36 bytes) is
// refused before any of them is touched.
constexpr uint32_t kHeaderWords = 9;
// Five words: the submap id, then offset and count of its resource list, then offset and count of
// its block list. Both offsets count from the start of the submap table, not of the map block.
constexpr uint32_t kSubMapBytes = 20;
// Two words: a resource reference as HalfOf and ResourceOf read it, and the byte offset of the
// resource's data inside its sub-block.
constexpr uint32_t kSubResourceBytes = 8;
// Four words: sub-block id, bytes to allocate, bytes to read, and the position in the maps file.
constexpr uint32_t kSubBlockBytes = 16;

// These values index aDirectory and aSlot directly, and loops over the halves count up from 0 to
// HalfCount(), so normal must stay 0 and localised 1.
enum : uint32_t
{
    kCurrent = 0,
    kFix = 1,
    kNormal = 0,
    kLocal = 1,
};

// One entry of the maps file's directory, read from disk as it stands. A nonzero ulFix sends the
// map to the fix slot, zero to the current one; ulOffset and ulSize locate its block in the same
// file.
struct MapDescriptor
{
    uint32_t ulFix;
    uint32_t ulId;
    uint32_t ulOffset;
    uint32_t ulSize;
    char szName[kNameBytes];
};
// The directory is read as one array, so the layout must match the file: four words and 36 name
// bytes make 52.
static_assert(sizeof(MapDescriptor) == 52);

// The map list of one maps file, read on first use and kept until FreeDirectories. bLoaded is
// separate from pMaps because a file with zero maps loads properly and leaves pMaps null.
struct Directory
{
    MapDescriptor* pMaps = nullptr;
    uint32_t ulCount = 0;
    bool bLoaded = false;
};

// A piece of sample memory belonging to a submap. ulSize is the allocated size, which may exceed
// what was read from the file.
struct SubBlock
{
    uint32_t ulId;
    uint8_t* pAddress;
    uint32_t ulSize;
};

// Plain pointers with no destructor: copying a list shares its memory, so exactly one holder may
// pass it to FreeBlockList.
struct BlockList
{
    SubBlock* pEntries = nullptr;
    uint32_t ulCount = 0;
};

// Everything loaded for one half of one slot. The event, descriptor, submap and data pointers lead
// into pBlock and die with it; pResources, pLoadedWithMap and the two block lists are allocations
// of their own.
struct Half
{
    // Set as the last step of LoadMapBlock, so a value other than kNoId means the whole block and
    // its own resources are loaded.
    int32_t lMapId = kNoId;
    int32_t lCurrentSub = kNoId;
    bool bSubFixLoaded = false;
    uint8_t* pBlock = nullptr;
    uint32_t ulBlockSize = 0;
    // False when the caller lent the memory: ReleaseHalf then drops the pointer without freeing
    // it.
    bool bOwnsBlock = false;
    SndResRecord* pResources = nullptr;
    uint32_t ulResourceCount = 0;
    // One flag per resource, set once LoadMapBlock has loaded it. It separates these resources
    // from the ones a submap brings in, which UnloadSubMap takes out.
    bool* pLoadedWithMap = nullptr;
    BlockList stSubFix;
    BlockList stCurrent;
    // The block's tables, checked against its size when it was read.
    SndEvent* pEvents = nullptr;
    uint32_t ulEventCount = 0;
    const uint8_t* pDescriptors = nullptr;
    uint32_t ulDescriptorCount = 0;
    const uint8_t* pSubMaps = nullptr;
    uint32_t ulSubMapCount = 0;
    // Bytes from the start of the submap table to the end of the block; the limit against which
    // the submaps' list offsets are checked.
    uint32_t ulSubTableBytes = 0;
    uint8_t* pData = nullptr;
    uint32_t ulDataSize = 0;
};

struct Maps
{
    bool bInitialised = false;
    Directory aDirectory[2];
    Half aSlot[2][2]; // [current, fix][normal, localised]
    char szCurrent[kNameBytes] = "";
    char szFix[kNameBytes] = "";
    bool bCurrentLoaded = false;
    bool bFixLoaded = false;
};
Maps g_stMaps;

// Always returns false, so a caller can report and fail in one statement; in the functions that
// return int32_t this becomes 0.
bool Fail(int32_t code, const char* text)
{
    SND_fn_vDisplayError(code, text);
    return false;
}

// Copies the bytes rather than casting the pointer, so p needs no alignment. The caller must know
// that the word lies inside the table.
uint32_t Word(const uint8_t* p, uint32_t index)
{
    uint32_t w;
    std::memcpy(&w, p + size_t(index) * 4, 4);
    return w;
}

bool Localised()
{
    return SND_fn_bIsProjectLocalised() != 0;
}

uint32_t HalfCount()
{
    return Localised() ? 2u : 1u;
}

void MapsFileName(uint32_t half, char* out, uint32_t size)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%s.%c%c%c", "MAPS", half == kLocal ? 'L' : 'S', 'M', '0');
    SND_fn_vResolveFileName(name, out, size);
}

SND_tdhFileSnd OpenMapsFile(uint32_t half)
{
    char path[256];
    MapsFileName(half, path, sizeof(path));
    return SND_fn_hOpenFileReadSnd(path);
}

// A failed open may show as null or as SND_C_InvalidFile, so both are tested.
bool IsOpen(SND_tdhFileSnd f)
{
    return f != nullptr && f != SND_C_InvalidFile;
}

// Seeks to the end to learn the size, then back, so the caller can read from the start of the
// file.
uint32_t FileSize(SND_tdhFileSnd f)
{
    const uint32_t size = SND_fn_ulSeekFileSnd(f, 0, 2);
    SND_fn_ulSeekFileSnd(f, 0, 0);
    return size;
}

// Ends the life of pointers returned by FindMap. The next lookup reads the files again.
void FreeDirectories()
{
    for (Directory& d : g_stMaps.aDirectory)
    {
        SND_fn_vFreeSnd(d.pMaps);
        d = Directory{};
    }
}

// Reads the three header words (version, directory offset, map count) and then the descriptors.
// Does nothing when the directory is already there; on failure the entry is reset, so a later call
// tries again.
bool LoadDirectory(uint32_t half)
{
    Directory& d = g_stMaps.aDirectory[half];
    if (d.bLoaded)
        return true;
    char path[256];
    MapsFileName(half, path, sizeof(path));
    const SND_tdhFileSnd f = SND_fn_hOpenFileReadSnd(path);
    if (!IsOpen(f))
    {
        char text[320];
        std::snprintf(text, sizeof(text), "ERROR: Cannot open maps file %s.", path);
        return Fail(12, text);
    }
    bool ok = false;
    uint32_t header[3];
    const uint32_t size = FileSize(f);
    if (SND_fn_ulReadFileSnd(f, sizeof(header), header) != sizeof(header))
    {
        char text[320];
        std::snprintf(text, sizeof(text), "ERROR: Error reading, project file is corrupted %s.", path);
        Fail(13, text);
    }
    else if (header[0] != SND_C_DataVersion)
        Fail(13, "ERROR: Invalid Maps BigFile version number.");
    else if (uint64_t(header[1]) + uint64_t(header[2]) * sizeof(MapDescriptor) > size)
        Fail(13, "ERROR: Maps file is corrupted.");
    else
    {
        // The 64-bit test above keeps this 32-bit product from wrapping. With 82595525 maps the
        // product would be 4294967300, which wraps to 4 bytes, but the test has already refused
        // that count.
        const uint32_t bytes = header[2] * uint32_t(sizeof(MapDescriptor));
        d.pMaps = static_cast<MapDescriptor*>(bytes ? SND_fn_pvMallocSnd_Real(bytes, 0) : nullptr);
        if (bytes && !d.pMaps)
            Fail(10, "ERROR: Cannot get maps descriptors, memory allocation failed.");
        else if (SND_fn_ulSeekFileSnd(f, int32_t(header[1]), 0) != header[1])
            Fail(13, "ERROR: Maps file is corrupted.");
        else if (SND_fn_ulReadFileSnd(f, bytes, d.pMaps) != bytes)
            Fail(13, "ERROR: Error reading, project file is corrupted.");
        else
        {
            // The file need not end its names with a zero, yet they are compared as strings, so
            // the last byte is forced to zero.
            for (uint32_t i = 0; i < header[2]; ++i)
                d.pMaps[i].szName[kNameBytes - 1] = 0;
            d.ulCount = header[2];
            d.bLoaded = true;
            ok = true;
        }
    }
    SND_fn_vCloseFileSnd(f);
    if (!ok)
    {
        SND_fn_vFreeSnd(d.pMaps);
        d = Directory{};
    }
    return ok;
}

// Returns the first entry with that name, or null when the name is missing or the file cannot be
// read. The pointer leads into the directory and holds until FreeDirectories.
const MapDescriptor* FindMap(uint32_t half, const char* name)
{
    if (!LoadDirectory(half))
    {
        Fail(8, "ERROR: Cannot get Map description, Maps description list is invalid.");
        return nullptr;
    }
    const Directory& d = g_stMaps.aDirectory[half];
    for (uint32_t i = 0; i < d.ulCount; ++i)
        if (SND_fn_lStriCmp(d.pMaps[i].szName, name) == 0)
            return &d.pMaps[i];
    return nullptr;
}

const uint8_t* Descriptor(const Half& h, uint32_t index)
{
    return index < h.ulDescriptorCount ? h.pDescriptors + size_t(index) * SND_C_BankDescriptorBytes : nullptr;
}

// Offsets of the map block become addresses once each table fits the block.
bool ParseBlock(Half& h)
{
    const uint8_t* b = h.pBlock;
    const uint32_t size = h.ulBlockSize;
    if (size < kHeaderWords * 4)
        return false;
    // Counts are taken as signed: zero or a negative value means an empty table, whose offset is
    // not checked. The sum is done in 64 bits so that a large offset plus length cannot wrap below
    // the size.
    auto fits = [size](uint32_t offset, uint32_t count, uint32_t bytes) {
        return int32_t(count) < 1 || uint64_t(offset) + uint64_t(count) * bytes <= size;
    };
    const uint32_t eo = Word(b, 1), ec = Word(b, 2), ro = Word(b, 3), rc = Word(b, 4), so = Word(b, 5),
                   sc = Word(b, 6), dataOffset = Word(b, 7), hasData = Word(b, 8);
    // Records are read in place as words, so their tables must be word-aligned.
    if (!fits(eo, ec, SND_C_BankEventBytes) || !fits(ro, rc, SND_C_BankDescriptorBytes) ||
        !fits(so, sc, kSubMapBytes) || (hasData && dataOffset > size) || ((eo | ro | so | dataOffset) & 3) != 0)
        return false;
    // Empty tables get a null pointer and a zero count, so later loops and index checks need no
    // signed test.
    h.pEvents = int32_t(ec) >= 1 ? reinterpret_cast<SndEvent*>(h.pBlock + eo) : nullptr;
    h.ulEventCount = int32_t(ec) >= 1 ? ec : 0;
    h.pDescriptors = int32_t(rc) >= 1 ? b + ro : nullptr;
    h.ulDescriptorCount = int32_t(rc) >= 1 ? rc : 0;
    h.pSubMaps = int32_t(sc) >= 1 ? b + so : nullptr;
    h.ulSubMapCount = int32_t(sc) >= 1 ? sc : 0;
    h.ulSubTableBytes = int32_t(sc) >= 1 ? size - so : 0;
    h.pData = hasData ? h.pBlock + dataOffset : nullptr;
    h.ulDataSize = hasData ? size - dataOffset : 0;
    // Every submap's lists must lie inside the block too.
    for (uint32_t i = 0; i < h.ulSubMapCount; ++i)
    {
        // Word 0 is the id, words 1 and 2 the resource list, words 3 and 4 the block list. With
        // 400 bytes from the table start, a list of 10 resources at offset 320 just fits: 320 + 10
        // * 8 = 400.
        const uint8_t* e = h.pSubMaps + size_t(i) * kSubMapBytes;
        if (!(int32_t(Word(e, 2)) < 1 ||
              uint64_t(Word(e, 1)) + uint64_t(Word(e, 2)) * kSubResourceBytes <= h.ulSubTableBytes) ||
            !(int32_t(Word(e, 4)) < 1 ||
              uint64_t(Word(e, 3)) + uint64_t(Word(e, 4)) * kSubBlockBytes <= h.ulSubTableBytes))
            return false;
    }
    return true;
}

// An id packs the group in its high half and the resource in its low half: 0x00030012 is reported
// as resource 18 of group 3.
void ReportResource(uint32_t id)
{
    char text[96];
    std::snprintf(text, sizeof(text), "ERROR: Resource %d from the group %d cannot be loaded.", int32_t(id & 0xFFFF),
                  int32_t(id >> 16));
    SND_fn_vDisplayError(13, text);
}

void FreeBlockList(BlockList& list)
{
    for (uint32_t i = 0; list.pEntries && i < list.ulCount; ++i)
        SND_fn_vFreeSnd(list.pEntries[i].pAddress);
    SND_fn_vFreeSnd(list.pEntries);
    list = BlockList{};
}

// Frees what the half holds and resets it to empty. Only resources flagged in pLoadedWithMap are
// unloaded here. With keepBlock the block, its size and its ownership flag survive the reset, so
// that a language change can reuse the memory.
void ReleaseHalf(Half& h, bool keepBlock)
{
    FreeBlockList(h.stSubFix);
    FreeBlockList(h.stCurrent);
    for (uint32_t i = 0; i < h.ulResourceCount; ++i)
        if (h.pLoadedWithMap && h.pLoadedWithMap[i])
            SND_fn_vUnLoadResBinarySnd(&h.pResources[i]);
    SND_fn_vFreeSnd(h.pResources);
    SND_fn_vFreeSnd(h.pLoadedWithMap);
    uint8_t* block = h.pBlock;
    const uint32_t size = h.ulBlockSize;
    const bool owns = h.bOwnsBlock;
    if (!keepBlock && owns)
        SND_fn_vFreeSnd(block);
    h = Half{};
    if (keepBlock)
    {
        h.pBlock = block;
        h.ulBlockSize = size;
        h.bOwnsBlock = owns;
    }
}

// Steps of loading one map block into its slot.
bool LoadMapBlock(const MapDescriptor& desc, uint32_t half, uint8_t* buffer, uint32_t bufferSize, bool ownsBuffer)
{
    // The directory entry decides the slot, not the map's name.
    const uint32_t slot = desc.ulFix ? kFix : kCurrent;
    Half& h = g_stMaps.aSlot[slot][half];
    if (slot == kFix && h.lMapId != kNoId)
        return Fail(8, "ERROR: Map fix is already loaded.");
    if (h.lMapId != kNoId)
        return Fail(8, "ERROR: A map is already loaded, cannot load more than one map at a time.");
    const SND_tdhFileSnd f = OpenMapsFile(half);
    if (!IsOpen(f))
    {
        if (ownsBuffer)
            SND_fn_vFreeSnd(buffer);
        return Fail(12, "ERROR: Cannot open maps file.");
    }
    bool ok = false;
    // The new state is built here and copied to the slot only when the tables have passed their
    // checks, so a failure up to that point leaves the slot empty.
    Half fresh;
    if (uint64_t(desc.ulOffset) + desc.ulSize > FileSize(f))
        Fail(13, "ERROR: Maps file is corrupted.");
    else
    {
        // A caller's buffer of another size gives no memory; one of our own
        // (kept over a language change) is simply replaced.
        if (buffer && bufferSize == desc.ulSize)
            fresh.pBlock = buffer, fresh.bOwnsBlock = ownsBuffer;
        else if (!buffer || ownsBuffer)
            fresh.pBlock = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(desc.ulSize ? desc.ulSize : 1, 0)),
            fresh.bOwnsBlock = true;
        fresh.ulBlockSize = desc.ulSize;
        // Also reached when a lent buffer has the wrong size. For a 5000-byte block, a lent buffer
        // of 4096 bytes leaves pBlock null and the load fails, while an owned one of 4096 is
        // replaced by a fresh 5000.
        if (!fresh.pBlock)
            Fail(10, "ERROR: Cannot allocate sufficient memory to load map descriptor.");
        else if (SND_fn_ulSeekFileSnd(f, int32_t(desc.ulOffset), 0) != desc.ulOffset ||
                 SND_fn_ulReadFileSnd(f, desc.ulSize, fresh.pBlock) != desc.ulSize || !ParseBlock(fresh))
            Fail(13, "ERROR: Maps file is corrupted.");
        else
            ok = true;
    }
    // An owned buffer that was not taken into use has no other holder left, so it goes here. One
    // that was taken is freed through ReleaseHalf.
    if (buffer && ownsBuffer && fresh.pBlock != buffer)
        SND_fn_vFreeSnd(buffer);
    if (ok && fresh.ulDescriptorCount > 0)
    {
        const uint32_t n = fresh.ulDescriptorCount;
        fresh.pResources = static_cast<SndResRecord*>(SND_fn_pvMallocSnd_Real(n * uint32_t(sizeof(SndResRecord)), 0));
        fresh.pLoadedWithMap = static_cast<bool*>(SND_fn_pvMallocSnd_Real(n, 0));
        if (!fresh.pResources || !fresh.pLoadedWithMap)
            ok = Fail(10, "ERROR: Cannot load map information, memory allocation failed.");
        else
        {
            std::memset(static_cast<void*>(fresh.pResources), 0, n * sizeof(SndResRecord));
            std::memset(fresh.pLoadedWithMap, 0, n);
            // Set only after both arrays exist and are zeroed, because ReleaseHalf and the stop
            // loops walk this many entries.
            fresh.ulResourceCount = n;
            for (uint32_t i = 0; i < n; ++i)
            {
                fresh.pResources[i].ulId = Word(Descriptor(fresh, i), 0);
                fresh.pResources[i].ulType = Word(Descriptor(fresh, i), 1);
            }
        }
    }
    if (!ok)
    {
        SND_fn_vCloseFileSnd(f);
        ReleaseHalf(fresh, false);
        return false;
    }
    // The slot holds the tables now, so that references resolve against them.
    h = fresh;
    for (uint32_t i = 0; i < h.ulEventCount; ++i)
        SND_fn_vInitBinEvent(&h.pEvents[i], h.pData, h.ulDataSize);
    for (uint32_t i = 0; i < h.ulResourceCount; ++i)
    {
        SndResRecord* r = &h.pResources[i];
        // Types 1 and 13 normally wait for their submap, whose sub-blocks hold the data; streamed
        // ones load now. LoadSubMap in turn skips the other types, so the two tests must agree on
        // which types these are.
        const bool withMap = (r->ulType != 1 && r->ulType != 13) || SND_fn_bDescriptorStreamed(Descriptor(h, i));
        if (!withMap)
            continue;
        SND_fn_vSetResourceDataBlock(h.pData, h.ulDataSize);
        if (!LoadResourceNow(Descriptor(h, i), r, nullptr, h.pData))
        {
            ReportResource(r->ulId);
            SND_fn_vCloseFileSnd(f);
            for (uint32_t e = 0; e < h.ulEventCount; ++e)
                h.pEvents[e].aulWord[18] = 0;
            ReleaseHalf(h, false);
            return false;
        }
        // Marked only after success: if resource 3 fails, ReleaseHalf unloads just those among 0
        // to 2 that were loaded here.
        h.pLoadedWithMap[i] = true;
    }
    SND_fn_vCloseFileSnd(f);
    h.lMapId = int32_t(desc.ulId);
    return true;
}

const uint8_t* FindSubMap(const Half& h, int32_t id)
{
    for (uint32_t i = 0; i < h.ulSubMapCount; ++i)
        if (int32_t(Word(h.pSubMaps + size_t(i) * kSubMapBytes, 0)) == id)
            return h.pSubMaps + size_t(i) * kSubMapBytes;
    return nullptr;
}

// Bit 31 picks the map fix, bit 30 the localised half.
const Half& HalfOf(uint32_t reference)
{
    // 0x80000005 is item 5 of the map fix's normal half, 0xC0000002 item 2 of its localised half,
    // and 7 item 7 of the current map's normal half. The slot is not checked for a loaded map.
    return g_stMaps.aSlot[reference & 0x80000000u ? kFix : kCurrent][reference & 0x40000000u ? kLocal : kNormal];
}

// The low 16 bits index descriptors and records alike, since LoadMapBlock makes one record per
// descriptor in the same order. Returns null when the half has no records or the index is past the
// end. lMapId is not tested, so references already resolve while a map is still loading.
SndResRecord* ResourceOf(uint32_t reference, const uint8_t** descriptor)
{
    const Half& h = HalfOf(reference);
    const uint32_t index = reference & 0xFFFF;
    *descriptor = Descriptor(h, index);
    return h.pResources && index < h.ulResourceCount ? &h.pResources[index] : nullptr;
}


// The sample and MultiTrack resources of a submap's list, with their data.
template <class F> void ForEachSubResource(const Half& h, const uint8_t* entry, F&& f)
{
    // ParseBlock has checked these offsets and counts. The callback gets the reference and the
    // data offset; returning false ends the walk early.
    const uint32_t offset = Word(entry, 1), count = Word(entry, 2);
    for (uint32_t i = 0; int32_t(count) >= 1 && i < count; ++i)
    {
        const uint8_t* r = h.pSubMaps + offset + size_t(i) * kSubResourceBytes;
        if (Word(r, 0) != 0xFFFFFFFEu)
            if (!f(Word(r, 0), Word(r, 1)))
                return;
    }
}

// Reads the submap's sub-blocks from the maps file, then loads the resources that point into them.
// The slot changes only at the very end, so a failure leaves no submap registered and frees what
// was read. The map block must be loaded first.
bool LoadSubMap(int32_t id, uint32_t slot, uint32_t half)
{
    Half& h = g_stMaps.aSlot[slot][half];
    if (id == kSubMapFix && h.bSubFixLoaded)
        return Fail(8, "ERROR: Submap fix of map already loaded.");
    if (id != kSubMapFix && h.lCurrentSub != kNoId)
        return Fail(8, "ERROR: A SubMap is already loaded.");
    if (!h.pBlock || h.lMapId == kNoId)
        return Fail(8, "ERROR: Invalid Map header.");
    const uint8_t* entry = FindSubMap(h, id);
    if (!entry)
        return Fail(8, "ERROR: Cannot find SubMap.");
    // A count of zero or less means the submap has no blocks; the maps file is then not opened at
    // all.
    const uint32_t blockOffset = Word(entry, 3), blockCount = int32_t(Word(entry, 4)) >= 1 ? Word(entry, 4) : 0;
    BlockList list;
    if (blockCount > 0)
    {
        list.pEntries = static_cast<SubBlock*>(SND_fn_pvMallocSnd_Real(blockCount * uint32_t(sizeof(SubBlock)), 0));
        if (!list.pEntries)
            return Fail(10, "ERROR: Allocation problem.");
        std::memset(static_cast<void*>(list.pEntries), 0, blockCount * sizeof(SubBlock));
        list.ulCount = blockCount;
    }
    bool ok = true;
    SND_tdhFileSnd f = nullptr;
    if (blockCount > 0)
    {
        f = OpenMapsFile(half);
        if (!IsOpen(f))
        {
            f = nullptr;
            ok = Fail(12, "ERROR: Cannot open maps file.");
        }
    }
    const uint32_t fileSize = f ? FileSize(f) : 0;
    for (uint32_t i = 0; ok && i < blockCount; ++i)
    {
        const uint8_t* b = h.pSubMaps + blockOffset + size_t(i) * kSubBlockBytes;
        const uint32_t subId = Word(b, 0), alloc = Word(b, 1), bytes = Word(b, 2), at = Word(b, 3);
        // The allocation size comes from the file, so it is held to the file's own size before
        // memory is asked for, and it must cover the bytes to be read.
        if (subId > 3 || bytes > alloc || alloc > fileSize)
        {
            ok = Fail(10, "ERROR: Cannot load submap, memory allocation failed.");
            break;
        }
        // With 4096 to allocate and 3000 to read, the block is 4096 bytes and the last 1096 are
        // not filled from the file. ulSize records 4096, the limit for resource offsets below.
        list.pEntries[i] = SubBlock{subId, static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(alloc ? alloc : 1, 0)), alloc};
        if (uint64_t(at) + bytes > fileSize || SND_fn_ulSeekFileSnd(f, int32_t(at), 0) != at ||
            SND_fn_ulReadFileSnd(f, bytes, list.pEntries[i].pAddress) != bytes)
            ok = Fail(13, "ERROR: Maps file is corrupted.");
    }
    // Resources loaded so far are unloaded again on failure: their data goes.
    std::vector<SndResRecord*> loaded;
    if (ok)
        ForEachSubResource(h, entry, [&](uint32_t reference, uint32_t offset) {
            // In this callback "return ok = Fail(...)" does two jobs: it clears the outer flag
            // and, being false, stops the walk.
            const uint8_t* descriptor = nullptr;
            SndResRecord* record = ResourceOf(reference, &descriptor);
            if (!record)
                return ok = Fail(8, "ERROR: Cannot find block resource memory");
            if (!descriptor)
                return ok = Fail(8, "ERROR: Cannot find block resource disk");
            if (record->ulType != 1 && record->ulType != 13)
                return true;
            // The descriptor names the sub-block by id, not by position in the list. A negative id
            // matches nothing and ends in the error below.
            const int32_t sub = SND_fn_lGetResourceSubBlock(descriptor);
            const SubBlock* block = nullptr;
            for (uint32_t i = 0; sub >= 0 && i < list.ulCount && !block; ++i)
                if (list.pEntries[i].ulId == uint32_t(sub))
                    block = &list.pEntries[i];
            if (!block)
                return ok = Fail(8, "ERROR: Cannot find SubBlock in SubMap list.");
            SND_fn_vSetResourceDataBlock(h.pData, h.ulDataSize);
            if (offset > block->ulSize || !LoadResourceNow(descriptor, record, block->pAddress + offset, h.pData))
            {
                ReportResource(record->ulId);
                return ok = false;
            }
            loaded.push_back(record);
            return true;
        });
    if (f)
        SND_fn_vCloseFileSnd(f);
    // The resources were loaded from these blocks, so they are unloaded before the memory is
    // freed.
    if (!ok)
    {
        for (SndResRecord* r : loaded)
            SND_fn_vUnLoadResBinarySnd(r);
        FreeBlockList(list);
        return false;
    }
    // Blocks of a temporary kind are needed only during loading. The entry stays in the list, but
    // its address is cleared so that FreeBlockList does not free the memory a second time.
    for (uint32_t i = 0; i < list.ulCount; ++i)
        if (SND_fn_bIsSubBlockTemporary(list.pEntries[i].ulId))
        {
            SND_fn_vFreeSnd(list.pEntries[i].pAddress);
            list.pEntries[i].pAddress = nullptr;
        }
    // The slot takes over the list's memory from here on; UnloadSubMap or ReleaseHalf frees it.
    if (id == kSubMapFix)
    {
        h.stSubFix = list;
        h.bSubFixLoaded = true;
    }
    else
    {
        h.stCurrent = list;
        h.lCurrentSub = id;
    }
    return true;
}

// Requests the stop for each listed resource that is loaded, but does not wait. Callers follow up
// with SND_fn_vSynchroSound, once for a whole batch.
void StopSubMapSounds(const Half& h, const uint8_t* entry)
{
    ForEachSubResource(h, entry, [&](uint32_t reference, uint32_t) {
        const uint8_t* descriptor = nullptr;
        SndResRecord* record = ResourceOf(reference, &descriptor);
        if (record && record->pLoaded)
            SND_fn_vStopBeforeUnLoadResSnd(record);
        return true;
    });
}

// Stops the submap's sounds, frees its memory, then unloads its resources. The first checks keep
// the order: the submap fix goes last, and a current submap must be named by its own id.
bool UnloadSubMap(int32_t id, uint32_t slot, uint32_t half)
{
    Half& h = g_stMaps.aSlot[slot][half];
    if (id == kSubMapFix && h.lCurrentSub != kNoId)
        return Fail(8, "ERROR: Can't unload SubMapFix because another SubMap is loaded.");
    if (id == kNoId)
        return Fail(8, "ERROR: Can't unload SubMap, SubMap Id specified is invalid.");
    if (id != kSubMapFix && h.lCurrentSub == kNoId)
        return Fail(8, "ERROR: Can't unload SubMap, there's no SubMap currently loaded.");
    if (id != kSubMapFix && h.lCurrentSub != id)
        return Fail(8, "ERROR: Can't unload SubMap, another SubMap is loaded.");
    if (!h.pBlock)
        return Fail(8, "ERROR: Cannot stop sounds of SubMap, invalid Map header.");
    const uint8_t* entry = FindSubMap(h, id);
    if (!entry)
        return Fail(8, "ERROR: Cannot stop sounds of SubMap, SubMap not found.");
    // Sounds may still be using the sample blocks, so they are stopped and synchronised before
    // FreeBlockList releases that memory.
    StopSubMapSounds(h, entry);
    SND_fn_vSynchroSound();
    BlockList& list = id == kSubMapFix ? h.stSubFix : h.stCurrent;
    for (uint32_t i = 0; i < list.ulCount; ++i)
        SND_fn_bIsSubBlockTemporary(list.pEntries[i].ulId);
    FreeBlockList(list);
    bool ok = true;
    ForEachSubResource(h, entry, [&](uint32_t reference, uint32_t) {
        const uint8_t* descriptor = nullptr;
        SndResRecord* record = ResourceOf(reference, &descriptor);
        if (!record || (record->ulType != 1 && record->ulType != 13))
            return true;
        // A listed resource that is not loaded makes the result false, but the walk goes on so
        // that the remaining ones are still unloaded.
        if (!record->pLoaded)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "ERROR: Can't unload resource %d from %d group which is not loaded.",
                          int32_t(record->ulId & 0xFFFF), int32_t(record->ulId >> 16));
            ok = Fail(8, text);
        }
        else
            SND_fn_vUnLoadResBinarySnd(record);
        return true;
    });
    // Cleared even when a resource failed, since the blocks are already gone; the slot can then
    // take another submap.
    if (id == kSubMapFix)
        h.bSubFixLoaded = false;
    else
        h.lCurrentSub = kNoId;
    return ok;
}

// Normal half first; a failed localised half takes the normal one back.
bool LoadSubMapBoth(int32_t id, uint32_t slot)
{
    if (!LoadSubMap(id, slot, kNormal))
        return false;
    if (HalfCount() == 2 && !LoadSubMap(id, slot, kLocal))
    {
        UnloadSubMap(id, slot, kNormal);
        return false;
    }
    return true;
}

// Goes in the reverse order of loading, localised half first. The normal half is unloaded even if
// the localised one failed, and either failure shows in the result.
bool UnloadSubMapBoth(int32_t id, uint32_t slot)
{
    bool ok = true;
    if (HalfCount() == 2)
        ok = UnloadSubMap(id, slot, kLocal);
    return UnloadSubMap(id, slot, kNormal) && ok;
}

// Covers the current submap, the submap fix and the resources loaded with the map, in each half in
// use, then synchronises once for them all. Nothing is unloaded.
void StopSlotSounds(uint32_t slot)
{
    for (uint32_t half = 0; half < HalfCount(); ++half)
    {
        Half& h = g_stMaps.aSlot[slot][half];
        if (h.lCurrentSub != kNoId)
            if (const uint8_t* e = FindSubMap(h, h.lCurrentSub))
                StopSubMapSounds(h, e);
        if (h.bSubFixLoaded)
            if (const uint8_t* e = FindSubMap(h, kSubMapFix))
                StopSubMapSounds(h, e);
        for (uint32_t i = 0; i < h.ulResourceCount; ++i)
            if (h.pLoadedWithMap && h.pLoadedWithMap[i])
                SND_fn_vStopBeforeUnLoadResSnd(&h.pResources[i]);
    }
    SND_fn_vSynchroSound();
}

void StopAllMapSounds()
{
    StopSlotSounds(kCurrent);
    StopSlotSounds(kFix);
}

void UnloadMapBlock(uint32_t slot, uint32_t half, bool keepBlock)
{
    Half& h = g_stMaps.aSlot[slot][half];
    for (uint32_t i = 0; i < h.ulResourceCount; ++i)
        if (h.pLoadedWithMap && h.pLoadedWithMap[i])
            SND_fn_vStopBeforeUnLoadResSnd(&h.pResources[i]);
    // An event's address serves as its handle and the events live inside the block, so their plays
    // are stopped before ReleaseHalf can free that memory.
    for (uint32_t i = 0; i < h.ulEventCount; ++i)
    {
        SND_fn_vStopPlaysOfUnloadedEvent(static_cast<SoundEventHandle>(reinterpret_cast<uintptr_t>(&h.pEvents[i])));
        h.pEvents[i].aulWord[18] = 0;
    }
    ReleaseHalf(h, keepBlock);
}

// Unloads the submaps, then the blocks, then marks the slot as empty. The directory is consulted
// again to find the slot, so the maps file may be read here too.
bool UnloadMap(const char* name, bool keepBuffer)
{
    const MapDescriptor* desc = FindMap(kNormal, name);
    // In a project without localisation this is simply desc, so one test below covers both cases.
    const MapDescriptor* local = desc && HalfCount() == 2 ? FindMap(kLocal, name) : desc;
    if (!desc || !local)
    {
        FreeDirectories();
        return Fail(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
    }
    const uint32_t slot = desc->ulFix ? kFix : kCurrent;
    if (g_stMaps.aSlot[slot][kNormal].lMapId == kNoId)
        return Fail(8, "ERROR: Can't unload Map, map Id specified is invalid.");
    bool ok = true;
    // The current submap goes before the submap fix, as UnloadSubMap refuses the other order. The
    // call stands left of "&& ok" so that it runs whatever happened before.
    if (g_stMaps.aSlot[slot][kNormal].lCurrentSub != kNoId)
        ok = UnloadSubMapBoth(g_stMaps.aSlot[slot][kNormal].lCurrentSub, slot) && ok;
    if (g_stMaps.aSlot[slot][kNormal].bSubFixLoaded)
        ok = UnloadSubMapBoth(kSubMapFix, slot) && ok;
    for (uint32_t half = 0; half < HalfCount(); ++half)
        UnloadMapBlock(slot, half, keepBuffer);
    // The names are cleared last because the name argument may itself point at szCurrent or szFix.
    // This happens even when a submap failed: the map is gone although the result is false.
    if (slot == kFix)
        g_stMaps.bFixLoaded = false, g_stMaps.szFix[0] = 0;
    else
        g_stMaps.bCurrentLoaded = false, g_stMaps.szCurrent[0] = 0;
    return ok;
}

// Memory offered for the two halves of a map, indexed by kNormal and kLocal. bOwned covers both:
// true for blocks kept over a language change, false for memory lent by the caller.
struct Buffers
{
    uint8_t* ap[2] = {nullptr, nullptr};
    uint32_t aul[2] = {0, 0};
    bool bOwned = false;
};

// Loads both halves of a map and then its submap fix. A different current map is unloaded first,
// while a map already in place counts as success without reading its block again.
bool LoadMapWith(const char* name, const Buffers& buffers)
{
    auto freeOwned = [&] {
        if (buffers.bOwned)
            for (uint8_t* b : buffers.ap)
                SND_fn_vFreeSnd(b);
    };
    if (!g_stMaps.bInitialised)
    {
        freeOwned();
        return Fail(8, "ERROR: Project has not been initialized yet.");
    }
    if (SND_fn_lStriCmp(name, "Fix") != 0 && g_stMaps.bCurrentLoaded)
        StopSlotSounds(kCurrent);
    const MapDescriptor* desc = FindMap(kNormal, name);
    if (!desc)
        Fail(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
    const MapDescriptor* local = desc;
    if (desc && HalfCount() == 2)
    {
        local = FindMap(kLocal, name);
        if (!local)
            Fail(8, "ERROR: Cannot load map, can't find map in localised Maps BigFile.");
    }
    if (!desc || !local)
    {
        freeOwned();
        FreeDirectories();
        return false;
    }
    // Copied because the pointers lead into the directories, which UnloadMap below can free.
    const MapDescriptor d = *desc, l = *local;
    const uint32_t slot = d.ulFix ? kFix : kCurrent;
    if (slot == kFix)
    {
        if (g_stMaps.bFixLoaded)
            return freeOwned(), true;
        // The fix has to be in place before a current map: it is refused while one is loaded, and
        // the current map is not dropped to make room.
        if (g_stMaps.bCurrentLoaded)
        {
            freeOwned();
            FreeDirectories();
            return Fail(8, "ERROR: Cannot load Map Fix, another Map is already loaded.");
        }
    }
    else if (g_stMaps.bCurrentLoaded)
    {
        if (SND_fn_lStriCmp(g_stMaps.szCurrent, name) == 0)
            return freeOwned(), true;
        if (!UnloadMap(g_stMaps.szCurrent, false))
        {
            freeOwned();
            FreeDirectories();
            return Fail(8, "ERROR: Cannot unload current Map.");
        }
    }
    // If this first half fails, the localised buffer is never handed to LoadMapBlock, so an owned
    // one is freed in the last branch below. If the second half fails, the normal one is taken
    // back, so a map is never left half loaded.
    bool ok = LoadMapBlock(d, kNormal, buffers.ap[0], buffers.aul[0], buffers.bOwned);
    if (ok && HalfCount() == 2)
    {
        ok = LoadMapBlock(l, kLocal, buffers.ap[1], buffers.aul[1], buffers.bOwned);
        if (!ok)
            UnloadMapBlock(slot, kNormal, false);
    }
    else if (!ok && buffers.bOwned)
        SND_fn_vFreeSnd(buffers.ap[1]);
    // Each half must contain a submap with id -1; a map without one fails here and its blocks are
    // unloaded again.
    if (ok && !LoadSubMapBoth(kSubMapFix, slot))
    {
        for (uint32_t half = 0; half < HalfCount(); ++half)
            UnloadMapBlock(slot, half, false);
        ok = false;
    }
    if (!ok)
    {
        FreeDirectories();
        return false;
    }
    char* stored = slot == kFix ? g_stMaps.szFix : g_stMaps.szCurrent;
    std::snprintf(stored, kNameBytes, "%s", name);
    (slot == kFix ? g_stMaps.bFixLoaded : g_stMaps.bCurrentLoaded) = true;
    return true;
}

// The test of lMapId hides the events until the block is completely loaded, unlike access by
// reference, which works during loading.
SndEvent* FindEventIn(const Half& h, uint32_t editorId)
{
    for (uint32_t i = 0; h.lMapId != kNoId && i < h.ulEventCount; ++i)
        if (h.pEvents[i].aulWord[0] == editorId)
            return &h.pEvents[i];
    return nullptr;
}
} // namespace

// Starts from empty slots: whatever they still hold is released, lent blocks being left to their
// owner. Loading is refused until this has run.
void SND_fn_vStartMapSystem()
{
    for (auto& slot : g_stMaps.aSlot)
        for (Half& h : slot)
            ReleaseHalf(h, false);
    FreeDirectories();
    g_stMaps.szCurrent[0] = g_stMaps.szFix[0] = 0;
    g_stMaps.bCurrentLoaded = g_stMaps.bFixLoaded = false;
    g_stMaps.bInitialised = true;
}

// The current map goes before the fix, and the fix is left alone if the current map failed. After
// a failure the system stays initialised, so the call can be repeated.
int32_t SND_fn_bUnloadMapSystem()
{
    if (!g_stMaps.bInitialised)
        return Fail(8, "ERROR: Cannot unload project, project has not been initialized yet.");
    bool ok = true;
    if (g_stMaps.bCurrentLoaded && !UnloadMap(g_stMaps.szCurrent, false))
        ok = Fail(8, "ERROR: Error while unloading current map.");
    if (ok && g_stMaps.bFixLoaded && !UnloadMap(g_stMaps.szFix, false))
        ok = Fail(8, "ERROR: Error while unloading map fix.");
    FreeDirectories();
    if (!ok)
        return 0;
    g_stMaps.bInitialised = false;
    return 1;
}

int32_t SND_fn_bLoadMap(const char* name, void* buffer, uint32_t bufferSize, void* localBuffer,
                        uint32_t localBufferSize)
{
    if (!name)
        return 0;
    // Held until return, so loading and its clean-up run under the engine lock.
    SndEngineLock lock;
    Buffers b;
    b.ap[0] = static_cast<uint8_t*>(buffer);
    b.ap[1] = static_cast<uint8_t*>(localBuffer);
    b.aul[0] = bufferSize;
    b.aul[1] = localBufferSize;
    // Buffers.bOwned stays false, so these buffers are lent: the map's tables are used in place,
    // and the memory must stay valid until the map is unloaded. A buffer must have exactly the
    // block's size; null asks for an allocation.
    return LoadMapWith(name, b) ? 1 : 0;
}

int32_t SND_fn_bUnloadCurrentMap()
{
    SndEngineLock lock;
    if (!g_stMaps.bInitialised)
        return Fail(8, "ERROR: Project has not been initialized yet.");
    if (!g_stMaps.bCurrentLoaded || !UnloadMap(g_stMaps.szCurrent, false))
        return Fail(8, "ERROR: Error while unloading current map.");
    return 1;
}

int32_t SND_fn_bUnloadMapFix(int32_t keepBuffer)
{
    SndEngineLock lock;
    if (!g_stMaps.bInitialised)
        return Fail(8, "ERROR: Project has not been initialized yet.");
    // Matches LoadMapWith, which accepts a fix only while no current map is loaded: the fix comes
    // first and leaves last.
    if (g_stMaps.bCurrentLoaded)
        return Fail(8, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first.");
    if (!g_stMaps.bFixLoaded || !UnloadMap(g_stMaps.szFix, keepBuffer != 0))
        return Fail(8, "ERROR: Error while unloading map fix.");
    return 1;
}

int32_t SND_fn_bChangeSubMap(int32_t subMapId)
{
    SndEngineLock lock;
    if (!g_stMaps.bInitialised)
        return Fail(8, "ERROR: Project has not been initialized yet.");
    // The current map takes precedence; the fix's submaps can be changed only while no current map
    // is loaded.
    const uint32_t slot = g_stMaps.bCurrentLoaded ? kCurrent : kFix;
    if (!g_stMaps.bCurrentLoaded && !g_stMaps.bFixLoaded)
        return Fail(8, "No map is currenlty loaded; cannot change SubMap.");
    // Both halves change submap together, so the normal half speaks for the two.
    const int32_t current = g_stMaps.aSlot[slot][kNormal].lCurrentSub;
    if (subMapId == current && subMapId != kNoId)
        return 1;
    if (current != kNoId && !UnloadSubMapBoth(current, slot))
        return 0;
    // The old submap is gone by now. If the new one fails to load, the slot is left with no
    // current submap.
    return LoadSubMapBoth(subMapId, slot) ? 1 : 0;
}

// Reloads the loaded maps so that their blocks come from the files of the new language. Names and
// submaps are noted first, then all is unloaded, and finally loaded again into the memory kept
// from before.
void SND_fn_vMapLanguageChanged()
{
    if (!g_stMaps.bInitialised)
        return;
    // Indexed by slot. The name has to be a copy, because UnloadMap clears the stored one.
    struct Kept
    {
        bool bLoaded;
        char szName[kNameBytes];
        int32_t lSub;
        Buffers stBuffers;
    } kept[2];
    for (uint32_t slot : {kFix, kCurrent})
    {
        Kept& k = kept[slot];
        k.bLoaded = slot == kFix ? g_stMaps.bFixLoaded : g_stMaps.bCurrentLoaded;
        std::snprintf(k.szName, sizeof(k.szName), "%s", slot == kFix ? g_stMaps.szFix : g_stMaps.szCurrent);
        k.lSub = g_stMaps.aSlot[slot][kNormal].lCurrentSub;
    }
    // Both maps fall silent before either loses any memory.
    StopAllMapSounds();
    for (uint32_t slot : {kCurrent, kFix})
    {
        Kept& k = kept[slot];
        if (!k.bLoaded)
            continue;
        UnloadMap(k.szName, true);
        k.stBuffers.bOwned = true;
        for (uint32_t half = 0; half < 2; ++half)
        {
            Half& h = g_stMaps.aSlot[slot][half];
            // Buffers the caller lent stay the caller's.
            k.stBuffers.ap[half] = h.bOwnsBlock ? h.pBlock : nullptr;
            // For a lent block the entry stays null with size 0, so LoadMapBlock allocates new
            // memory for the reloaded half.
            k.stBuffers.aul[half] = h.bOwnsBlock ? h.ulBlockSize : 0;
            // The kept block now belongs to stBuffers; emptying the half leaves a single holder.
            h = Half{};
        }
    }
    // The directories list offsets and sizes of the files read so far, so they are dropped and the
    // next lookup reads them afresh.
    FreeDirectories();
    // Fix first, since LoadMapWith refuses it once a current map is there. It also lets
    // SND_fn_bChangeSubMap below reach the fix's slot, as no current map is loaded at that moment.
    for (uint32_t slot : {kFix, kCurrent})
    {
        Kept& k = kept[slot];
        if (!k.bLoaded)
            continue;
        // The new language's block may differ in size: then it gets memory of its own.
        Buffers b = k.stBuffers;
        // LoadMapWith has already brought the submap fix back, so just the current submap remains
        // to be restored, if there was one.
        if (LoadMapWith(k.szName, b) && k.lSub != kNoId)
            SND_fn_bChangeSubMap(k.lSub);
    }
}

SndEvent* SND_fn_pFindMapEvent(uint32_t editorId)
{
    // The first match wins: if the current map and the fix share an editor id, the current map's
    // event is returned, and either normal half comes before a localised one.
    const Half* order[4] = {&g_stMaps.aSlot[kCurrent][kNormal], &g_stMaps.aSlot[kFix][kNormal],
                            &g_stMaps.aSlot[kCurrent][kLocal], &g_stMaps.aSlot[kFix][kLocal]};
    const uint32_t n = Localised() ? 4 : 2;
    for (uint32_t i = 0; i < n; ++i)
        if (SndEvent* e = FindEventIn(*order[i], editorId))
            return e;
    return nullptr;
}

SndEvent* SND_fn_pGetMapEvent(uint32_t reference)
{
    const Half& h = HalfOf(reference);
    if (!h.pEvents)
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot find block event.");
        return nullptr;
    }
    // Bits 16 to 29 of the reference are ignored. An index past the end gives null without an
    // error message, unlike a half that has no events.
    const uint32_t index = reference & 0xFFFF;
    return index < h.ulEventCount ? &h.pEvents[index] : nullptr;
}

SndResRecord* SND_fn_pGetMapResource(uint32_t reference)
{
    const uint8_t* descriptor = nullptr;
    const Half& h = HalfOf(reference);
    // Only a half without any records is reported; an index past the end comes back from
    // ResourceOf as a silent null.
    if (!h.pResources)
    {
        SND_fn_vDisplayError(8, "ERROR: Cannot find block resource memory");
        return nullptr;
    }
    return ResourceOf(reference, &descriptor);
}
