// A sound manager that plays nothing but records every voice it is asked
// for, and resource records made by hand, for the tests of the resource layer.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Managers/sndmanager.h"
#include "ToolResource.h"
#include "sndres.h"

struct PlayedVoice
{
    void* pResource;
    SndPar stPar;
    bool bAlive;
    std::vector<void*> aQueued; // transition voices: the elements queued next
    void* pPlayer;
    uint32_t ulNothingFollows = 0; // answers without an element
};

class RecordingManager : public SndManager
{
public:
    std::map<int32_t, PlayedVoice> m_Voices;
    int32_t m_lNext = 1;
    bool m_bRefuse = false;
    std::vector<int32_t> m_Order; // handles in play order

    int32_t SetOutputMode(uint32_t) override { return 1; }
    int32_t PlayVoice(void* resource, const SndPar* par, int32_t) override
    {
        if (m_bRefuse)
            return -1;
        m_Voices[m_lNext] = {resource, *par, true, {}, nullptr, 0};
        m_Order.push_back(m_lNext);
        return m_lNext++;
    }
    void Pause(int32_t) override {}
    void Resume(int32_t) override {}
    void Stop(int32_t voice) override { m_Voices[voice].bAlive = false; }
    int32_t IsAlive(int32_t voice) override { return m_Voices.count(voice) && m_Voices[voice].bAlive ? 1 : 0; }
    int32_t Update(int32_t voice, const SndPar* par) override
    {
        if (!IsAlive(voice))
            return 0;
        m_Voices[voice].stPar = *par;
        return 1;
    }
    SndReal GetPosition(int32_t) override { return 0x8000; }
    void Synchro() override {}
    int32_t PlayTransition(void* resource, void*, const SndPar* par, int32_t, void* player) override
    {
        const int32_t h = PlayVoice(resource, par, 0);
        if (h != -1)
            m_Voices[h].pPlayer = player;
        return h;
    }
    int32_t UpdateTransition(int32_t voice, const SndPar* par) override { return Update(voice, par); }
    SndReal GetTransitionPosition(int32_t) override { return 0; }
    int32_t SetNextTransition(int32_t voice, void* next) override
    {
        if (!IsAlive(voice))
            return 0;
        if (!next)
        {
            ++m_Voices[voice].ulNothingFollows;
            return 0;
        }
        m_Voices[voice].aQueued.push_back(next);
        return 1;
    }
    void StopTransition(int32_t voice) override { Stop(voice); }
    void PauseTransition(int32_t) override {}
    void ResumeTransition(int32_t) override {}
    void SetMultiTrackChannelParam(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    int32_t ApplyProjectSettings() override { return 1; }
    void ReleaseProjectSettings() override {}
    void SetDefaultDistances(const SndRollOff*) override {}
    void SetListenerDoppler(SndReal) override {}
    void ActivateListener(const SndMicrophoneParams*) override {}
    void SetListener(const SndMicrophoneParams*) override {}
    void DeactivateListener() override {}
    void SetReverb(int32_t) override {}
    int32_t AcceptProject(void*) override { return 1; }

    // The voices played so far that are still alive.
    size_t AliveCount() const
    {
        size_t n = 0;
        for (const auto& v : m_Voices)
            n += v.second.bAlive;
        return n;
    }
    void EndAll()
    {
        for (auto& v : m_Voices)
            v.second.bAlive = false;
    }
};

RecordingManager* CurrentRecordingManager();

// A 128-byte descriptor written field by field.
struct Descriptor
{
    std::array<uint8_t, 128> aBytes{};
    Descriptor(uint32_t id, uint32_t type)
    {
        Put(0, id);
        Put(4, type);
    }
    Descriptor& Put(uint32_t offset, uint32_t value)
    {
        std::memcpy(aBytes.data() + offset, &value, 4);
        return *this;
    }
    const void* Data() const { return aBytes.data(); }
};

// A bank's data block, built word by word.
struct DataBlock
{
    std::vector<uint8_t> aBytes;
    uint32_t Add(std::initializer_list<uint32_t> words)
    {
        const uint32_t at = uint32_t(aBytes.size());
        for (uint32_t w : words)
        {
            aBytes.resize(aBytes.size() + 4);
            std::memcpy(aBytes.data() + aBytes.size() - 4, &w, 4);
        }
        return at;
    }
};

// The project's resources as the banks would hold them: index i is what a
// reference to resource i resolves to.
struct Project
{
    std::vector<std::unique_ptr<SndResRecord>> aRecords;
    std::vector<std::unique_ptr<SndToolResource>> aLeaves;

    Project();
    ~Project();
    // A loaded silence: a leaf the recording manager plays.
    uint32_t AddLeaf(SndReal duration = 0x10000, uint32_t type = TYPE_SILENCE);
    // A record described from a descriptor over the block.
    uint32_t AddDescribed(const Descriptor& d, const DataBlock& block);
    SndResRecord* operator[](uint32_t i) { return aRecords[i].get(); }
    // Which leaf a voice plays: its index in the project, or -1.
    int32_t LeafOf(void* toolRecord) const;
};

