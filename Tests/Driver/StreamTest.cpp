// Draw types: the streams and declaration each binds and the shader-key bits it sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "RecordingDevice.h"

namespace
{
using Log = std::vector<std::string>;
PCStreamBuffer* const c_pst_None = nullptr;

// Stands in for a vertex buffer: it counts how often it is prepared and hands out null. The bound
// buffer is recognised in the device log by its stride instead.
class FakeBuffer : public PCStreamBuffer
{
public:
    explicit FakeBuffer(UINT stride) : m_ul_Stride(stride) {}
    IDirect3DVertexBuffer9* PrepareStream() override
    {
        ++m_l_Prepared;
        return nullptr;
    }
    UINT GetStride() const override { return m_ul_Stride; }
    UINT m_ul_Stride;
    int m_l_Prepared = 0;
};

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PCVertexShaderState::Init(nullptr);
        PCStream::Init(&m_device);
        // Init logs its declarations; clearing them leaves each test with only the calls it
        // causes.
        m_device.m_as_Log.clear();
    }
    void TearDown() override
    {
        PCStream::Release();
        // The fixture's device dies with the test, so the static stream state must not keep its
        // address.
        PCStream::Init(nullptr);
    }
    // Empties the log as it reads it, so each expectation covers just the calls since the last
    // Take.
    Log Take()
    {
        Log l = m_device.m_as_Log;
        m_device.m_as_Log.clear();
        return l;
    }
    RecordingDevice m_device;
};

TEST_F(StreamTest, InitCreatesTwelveDeclarations)
{
    // A recorder of its own, because SetUp has already cleared the creation entries from the
    // fixture's log.
    RecordingDevice d;
    PCStream::Init(&d);
    EXPECT_EQ(std::count(d.m_as_Log.begin(), d.m_as_Log.end(), "CREATEDECL"), 12);
}

TEST_F(StreamTest, KeyBitsAndStreamsOfEachType)
{
    struct
    {
        // Here sets is the number of texture-coordinate sets in the key, and stride is that of
        // stream 0.
        uint32_t type;
        bool colour, transform, normal;
        uint32_t sets;
        UINT stride;
    } const cases[] = {
        {0, true, true, false, 2, 20},  {1, true, true, false, 2, 20}, {2, false, true, true, 1, 32},
        {3, false, true, true, 1, 52},  {4, true, true, true, 1, 32},  {5, true, true, true, 1, 32},
        {6, true, true, true, 1, 36},   {7, true, true, false, 1, 24}, {8, true, false, false, 0, 20},
        {9, true, false, false, 1, 28}, {10, true, false, false, 4, 52}, {11, true, true, false, 0, 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        FakeBuffer b0(c.stride), b1(PCStream::GetStride(c.type, 1));
        // Set anew on every pass, since a type without skinning clears the bones from the key.
        PCVertexShaderState::SetBoneCount(3);
        PCStream::SetDrawType(c.type, &b0, &b1);
        EXPECT_EQ(PCStream::GetStride(c.type, 0), c.stride);
        EXPECT_EQ(PCStream::GetDrawType(), c.type);
        const uint32_t key = PCVertexShaderState::GetKey();
        EXPECT_EQ((key & VSKey_Colour) != 0, c.colour);
        EXPECT_EQ((key & VSKey_Transform) != 0, c.transform);
        EXPECT_EQ((key & VSKey_Normal) != 0, c.normal);
        EXPECT_EQ(VSKey_TexSets(key), c.sets);
        // Only the skinned type keeps the bones the library set.
        EXPECT_EQ((key & VSKey_Skinning) != 0, c.type == 3);
        EXPECT_EQ(b0.m_l_Prepared, 1);
        const bool two = c.type <= 1 || c.type == 4 || c.type == 5;
        EXPECT_EQ(b1.m_l_Prepared, two ? 1 : 0);
        // A type with one stream still unbinds stream 1, so nothing stays bound from the type
        // before. Type 3 gives STREAM 0 52, STREAM 1 0, DECL, FVF 0.
        const std::string second = two ? "STREAM 1 " + std::to_string(b1.m_ul_Stride) : "STREAM 1 0";
        EXPECT_EQ(Take(), (Log{"STREAM 0 " + std::to_string(c.stride), second, "DECL", "FVF 0"}));
    }
}

TEST_F(StreamTest, MissingBuffersAndUnknownTypesChangeNothing)
{
    FakeBuffer b(20);
    // A valid type first, so that the rejected calls have a known type and key to leave untouched.
    PCStream::SetDrawType(7, &b, c_pst_None);
    const uint32_t key = PCVertexShaderState::GetKey();
    Take();
    // Type 0 lacks its second buffer, type 4 its first and type 2 its only one; 12 is past the
    // last type, 11.
    PCStream::SetDrawType(0, &b, c_pst_None);
    PCStream::SetDrawType(4, c_pst_None, &b);
    PCStream::SetDrawType(2, c_pst_None, c_pst_None);
    PCStream::SetDrawType(12, &b, &b);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(PCStream::GetDrawType(), 7u);
    EXPECT_EQ(PCVertexShaderState::GetKey(), key);
    // Types 6-11 draw from no buffer too.
    PCStream::SetDrawType(8, c_pst_None, c_pst_None);
    EXPECT_EQ(PCStream::GetDrawType(), 8u);
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_Transform, 0u);
}

TEST_F(StreamTest, RestoreAndReset)
{
    // Nothing remembered: restore does nothing.
    PCStream::CopyCurrent(PCStream());
    PCStream::Restore();
    EXPECT_TRUE(Take().empty());
    FakeBuffer a(20), b(12);
    PCStream::SetDrawType(0, &a, &b);
    // A copy by value, so the switch to type 9 below can't alter it. It still refers to a and b,
    // which must outlive the restore.
    const PCStream saved = PCStream::Current();
    PCStream::SetDrawType(9, c_pst_None, c_pst_None);
    PCStream::CopyCurrent(saved);
    // Discards the log so far, so the bindings checked next come from Restore alone.
    Take();
    PCStream::Restore();
    EXPECT_EQ(Take(), (Log{"STREAM 0 20", "STREAM 1 12", "DECL", "FVF 0"}));
    // Prepared once by SetDrawType and once more by Restore, which doesn't reuse the earlier
    // result.
    EXPECT_EQ(a.m_l_Prepared, 2);
    // A sprite type keeps no buffer: a restore binds none.
    FakeBuffer c(24);
    PCStream::SetDrawType(7, &c, c_pst_None);
    Take();
    PCStream::Restore();
    EXPECT_EQ(Take(), (Log{"STREAM 0 0", "STREAM 1 0", "DECL", "FVF 0"}));
    // Type 2 leaves the colour bit clear, so finding it set at the end shows that ResetStreams
    // changes the key as well as unbinding both streams.
    PCStream::SetDrawType(2, &a, c_pst_None);
    Take();
    PCStream::ResetStreams();
    EXPECT_EQ(Take(), (Log{"STREAM 0 0", "STREAM 1 0", "DECL"}));
    EXPECT_NE(PCVertexShaderState::GetKey() & VSKey_Colour, 0u);
}
} // namespace
