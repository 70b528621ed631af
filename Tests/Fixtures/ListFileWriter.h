// Writers of the small list files that worlds and objects name by key: key
// lists (object lists, silence lists, network lists and group object tables
// all share this layout), network records, link tables, groups and
// bone-visual tables. Every word honours the byte-swap switch.
#pragma once

#include "DataForm.h"

#include <cstdint>
#include <vector>

namespace fix
{
// Key-list entries, 8 bytes each in the direct form and 4 in a stream; keys
// are written in the order given (a silence list is searched by halves, so
// its caller gives it sorted).
std::vector<uint8_t> WriteKeyList(const std::vector<uint32_t>& keys, DataForm form = DataForm::Direct,
                                  bool byteSwap = false);

struct NetworkRecordFile
{
    uint32_t FirstNodeKey = kNoKey; // an object file
    uint32_t Flags = 0;
};
std::vector<uint8_t> WriteNetworkRecord(const NetworkRecordFile& network, bool byteSwap = false);

struct LinkFile
{
    uint16_t Flags = 0;
    uint32_t TargetKey = kNoKey; // an object file
    uint8_t Value = 0;
    uint16_t Extra = 0;
};

struct LinkTableEntryFile
{
    uint32_t NetworkKey = kNoKey; // a network record file
    std::vector<LinkFile> Links;
};

// u32 entry count; per entry the network key, the link count and 9 bytes a
// link (u16 flags, u32 target key, byte value, u16 extra), packed.
std::vector<uint8_t> WriteLinkTable(const std::vector<LinkTableEntryFile>& entries, bool byteSwap = false);

// Also the skeleton group of an animated object: its object table lists the
// bone objects.
struct GroupFile
{
    uint32_t ObjectTableKey = kNoKey; // a key list of object files
    uint32_t Value = 0;
};
std::vector<uint8_t> WriteGroup(const GroupFile& group, bool byteSwap = false);

struct BoneVisualFile
{
    uint8_t BoneIndex = 0;
    uint8_t FirstValue = 0;
    uint8_t VisualChoice = 0;
};

// Byte count, then 3 bytes a bone; no words, so nothing to swap. Throws
// std::length_error for more than 255 entries.
std::vector<uint8_t> WriteBoneVisuals(const std::vector<BoneVisualFile>& bones);
} // namespace fix
