// Writers of the blocks of the effect, instancing and bookkeeping modifier
// types, each in the given byte order; they go into a ModifierRecord.
#pragma once

#include <cstdint>
#include <vector>

namespace fix
{
// Instancer (31): five sub-object keys, then the placements.
struct InstancerPlacement
{
    float Matrix[16] = {}; // axes with their scales, translation and w
    uint32_t MatrixType = 0;
    uint32_t SubObject = 0;
    uint32_t Enabled = 0;
};
std::vector<uint8_t> InstancerBlock(const uint32_t (&keys)[5], const std::vector<InstancerPlacement>& placements,
                                    bool byteSwap = false);

// Stored parameters (16): the version, nine values and 256 bytes after them
// (not written in a streamed form).
std::vector<uint8_t> StoredParamsBlock(uint32_t version, const uint32_t (&values)[9], bool streamed = false,
                                       bool byteSwap = false);
} // namespace fix
