// The display settings the tools that draw start with.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tools
{
// The settings as start-up has them: the folder's "Hardware.INI", then the
// default video chunk with a window of width x height in 32 bits.
void UseWindowSettings(const std::filesystem::path& folder, uint32_t width, uint32_t height);
} // namespace tools
