// Buffer uploads: a recording buffer shows the copy steps; our DirectSound
// shows the buffers an uploader makes for one-shot and looped samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "DSUpload.h"
#include "ErrorLog.h"

namespace
{
// Locks hand out one or two parts of its memory; counts unlocks.
class RecordingBuffer : public IDirectSoundBuffer8
{
public:
    // A split of 0 makes Lock return a single part; another value is the size of the first part in
    // bytes and must not exceed the size that is locked.
    explicit RecordingBuffer(uint32_t bytes, uint32_t split = 0) : m_Memory(bytes, 0), m_ulSplit(split) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The tests keep this object on the stack, so the reference count is a constant and Release
    // must not delete anything.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT GetCaps(LPDSBCAPS) override { return DS_OK; }
    HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetVolume(LPLONG) override { return DS_OK; }
    HRESULT GetPan(LPLONG) override { return DS_OK; }
    HRESULT GetFrequency(LPDWORD) override { return DS_OK; }
    HRESULT GetStatus(LPDWORD) override { return DS_OK; }
    HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return DS_OK; }
    // Ignores the offset. With 100000 bytes and a split of 70000, the first part is 70000 bytes
    // starting at memory offset 30000, and the second is the 30000 bytes at offset 0. Without a
    // split, a lock of the full size starts at offset 0.
    HRESULT Lock(DWORD, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2, DWORD) override
    {
        // A failed lock leaves the output pointers and sizes untouched, so the caller must look at
        // the result before using them.
        if (m_bFailLock)
            return DSERR_BUFFERLOST;
        const DWORD first = m_ulSplit ? m_ulSplit : bytes;
        *p1 = m_Memory.data() + (m_Memory.size() - first); // the first part at the end, as after a wrap
        *n1 = first;
        *p2 = m_ulSplit ? m_Memory.data() : nullptr;
        *n2 = m_ulSplit ? bytes - first : 0;
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
    HRESULT SetVolume(LONG) override { return DS_OK; }
    HRESULT SetPan(LONG) override { return DS_OK; }
    HRESULT SetFrequency(DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override
    {
        ++m_ulUnlocks;
        return DS_OK;
    }
    HRESULT Restore() override { return DS_OK; }
    HRESULT SetFX(DWORD, void*, LPDWORD) override { return DS_OK; }
    HRESULT AcquireResources(DWORD, DWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetObjectInPath(REFGUID, DWORD, REFGUID, LPVOID*) override { return DS_OK; }

    std::vector<uint8_t> m_Memory;
    uint32_t m_ulSplit;
    uint32_t m_ulUnlocks = 0;
    bool m_bFailLock = false;
};

// The term i * 7 alone repeats every 256 bytes. Adding i / 251 makes bytes that lie 256 apart
// differ by 1 or 2, so a copy that is off by 256 bytes still shows up in a comparison.
std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = uint8_t(i * 7 + i / 251);
    return data;
}

TEST(AsyncWrite, SinglePartInChunks)
{
    const std::vector<uint8_t> data = Ramp(200000);
    RecordingBuffer buffer(200000);
    AsyncBufferWrite write(&buffer, data.data(), 200000);
    // Each step copies at most 66688 bytes: two full steps reach 133376, and the third copies the
    // remaining 66624.
    const uint32_t expected[] = {66688, 133376, 200000};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(write.Status(), SND_C_UploadBusy) << i;
        write.Step();
        EXPECT_EQ(write.m_ulCopied1, expected[i]) << i;
        // The buffer stays locked between the steps and is unlocked once, by the step that copies
        // the last byte.
        EXPECT_EQ(buffer.m_ulUnlocks, i == 2 ? 1u : 0u) << i;
    }
    EXPECT_EQ(write.Status(), SND_C_UploadDone);
    EXPECT_EQ(buffer.m_Memory, data);
}

TEST(AsyncWrite, TwoPartsFirstPartFirst)
{
    const std::vector<uint8_t> data = Ramp(100000);
    RecordingBuffer buffer(100000, 70000);
    AsyncBufferWrite write(&buffer, data.data(), 100000);
    write.Step();
    EXPECT_EQ(write.m_ulCopied1, 66688u);
    EXPECT_EQ(write.m_ulCopied2, 0u);
    // Only 3312 bytes of the first part are left here. The step stops at the end of that part and
    // does not spend the rest of its chunk on the second one, so the 30000 bytes there need a
    // third step.
    write.Step();
    EXPECT_EQ(write.m_ulCopied1, 70000u);
    EXPECT_EQ(write.m_ulCopied2, 0u);
    write.Step();
    EXPECT_EQ(write.m_ulCopied2, 30000u);
    EXPECT_EQ(write.Status(), SND_C_UploadDone);
    // First part (at the memory's end) holds the start of the data.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 70000, buffer.m_Memory.begin() + 30000));
    EXPECT_TRUE(std::equal(data.begin() + 70000, data.end(), buffer.m_Memory.begin()));
}

TEST(AsyncWrite, HandlesAndFailures)
{
    ErrorLog log;
    // Neither -1 nor 0 is a usable handle. Each poll answers 0 and adds its own report, hence the
    // two entries.
    EXPECT_EQ(PollAsyncBufferWrite(-1), 0);
    EXPECT_EQ(PollAsyncBufferWrite(0), 0);
    ASSERT_EQ(log.Reports().size(), 2u);
    EXPECT_EQ(log.Reports()[0].second, "Invalid async DirectSound buffer write data handle.");

    const std::vector<uint8_t> data = Ramp(1000);
    RecordingBuffer lost(1000);
    lost.m_bFailLock = true;
    // The failed lock comes to light through the poll: the handle that Start returns can still be
    // polled and then answers with the failed status.
    EXPECT_EQ(PollAsyncBufferWrite(StartAsyncBufferWrite(&lost, data.data(), 1000)), SND_C_UploadFailed);
    EXPECT_NE(log.Reports().back().second.find("Buffer lost"), std::string::npos);

    RecordingBuffer small(1000);
    // 1000 bytes fit into one chunk, so a single poll is enough to finish.
    EXPECT_EQ(PollAsyncBufferWrite(StartAsyncBufferWrite(&small, data.data(), 1000)), SND_C_UploadDone);
}

class Uploader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_Ds, nullptr), DS_OK);
        m_Ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        m_Res.m_uwBits = 16;
        m_Res.m_uwChannels = 1;
        m_Res.m_ulFrameRate = 22050;
        // The resource only points into m_Data, so that vector must stay alive and must not be
        // resized while an uploader works.
        m_Res.m_pData = m_Data.data();
    }
    void TearDown() override { m_Ds->Release(); }
    // Steps to the end; the number of calls it took.
    int Run(BufferUploader& up)
    {
        int calls = 0;
        // The limit of 100 calls keeps an upload that never finishes from hanging the test; the
        // caller's status check then fails instead.
        while (up.Status() == SND_C_UploadBusy && calls < 100)
        {
            up.Step();
            ++calls;
        }
        return calls;
    }
    static uint32_t BytesOf(DSBufferEx* b)
    {
        // DirectSound wants the structure's size filled in before GetCaps is called.
        DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
        b->m_lpDSBuffer8->GetCaps(&caps);
        return caps.dwBufferBytes;
    }
    static void Free(DSBufferEx* b)
    {
        // Null is accepted because a looped sample without an attack part has no attack buffer to
        // free.
        if (b)
        {
            // The buffers from GetBuffers belong to the caller. The DirectSound interfaces have to
            // go first, as the wrapper that holds them is freed right after.
            b->ReleaseDSBufferEx();
            SND_fn_vFreeSnd(b);
        }
    }
    LPDIRECTSOUND8 m_Ds = nullptr;
    std::vector<uint8_t> m_Data = Ramp(150000);
    DS3DResource m_Res;
};

TEST_F(Uploader, OneShotGetsOnlyAnAttackBuffer)
{
    m_Res.m_ulTotalBytes = 150000;
    m_Res.m_ul3DMode = 1;
    BufferUploader up(m_Ds, &m_Res);
    DSBufferEx *attack = nullptr, *loop = nullptr;
    up.GetBuffers(&attack, &loop); // not done yet
    EXPECT_EQ(attack, nullptr);
    // The steps copy 66688, 66688 and 16624 bytes.
    EXPECT_EQ(Run(up), 3); // 150000 bytes: three copy steps
    ASSERT_EQ(up.Status(), SND_C_UploadDone);
    EXPECT_EQ(up.m_dsBufferDesc.dwFlags, 0x400B0u | DSBCAPS_GLOBALFOCUS);
    up.GetBuffers(&attack, &loop);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(loop, nullptr);
    EXPECT_EQ(attack->m_b3DCapable, 1u);
    EXPECT_EQ(attack->m_bEAXRoom, 1u);
    EXPECT_EQ(BytesOf(attack), 150000u);
    Free(attack);
}

TEST_F(Uploader, LoopedSamplesSplitAttackAndLoop)
{
    struct Case
    {
        uint32_t attackBytes, channels, attackBuffer, loopBuffer;
    };
    // The loop buffer starts at the attack size, so the margin exists in both buffers. With a
    // stream buffer value of 10000 the margin is 2000: 40000 gives an attack buffer of 42000 and a
    // loop buffer of 150000 - 40000 = 110000. For 149000 the sum of 151000 is cut to the 150000
    // bytes there are.
    const Case cases[] = {
        {40000, 1, 40000 + 2000, 110000}, // attack plus a fifth of the stream buffer value
        {0, 2, 0, 150000},                // no attack: only a loop buffer
        {149000, 2, 150000, 1000},        // the margin never passes the data
    };
    for (const Case& c : cases)
    {
        m_Res.m_bLoop = 1;
        m_Res.m_ulAttackBytes = c.attackBytes;
        m_Res.m_ulTotalBytes = 150000;
        m_Res.m_ulStreamBuffer = 10000;
        m_Res.m_uwChannels = static_cast<uint16_t>(c.channels);
        BufferUploader up(m_Ds, &m_Res);
        Run(up);
        ASSERT_EQ(up.Status(), SND_C_UploadDone) << c.attackBytes;
        EXPECT_EQ(up.m_b3D, 0u);
        DSBufferEx *attack = nullptr, *loop = nullptr;
        up.GetBuffers(&attack, &loop);
        EXPECT_EQ(attack ? BytesOf(attack) : 0u, c.attackBuffer) << c.attackBytes;
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(BytesOf(loop), c.loopBuffer);
        // The loop buffer holds the data after the attack part.
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(loop->m_lpDSBuffer8->Lock(0, 16, &p1, &n1, &p2, &n2, 0), DS_OK);
        // For an attack part of 40000 bytes the expected byte is (280000 + 159) modulo 256 = 95. A
        // loop buffer that began after the margin would start with the byte at 42000 instead.
        EXPECT_EQ(static_cast<uint8_t*>(p1)[0], m_Data[c.attackBytes]);
        loop->m_lpDSBuffer8->Unlock(p1, n1, p2, n2);
        Free(attack);
        Free(loop);
    }
}

TEST_F(Uploader, FailedCreationReleasesEverything)
{
    ErrorLog log;
    m_Res.m_ulTotalBytes = 150000;
    m_Res.m_uwBits = 12; // no such format
    BufferUploader up(m_Ds, &m_Res);
    Run(up);
    // Run returns as soon as the status is no longer busy, so a failure ends the loop just as
    // success does. No attack buffer may be left behind in the uploader.
    EXPECT_EQ(up.Status(), SND_C_UploadFailed);
    EXPECT_EQ(up.m_pAttack, nullptr);
    EXPECT_TRUE(log.Has(8));
}
} // namespace
