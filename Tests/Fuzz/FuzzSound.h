// Shared by the sound decoder fuzz programs: random bytes as the coded data
// of a memory source, pulled through a node in blocks of varying size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Sources.h"

inline SndSourceDesc FuzzDesc(const uint8_t* data, size_t size)
{
    SndSourceDesc d{};
    d.SetData(data);
    d.ulDataSize = uint32_t(size);
    d.lStreamBuffer = 4096;
    return d;
}

// Renders until the node stops playing or a bound of calls is reached.
inline void FuzzPull(ToolNode* node, uint32_t channels, uint8_t sizes)
{
    std::vector<int16_t> buffer(size_t(4096) * channels);
    for (int call = 0; call < 4000; ++call)
    {
        const uint32_t n = 1 + ((sizes * 37u + uint32_t(call) * 11u) % 1500u);
        MixBlock block{n, buffer.data()};
        uint32_t got = 0;
        const int32_t r = node->Render(&block, &got, nullptr);
        if (got > n)
            __builtin_trap();
        if (r != SND_C_NodeData && r != SND_C_NodeNearEnd && r != SND_C_NodeStarved)
            break;
    }
}
