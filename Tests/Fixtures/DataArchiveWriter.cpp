/*
 * Builds a small archive in memory from named byte blobs, together with the sample files that go
 * into it. The index and the data block are made by separate passes over the same entry list and
 * agree only because both keep its order, so a caller who writes them separately must pass the
 * same list to each. The packed form joins the two behind a size field. The sample entries are a
 * settings text, a gamepad table and the menu's own entries, in that order.
 */
#include "DataArchiveWriter.h"

#include "ByteWriter.h"
#include "SampleMenus.h"

namespace fix
{
// Each record is five 32-bit fields followed by the name, whose length is stored because no
// terminator is written. An empty list gives an empty index.
std::vector<uint8_t> DataArchiveIndex(const std::vector<ArchiveEntry>& entries)
{
    ByteWriter index;
    // Running sum of the sizes so far, counted from the start of the data block and not of the
    // archive. Blobs of 10 and 6 bytes get offsets 0 and 10. Being 32 bits wide, it needs the data
    // to total less than 4 GiB.
    uint32_t offset = 0;
    for (const ArchiveEntry& e : entries)
    {
        index.U32(0);
        index.U32(offset);
        index.U32(static_cast<uint32_t>(e.Data.size()));
        index.U32(0);
        index.U32(static_cast<uint32_t>(e.Name.size()));
        index.Bytes(e.Name.data(), e.Name.size());
        offset += static_cast<uint32_t>(e.Data.size());
    }
    return index.TakeBuffer();
}

// Blobs lie back to back with no padding, which the index's offsets rely on; aligning them here
// would mean changing the sum there too.
std::vector<uint8_t> DataArchiveData(const std::vector<ArchiveEntry>& entries)
{
    std::vector<uint8_t> data;
    for (const ArchiveEntry& e : entries)
        data.insert(data.end(), e.Data.begin(), e.Data.end());
    return data;
}

std::vector<uint8_t> PackedDataArchive(const std::vector<ArchiveEntry>& entries)
{
    const std::vector<uint8_t> index = DataArchiveIndex(entries);
    ByteWriter out;
    // The index's size comes first so that a reader can find the data, which starts at 4 + that
    // size. With a 50-byte index, a blob at offset 10 begins at byte 64.
    out.U32(static_cast<uint32_t>(index.size()));
    out.Bytes(index);
    out.Bytes(DataArchiveData(entries));
    return out.TakeBuffer();
}

std::string SampleLocalSettingsText()
{
    // Device 0 keys by scan code, device 1 mouse buttons, device 2 any pad.
    struct Control
    {
        const char* Key;
        const char* Short;
        const char* Long;
    };
    static constexpr Control controls[] = {{"IOD_0_1", "Esc", "Escape"},
                                           {"IOD_0_16", "Q", "Q"},
                                           {"IOD_0_17", "W", "W"},
                                           {"IOD_0_18", "E", "E"},
                                           {"IOD_0_19", "R", "R"},
                                           {"IOD_0_30", "A", "A"},
                                           {"IOD_0_31", "S", "S"},
                                           {"IOD_0_32", "D", "D"},
                                           {"IOD_0_33", "F", "F"},
                                           {"IOD_0_42", "LShift", "Left Shift"},
                                           {"IOD_0_45", "X", "X"},
                                           {"IOD_0_46", "C", "C"},
                                           {"IOD_0_57", "Space", "Space Bar"},
                                           {"IOD_1_0", "LMB", "Left Mouse Button"},
                                           {"IOD_1_1", "RMB", "Right Mouse Button"},
                                           {"IOD_1_2", "MMB", "Middle Mouse Button"},
                                           {"IOD_2_0", "Button 1", "Button 1"},
                                           {"IOD_2_1", "Button 2", "Button 2"}};
    std::string text = "; Local texts of the English edition\r\n"
                       "[General]\r\n"
                       "Language=English\r\n"
                       "Region=EMEA\r\n"
                       "\r\n"
                       "[Messages]\r\n"
                       "SafeMode=The game did not end properly last time. Start with the safe display settings?\r\n"
                       "\r\n"
                       "[P_MainMenu]\r\n"
                       "Version=Sample 1.0\r\n";
    text += "\r\n[Keys]\r\n";
    // Both key sections use the same names, so one control gives IOD_0_1=Esc here and
    // IOD_0_1=Escape in the long list.
    for (const Control& c : controls)
        text += std::string(c.Key) + "=" + c.Short + "\r\n";
    text += "\r\n[KeysLong]\r\n";
    for (const Control& c : controls)
        text += std::string(c.Key) + "=" + c.Long + "\r\n";
    return text + SampleMenuTexts();
}

// Records follow each other with no header or count, 31 bytes apiece, so the number of pads shows
// only in the file's length.
std::vector<uint8_t> GamepadsFile(const std::vector<GamepadRecord>& records)
{
    ByteWriter out;
    for (const GamepadRecord& r : records)
    {
        out.U16(r.Vendor);
        out.U16(r.Product);
        out.F32(r.StickScale);
        out.Bytes(r.Actions0To7, 8);
        out.Zeros(2);
        out.U8(r.Action9);
        out.Bytes(r.Actions12To15, 4);
        out.Bytes(r.MoveStick, 4);
        out.Bytes(r.LookStick, 4);
    }
    return out.TakeBuffer();
}

std::vector<GamepadRecord> SampleGamepads()
{
    // A twin-stick pad: buttons 0-7 on the first eight actions, the start
    // button on the pause action, the hat on 12-15 and the sticks' axes.
    return {{0x0001, 0x0001, 1.0f, {0, 1, 2, 3, 4, 5, 6, 7}, 9, {48, 49, 50, 51}, {33, 32, 34, 31}, {37, 36, 38, 35}}};
}

std::vector<ArchiveEntry> SampleArchiveEntries()
{
    const std::string settings = SampleLocalSettingsText();
    // The text is copied as raw bytes without a terminating null.
    std::vector<ArchiveEntry> entries{{"kvt4pclocal.dat", std::vector<uint8_t>(settings.begin(), settings.end())},
                                      {"gamepads.dat", GamepadsFile(SampleGamepads())}};
    for (ArchiveEntry& e : SampleMenuEntries())
        entries.push_back(std::move(e));
    return entries;
}
} // namespace fix
