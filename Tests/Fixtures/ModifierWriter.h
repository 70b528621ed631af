// Writer of modifier lists, the modifier block of a game-object file: each
// record is a type word, a flags word and the type's block; the list ends
// with the word 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ByteWriter.h"

namespace fix
{
inline constexpr uint32_t ModifierListEnd = 0xFFFFFFFFu;

struct ModifierRecord
{
    uint32_t Type;
    uint32_t Flags;
    std::vector<uint8_t> Block; // already in the list's byte order
};

// Blocks of the types, each written in the given byte order.
// Explode mesh and face camera: one word (none in a streamed read).
std::vector<uint8_t> SkipWordBlock(bool byteSwap = false);

struct CameraLinkBlock
{
    uint32_t Form = 24; // 4: no index and no trailing parameters; 28: with the index
    uint8_t Mode = 2;
    float Distance = 5.0f;
    int32_t TargetIndex = -1; // written only with form 28
    uint32_t TargetKey = 0;
    float Param2 = 5.0f, Param3 = 5.0f; // not written with form 4
};
std::vector<uint8_t> CameraLinkBlockBytes(const CameraLinkBlock& block, bool byteSwap = false);

struct Vec3
{
    float x, y, z;
};
// Noise scale, 40 bytes.
std::vector<uint8_t> NoiseScaleBlock(Vec3 minScale, Vec3 maxScale, Vec3 speed, bool byteSwap = false);

// Wind source: the 48-byte form with parameters, or the 4-byte form that
// keeps the defaults.
struct WindSourceBlock
{
    float MinStrength = 0, MaxStrength = 1, Spike = 0, Bias = 0, Jitter = 0, GustFrequency = 1;
    float HalfWidthX = 10, HalfWidthZ = 10, Turbulence = 0, TurbulenceFrequency = 1;
};
std::vector<uint8_t> WindSourceBlockBytes(const WindSourceBlock& block, bool byteSwap = false);
std::vector<uint8_t> WindSourceDefaultsBlock(bool byteSwap = false);

// Two-bone IK, 28 bytes: references are keys, or member indices with flag 0x10.
struct TwoBoneIKBlock
{
    uint32_t Root = 0, End = 0;
    float Length1 = 5, Length2 = 5;
    uint32_t Third = 0, Flags = 0;
};
std::vector<uint8_t> TwoBoneIKBlockBytes(const TwoBoneIKBlock& block, bool byteSwap = false);
// Limb IK, 16 bytes.
std::vector<uint8_t> LimbIKBlock(uint32_t id, float reach, bool byteSwap = false);

// Sound zone: a size word, the version (1-3) and the body of that version.
struct SoundZoneShape
{
    uint8_t Kind = 0; // 1 box (upper, lower), 2 sphere (centre, radius)
    Vec3 A{0, 0, 0}, B{0, 0, 0};
    float Radius = 0;
};
struct SoundZoneBlock
{
    uint32_t Version = 3;
    uint32_t Flags = 0;
    std::vector<std::pair<uint32_t, uint32_t>> Enter, Exit; // {editor id, kind}; version 1 keeps ids only
    SoundZoneShape EnterZone, ExitZone;                     // the exit zone is written when the version's body has one
};
std::vector<uint8_t> SoundZoneBlockBytes(const SoundZoneBlock& block, bool byteSwap = false);
// Generic sound: the version word and the stepped-over bytes, 192 long (108
// in the streamed form).
std::vector<uint8_t> GenericSoundBlock(uint32_t version, bool streamed = false, bool byteSwap = false);
// Sound set: a word, the voice-list key, the count and the editor ids.
std::vector<uint8_t> SoundSetBlock(uint32_t key, const std::vector<uint32_t>& ids, bool byteSwap = false);

// Rope: newer fields first, by version (1-5); a kind-8 point is its kind
// alone, any other kind is followed by a member index.
struct RopeBlock
{
    uint32_t Version = 5;
    float Amplitude = 0.7853982f, Period = 0.75f;        // version 4 and later
    float ReleaseDamping = 0.05f, ReleaseStiffness = 10; // version 3 and later
    float Reserved1 = 10, Reserved2 = 0.5f;              // version 2 and later
    float SegmentLength = 1;
    Vec3 Gravity{0, 0, -9.81f};
    float Reserved3 = 0, Reserved4 = 0;
    uint32_t Flags = 0;
    std::vector<std::pair<uint32_t, uint32_t>> Points; // {kind, member index}
};
std::vector<uint8_t> RopeBlockBytes(const RopeBlock& block, bool byteSwap = false);

// The records one after another, without the end word (what a game-object
// writer takes).
std::vector<uint8_t> ModifierRecords(const std::vector<ModifierRecord>& records, bool byteSwap = false);
// The records and the end word.
std::vector<uint8_t> ModifierList(const std::vector<ModifierRecord>& records, bool byteSwap = false);
} // namespace fix
