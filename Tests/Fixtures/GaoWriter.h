// Writer of game object files (".gao"), versions 1 to 10, read by key or out
// of a speed-mode stream (editor-only fields left out). Which blocks follow
// the header is decided by the identity flags, as the reader decides it; the
// record names every field the reader takes, references as keys.
#pragma once

#include "DataForm.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fix
{
// Identity flags that decide the layout of the file.
inline constexpr uint32_t kGaoIdAnimation = 0x2;
inline constexpr uint32_t kGaoIdDynamics = 0x4; // no block: made from the flag
inline constexpr uint32_t kGaoIdLight = 0x10;
inline constexpr uint32_t kGaoIdScript = 0x20;
inline constexpr uint32_t kGaoIdParamRecord = 0x40;
inline constexpr uint32_t kGaoIdCollisionMap = 0x100;
inline constexpr uint32_t kGaoIdZoneSetA = 0x200;
inline constexpr uint32_t kGaoIdZoneSetB = 0x400;
inline constexpr uint32_t kGaoIdOverlayPlayer = 0x800; // no block: an animation's secondary player
inline constexpr uint32_t kGaoIdBaseBlocks = 0x1000;
inline constexpr uint32_t kGaoIdExtended = 0x2000;
inline constexpr uint32_t kGaoIdVisual = 0x4000;
inline constexpr uint32_t kGaoIdInitialMatrix = 0x10000; // no block: the object's matrix is kept as its initial one
inline constexpr uint32_t kGaoIdLinkTable = 0x40000;
inline constexpr uint32_t kGaoIdOrientedBox = 0x80000;
inline constexpr uint32_t kGaoIdAddMatrices = 0x200000;
inline constexpr uint32_t kGaoIdHierarchy = 0x400000;
inline constexpr uint32_t kGaoIdGroupMember = 0x800000;
inline constexpr uint32_t kGaoIdBoneLinks = 0x1000000;
inline constexpr uint32_t kGaoIdEventTracks = 0x2000000;
inline constexpr uint32_t kGaoIdDroppedWord = 0x8000000;
inline constexpr uint32_t kGaoIdEightChannels = 0x10000000; // no block: 8 blend channels a player
inline constexpr uint32_t kGaoIdSoundParam = 0x20000000;

inline constexpr uint32_t kGaoMaxVersion = 10;

// Options-word bits of visual blocks before version 4: each, when clear,
// says that its optional block follows.
inline constexpr uint32_t kGaoVisualNoBlock1 = 0x100;
inline constexpr uint32_t kGaoVisualNoBlock2 = 0x200;
inline constexpr uint32_t kGaoVisualNoBlock3 = 0x400;
inline constexpr uint32_t kGaoVisualNoBlock4 = 0x2000;

struct GaoVisual
{
    uint32_t GraphicObjectKey = kNoKey;
    uint32_t MaterialKey = kNoKey;
    uint32_t DrawMask = 0;
    uint8_t SecondOptionByte = 0; // version 3 and later
    uint8_t FirstOptionByte = 0;  // version 5 and later
    uint32_t Options = 0;         // low byte: sort layer
    std::vector<uint32_t> Words;
    // Block 1 (editor only): a word of 1 is followed by two more.
    uint32_t Block1Word = 0;
    // Block 2: the shared record list; with a key, the editor groups follow,
    // each of m 24-byte items (written as zeros), m given here.
    uint32_t RecordListKey = kNoKey;
    std::vector<uint32_t> RecordGroupSizes;
    uint32_t FirstObjectKey = kNoKey;  // block 3
    uint32_t SecondObjectKey = kNoKey; // block 4
    // Version 7 and later, editor only: the key whose file holds the
    // visual's packed buffer block (`VisPackedData`).
    uint32_t ExtraDataKey = kNoKey;
    // The same block in a stream, written in-line after the editor words;
    // empty writes a block without a buffer (a present flag of 0).
    std::vector<uint8_t> StreamExtraData;
};

struct GaoAnimation
{
    // Stored as they are in the animation record: its first player slot (the
    // default animation), its current shape table (the bone-visual table) and
    // its group (the skeleton group).
    uint32_t AnimationKey = kNoKey;
    uint32_t BoneVisualKey = kNoKey;
    uint32_t SkeletonGroupKey = kNoKey;
    // Version 2 and later: one entry a visual pointer; an empty entry is
    // written as the word 0.
    std::vector<std::optional<GaoVisual>> Visuals;
    uint32_t ActionKitKey = kNoKey;
};

struct GaoBoneLink // identity 0x1000000
{
    uint32_t ObjectKey = kNoKey;
    uint32_t Value = 0;
};

struct GaoNamedMatrix
{
    Matrix Value;
    std::string Name; // editor only, 64 bytes
};

struct GaoSoundParam
{
    // Written as given: 16 or more adds the two floats (24 bytes), less
    // writes 16 bytes.
    uint32_t Size = 16;
    std::array<uint32_t, 3> Words{};
    std::array<float, 2> Floats{};
};

// The 22 words of the parameter record, in order.
struct GaoParamRecord
{
    uint32_t MaskA = 0;
    std::array<uint32_t, 4> WordsA{};
    Vector3 VectorA;
    Vector3 VectorB;
    std::array<uint32_t, 4> ObjectKeys{}; // 0: none
    std::array<uint32_t, 4> WordsB{};
    uint32_t MaskBCurrent = 0;
    uint32_t MaskBInitial = 0;
    uint32_t LastWord = 0;
};

struct GaoExtended
{
    uint32_t GroupKey = 0; // taken with identity 0x800000
    uint32_t FirstPlainWord = 0;
    float SquaredDisplayDistance = 0.0f; // read and dropped
    uint16_t FlagWordA = 0;
    uint8_t ExecutionOrder = 127;
    uint8_t ByteAfterOrder = 0;
    uint16_t FlagWordB = 0;
    uint32_t ScriptInstanceKey = kNoKey;   // identity 0x20
    uint32_t EventTrackKey = kNoKey;       // identity 0x2000000
    uint32_t DroppedWord = 0;              // identity 0x8000000
    GaoSoundParam SoundParam;              // identity 0x20000000
    uint32_t LinkTableKey = kNoKey;        // identity 0x40000
    uint32_t LightKey = kNoKey;            // identity 0x10
    GaoParamRecord ParamRecord;            // identity 0x40
    std::vector<uint8_t> ModifierList;     // raw records; not empty: written with its end word
    uint32_t WindSlotFollowedKey = kNoKey; // control byte 0x10
};

struct GaoFile
{
    uint32_t Version = kGaoMaxVersion;
    uint32_t IgnoredWord = 0;
    uint32_t IdentityFlags = 0;
    std::vector<uint8_t> ExtraBlock; // after the identity flags, or at the end in version 1
    uint32_t StatusFlags = 0;
    uint8_t ControlByte = 0;
    uint8_t SecondHeaderByte = 0;
    uint8_t DisplayLevel = 0;
    uint8_t UnnamedByte = 0;
    uint8_t Category = 0;
    uint8_t Marks = 0;
    Matrix ObjectMatrix;
    Vector3 BoxMin;
    Vector3 BoxMax;
    Vector3 OrientedBoxMin; // identity 0x80000
    Vector3 OrientedBoxMax;
    GaoVisual Visual; // identity 0x1000 and 0x4000
    // Identity 0x1000 and 0x400000.
    uint32_t FatherKey = kNoKey;
    Matrix LocalMatrix;
    GaoAnimation Animation;                  // identity 0x1000 and 2
    std::vector<GaoBoneLink> BoneLinks;      // identity 0x1000, 0x200000 and 0x1000000
    std::vector<GaoNamedMatrix> AddMatrices; // identity 0x1000 and 0x200000 without 0x1000000
    GaoExtended Extended;                    // identity 0x2000
    uint32_t ZoneSetKey = kNoKey;            // identity 0x200 or 0x400
    uint32_t CollisionMapKey = kNoKey;       // identity 0x100
};

// Throws std::invalid_argument for a version outside 1 to 10: a file the
// reader stops on is written by hand.
std::vector<uint8_t> WriteGao(const GaoFile& object, DataForm form = DataForm::Direct, bool byteSwap = false);
void WriteGaoVisual(ByteWriter& out, const GaoVisual& visual, uint32_t version, DataForm form);
} // namespace fix
