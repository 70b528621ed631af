// Small nodes that feed the voice chain in tests: a PCM source that renders
// frames from a buffer, and a coded-byte source with scripted answers.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "Sources.h"
#include "sndtool.h"

// Plays a fixed buffer as the leaf of a chain: it refuses inputs and records calls and volumes for
// the tests to inspect.
class PcmNode : public ToolNode
{
public:
    // The samples are interleaved and should make up whole frames, as Render reaches the end only
    // when the position equals the size.
    PcmNode(std::vector<int16_t> samples, uint16_t channels, uint32_t rate, int32_t endAnswer = SND_C_NodeEndReached)
        : m_Samples(std::move(samples)), m_EndAnswer(endAnswer)
    {
        m_stFormat = {SND_C_FormatPCM, 16, channels, rate};
    }
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    // Recorded but not applied, so rendered samples stay as given.
    void SetVolume(SndReal dB) override { m_Volumes.push_back(dB); }
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer*) override
    {
        const size_t ch = m_stFormat.uwChannels;
        // The position counts samples while blocks count frames: at 390 of 400 stereo samples, 5
        // frames are left.
        const size_t left = (m_Samples.size() - m_Position) / ch;
        const size_t n = std::min<size_t>(block->ulFrames, left);
        std::memcpy(block->pvData, m_Samples.data() + m_Position, n * ch * 2);
        m_Position += n * ch;
        *delivered = uint32_t(n);
        ++m_Calls;
        // The end is announced together with the last frames, not by an empty call after them.
        return m_Position == m_Samples.size() ? m_EndAnswer : SND_C_NodeData;
    }
    void SetChannels(uint16_t ch) { m_stFormat.uwChannels = ch; }

    std::vector<int16_t> m_Samples;
    size_t m_Position = 0;
    int32_t m_EndAnswer;
    int m_Calls = 0;
    std::vector<SndReal> m_Volumes;
};

// Hands out coded bytes; each call may follow a scripted answer (6 delivers
// nothing, 0 in place of the end...) before the plain memory behaviour.
class ScriptedBytes : public ToolNode
{
public:
    explicit ScriptedBytes(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes))
    {
        m_stFormat = {SND_C_KindCoded, 16, 1, 0};
    }
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    // Clamped to the size, which keeps the subtraction in Copy from wrapping below zero.
    void SeekByte(uint32_t bytes) override { m_Position = std::min<size_t>(bytes, m_Bytes.size()); }
    // A plain byte count carried in an SndReal, not scaled by 65536.
    SndReal GetBytePosition() override { return SndReal(m_Position); }
    int32_t GetData(MixBlock* block, uint32_t* delivered, ToolNode*) override
    {
        ++m_Calls;
        *delivered = 0;
        if (!m_Script.empty())
        {
            // One answer is used up per call. Starved and error return before the copy, so the
            // position stays and the next call delivers those bytes; other answers go out with
            // data, even where they hide the end.
            const int32_t answer = m_Script.front();
            m_Script.pop_front();
            if (answer == SND_C_NodeStarved || answer == SND_C_NodeError)
                return answer;
            Copy(block, delivered);
            return answer;
        }
        Copy(block, delivered);
        return m_Position == m_Bytes.size() ? m_EndsWith : int32_t(SND_C_NodeData);
    }

    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    std::deque<int32_t> m_Script;
    int32_t m_EndsWith = SND_C_NodeEndReached; // the answer once all is read
    int m_Calls = 0;

private:
    void Copy(MixBlock* block, uint32_t* delivered)
    {
        // For coded data the block's frame count is a byte count. At the end n is 0.
        const size_t n = std::min<size_t>(block->ulFrames, m_Bytes.size() - m_Position);
        std::memcpy(block->pvData, m_Bytes.data() + m_Position, n);
        m_Position += n;
        *delivered = uint32_t(n);
    }
};

inline SndFormat Pcm(uint16_t channels, uint32_t rate)
{
    return {SND_C_FormatPCM, 16, channels, rate};
}
