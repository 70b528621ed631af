#include "EventTrackWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// One full-header track with one point key, unversioned and by key.
TEST(EventTrackWriter, UnversionedListByteForByte)
{
    fix::EventTrackFile t;
    t.Flags = 0x0001;
    t.KeySize = 16;
    t.ObjectKey = 0x0E000010;
    t.Name = "Lift";
    t.Events = {{30, 0x0080, true, fix::KeyPoints({{1.0f, 0.0f, 0.0f}})}};
    EXPECT_EQ(fix::WriteEventList({false, 0x0001, {t}}),
              (Bytes{
                  0x01, 0x00, 0x01, 0x00,                         // track count, list flags
                  0x01, 0x00, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, // track flags, bone, key-data size
                  0x10, 0x00, 0x00, 0x0E,                         // object key
                  'L',  'i',  'f',  't',  0,    0,    0,    0,    // name, 15 bytes
                  0,    0,    0,    0,    0,    0,    0,    0,    // and one byte
                  0x01, 0x00, 0x00, 0x00,                         // event count
                  0x1E, 0x00, 0x80, 0x00,                         // duration, flags
                  0x10, 0x00, 0x01, 0x00,                         // key size, key flags
                  0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, // the point
              }));
}

// Versioned, compact, byte-swapped: i16 -1, count, 4-byte event flags.
TEST(EventTrackWriter, VersionedCompactSwapped)
{
    fix::EventTrackFile t;
    t.Flags = 0x8000;
    t.Extra = 0x1234;
    t.Events = {{2, 0x0200, true, {}}};
    EXPECT_EQ(fix::WriteEventList({true, 0, {t}}, fix::DataForm::Stream, true),
              (Bytes{
                  0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00,             // version, count, list flags
                  0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, // flags, bone, key-data size
                  0x00, 0x00, 0x12, 0x34,                         // extra word
                  0x00, 0x00, 0x00, 0x01,                         // event count
                  0x00, 0x02, 0x00, 0x00, 0x02, 0x00,             // duration, flags
              }));
}
} // namespace
