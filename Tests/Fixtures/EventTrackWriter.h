// Writer of event-track resources: the list header (versioned, first i16 -1,
// or not), track headers in the full and compact forms, and events with
// their key, script and reference bodies. Every word honours the byte-swap
// switch.
#pragma once

#include "DataForm.h"
#include "ScriptNode.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fix
{
// One typed word of an event body, in file order.
struct EventField
{
    enum Kind : uint8_t
    {
        I8,
        I16,
        U16,
        U32,
        F32,
    } Type;
    double Value;
};

struct EventFile
{
    uint16_t Frames = 0;
    uint16_t Flags = 0;
    // Events after the first of a track with the same-flags option write none.
    bool WriteFlags = true;
    std::vector<EventField> Body; // after the duration and flags
};

struct EventTrackFile
{
    uint16_t Flags = 0; // 0x8000 compact header; 0x3F00 event options
    uint16_t Bone = 0xFFFF;
    uint32_t KeySize = 0;
    uint32_t Extra = 0;     // compact header without options only
    uint32_t ObjectKey = 0; // full header only
    std::string Name;       // full header only, 15 bytes + 1 (editor-only)
    std::vector<EventFile> Events;
};

struct EventListFile
{
    bool Versioned = false; // i16 -1, then the track count; 4-byte event flags
    uint16_t ListFlags = 0;
    std::vector<EventTrackFile> Tracks;
};

std::vector<uint8_t> WriteEventList(const EventListFile& list, DataForm form = DataForm::Direct, bool byteSwap = false);

// Bodies of key events: {u16 size, u16 key flags} then the values.
// Translation points (1 to 3 of three floats).
std::vector<EventField> KeyPoints(const std::vector<Vector3>& points, uint16_t extraFlags = 0);
// A quaternion {x, y, z, w} as four floats (read by key) or four i16 of
// value x 32767 (in a stream).
std::vector<EventField> KeyQuaternion(const float q[4], DataForm form = DataForm::Direct);
std::vector<EventField> KeyMatrix(const Matrix& m);
// A compressed translation: key flags carry the form (0x0800, 0x2000,
// 0x4000, 0x8000) and degree 1; the values are the raw words (i16 / 1024).
std::vector<EventField> KeyCompressedPoint(uint16_t form, int16_t wide, int8_t a = 0, int8_t b = 0);
// A compressed rotation: 0x0080 absolute (x, y, z as i16 of value x 32767);
// 0x0100, 0x0200, 0x0400 deltas (the wide one i16, the others i8).
std::vector<EventField> KeyCompressedRotation(uint16_t form, int16_t x, int16_t y, int16_t z);
// A key body followed by a time curve (key flag 0x0008): u32 n, the first
// speed, then n - 1 pairs {start time, speed}; the size word grows by it.
std::vector<EventField> WithTimeCurve(std::vector<EventField> key, float speed,
                                      const std::vector<std::pair<float, float>>& changes = {});
// The values alone of a packed event after the first (no header).
std::vector<EventField> Floats(const std::vector<float>& values);
// A script event: u32 count, then the 8-byte nodes.
std::vector<EventField> ScriptNodes(const std::vector<NodeFile>& nodes);
// A mirrored key event's reference {i16 track, u16 event}.
std::vector<EventField> KeyReference(int16_t track, uint16_t event);
} // namespace fix
