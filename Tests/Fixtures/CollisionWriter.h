// Writer of the collision data files: game-material tables, cobs of every
// kind (each ending in its line-event block), collision maps in
// both forms, zone descriptors and detection-zone sets, read by key or out of
// a speed-mode stream (editor-only fields left out).
#pragma once

#include "DataForm.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
inline constexpr uint32_t kNeighbourMarker = 0xFFFEDCBA;

struct GameMaterial
{
    uint32_t Id = 0; // the table's key of the material
    uint32_t Flags = 0;
    float Factor1 = 0.0f;
    float Factor2 = 0.0f;
    uint8_t SoundMaterial = 0;
    uint8_t Byte = 0;
    uint16_t IdField = 0;
};
// The ids in the given order (the engine expects them ascending).
void WriteGameMaterialTable(ByteWriter& out, const std::vector<GameMaterial>& materials);

struct MeshElement
{
    uint16_t Word = 0;
    uint32_t MaterialId = 0;
    std::vector<std::array<uint16_t, 3>> Triangles;
};

struct PartitionList
{
    uint16_t Element = 0;
    std::vector<uint16_t> Triangles;
};

struct PartitionBox
{
    Vector3 Min, Max; // stored maximum first
    std::vector<PartitionList> Lists;
};

// A line event of a cob: type 1 a segment, 2 a segment that turns with a
// pushable box (it keeps the ends it was loaded with). A user value is
// written only when given (the flag word then carries bit 31).
struct LineEvt
{
    uint32_t Type = 1;
    uint32_t Flags = 0;
    Vector3 End0, End1;
    Vector3 Direction{0.0f, 0.0f, 1.0f};
    float Length = 0.0f;
    bool HasData = false;
    uint32_t Data = 0;
};

struct Cob
{
    uint32_t MaterialTableKey = kNoKey;
    uint8_t Kind = 1; // 1 box, 2 sphere, 3 cylinder, 5 triangle mesh; others are written as given
    uint8_t Flags = 0;
    // Kinds 1-3: the material id and the shape words as stored (a box's
    // maximum corner first; a sphere's centre and radius; a cylinder's
    // centre, radius and half height).
    uint32_t MaterialId = 0;
    std::vector<float> Shape;
    // Kind 5.
    std::vector<Vector3> Points;
    std::vector<Vector3> FaceNormals;
    std::vector<MeshElement> Elements;
    // Read by key, the neighbour block follows the marker only when asked;
    // a stream always carries it. One entry per triangle in global order.
    bool WithNeighbours = false;
    std::vector<std::array<uint16_t, 3>> Neighbours;
    // Written after the neighbours when flag 0x08 is set.
    std::vector<PartitionBox> Partition;
    // The cob's line-event block, after its shape.
    std::vector<LineEvt> LineEvts;
};
void WriteCob(ByteWriter& out, const Cob& cob, DataForm form);

// The one-key form: exactly 4 bytes.
void WriteColMapOneKey(ByteWriter& out, uint32_t cobKey);
void WriteColMap(ByteWriter& out, const std::vector<uint32_t>& cobKeys, uint8_t activeMask = 255, uint8_t byte2 = 0,
                 uint8_t byte3 = 0);

struct Zone
{
    uint8_t Flags = 0;
    uint8_t Kind = 2;
    uint8_t Byte2 = 0;
    uint8_t Value = 0;
    std::string Name;         // editor only
    std::vector<float> Shape; // as stored, by kind
};

struct ZoneSet
{
    uint8_t Byte1 = 0;
    std::array<uint8_t, 16> IdTable{};
    std::vector<Zone> Zones;
};
void WriteZoneSet(ByteWriter& out, const ZoneSet& descriptor, DataForm form);

struct DetectionZoneSet
{
    uint32_t DescriptorKey = kNoKey;
    // Counts as written; the reader keeps them only when shared + own = zones.
    uint8_t NbZones = 0;
    uint8_t NbShared = 0;
    uint8_t Priority = 0;
    std::vector<uint8_t> Slots;
    std::vector<Zone> OwnZones;
    uint16_t ActiveMask = 0xFFFF;
    uint16_t OwnMask = 0;
    uint16_t MaterialMask = 0;
    uint16_t ContactWord = 0;
    uint8_t Byte1 = 0;
    uint8_t Byte2 = 0;
};
void WriteDetectionZoneSet(ByteWriter& out, const DetectionZoneSet& set, DataForm form);
// The short form: exactly 4 bytes, the descriptor key alone.
void WriteDetectionZoneSetShort(ByteWriter& out, uint32_t descriptorKey);
} // namespace fix
