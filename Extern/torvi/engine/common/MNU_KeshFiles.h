// Private to the engine binding: whole files from the data archive or the
// disk, and the scale from menu units to screen pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mnukesh
{
// The archive's names: lower case, forward slashes.
std::string ArchiveName(const std::string& path);
// The entry of the path, read whole; false without an archive or an entry.
bool ReadFromArchive(const std::string& path, std::vector<uint8_t>& data);

// The whole file; a missing or empty one is logged as
// "[Error] <owner>::LoadFileFromDisk() - <kind> file '<path>' ...".
bool ReadFromDisk(const char* path, std::vector<uint8_t>& data, const char* owner, const char* kind);

// Screen size over the current page size, one factor per axis.
void ScreenScale(float& sx, float& sy);
} // namespace mnukesh
