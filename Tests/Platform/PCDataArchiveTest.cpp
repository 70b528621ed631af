/*
 * Exercises PCDataArchive on files that fix::PackedDataArchive, fix::DataArchiveIndex and
 * fix::DataArchiveData build in a test's work folder, so the bytes are known exactly. The
 * constructor takes a base name and a flag that picks one packed file or an index and data pair;
 * OpenFile then looks a name up and hands back a file that File releases. Errors show through the
 * global PCApp_ErrorCode, 300 for a missing file and 301 for bad contents. Tests that provoke
 * several errors set that code back to 0 between them, so that an old value can't satisfy the next
 * check.
 */
#include "PCDataArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ByteWriter.h"
#include "DataArchiveWriter.h"
#include "WorkFolder.h"

namespace
{
using Bytes = std::vector<uint8_t>;

struct FileGone
{
    // The file goes back through PCArchiveFile::Release, not delete, which lets the tests hold it
    // in a unique_ptr and return early from an ASSERT without leaking it.
    void operator()(PCArchiveFile* f) const { PCArchiveFile::Release(f); }
};
using File = std::unique_ptr<PCArchiveFile, FileGone>;

class DataArchiveTest : public WorkFolderTest
{
protected:
    std::vector<fix::ArchiveEntry> Entries()
    {
        // The second name mixes upper and lower case and has a folder part, so a lookup has to
        // fold the case of the stored name as well as that of the name asked for.
        return {{"gamepads.dat", {1, 2, 3, 4, 5}}, {"menus/Main.MGM", {9, 8, 7}}};
    }
    void WritePacked(const Bytes& bytes) { WriteFile(Folder() / "KVTData.BF", bytes); }
};

std::string Text(const PCArchiveFile& f)
{
    return std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize());
}
} // namespace

TEST_F(DataArchiveTest, WriterLaysOutTheIndexAndData)
{
    // Index size 22, then reserved, offset 0, size 3, zero, name length 2,
    // "ab", then the data.
    const Bytes expected = {22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 2, 3};
    // The leading 22 is five 4-byte words (20) plus the two name bytes; it doesn't count its own
    // four bytes.
    EXPECT_EQ(fix::PackedDataArchive({{"ab", {1, 2, 3}}}), expected);
}

TEST_F(DataArchiveTest, PackedAndSplitArchivesFindNamesInAnyCase)
{
    WritePacked(fix::PackedDataArchive(Entries()));
    WriteFile(Folder() / "Split.FAT", fix::DataArchiveIndex(Entries()));
    WriteFile(Folder() / "Split.BIG", fix::DataArchiveData(Entries()));
    for (const auto& [base, packed] : {std::pair{"KVTData", true}, std::pair{"Split", false}})
    {
        SCOPED_TRACE(base);
        PCDataArchive archive(base, packed);
        EXPECT_EQ(PCApp_ErrorCode, 0);
        // The archive registers itself for as long as it lives. Each pass destroys its archive
        // before the next is made, and after the loop GetInstance is null again.
        EXPECT_EQ(PCDataArchive::GetInstance(), &archive);
        File pads(archive.OpenFile("GAMEPADS.DAT"));
        ASSERT_NE(pads, nullptr);
        EXPECT_EQ(Text(*pads), std::string("\1\2\3\4\5"));
        File menu(archive.OpenFile("Menus/main.mgm"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Text(*menu), std::string("\x09\x08\x07"));
        EXPECT_EQ(archive.OpenFile("kvt4pclocal.dat"), nullptr);
    }
    EXPECT_EQ(PCDataArchive::GetInstance(), nullptr);
}

TEST_F(DataArchiveTest, ReadsUpToTheEndAndNotOneBytePast)
{
    WritePacked(fix::PackedDataArchive(Entries()));
    PCDataArchive archive("KVTData", true);
    File f(archive.OpenFile("gamepads.dat"));
    ASSERT_NE(f, nullptr);
    uint8_t out[8] = {};
    ASSERT_TRUE(f->Read(2, out));
    // Two of five bytes are read, so four more would end at 6. The refused read must leave the
    // position at 2, and the next read of three then ends exactly at 5.
    EXPECT_FALSE(f->Read(4, out));
    EXPECT_EQ(f->GetPosition(), 2u);
    ASSERT_TRUE(f->Read(3, out));
    EXPECT_EQ(out[2], 5);
    EXPECT_FALSE(f->Read(1, out));
    EXPECT_TRUE(f->Read(0, out));
    PCArchiveFile::Release(nullptr);
}

TEST_F(DataArchiveTest, LaterEntryOfTheSameNameWins)
{
    WritePacked(fix::PackedDataArchive({{"a.dat", {1}}, {"A.DAT", {2}}}));
    PCDataArchive archive("KVTData", true);
    // Names that differ only in case share one entry, so two index records count as one and the
    // later data replaces the earlier.
    EXPECT_EQ(archive.GetEntryCount(), 1u);
    File f(archive.OpenFile("a.dat"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetData()[0], 2);
}

TEST_F(DataArchiveTest, MalformedIndexStopsWithEarlierEntriesUsable)
{
    struct Case
    {
        const char* what;
        uint32_t zeroWord;
        uint32_t nameLength;
        bool cut;
    };
    for (const Case& c : {Case{"name of 256 bytes", 0, 256, false}, Case{"nonzero fourth word", 1, 3, false},
                          Case{"index cut short", 0, 3, true}})
    {
        SCOPED_TRACE(c.what);
        PCApp_ErrorCode = 0;
        Bytes index = fix::DataArchiveIndex({{"gamepads.dat", {7, 7}}});
        fix::ByteWriter bad;
        bad.U32(0);
        bad.U32(0);
        bad.U32(1);
        bad.U32(c.zeroWord);
        bad.U32(c.nameLength);
        bad.Bytes(Bytes(c.nameLength, 'x'));
        Bytes tail = bad.TakeBuffer();
        // A record here is 20 bytes of words plus a 3-byte name; ten bytes end it in the middle of
        // its third word.
        if (c.cut)
            tail.resize(10);
        index.insert(index.end(), tail.begin(), tail.end());
        fix::ByteWriter out;
        // For the cut case the stated size is 40 more than the bytes present, so the index runs
        // into the end of the file.
        out.U32(static_cast<uint32_t>(index.size() + (c.cut ? 40 : 0)));
        out.Bytes(index);
        if (!c.cut)
            out.Bytes(Bytes{7, 7});
        WritePacked(out.TakeBuffer());
        PCDataArchive archive("KVTData", true);
        EXPECT_EQ(PCApp_ErrorCode, 301);
        // The good gamepads.dat record before the bad one still counts.
        EXPECT_EQ(archive.GetEntryCount(), 1u);
    }
}

TEST_F(DataArchiveTest, MissingFilesAndEmptyIndex)
{
    {
        PCDataArchive archive("KVTData", true);
        EXPECT_EQ(PCApp_ErrorCode, 300);
        EXPECT_EQ(archive.OpenFile("gamepads.dat"), nullptr);
    }
    PCApp_ErrorCode = 0;
    WriteFile(Folder() / "Split.FAT", fix::DataArchiveIndex(Entries()));
    {
        PCDataArchive archive("Split", false);
        EXPECT_EQ(PCApp_ErrorCode, 300) << "the data half is missing";
    }
    PCApp_ErrorCode = 0;
    // Four zero bytes state an index of size 0: a valid archive with no entries, hence no error
    // code.
    WritePacked({0, 0, 0, 0});
    PCDataArchive archive("KVTData", true);
    EXPECT_EQ(PCApp_ErrorCode, 0);
    EXPECT_EQ(archive.GetEntryCount(), 0u);
    EXPECT_EQ(archive.OpenFile("gamepads.dat"), nullptr);
}

TEST_F(DataArchiveTest, EntryOutsideTheDataIsRefusedWithoutAllocating)
{
    // Offsets and sizes past the data, including one that wraps 32 bits.
    for (const auto& [offset, size] : {std::pair{0u, 0xFFFFFFF0u}, std::pair{2u, 2u}, std::pair{0xFFFFFFFFu, 2u}})
    {
        PCApp_ErrorCode = 0;
        fix::ByteWriter index;
        index.U32(0);
        index.U32(offset);
        index.U32(size);
        index.U32(0);
        index.U32(1);
        index.U8('e');
        fix::ByteWriter out;
        out.U32(static_cast<uint32_t>(index.Size()));
        out.Bytes(index.Buffer());
        out.Bytes(Bytes{1, 2, 3});
        WritePacked(out.TakeBuffer());
        PCDataArchive archive("KVTData", true);
        // Building the archive doesn't object to a bad extent; the 301 comes only from OpenFile,
        // which still returns a file, but an empty one. With 3 data bytes, offset 2 and size 2 end
        // at 4, one too far, and 0xFFFFFFFF plus 2 wraps to 1, which a plain 32-bit sum would
        // accept.
        ASSERT_EQ(PCApp_ErrorCode, 0);
        File f(archive.OpenFile("e"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetSize(), 0u);
        EXPECT_EQ(PCApp_ErrorCode, 301);
    }
}
