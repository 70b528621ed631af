/*
 * Writes an event list: a list head, then each track's head followed by its events. An event body
 * is a list of typed fields whose values stay doubles until WriteField narrows them to their
 * stored width. The other public functions build such bodies, and WithTimeCurve extends one that a
 * key builder has already made. Sizes and flags in a body are never checked against the track, so
 * the caller keeps them consistent.
 */
#include "EventTrackWriter.h"

#include <cstring>

namespace fix
{
namespace
{
void WriteField(ByteWriter& out, const EventField& f)
{
    switch (f.Type)
    {
    case EventField::I8:
        out.U8(static_cast<uint8_t>(static_cast<int8_t>(f.Value)));
        break;
    case EventField::I16:
        out.U16(static_cast<uint16_t>(static_cast<int16_t>(f.Value)));
        break;
    case EventField::U16:
        out.U16(static_cast<uint16_t>(f.Value));
        break;
    case EventField::U32:
        // Going through a signed 64-bit integer lets a negative value wrap, -1 to 0xFFFFFFFF;
        // converting a negative double straight to unsigned is undefined.
        out.U32(static_cast<uint32_t>(static_cast<int64_t>(f.Value)));
        break;
    case EventField::F32:
        out.F32(static_cast<float>(f.Value));
        break;
    }
}

// The two leading fields of a key. The size includes these 4 bytes, and WithTimeCurve relies on
// their positions 0 and 1.
std::vector<EventField> Header(uint16_t size, uint16_t keyFlags)
{
    return {{EventField::U16, double(size)}, {EventField::U16, double(keyFlags)}};
}
} // namespace

std::vector<uint8_t> WriteEventList(const EventListFile& list, DataForm form, bool byteSwap)
{
    ByteWriter out(byteSwap);
    if (list.Versioned)
    {
        // 0xFFFF stands where an unversioned list has its track count, so three tracks start FFFF
        // 0003 instead of 0003. The choice also sets the width of the event flags below.
        out.U16(0xFFFF);
        out.U16(static_cast<uint16_t>(list.Tracks.size()));
    }
    else
        out.U16(static_cast<uint16_t>(list.Tracks.size()));
    out.U16(list.ListFlags);
    for (const EventTrackFile& t : list.Tracks)
    {
        out.U16(t.Flags);
        out.U16(t.Bone);
        out.U32(t.KeySize);
        // Tracks with 0x8000 have neither object key nor name; they get the extra word only when
        // all bits of 0x3F00 are clear.
        if (t.Flags & 0x8000)
        {
            if ((t.Flags & 0x3F00) == 0)
                out.U32(t.Extra);
        }
        else
        {
            out.U32(t.ObjectKey);
            if (form == DataForm::Direct)
            {
                // The name is cut to 15 characters so that the zero byte after it ends even a
                // full-length one.
                out.FixedString(t.Name.substr(0, 15), 15);
                out.U8(0);
            }
        }
        out.U32(static_cast<uint32_t>(t.Events.size()));
        for (const EventFile& e : t.Events)
        {
            // One-byte frame counts keep the low 8 bits only: 300 would be stored as 44.
            if (t.Flags & 0x0200)
                out.U8(static_cast<uint8_t>(e.Frames));
            else
                out.U16(e.Frames);
            if (e.WriteFlags)
            {
                if (list.Versioned)
                    out.U32(e.Flags);
                else
                    out.U16(e.Flags);
            }
            for (const EventField& f : e.Body)
                WriteField(out, f);
        }
    }
    return out.TakeBuffer();
}

std::vector<EventField> KeyPoints(const std::vector<Vector3>& points, uint16_t extraFlags)
{
    // Two points give size 4 + 24 = 28 and a flag word whose low bits are 2. The count shares that
    // word with the flags, and KeyMatrix uses 0x0004, so up to three points stay clear of it.
    auto body =
        Header(static_cast<uint16_t>(4 + 12 * points.size()), static_cast<uint16_t>(points.size() | extraFlags));
    for (const Vector3& p : points)
        for (float v : {p.X, p.Y, p.Z})
            body.push_back({EventField::F32, v});
    return body;
}

std::vector<EventField> KeyQuaternion(const float q[4], DataForm form)
{
    if (form == DataForm::Stream)
    {
        auto body = Header(12, 0x1010);
        // Components must lie within -1 to 1 to fit 16 bits. The cast truncates: 1.0 becomes 32767
        // and 0.5 becomes 16383.
        for (int i = 0; i < 4; i++)
            body.push_back({EventField::I16, double(static_cast<int16_t>(q[i] * 32767.0f))});
        return body;
    }
    auto body = Header(20, 0x0010);
    for (int i = 0; i < 4; i++)
        body.push_back({EventField::F32, q[i]});
    return body;
}

std::vector<EventField> KeyMatrix(const Matrix& m)
{
    auto body = Header(72, 0x0004);
    float f[16];
    // Copies the 16 floats ahead of TypeFlags, so it depends on Matrix keeping its member order
    // with the type word last.
    std::memcpy(f, &m, 64);
    for (float v : f)
        body.push_back({EventField::F32, v});
    body.push_back({EventField::U32, double(m.TypeFlags)});
    return body;
}

std::vector<EventField> KeyCompressedPoint(uint16_t form, int16_t wide, int8_t a, int8_t b)
{
    auto body = Header(16, static_cast<uint16_t>(form | 1));
    body.push_back({EventField::I16, double(wide)});
    // These two forms store a and b in 16 bits, the others in 8; the first value is 16 bits in
    // every form.
    if (form == 0x0800 || form == 0x1000)
    {
        body.push_back({EventField::I16, double(a)});
        body.push_back({EventField::I16, double(b)});
    }
    else
    {
        body.push_back({EventField::I8, double(a)});
        body.push_back({EventField::I8, double(b)});
    }
    return body;
}

std::vector<EventField> KeyCompressedRotation(uint16_t form, int16_t x, int16_t y, int16_t z)
{
    auto body = Header(12, static_cast<uint16_t>(0x0010 | form));
    if (form == 0x0080)
    {
        for (int16_t v : {x, y, z})
            body.push_back({EventField::I16, double(v)});
        return body;
    }
    // Picks the one component kept at 16 bits: 0x0100 x, 0x0200 y, anything else z. The other two
    // are stored in 8 bits and must fit -128 to 127.
    const int wide = form == 0x0100 ? 0 : form == 0x0200 ? 1 : 2;
    const int16_t v[3] = {x, y, z};
    for (int i = 0; i < 3; i++)
        body.push_back({i == wide ? EventField::I16 : EventField::I8, double(v[i])});
    return body;
}

std::vector<EventField> WithTimeCurve(std::vector<EventField> key, float speed,
                                      const std::vector<std::pair<float, float>>& changes)
{
    // Needs a key that begins with the Header fields. The curve adds a count, the first speed and
    // 8 bytes per change: a one-point key of 16 bytes with two changes grows to 40.
    key[0].Value += 8.0 + 8.0 * changes.size();
    key[1].Value = double(static_cast<uint16_t>(key[1].Value) | 0x0008);
    // The first speed counts as an entry, so two changes store 3. Changes are written in the order
    // given, without sorting.
    key.push_back({EventField::U32, double(changes.size() + 1)});
    key.push_back({EventField::F32, speed});
    for (const auto& [start, s] : changes)
    {
        key.push_back({EventField::F32, start});
        key.push_back({EventField::F32, s});
    }
    return key;
}

std::vector<EventField> Floats(const std::vector<float>& values)
{
    std::vector<EventField> body;
    for (float v : values)
        body.push_back({EventField::F32, v});
    return body;
}

std::vector<EventField> ScriptNodes(const std::vector<NodeFile>& nodes)
{
    std::vector<EventField> body = {{EventField::U32, double(nodes.size())}};
    for (const NodeFile& n : nodes)
    {
        // Each node takes 8 bytes after the 4-byte count, so three nodes make 28.
        body.push_back({EventField::U32, double(static_cast<uint32_t>(n.Value))});
        body.push_back({EventField::I16, double(n.Param)});
        body.push_back({EventField::I8, double(static_cast<int8_t>(n.Flags))});
        body.push_back({EventField::I8, double(static_cast<int8_t>(n.Category))});
    }
    return body;
}

std::vector<EventField> KeyReference(int16_t track, uint16_t event)
{
    // Track in the low half, event in the high half: track -1 with event 2 gives 0x0002FFFF. The
    // cast to 16 bits comes first, or the sign of a negative track would fill the event's half.
    return {{EventField::U32, double(uint32_t(static_cast<uint16_t>(track)) | uint32_t(event) << 16)}};
}
} // namespace fix
