// Random bytes as the descriptors of composite resources (sequences,
// switches, random choices, themes, MultiLayers, MultiTracks) and their
// bank's data block: described, asked about, played, updated and stopped
// over a sound manager that plays nothing.
#include <cstring>
#include <vector>

#include "RecordingManager.h"
#include "sndcomposite.h"
#include "sndevent.h"
#include "sndthrd.h"

namespace
{
// Cuts each input into a count byte, one to three 128-byte descriptors, a parameter block and the
// bank's data. The descriptors become records 0 to 2, which are queried, played, stepped and
// stopped in turn, and unloaded only after the last one has stopped. The records, leaves and
// manager are globals because the resource code reaches them through the SND_fn_pGetBinRes and
// SndManager::Create defined here.
constexpr uint32_t kDescribed = 3, kLeaves = 3;
SndResRecord g_aRecords[kDescribed + kLeaves];
SndToolResource g_aLeaves[kLeaves];
RecordingManager* g_pManager = nullptr;
} // namespace

SndManager* SndManager::Create(uint32_t, uint32_t, uint32_t, void*)
{
    g_pManager = new RecordingManager;
    return g_pManager;
}

// References 0-2 are the records being described (so data can make them
// name each other or themselves), 3-5 loaded silences.
SndResRecord* SND_fn_pGetBinRes(uint32_t index)
{
    return index < kDescribed + kLeaves ? &g_aRecords[index] : nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_ready = false;
    static void* s_init[4] = {};
    if (!s_ready)
    {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        InitResourceLayer(s_init);
        for (uint32_t i = 0; i < kLeaves; ++i)
        {
            g_aLeaves[i].m_ulType = TYPE_SILENCE;
            g_aLeaves[i].m_rDuration = 0x10000;
            // These slots are filled once and survive between inputs: the loops below write only
            // slots under count, which is at most 3.
            g_aRecords[kDescribed + i] = {0x100 + i, TYPE_SILENCE, &g_aLeaves[i]};
        }
        s_ready = true;
    }
    if (size < 1 + 132)
        return 0;
    static const uint32_t kTypes[] = {4, 8, 10, 12, 13, 14, 15, 3};
    const uint32_t count = 1 + data[0] % kDescribed;
    // data[0] = 5 gives 1 + 5 % 3 = 3 descriptors, so at least 1 + 384 + 132 = 517 bytes. The 132
    // must cover sizeof(SndParamBlock), which is copied from there with no further check.
    if (size < 1 + count * 128 + 132)
        return 0;
    std::vector<uint8_t> descriptors(data + 1, data + 1 + count * 128);
    const uint8_t* params = data + 1 + count * 128;
    SndParamBlock block;
    std::memcpy(&block, params, sizeof(block));
    const std::vector<uint8_t> bank(params + sizeof(block), data + size);
    SND_fn_vSetResourceDataBlock(bank.data(), uint32_t(bank.size()));
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* d = descriptors.data() + i * 128;
        // Byte 4 picks an entry of kTypes and is then overwritten with it: 9 % 8 = 1 gives type 8.
        // The other bytes stay as the input has them.
        const uint32_t type = kTypes[d[4] % 8];
        std::memcpy(d + 4, &type, 4);
        g_aRecords[i] = {0, 0, nullptr};
        DescribeResource(d, &g_aRecords[i], const_cast<uint8_t*>(bank.data()));
    }
    SndPar par{};
    par.rPitch = SND_C_RealOne;
    par.ulFlags = SND_C_ParFlag2D;
    std::memcpy(par.aulVoiceWords, params, sizeof(par.aulVoiceWords));
    for (uint32_t i = 0; i < count; ++i)
    {
        SndResRecord* r = &g_aRecords[i];
        uint32_t flags = 0;
        GetResourceFlags(r, &flags);
        GetResourceLoopState(r);
        GetResourceDurationByType(r);
        GetResourceChannelCount(r);
        const ResourcePlayHandle h = PlayResource(r, int32_t(i), &par, 0, &block);
        for (int step = 0; step < 6 && h != SND_C_NoResourcePlay; ++step)
        {
            if (!UpdatePlay(h, &par, &block))
                break;
            GetPlayPosition(h);
            // Steps 1, 3 and 5 end what the manager holds, so the updates at steps 2 and 4 follow
            // an ending.
            if (step % 2)
                g_pManager->EndAll();
        }
        StopPlay(h);
    }
    // Unloading waits for a loop of its own because a record may name another that is still to be
    // played.
    for (uint32_t i = 0; i < count; ++i)
        SND_fn_vUnLoadResBinarySnd(&g_aRecords[i]);
    // The engine was given a pointer into bank, so it is cleared before the vector goes.
    SND_fn_vSetResourceDataBlock(nullptr, 0);
    return 0;
}
