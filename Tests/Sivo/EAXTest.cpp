// Reverb presets and their transitions on a recording listener property set
// (no EAX runtime exists here, so the card is played by a double).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DSBufferEx.h"
#include "EAXReverb.h"
#include "ErrorLog.h"
#include "sndopt.h"

namespace
{
// Stands in for the card: each Set is kept as a copy in m_Sent, in call order, so a test can read
// back exactly what was sent and when. The reference count is a fixed 1 because the object belongs
// to the test and Release frees nothing.
class RecordingListener : public IKsPropertySet
{
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT Get(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG, ULONG*) override { return DS_OK; }
    HRESULT Set(REFGUID, ULONG, LPVOID, ULONG, LPVOID data, ULONG bytes) override
    {
        EXPECT_EQ(bytes, sizeof(EAXLISTENERPROPERTIES));
        m_Sent.push_back(*static_cast<EAXLISTENERPROPERTIES*>(data));
        return DS_OK;
    }
    // 3 is the get and set bits together. With m_bNoBufferSet the buffer property set reports get
    // alone, which is the card that Detect has to refuse.
    HRESULT QuerySupport(REFGUID set, ULONG, ULONG* support) override
    {
        *support = (m_bNoBufferSet && set == DSPROPSETID_EAX_BufferProperties) ? KSPROPERTY_SUPPORT_GET : 3;
        return DS_OK;
    }
    std::vector<EAXLISTENERPROPERTIES> m_Sent;
    bool m_bNoBufferSet = false;
};

// A 236-byte reverb record.
std::vector<uint8_t> Record(int32_t id, int32_t room, float decay)
{
    // Bytes not written below stay zero. The flags at offset 232 are the last four bytes, which
    // makes 236.
    std::vector<uint8_t> r(EAX_C_PresetBytes, 0);
    std::memcpy(r.data(), &id, 4);
    std::memcpy(r.data() + 128, &room, 4);
    std::memcpy(r.data() + 144, &decay, 4);
    const float size = 7.5f, hf = 5000.0f;
    std::memcpy(r.data() + 196, &size, 4);
    std::memcpy(r.data() + 220, &hf, 4);
    const uint32_t flags = 0x21;
    std::memcpy(r.data() + 232, &flags, 4);
    return r;
}

TEST(EAXPresets, Interpolation)
{
    EAXLISTENERPROPERTIES a, b, out;
    EAX_FillDisabledPreset(&a);
    // b starts as a copy, so a field that is not changed below is equal at both ends.
    b = a;
    b.ulEnvironment = 3;
    b.lRoom = 0;
    a.flDecayTime = 1.0f;
    b.flDecayTime = 4.0f;
    a.vReverbPan = {3, 0, 0}; // longer than 1: counts as (1, 0, 0)
    b.vReverbPan = {0, 1, 0};
    b.flReflectionsDelay = 0.9f;
    b.ulFlags = 0x21;
    EAX_Interpolate(&a, &b, 0.5f, &out);
    EXPECT_EQ(out.lRoom, -5000);
    // Decay time goes by ratio: halfway between 1 and 4 is 2, where a straight line would give
    // 2.5.
    EXPECT_FLOAT_EQ(out.flDecayTime, 2.0f);
    // Without the cut to length 1, a's pan would give 1.5 here.
    EXPECT_FLOAT_EQ(out.vReverbPan.x, 0.5f);
    EXPECT_FLOAT_EQ(out.vReverbPan.y, 0.5f);
    EXPECT_EQ(out.ulEnvironment, 26u);
    EXPECT_EQ(out.ulFlags, 0x21u);
    EXPECT_EQ(out.lRoomHF, -10000); // equal: kept
    EXPECT_LE(out.flReflectionsDelay, 0.3f);

    EAX_Interpolate(&a, &b, 1.0f, &out); // the end exactly, its environment too
    EXPECT_EQ(std::memcmp(&out, &b, sizeof(out)), 0);
    // The ends come back byte for byte, even a's pan of length 3 and b's delay of 0.9, so the
    // limits seen above act only between them.
    EAX_Interpolate(&a, &b, 0.0f, &out);
    EXPECT_EQ(std::memcmp(&out, &a, sizeof(out)), 0);
}

class Reverb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettings();
        const std::vector<uint8_t> r1 = Record(5, 0, 4.0f), r2 = Record(9, -2000, 2.0f);
        std::vector<uint8_t> table(r1);
        table.insert(table.end(), r2.begin(), r2.end());
        // The 2 counts records, not bytes.
        SetReverbTable(table.data(), 2);
    }
    void TearDown() override { FreeSettings(); }
    // Steps at 0.05 s intervals until the transition ends; the times sent.
    std::vector<SndReal> Run(SndReal from)
    {
        std::vector<SndReal> sentAt;
        // Times are 16.16 seconds, so a tick is 3276 and the bound is 3 s. The bound ends the loop
        // if the transition never does.
        for (SndReal t = from; m_Eax.m_bTransitionActive && t < from + 0x30000; t += 0x10000 / 20)
        {
            const size_t before = m_Card.m_Sent.size();
            m_Eax.Step(t);
            if (m_Card.m_Sent.size() != before)
                sentAt.push_back(t - from);
        }
        return sentAt;
    }
    RecordingListener m_Card;
    EAXReverb m_Eax;
};

TEST_F(Reverb, TenStepsThenTheTarget)
{
    ASSERT_TRUE(m_Eax.Detect(&m_Card));
    EXPECT_EQ(m_Eax.m_bFirstPreset, 0);
    Run(0); // the first preset: the disabled one
    ASSERT_EQ(m_Eax.Enable(1), 1);
    // Drops what Detect, the first preset and Enable sent, so that index 4 below is the fifth send
    // of this transition.
    m_Card.m_Sent.clear();

    m_Eax.SetReverb(5);
    const std::vector<SndReal> at = Run(0x10000);
    // Ten interpolated steps and then the target itself.
    ASSERT_EQ(at.size(), 11u);
    // Steps are due every 6553 units but Run looks only every 3276, so a send can be seen one tick
    // late. The tolerance is that tick plus 1 for rounding.
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 0x10000 / 10, 0x10000 / 20 + 1) << i;
    EXPECT_EQ(m_Card.m_Sent[4].lRoom, -5000); // step 5 of 10
    EXPECT_EQ(m_Card.m_Sent.back().lRoom, 0);
    EXPECT_FLOAT_EQ(m_Card.m_Sent.back().flDecayTime, 4.0f);
    EXPECT_EQ(m_Card.m_Sent.back().ulEnvironment, 26u);
    EXPECT_FALSE(m_Eax.m_bTransitionActive);

    // Back to the disabled preset through a normal transition.
    m_Card.m_Sent.clear();
    // Starts at 0x40000, the latest time the run before could reach, so the clock never goes back.
    m_Eax.SetReverb(0);
    EXPECT_EQ(Run(0x40000).size(), 11u);
    EXPECT_EQ(m_Card.m_Sent.back().lRoom, -10000);
}

TEST_F(Reverb, EnableDisableAndUnknownIds)
{
    ErrorLog log;
    EXPECT_EQ(m_Eax.Enable(1), 0); // not supported
    EXPECT_EQ(log.Reports().back().second, "Cannot enable EAX, EAX is not supported on this sound card");
    m_Eax.SetReverb(5); // without EAX: nothing to do
    EXPECT_FALSE(m_Eax.m_bTransitionActive);
    // The table holds only 5 and 9. An unknown id is reported even without EAX, while the known id
    // above is passed over in silence.
    m_Eax.SetReverb(7);
    EXPECT_EQ(log.Reports().back().second, "Invalid reverb effect Id.");
    EXPECT_EQ(log.Reports().back().first, 8);

    RecordingListener partial;
    partial.m_bNoBufferSet = true;
    EXPECT_FALSE(m_Eax.Detect(&partial));

    ASSERT_TRUE(m_Eax.Detect(&m_Card));
    EXPECT_EQ(m_Eax.Enable(0), 1); // off already
    // Off: a new target becomes current at once and is sent when turned on.
    Run(0);
    m_Eax.SetReverb(9);
    EXPECT_FALSE(m_Eax.m_bTransitionActive);
    m_Card.m_Sent.clear();
    EXPECT_EQ(m_Eax.Enable(1), 1);
    EXPECT_EQ(m_Eax.Enable(1), 1);
    // One send for two Enable calls: the second finds EAX on and sends nothing.
    ASSERT_EQ(m_Card.m_Sent.size(), 1u);
    EXPECT_EQ(m_Card.m_Sent[0].lRoom, -2000);
    // The result is not the new state: Enable(0) gave 1 above when already off and gives 0 when it
    // does turn EAX off.
    EXPECT_EQ(m_Eax.Enable(0), 0); // on: turned off
    EXPECT_EQ(m_Card.m_Sent.back().lRoom, -10000);
    EXPECT_EQ(m_Card.m_Sent.back().ulFlags, 0x3Fu);
}
} // namespace
