// What the sample-data tools share about the bigfile they are given.
#pragma once

#include <filesystem>
#include <string>

namespace tools
{
// The bigfile named the Windows way; drive C: is the root.
std::string WindowsPath(const std::filesystem::path& path);
// Why a bigfile cannot be made at this path: a backslash in it, which the
// engine's paths take as a separator; empty when it can.
std::string PathProblem(const std::filesystem::path& path);
// What stands at the bigfile's path when it is not a regular file (or what
// keeps it from being examined, with the system's reason); empty when it is one.
std::string NotAFile(const std::filesystem::path& path);
// Why the bigfile cannot be opened (not a file, a path the engine cannot
// name), empty when it can; its Windows path goes to *windows.
std::string BigfileProblem(const std::filesystem::path& path, std::string* windows);
} // namespace tools
