// Writers of action files, action-kit files and shape tables (bone-visual
// tables). Every 16- and 32-bit word honours the byte-swap switch.
#pragma once

#include "DataForm.h"

#include <cstdint>
#include <vector>

namespace fix
{
struct ActionTransitionFile
{
    uint32_t Key = 0; // the target action, or 0xFFFE / 0xFFFD for an overlay's blend bytes
    int16_t Action = 0;
    uint8_t Flags = 0;
    uint8_t Blend = 0;
};

struct ActionItemFile
{
    uint32_t Tracks[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // event-track keys, 0 = none
    float Frequency = 60.0f;
    uint32_t ShapeKey = kNoKey;
    uint8_t Repeats = 1;
    uint8_t Unused = 0;
    uint8_t Flags = 0;
    uint8_t CustomBits = 0;
    uint16_t CustomFlags = 0;
    uint32_t GrowthStep = 4;
    std::vector<ActionTransitionFile> Transitions; // a block is written when not empty
};

struct ActionFile
{
    uint8_t LoopItem = 255;
    std::vector<ActionItemFile> Items;
};

// An action without items is written as the empty file (0 bytes).
std::vector<uint8_t> WriteAction(const ActionFile& action, DataForm form = DataForm::Direct, bool byteSwap = false);
// Entries {action key, word} read by key, the keys alone in a stream.
std::vector<uint8_t> WriteActionKit(const std::vector<uint32_t>& actionKeys, DataForm form = DataForm::Direct,
                                    bool byteSwap = false);

struct ShapeEntryFile
{
    uint8_t Bone = 0;
    uint8_t ChannelId = 0;
    uint8_t Choice = 0;
};
// A byte count, then 3-byte entries {bone, channel id, visual choice}.
std::vector<uint8_t> WriteShapeTable(const std::vector<ShapeEntryFile>& entries);

struct KeyedFile
{
    uint32_t Key = 0;
    std::vector<uint8_t> Bytes;
};

// A kit of two actions, idle (action 0, 1 s in place) and walk (action 1,
// two items of 0.5 s that move the root 1 unit each), with a blended
// transition each way. Keys from `base` on: the kit, the idle action, the
// walk action, then their event-track lists.
std::vector<KeyedFile> SampleActorKit(uint32_t base);
} // namespace fix
