// "Hardware.INI" for the display stand-in: the modes, formats and
// capabilities its device offers.
#pragma once

#include <filesystem>
#include <string>

namespace fix
{
std::string HardwareIniText();
// Writes <folder>/Hardware.INI.
void WriteHardwareIni(const std::filesystem::path& folder);
} // namespace fix
