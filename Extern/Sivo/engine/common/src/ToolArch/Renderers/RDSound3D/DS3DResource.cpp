// The renderer's part of loading a sample: its record from the 128-byte bank
// descriptor, its data, its pre-allocated buffer sets and instance list, and
// the stepped loader used while a bank loads.
#include <cstring>
#include <new>

#include "DSUpload.h"
#include "RDSound3D.h"
#include "snddir.h"
#include "sndwin.h"

namespace
{
constexpr uint32_t kNameBytes = 37;

uint32_t Word(const void* descriptor, uint32_t offset)
{
    // The copy lets a field be read at any offset, whatever the descriptor's alignment.
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(descriptor) + offset, 4);
    return v;
}

uint16_t Half(const void* descriptor, uint32_t offset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(descriptor) + offset, 2);
    return v;
}

// The fields every kind of sample keeps; false when the sizes do not hold
// together (the data cannot hold the parts it claims).
bool CopyFields(const void* d, DS3DResource* r)
{
    r->m_ulId = Word(d, 0);
    r->m_ulType = Word(d, 4);
    r->m_rVolume = static_cast<SndReal>(Word(d, 20));
    r->m_bFoldPan = Word(d, 24);
    r->m_ul3DMode = Word(d, 28);
    r->m_ulStreamBuffer = Word(d, 32);
    r->m_bStreamed = Word(d, 36);
    r->m_bLoop = Word(d, 40);
    r->m_bSoftware = Word(d, 44);
    r->m_ulAttackFrames = Word(d, 48);
    r->m_ulAttackBytes = Word(d, 52);
    const uint32_t loopFrames = Word(d, 56), loopBytes = Word(d, 60);
    r->m_ulBytesPerSecond = Word(d, 64);
    r->m_ulFrameRate = Word(d, 68);
    r->m_uwBits = Half(d, 72);
    r->m_uwChannels = Half(d, 74);
    // Summed in 64 bits so that an overflow is seen: 0xFFFFFFF0 + 0x20 gives 0x100000010 and is
    // refused, where 32 bits would wrap to 0x10.
    const uint64_t total = uint64_t(r->m_ulAttackBytes) + (r->m_bLoop ? loopBytes : 0);
    if (total > 0xFFFFFFFFu)
        return false;
    r->m_ulTotalBytes = static_cast<uint32_t>(total);
    // A hardware sample gets kind 0 whatever its descriptor says, so its frame count comes from
    // the stored frame fields.
    r->m_ulDecoderKind = r->m_bSoftware || r->m_bStreamed ? Word(d, 76) : 0;
    // The shift divides by the frame size of 16-bit mono or stereo: 4000 bytes give 2000 frames
    // for one channel and 1000 for two.
    if (r->m_ulDecoderKind == 1)
        r->m_ulTotalFrames = r->m_ulTotalBytes >> r->m_uwChannels;
    else
        r->m_ulTotalFrames = r->m_ulAttackFrames + (r->m_bLoop ? loopFrames : 0);
    // Word 8 is the size that LoadDS3DResource reads, so the parts of a hardware sample must fit
    // in it. Streamed and software samples skip this check.
    return r->m_bStreamed || r->m_bSoftware || r->m_ulTotalBytes <= Word(d, 8);
}

// Fills the record; the sets are made here only when asked (not while a
// bank loads, where the loader steps them).
int32_t Describe(void* descriptor, DS3DResource* r, const uint8_t* data, bool makeSets, bool async)
{
    if (descriptor == nullptr || r == nullptr || !CopyFields(descriptor, r))
        return 0;
    // A non-null m_pLoaded marks the record as loaded; UnloadDS3DResource does nothing without it.
    r->m_pLoaded = r;
    if (r->m_bStreamed)
    {
        // A streamed sample is treated as software too, and the flag is also written back into the
        // caller's descriptor.
        r->m_bSoftware = 1;
        uint32_t one = 1;
        std::memcpy(static_cast<uint8_t*>(descriptor) + 44, &one, 4);
        // The block holds the 37 name bytes, a terminator at offset 37, then the word from
        // descriptor offset 116 at offset 38. That offset is unaligned, hence the memcpy. The
        // record owns this block and unloading frees it.
        char* name = static_cast<char*>(SND_fn_pvMallocSnd_Real(kNameBytes + 1 + 4, 0));
        std::memcpy(name, static_cast<const uint8_t*>(descriptor) + 80, kNameBytes);
        name[kNameBytes] = 0;
        const uint32_t fileWord = Word(descriptor, 116);
        std::memcpy(name + kNameBytes + 1, &fileWord, 4);
        r->m_pSoftwareData = name;
        return 1;
    }
    if (r->m_bSoftware)
    {
        // A bank hands the block: the sample lies at its offset in it.
        r->m_pSoftwareData = const_cast<uint8_t*>(data) + (async && data ? Word(descriptor, 16) : 0);
        return 1;
    }
    r->m_pData = data;
    r->m_lInstanceLimit = static_cast<int32_t>(Word(descriptor, 124));
    r->m_ulPreallocatedCount = Word(descriptor, 120);
    // The count is checked before it sizes the pointer array.
    if (r->m_ulPreallocatedCount > 256)
        return 0;
    if (r->m_ulPreallocatedCount != 0)
    {
        r->m_ppPreallocated = static_cast<DS3DBufferSet**>(
            SND_fn_pvMallocSnd_Real(r->m_ulPreallocatedCount * sizeof(DS3DBufferSet*), 0));
        // Empty slots must be null: AcquireSet skips them and DS3D_FreeBufferSet accepts them.
        std::memset(r->m_ppPreallocated, 0, r->m_ulPreallocatedCount * sizeof(DS3DBufferSet*));
    }
    // A set that cannot be created leaves its slot null and does not fail the load; playing then
    // turns to the cache or to a new set.
    if (makeSets)
        for (uint32_t i = 0; i < r->m_ulPreallocatedCount; ++i)
            if ((r->m_ppPreallocated[i] = DS3D_CreateBufferSet(r)) != nullptr)
                r->m_ppPreallocated[i]->m_bPreallocated = 1;
    // A limit of -1 means no instance list, and m_pInstances keeps its value.
    if (r->m_lInstanceLimit != -1)
    {
        void* block = SND_fn_pvMallocSnd_Real(sizeof(VoicePriorityList), 0);
        r->m_pInstances = new (block) VoicePriorityList();
        const uint32_t limit = static_cast<uint32_t>(r->m_lInstanceLimit);
        ConfigureVoiceList(r->m_pInstances, DS3D_GetVoiceOps(), limit, &limit, 1);
    }
    return 1;
}

// The stepped creation of a resource's pre-allocated sets.
class DS3DLoader
{
public:
    void* m_pDescriptor;
    DS3DResource* m_pRecord;
    const uint8_t* m_pData;
    uint32_t m_ulState = 0; // 0 describe, 1 next set, 2 creating, 3 failed, 4 done
    uint32_t m_ulIndex = 0;
    // Set only while the state is 2; each finished upload destroys it and clears the pointer.
    BufferUploader* m_pUploader = nullptr;

    void Step();
};

void DS3DLoader::Step()
{
    switch (m_ulState)
    {
    case 0:
        // No sets are made here, since states 1 and 2 build them one at a time. The last argument
        // makes a software sample's data start at its offset within the bank block.
        if (!Describe(m_pDescriptor, m_pRecord, m_pData, false, true))
            m_ulState = 3;
        else
            m_ulState = (m_pRecord->m_bStreamed || m_pRecord->m_bSoftware) ? 4 : 1;
        break;
    case 1:
    {
        RDSound3D* r = GetCurrentRDSound3D();
        // Tested before the device is needed, so a record with no pre-allocated sets finishes even
        // without a renderer.
        if (m_ulIndex >= m_pRecord->m_ulPreallocatedCount)
            m_ulState = 4;
        else if (r == nullptr || r->GetDirectSound() == nullptr)
            m_ulState = 3;
        else
        {
            void* block = SND_fn_pvMallocSnd_Real(sizeof(BufferUploader), 0);
            m_pUploader = new (block) BufferUploader(r->GetDirectSound(), m_pRecord);
            m_ulState = 2;
        }
        break;
    }
    case 2:
    {
        m_pUploader->Step();
        const int32_t status = m_pUploader->Status();
        // The state stays at 2, which ends the loop in PollResourceLoader and leaves the rest of
        // the upload to a later poll.
        if (status == SND_C_UploadBusy)
            break;
        if (status == SND_C_UploadDone)
        {
            void* block = SND_fn_pvMallocSnd_Real(sizeof(DS3DBufferSet), 0);
            DS3DBufferSet* set = new (block) DS3DBufferSet();
            // The set takes the buffers before the uploader is destroyed below.
            m_pUploader->GetBuffers(&set->m_pAttack, &set->m_pLoop);
            set->m_ulSize = m_pRecord->m_ulTotalBytes;
            set->m_pResource = m_pRecord;
            set->m_bPreallocated = 1;
            // The index moves on only after a success, so state 1 goes to the next empty slot.
            m_pRecord->m_ppPreallocated[m_ulIndex++] = set;
            m_ulState = 1;
        }
        else
            m_ulState = 3;
        // Reached on success and on failure alike. The object was built in a block from the sound
        // heap, so the destructor and the free are separate calls.
        m_pUploader->~BufferUploader();
        SND_fn_vFreeSnd(m_pUploader);
        m_pUploader = nullptr;
        break;
    }
    default:
        break;
    }
}
} // namespace

int32_t RDSound3D::DescribeDS3DResource(void* descriptor, void* record, void* data)
{
    // Unlike the stepped loader, this uploads every pre-allocated set before it returns, and it
    // takes the data pointer as the start of the sample.
    return Describe(descriptor, static_cast<DS3DResource*>(record), static_cast<const uint8_t*>(data), true, false);
}

int32_t RDSound3D::LoadDS3DResource(void* descriptor, void* record)
{
    if (descriptor == nullptr)
        return 0;
    // A streamed sample loads no sample data here; its record keeps only the file name and the
    // word stored after it.
    if (Word(descriptor, 36) != 0)
        return DescribeDS3DResource(descriptor, record, nullptr);
    const uint32_t size = Word(descriptor, 8);
    // A size of zero still asks for one byte.
    void* block = SND_fn_pvMallocSnd_Real(size ? size : 1, 0);
    char name[kNameBytes + 1];
    // The name field may fill all 37 bytes, so the terminator is added here.
    std::memcpy(name, static_cast<const uint8_t*>(descriptor) + 80, kNameBytes);
    name[kNameBytes] = 0;
    char path[256];
    SND_fn_vResolveFileName(name, path, sizeof(path));
    if (!SND_fn_bLoadDataInMem(block, size, path, Word(descriptor, 16)))
    {
        SND_fn_vDisplayError(13, path);
        SND_fn_vFreeSnd(block);
        return 0;
    }
    if (!DescribeDS3DResource(descriptor, record, block))
    {
        SND_fn_vFreeSnd(block);
        return 0;
    }
    return 1;
}

void RDSound3D::UnloadDS3DResource(void* record, void*)
{
    DS3DResource* r = static_cast<DS3DResource*>(record);
    // Unloading clears m_pLoaded at its end, so a second call on the same record does nothing.
    if (r == nullptr || r->m_pLoaded == nullptr)
        return;
    if (r->m_bStreamed || r->m_bSoftware)
    {
        // The name block was allocated by Describe for this record alone.
        if (r->m_bStreamed && r->m_pSoftwareData != nullptr)
            SND_fn_vFreeSnd(r->m_pSoftwareData);
    }
    else
    {
        if (r->m_pInstances != nullptr)
        {
            r->m_pInstances->~VoicePriorityList();
            SND_fn_vFreeSnd(r->m_pInstances);
        }
        for (uint32_t i = 0; i < r->m_ulPreallocatedCount; ++i)
            DS3D_FreeBufferSet(r->m_ppPreallocated[i]);
        if (r->m_ppPreallocated != nullptr)
            SND_fn_vFreeSnd(r->m_ppPreallocated);
        if (r->m_pData != nullptr)
            SND_fn_vFreeSnd(const_cast<uint8_t*>(r->m_pData));
        // Cached sets are matched by the record's address alone, so a set left behind could be
        // handed to another sample loaded into the same record.
        m_stCache.RemoveResource(r);
    }
    r->m_pInstances = nullptr;
    r->m_ppPreallocated = nullptr;
    // The count is cleared together with the array, so no loop can index the null pointer.
    r->m_ulPreallocatedCount = 0;
    r->m_pData = nullptr;
    r->m_pSoftwareData = nullptr;
    r->m_pLoaded = nullptr;
    r->m_ulType = 0;
}

int32_t RDSound3D::CreateResourceLoader(void* descriptor, void* record, void* data)
{
    if (descriptor == nullptr || record == nullptr)
        return -1;
    void* block = SND_fn_pvMallocSnd_Real(sizeof(DS3DLoader), 0);
    if (block == nullptr)
        return -1;
    DS3DLoader* loader = new (block)
        DS3DLoader{descriptor, static_cast<DS3DResource*>(record), static_cast<const uint8_t*>(data), 0, 0, nullptr};
    // The handle is the loader's own address carried in 32 bits, so heap addresses must fit in
    // that width.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(loader)));
}

int32_t RDSound3D::PollResourceLoader(int32_t handle)
{
    // CreateResourceLoader returns -1 on failure; neither value names a loader, so nothing is
    // dereferenced.
    if (handle == -1 || handle == 0)
        return 1;
    DS3DLoader* loader = reinterpret_cast<DS3DLoader*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
    uint32_t before;
    // Steps until the state stands still or reaches an end. One poll can go from 0 through 1 to 2
    // and even finish several sets; it stops when an upload stays busy.
    do
    {
        before = loader->m_ulState;
        loader->Step();
    } while (loader->m_ulState != before && loader->m_ulState < 3);
    if (loader->m_ulState < 3)
        return SND_C_UploadBusy;
    const int32_t status = loader->m_ulState == 4 ? SND_C_UploadDone : SND_C_UploadFailed;
    if (loader->m_pUploader != nullptr)
    {
        loader->m_pUploader->~BufferUploader();
        SND_fn_vFreeSnd(loader->m_pUploader);
    }
    // Any answer other than busy ends the loader's life, so the handle must not be polled again.
    loader->~DS3DLoader();
    SND_fn_vFreeSnd(loader);
    return status;
}
