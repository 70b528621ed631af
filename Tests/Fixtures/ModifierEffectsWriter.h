// Writers of the blocks of the effect, instancing and bookkeeping modifier
// types, each in the given byte order; they go into a ModifierRecord.
#pragma once

#include <cstdint>
#include <array>
#include <utility>
#include <vector>

namespace fix
{
// Instancer (31): five sub-object keys, then the placements.
struct InstancerPlacement
{
    float Matrix[16] = {}; // axes with their scales, translation and w
    uint32_t MatrixType = 0;
    uint32_t SubObject = 0;
    uint32_t Enabled = 0;
};
std::vector<uint8_t> InstancerBlock(const uint32_t (&keys)[5], const std::vector<InstancerPlacement>& placements,
                                    bool byteSwap = false);

// Stored parameters (16): the version, nine values and 256 bytes after them
// (not written in a streamed form).
std::vector<uint8_t> StoredParamsBlock(uint32_t version, const uint32_t (&values)[9], bool streamed = false,
                                       bool byteSwap = false);
// Glow (32): 40 bytes from version 3, 48 with the two skipped words before.
struct GlowBlock
{
    uint32_t Version = 3;
    float ProbeSize = 0.3f, Size = 4.0f, CameraOffset = 1.0f;
    float Centre[3] = {0, 0, 0};
    float Low = 255.0f, High = 255.0f;
    uint32_t MaterialKey = 0xFFFFFFFFu;
};
std::vector<uint8_t> GlowBlockBytes(const GlowBlock& block, bool byteSwap = false);

// Shadow (6): 68 bytes, 53 in a streamed form (no editor words, no padding).
struct ShadowBlock
{
    uint32_t Flags = 0x45184, TextureKey = 0xFFFFFFFFu;
    float ScaleA = 1.0f, ScaleB = 1.0f;
    float Distance = 2.0f, ValueC = 0.0f;
    uint32_t ValueD = 0;
    float Vector[3] = {0, 0, 0};
    float ValueE = 1.0f, ValueF = 0.0f;
    uint8_t ValueG = 0;
};
std::vector<uint8_t> ShadowBlockBytes(const ShadowBlock& block, bool streamed = false, bool byteSwap = false);
// Trail (9): fields by version (point mode from 1, interval from 2, an unused
// word from 3, the point offset from 4); no first word in a streamed form.
struct TrailBlock
{
    uint32_t Version = 4, Flags = 0;
    std::vector<std::pair<uint32_t, float>> Segments; // additional-matrix index, width
    uint32_t MaterialKey = 0xFFFFFFFFu, PointMode = 0;
    float Interval = 0.0f;
    float Offset[3] = {0, 0, 0};
};
std::vector<uint8_t> TrailBlockBytes(const TrailBlock& block, bool streamed = false, bool byteSwap = false);
// Particle generator (23): the mode's fields (mode 3: explicit strands of
// base and direction; mode 4: weight records from version 7), 16 floats
// and colours, the material key, the id from version 2.
struct ParticleGeneratorBlock
{
    uint32_t Version = 7, Flags = 0, Mode = 0;
    uint32_t CountU = 1, CountV = 1, SourceKey = 0xFFFFFFFFu;
    uint16_t Options = 0, Bone = 0;
    std::vector<std::array<float, 6>> Strands; // mode 3
    struct Weight
    {
        float Rest[3];
        uint32_t Bones, Weights; // four bytes each, as stored
    };
    std::vector<Weight> Weights; // mode 4
    float Floats[13] = {1, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    uint32_t BaseColour = 0xFFFFFFFFu, TipColour = 0xFFFFFFFFu, GroundColour = 0;
    uint32_t MaterialKey = 0xFFFFFFFFu, Id = 0;
};
std::vector<uint8_t> ParticleGeneratorBlockBytes(const ParticleGeneratorBlock& block);
// Ripple (17): a skipped word and the mask flag; with a mask, its row counts
// and cell columns, each array after its count.
std::vector<uint8_t> RippleBlock(const std::vector<uint8_t>* maskRows = nullptr,
                                 const std::vector<uint8_t>* maskCells = nullptr, bool byteSwap = false);
// Wave grid (21): 116 bytes, 120 from version 4 (a spare word at the end).
struct WaveGridBlock
{
    uint32_t Version = 4;
    float Damping = 0.5f, Stiffness = 1.0f, SourceDropScale = 1.0f, SourceValueScale = 0.8f, RandomAmplitude = -0.1f;
    int32_t RandomDrops = 0, Density = 700;
    float NearDistance = 10.0f, FarDamping = 0.9f;
    uint32_t NoDropsWhenFar = 1;
    float FarDistance = 0.0f;
};
std::vector<uint8_t> WaveGridBlockBytes(const WaveGridBlock& block, bool byteSwap = false);
// Wave source (24): 8 bytes before version 2, else 60 with the random
// settings and three spare groups of two floats and an object key.
std::vector<uint8_t> WaveSourceBlock(uint32_t version, uint32_t randomMode = 0, float amplitude = 1.0f,
                                     float interval = 0.0f, bool byteSwap = false);
// Sector portal (36): the present word alone (0), or 20 bytes.
std::vector<uint8_t> SectorPortalBlock(bool present, uint32_t mode = 0, uint32_t sectorA = 0, uint32_t sectorB = 0,
                                       uint32_t flags = 0, bool byteSwap = false);
// Water (11): fields by version, from 16 bytes (version 0) to 184 (10).
struct WaterBlock
{
    uint32_t Version = 10;
    float GlobalSize = 0.5f, GlobalRatio = 1.0f, Level = 0.0f, EdgeLength = 0.0f;
    int32_t MaxLevel = 2;
    uint32_t ElementMask = 0xFFFFFFFFu;
    float Jitter = 0.0f;
    float LayerSizes[4] = {1, 2, 3, 4};
    float FadeFactor = 1.0f;
    uint32_t Flags = 0;
    uint32_t RiverMode = 0;
    float Grazing = 1.0f, Steep = 1.0f; // river transparencies
};
std::vector<uint8_t> WaterBlockBytes(const WaterBlock& block, bool byteSwap = false);
// Triggered effect (28): version, key and mode, then the mode's fields by
// version (mode 0 up to version 17, with its path nodes).
struct EffectNode
{
    float StartTime = 0.0f;
    float Start[7] = {}, End[7] = {};
    uint8_t Next[7] = {255, 255, 255, 255, 255, 255, 255};
    uint8_t Mask = 0xF;
    float EndTime = 0.0f, FinalLength = 0.0f;
};
struct TriggeredEffectBlock
{
    uint32_t Version = 17, Key = 0, Mode = 0;
    // Mode 0.
    uint32_t Options = 0;
    float RiseDuration = 1.0f, EndDuration = 1.0f;
    uint32_t ParticleKeys[4] = {0, 0, 0, 0}; // mode 1 uses all four
    float DissolveDuration = 1.0f, HoldDuration = 1.0f, Kept = 0.0f;
    float Softness = 0.0f;
    uint32_t Tint = 0;
    float FlickerSpeed = 0.0f, FlickerAmplitude = 0.0f, DissolveIntensityScale = 1.0f, RiseIntensityDuration = 1.0f,
          GlowOutDuration = 1.0f;
    uint32_t Dissolved = 0, Dissolved2 = 0xFFFFFFFFu, StartNode = 0;
    std::vector<EffectNode> Nodes;
    uint32_t NodeCount = 0xFFFFFFFFu; // the written count; all ones: the nodes' number
    uint32_t ProgressOffset = 0, TargetKey = 0;
    // Mode 1.
    float Delay = 0.0f;
    float Offsets[4][3] = {};
    // Mode 2.
    float Vector[3] = {}, Value = 0.0f;
    // Mode 3.
    uint32_t Colour = 0, SubMaterial = 0;
};
std::vector<uint8_t> TriggeredEffectBlockBytes(const TriggeredEffectBlock& block, bool streamed = false,
                                               bool byteSwap = false);
} // namespace fix
