// The PC layer's data archive ("KVTData.BF", or ".FAT" with ".BIG") and the
// files the program reads from it: the local text settings and the gamepad
// descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
struct ArchiveEntry
{
    std::string Name;
    std::vector<uint8_t> Data;
};

// The index of the entries, whose data lie back to back in their order.
std::vector<uint8_t> DataArchiveIndex(const std::vector<ArchiveEntry>& entries);
// Packed: the index size, the index and the data.
std::vector<uint8_t> PackedDataArchive(const std::vector<ArchiveEntry>& entries);
// Split: the index alone and the data alone.
std::vector<uint8_t> DataArchiveData(const std::vector<ArchiveEntry>& entries);

// "kvt4pclocal.dat" of the sample: an English edition for the EMEA region,
// with the names of the keys and mouse buttons the default bindings use and
// the texts of the menu pages.
std::string SampleLocalSettingsText();
// One 31-byte "gamepads.dat" record.
struct GamepadRecord
{
    uint16_t Vendor;
    uint16_t Product;
    float StickScale;
    uint8_t Actions0To7[8];
    uint8_t Action9;
    uint8_t Actions12To15[4];
    uint8_t MoveStick[4]; // actions 39, 38, 40, 37
    uint8_t LookStick[4]; // actions 43, 42, 44, 41
};
std::vector<uint8_t> GamepadsFile(const std::vector<GamepadRecord>& records);
std::vector<GamepadRecord> SampleGamepads();

// The sample's archive entries: the local settings, the gamepads and the
// menus.
std::vector<ArchiveEntry> SampleArchiveEntries();
} // namespace fix
