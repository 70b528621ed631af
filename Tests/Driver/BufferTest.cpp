// Vertex and index buffers through a device that records their creation,
// locks and releases.
#include "DriverFixture.h"
#include "PCDynVertexBufferMgr.h"
#include "BufferDevice.h"

namespace
{
// The manager bound to a recording device over the test's real one. The
// driver's own buffers go first; the manager is left closed, so the driver's
// close has nothing of ours to release.
class BufferTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        PCDynVertexBufferMgr::Close();
        m_rec = std::make_unique<BufferDevice>(m_device);
        PCDynVertexBufferMgr::SetDevice(m_rec.get());
        PCApp_ErrorCode = 0;
    }
    void TearDown() override
    {
        PCDynVertexBufferMgr::Close();
        PCApp_ErrorCode = 0;
        DriverTest::TearDown();
    }
    std::unique_ptr<BufferDevice> m_rec;
};
} // namespace

TEST_F(BufferTest, OneDynamicBufferPerFormatGrowsDiscardsAtItsStartAndAppendsBehind)
{
    PCDynVertexBuffer* a = PCDynVertexBufferMgr::GetDynamicBuffer(4, 28, 0x144);
    PCDynVertexBuffer* b = PCDynVertexBufferMgr::GetDynamicBuffer(100, 36, 0x144);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->GetUsers(), 2);
    EXPECT_EQ(a->GetCapacity(), 4u);
    EXPECT_EQ(a->GetStride(), 28u);
    ASSERT_EQ(m_rec->m_buffers.size(), 1u);
    EXPECT_EQ(m_rec->m_buffers[0]->length, 4u * 28);
    EXPECT_EQ(m_rec->m_buffers[0]->usage, DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});

    // Growing replaces the device buffer.
    a->Lock(8);
    EXPECT_EQ(a->GetCapacity(), 8u);
    ASSERT_EQ(m_rec->m_buffers.size(), 2u);
    EXPECT_TRUE(m_rec->m_buffers[0]->released);
    EXPECT_EQ(m_rec->m_buffers[1]->length, 8u * 28);
    a->Flush();

    struct Case
    {
        uint32_t count, start;
        DWORD flags;
    };
    // 8 vertices fill it; 3 more restart at 0; then 3 behind; then 3 do not fit.
    const Case cases[] = {{3, 0, 0x2800}, {3, 3, 0x1800}, {3, 0, 0x2800}};
    const BufferRecord& r = *m_rec->m_buffers[1];
    for (const Case& c : cases)
    {
        auto* p = static_cast<uint8_t*>(a->Lock(c.count));
        EXPECT_EQ(a->GetStart(), c.start);
        std::memset(p, static_cast<int>(c.start + 1), c.count * 28);
        a->Flush();
        ASSERT_FALSE(r.locks.empty());
        EXPECT_EQ(r.locks.back().flags, c.flags) << c.start;
        EXPECT_EQ(r.locks.back().offset, c.start * 28);
        EXPECT_EQ(r.locks.back().size, c.count * 28);
        EXPECT_EQ(r.lastUnlocked, std::vector<uint8_t>(c.count * 28, static_cast<uint8_t>(c.start + 1)));
    }
    // A flip starts the next frame with a discard.
    a->Lock(2);
    a->Flush();
    PCDynVertexBufferMgr::RewindDynamicBuffers();
    a->Lock(1);
    EXPECT_EQ(a->GetStart(), 0u);
    a->Flush();
    EXPECT_EQ(r.locks.back().flags, DWORD{0x2800});
}

TEST_F(BufferTest, ReleasedBuffersGoAtTheNextFlipNotAtOnce)
{
    PCVertexBuffer* s = PCDynVertexBufferMgr::CreateBuffer(3, 12, 0);
    PCIndexBuffer* i = PCDynVertexBufferMgr::CreateIndexBuffer(6);
    PCDynVertexBuffer* d = PCDynVertexBufferMgr::GetDynamicBuffer(4, 20, 0x44);
    ASSERT_EQ(m_rec->m_buffers.size(), 3u);
    s->ReleaseRef();
    i->ReleaseRef();
    d->ReleaseRef();
    for (const auto& r : m_rec->m_buffers)
        EXPECT_FALSE(r->released);
    // The format's next request makes a new buffer: the old one left the map.
    PCDynVertexBuffer* d2 = PCDynVertexBufferMgr::GetDynamicBuffer(4, 20, 0x44);
    EXPECT_NE(d2, d);
    Xbox_v_Flip();
    EXPECT_TRUE(m_rec->m_buffers[0]->released);
    EXPECT_TRUE(m_rec->m_buffers[1]->released);
    // Dynamic buffers wait for a reset or the close.
    EXPECT_FALSE(m_rec->m_buffers[2]->released);
    PCDynVertexBufferMgr::EndFrame(true);
    EXPECT_TRUE(m_rec->m_buffers[2]->released);
}

TEST_F(BufferTest, QuadIndexBufferHoldsTwoTrianglesAQuadAndOnlyGrows)
{
    PCIndexBuffer* q = PCDynVertexBufferMgr::GetQuadIndexBuffer(2);
    ASSERT_EQ(q->GetCount(), 12u);
    const std::vector<uint16_t> two(q->GetCopy(), q->GetCopy() + 12);
    EXPECT_EQ(two, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    q->Upload();
    EXPECT_EQ(m_rec->m_buffers.back()->lastUnlocked.size(), 24u);
    EXPECT_EQ(std::memcmp(m_rec->m_buffers.back()->lastUnlocked.data(), two.data(), 24), 0);

    EXPECT_EQ(PCDynVertexBufferMgr::GetQuadIndexBuffer(100), q);
    EXPECT_EQ(q->GetCount(), 600u);
    EXPECT_EQ(q->GetCopy()[594], 396);
    EXPECT_EQ(q->GetCopy()[599], 399);
    const size_t made = m_rec->m_buffers.size();
    EXPECT_EQ(PCDynVertexBufferMgr::GetQuadIndexBuffer(1), q);
    EXPECT_EQ(q->GetCount(), 600u);
    EXPECT_EQ(m_rec->m_buffers.size(), made);
}

TEST_F(BufferTest, FailedCreationSetsErrorCode1002AndLogsTheCall)
{
    struct Case
    {
        const char* line;
        void (*make)();
    };
    const Case cases[] = {
        {"[D3DError] PCDynVertexBuffer::Init() - Call to IDirect3DDevice9::CreateVertexBuffer() failed "
         "[E_OUTOFMEMORY]\n",
         [] { PCDynVertexBufferMgr::GetDynamicBuffer(4, 28, 0x144); }},
        {"[D3DError] PCVertexBuffer::Init() - Call to IDirect3DDevice9::CreateVertexBuffer() failed "
         "[E_OUTOFMEMORY]\n",
         [] { PCDynVertexBufferMgr::CreateBuffer(4, 12, 0); }},
        {"[D3DError] PCIndexBuffer::Init() - Call to IDirect3DDevice9::CreateIndexBuffer() failed "
         "[E_OUTOFMEMORY]\n",
         [] { PCDynVertexBufferMgr::CreateIndexBuffer(6); }},
    };
    m_rec->m_refuse = true;
    for (const Case& c : cases)
    {
        PCApp_ErrorCode = 0;
        c.make();
        EXPECT_EQ(PCApp_ErrorCode, 1002);
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
    }
    // A buffer without its device buffer still takes writes; nothing reaches a device.
    PCDynVertexBuffer* d = PCDynVertexBufferMgr::GetDynamicBuffer(4, 28, 0x144);
    EXPECT_NE(d->Lock(4), nullptr);
    d->Flush();
    EXPECT_TRUE(m_rec->m_buffers.empty());
}

TEST_F(BufferTest, ResetReleasesEveryDeviceBufferAndRebuildsFromTheCopies)
{
    PCVertexBuffer* s = PCDynVertexBufferMgr::CreateBuffer(2, 4, 0);
    std::memcpy(PCDynVertexBufferMgr::Lock(s), "ABCDEFGH", 8);
    PCDynVertexBufferMgr::Unlock(s);
    s->Upload();
    const uint16_t tri[3] = {2, 1, 0};
    PCIndexBuffer* i = PCIndexBuffer_Create(1, tri);
    PCDynVertexBuffer* d = PCDynVertexBufferMgr::GetDynamicBuffer(4, 20, 0x44);
    PCDynVertexBufferMgr::GetQuadIndexBuffer(1);
    ASSERT_EQ(m_rec->m_buffers.size(), 4u);

    PCDynVertexBufferMgr::OnLostDevice();
    for (const auto& r : m_rec->m_buffers)
        EXPECT_TRUE(r->released);
    EXPECT_EQ(s->GetBuffer(), nullptr);
    EXPECT_EQ(i->GetBuffer(), nullptr);
    EXPECT_EQ(d->GetBuffer(), nullptr);

    m_rec->m_buffers.clear();
    PCDynVertexBufferMgr::OnResetDevice();
    // The quad buffer is not rebuilt until asked for; the others are, static
    // content uploaded at once, dynamic content not. (Buffers that earlier
    // tests left to their owners come back too.)
    ASSERT_NE(i->GetBuffer(), nullptr);
    ASSERT_NE(s->GetBuffer(), nullptr);
    ASSERT_NE(d->GetBuffer(), nullptr);
    auto find = [&](bool index, UINT length) -> const BufferRecord*
    {
        for (const auto& r : m_rec->m_buffers)
            if (r->index == index && r->length == length)
                return r.get();
        return nullptr;
    };
    const BufferRecord* ri = find(true, 6);
    const BufferRecord* rs = find(false, 8);
    const BufferRecord* rd = find(false, 80);
    ASSERT_TRUE(ri && rs && rd);
    EXPECT_EQ(std::memcmp(ri->lastUnlocked.data(), tri, 6), 0);
    EXPECT_EQ(std::string(rs->lastUnlocked.begin(), rs->lastUnlocked.end()), "ABCDEFGH");
    EXPECT_TRUE(rd->locks.empty());
    const size_t made = m_rec->m_buffers.size();
    EXPECT_EQ(PCDynVertexBufferMgr::GetQuadIndexBuffer(1)->GetCount(), 6u);
    EXPECT_EQ(m_rec->m_buffers.size(), made + 1);
}
