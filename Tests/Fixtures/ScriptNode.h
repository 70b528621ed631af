// One 8-byte node of a compiled script {i32 value, i16 parameter, byte flags,
// byte category}: the same record in function files and script events.
#pragma once

#include <cstdint>

namespace fix
{
struct NodeFile
{
    int32_t Value = 0;
    int16_t Param = 0;
    uint8_t Flags = 0;
    uint8_t Category = 31;
};
} // namespace fix
