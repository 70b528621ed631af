// Checksums of the PC layer.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 (reflected, polynomial 0xEDB88320) from 0xFFFFFFFF, without the
// final inversion: script variable names are hashed this way.
uint32_t PCHD_Crc32(const void* data, size_t size);

// The default profile ("DefaultProfile.DAT") and the safe-mode profile: their
// chunks reach the settings, input and sound managers that exist.
void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_SaveDefaultProfile();
