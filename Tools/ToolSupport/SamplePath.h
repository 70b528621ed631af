// What the sample-data tools share about the bigfile they are given.
#pragma once

#include <filesystem>
#include <string>

namespace tools
{
// The bigfile named the Windows way; drive C: is the root.
std::string WindowsPath(const std::filesystem::path& path);
// What stands at the bigfile's path when it is not a regular file, or null.
const char* NotAFile(const std::filesystem::path& path);
// Why the bigfile cannot be opened (not a file, a path too long for the file
// system), empty when it can; its Windows path goes to *windows.
std::string BigfileProblem(const std::filesystem::path& path, std::string* windows);
} // namespace tools
