// What the sample-data tools write: the bigfile, their report and the
// engine's log errors.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tools
{
// Writes the bytes to a temporary file beside the path and renames it into
// place, so that a failed write leaves the file that was there. False with
// the reason in *why when any step fails.
bool WriteWhole(const std::filesystem::path& path, const void* data, size_t size, std::string* why);

// Opens the engine's log ("KVT.LOG" in the current folder) as the program does.
void OpenEngineLog();
// Closes the engine's log and names each error it holds on standard error,
// one line each after the tool's name and the bigfile; returns how many.
// Errors that contain `expected` (when given) are neither told nor counted.
int ReportEngineLogErrors(const char* tool, const std::filesystem::path& bigfile, const char* expected = nullptr);

// Flushes standard output; a report that did not reach it is a failure, told
// on standard error. False then.
bool FinishOutput(const char* tool);
} // namespace tools
