#include "ModifierWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

namespace
{
using fixtest::ExpectedBytes;
} // namespace

TEST(ModifierWriter, ListOfRecordsEndsWithItsEndWord)
{
    fix::CameraLinkBlock link;
    link.Form = 4;
    link.Mode = 1;
    link.Distance = 2.5f;
    link.TargetKey = 0x0E000010;
    fix::SoundZoneBlock zone;
    zone.Version = 3;
    zone.Flags = 0x10;
    zone.Enter = {{7, 2}};
    zone.Exit = {{8, 1}};
    zone.EnterZone = {2, {1, 2, 3}, {}, 4.0f};
    const fix::RopeBlock rope{1, 0, 0, 0, 0, 0, 0, 0.5f, {0, 0, -1}, 0, 0, 0x100, {{8, 0}, {2, 3}}};
    for (bool swap : {false, true})
    {
        // Blocks are written in the list's byte order.
        const std::vector<fix::ModifierRecord> records = {
            {7, 0x2000000, fix::CameraLinkBlockBytes(link, swap)},
            {15, 0, fix::SoundZoneBlockBytes(zone, swap)},
            {20, 0, fix::RopeBlockBytes(rope, swap)},
        };
        ExpectedBytes e;
        e.U32(7).U32(0x2000000).U32(4).U32(1).F32(2.5f).U32(0x0E000010); // F = 4: no index, no parameters
        // Plane mode: no exit zone in version 3; the body is 45 bytes.
        e.U32(15).U32(0).U32(45).U32(3).U32(0x10).U32(1).U32(7).U32(2).U32(1).U32(8).U32(1);
        e.U8(2).F32(1).F32(2).F32(3).F32(4);
        // Version 1: no swing, release or reserved pair; kind 8 has no index.
        e.U32(20).U32(0).U32(1).F32(0.5f).F32(0).F32(0).F32(-1).F32(0).F32(0).U32(0x100).U32(2);
        e.U32(8).U32(2).U32(3);
        e.U32(0xFFFFFFFF);
        EXPECT_EQ(fix::ModifierList(records, swap), swap ? e.Big() : e.Little());
    }
}
