// Writers of the blocks of the mesh deformers (snap vertices, vertex wave,
// mirror), of the cloth and of the Verlet chain, each the block after a record's type and flags.
#pragma once

#include <cstdint>
#include <vector>

#include "ModifierWriter.h"

namespace fix
{
struct SnapPair
{
    uint32_t Own, Source;
};
// The editor word leads, except in a stream.
std::vector<uint8_t> SnapVerticesBlock(uint32_t sourceKey, const std::vector<SnapPair>& pairs, bool stream = false,
                                       bool byteSwap = false);

struct VertexWaveBlock
{
    uint32_t Size = 28;
    uint32_t Flags = 1;
    float Phase = 0, Amplitude = 1, Frequency = 1, Speed = 0.1f;
    int32_t ElementMaterial = -1;
};
// Always 28 bytes.
std::vector<uint8_t> VertexWaveBlockBytes(const VertexWaveBlock& block, bool byteSwap = false);

std::vector<uint8_t> MirrorBlock(uint32_t axis, float offset, bool stream = false, bool byteSwap = false);

struct ClothPointRec
{
    uint32_t Flags, Index;
    float U, V;
};
struct ClothLinkRec
{
    uint32_t A, B;
    float Rest;
};
struct ClothPlaneRec
{
    Vec3 Normal;
    float D;
};
struct ClothBlock
{
    uint32_t Version = 3;
    uint32_t Flags = 0; // written with version 3
    uint32_t OuterIterations = 2, LinkIterations = 2;
    Vec3 Gravity{0, 0, -5};
    float DtSmoothing = 1;
    Vec3 WindMin{0, 0, 0}, WindMax{0, 0, 0};
    float NoiseScaleU = 0.8f, NoiseScaleV = 0.8f, NoiseSpeedU = 1.2f, NoiseSpeedV = 1.2f;
    float FrictionSlow = 0.5f, FrictionSlide = 0.95f; // version 2 and later
    std::vector<ClothPointRec> Points;
    std::vector<ClothLinkRec> Links;
    std::vector<ClothPlaneRec> Planes;
};
struct VerletChainBlock
{
    uint32_t Version = 2; // 1: gravity is its z alone
    float SegmentLength = 1;
    Vec3 Gravity{0, 0, -10};
    float Reserved3 = 0, FloorZ = -100, Reserved2 = 0, Reserved1 = 0;
    uint32_t Flags = 0, NumObjects = 0;
    int32_t AnchorIndex = -1;
    std::vector<int32_t> MemberIndex; // padded to 50 with 0, 1, 2, ...
};
std::vector<uint8_t> VerletChainBlockBytes(const VerletChainBlock& block, bool stream = false, bool byteSwap = false);

// Position spring: mode 0 ends the block, 2 adds the wind factor.
struct PositionSpringBlock
{
    uint32_t Mode = 1;
    float Stiffness = 10, Damping = 0.1f;
    Vec3 BoxMin{-2, 0, 0}, BoxMax{2, 2, 2}, Gravity{0, 0, -10};
    float WindFactor = 5;
};
std::vector<uint8_t> PositionSpringBlockBytes(const PositionSpringBlock& block, bool stream = false,
                                              bool byteSwap = false);
// Chain follow: 100 bytes (96 in a stream), all 20 indices written.
std::vector<uint8_t> ChainFollowBlock(uint32_t count, float turnRate, float lengthRate, float turnRateStep,
                                      const std::vector<uint32_t>& indices, bool stream = false, bool byteSwap = false);
// Inertial tilt: 24 bytes (20 in a stream).
std::vector<uint8_t> InertialTiltBlock(Vec3 returnRates, bool stream = false, bool byteSwap = false);

struct MorphTargetRec
{
    std::vector<uint32_t> Index;
    std::vector<Vec3> Delta;
};
struct MorphChannelRec
{
    std::vector<uint32_t> Keys;
    float Weight = 1, Position = 0;
};
struct MorphingBlock
{
    uint32_t Version = 1; // 2 adds the cycle, 3 the cycle and the interval
    uint32_t Spare = 0;
    uint32_t NbPoints = 0;
    float CycleDuration = 0, CycleOverlap = 0;
    float IntervalMin = 0, IntervalMax = 0, NoiseFrequency = 0, NoiseScale = 0;
    std::vector<MorphTargetRec> Targets;
    std::vector<MorphChannelRec> Channels;
};
// The 64-byte names are absent in a stream.
std::vector<uint8_t> MorphingBlockBytes(const MorphingBlock& block, bool stream = false, bool byteSwap = false);

struct SpringBindingRec
{
    uint8_t Node;
    float T;
};
struct VertexSpringsBlock
{
    uint32_t Empty = 0; // not 0: the block is this word alone
    uint32_t Flags = 2;
    float RestLength = 1, ContactForce = 60, WindFactor = 20;
    Vec3 BaseForce{0, 0, -25};
    std::vector<Vec3> RestPos;
    std::vector<SpringBindingRec> VertexBindings, CobBindings;
};
std::vector<uint8_t> VertexSpringsBlockBytes(const VertexSpringsBlock& block, bool stream = false,
                                             bool byteSwap = false);

struct PendulumLimitRec
{
    Vec3 Na, Nb, Nc, Nd; // written Na, Nb, Nd, Nc
};
struct PendulumBlock
{
    uint32_t Version = 1; // 1: the wind factor follows the limits
    uint32_t Flags = 8;
    float Inertia = 1, TimeScale = 1;
    Vec3 Gravity{0, 0, -10};
    std::vector<PendulumLimitRec> Limits;
    float WindFactor = 2;
};
// 20 bytes after each limit are absent in a stream.
std::vector<uint8_t> PendulumBlockBytes(const PendulumBlock& block, bool stream = false, bool byteSwap = false);
struct Matrix68
{
    float Axes[12]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; // X, scale x, Y, scale y, Z, scale z
    Vec3 T{0, 0, 0};
    float W = 1;
    uint32_t Type = 0;
};
struct GizmoPendulumRec
{
    uint32_t Index;
    Matrix68 Rest;
    PendulumBlock Pendulum;
};
std::vector<uint8_t> GizmoPendulumBlock(uint32_t version, const std::vector<GizmoPendulumRec>& elements,
                                        bool stream = false, bool byteSwap = false);
struct BumpSwayRec
{
    Matrix68 M0, M2;
    PendulumBlock Pendulum;
};
struct BumpSwayBlock
{
    uint32_t Version = 2; // 2 has the sound fields
    uint32_t Sound = 0xFFFFFFFFu;
    float SoundThreshold = 225, RangeSquared = 1, PushFactor = 2, VerticalPush = -8;
    std::vector<BumpSwayRec> Elements;
};
std::vector<uint8_t> BumpSwayBlockBytes(const BumpSwayBlock& block, bool stream = false, bool byteSwap = false);

std::vector<uint8_t> ClothBlockBytes(const ClothBlock& block, bool stream = false, bool byteSwap = false);
} // namespace fix
