/*
 * Builds a bigfile image from the sample universe and checks which files it holds, in what order,
 * and how their bytes refer to one another. Each test fills a BigFileWriter through AddUniverse,
 * calls Build, and finds a file by key with PositionOf. The helpers here decode blocks by hand, so
 * the expected bytes do not lean on a reader that could share a mistake with the writer. One test
 * follows keys from the sample data back into the image, and another repeats the start of the
 * world list in swapped byte order.
 */
#include "UniverseWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The data of a file block: its length word (little-endian here), then the data.
Bytes FileData(const fix::BigFileImage& image, uint32_t key)
{
    const uint32_t at = image.PositionOf(key);
    const Bytes& bytes = image.Bytes;
    // The length word itself must lie inside the image before it is read; a block that does not
    // fit comes back empty and so differs from any expected content.
    if (at + 4 > bytes.size())
        return {};
    const uint32_t size = uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
                          uint32_t{bytes[at + 3]} << 24;
    // The subtraction cannot wrap, since the check above leaves at least four bytes after the
    // position.
    if (size > bytes.size() - at - 4)
        return {};
    return Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + size);
}

// Gives 0 when the word would run past the end. The keys compared with it are not zero, so a file
// that is too short shows up as a mismatch, not as a read out of range.
uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    // Each byte is widened to 32 unsigned bits before its shift; a plain byte would become a
    // signed int, and a high bit shifted by 24 would land in the sign.
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

fix::BigFileImage SampleImage()
{
    fix::BigFileWriter writer;
    fix::AddUniverse(writer, fix::SampleUniverse());
    return writer.Build();
}

TEST(UniverseWriter, SampleUniverseFilesInTheBigfile)
{
    const fix::BigFileImage image = SampleImage();
    std::vector<uint32_t> keys;
    for (const fix::BigFileImage::Entry& entry : image.Entries)
        keys.push_back(entry.Key);
    // The order counts as well as the keys: the list and its index, then each world followed by
    // its object list and its two objects. The group 0x0E000030 comes last with its own list and
    // objects, though the world list does not name it.
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x0E000001, fix::kWorldListIndexKey, 0x0E000010, 0x0E000011, 0x0E000100,
                                           0x0E000101, 0x0E000020, 0x0E000021, 0x0E000200, 0x0E000201, 0x0E000030,
                                           0x0E000031, 0x0E000300, 0x0E000301}));

    EXPECT_EQ(FileData(image, 0x0E000001), (Bytes{
                                               0x10, 0x00, 0x00, 0x0E, '.', 'w', 'o', 'w', //
                                               0x20, 0x00, 0x00, 0x0E, '.', 'w', 'o', 'w', // the main world
                                           }));
    // Five words: one list, its key, the count of two, then the two world keys without the tags
    // that the list file carries.
    EXPECT_EQ(FileData(image, fix::kWorldListIndexKey), (Bytes{
                                                            0x01, 0x00, 0x00, 0x00, // lists
                                                            0x01, 0x00, 0x00, 0x0E, // list key
                                                            0x02, 0x00, 0x00, 0x00, //
                                                            0x10, 0x00, 0x00, 0x0E, //
                                                            0x20, 0x00, 0x00, 0x0E, // the main world last
                                                        }));
    EXPECT_EQ(FileData(image, 0x0E000011), (Bytes{
                                               0x00, 0x01, 0x00, 0x0E, 0, 0, 0, 0, // objects of the first world
                                               0x01, 0x01, 0x00, 0x0E, 0, 0, 0, 0, //
                                           }));
    // The group file is one eight-byte entry, the key of its object list and a zero word; that
    // list in turn names 0x0E000300 and 0x0E000301.
    EXPECT_EQ(FileData(image, 0x0E000030), (Bytes{0x31, 0x00, 0x00, 0x0E, 0, 0, 0, 0}));
    EXPECT_EQ(FileData(image, 0x0E000031),
              (Bytes{0x00, 0x03, 0x00, 0x0E, 0, 0, 0, 0, 0x01, 0x03, 0x00, 0x0E, 0, 0, 0, 0}));

    const Bytes tower = FileData(image, 0x0E000020);
    // The size has to hold before the name is cut out below, as the iterators would otherwise pass
    // the end.
    ASSERT_EQ(tower.size(), fix::kWowDirectSize);
    EXPECT_EQ(Bytes(tower.begin() + 16, tower.begin() + 22), (Bytes{'T', 'o', 'w', 'e', 'r', 0}));
    // The object list key follows the two grid keys at 208 and 212, so it stands at 216.
    EXPECT_EQ(WordAt(tower, 216), 0x0E000021u);

    // The child: a version-10 header with an empty extra block, then the
    // hierarchy block naming its father.
    const Bytes child = FileData(image, 0x0E000101);
    // Compared whole and not by mask, so a stray extra flag fails too.
    EXPECT_EQ(WordAt(child, 12), fix::kGaoIdBaseBlocks | fix::kGaoIdHierarchy);
    EXPECT_EQ(WordAt(child, 128), 0x0E000100u);
    // The father's key takes 4 bytes and 68 more follow it, 200 in all; nothing may come after the
    // hierarchy block.
    EXPECT_EQ(child.size(), 128u + 4 + 68);
    // The group owner names the group first in its extended block.
    const Bytes owner = FileData(image, 0x0E000200);
    EXPECT_EQ(WordAt(owner, 128), 0x0E000030u);
}

// Every key the sample's files name is a file of the image.
TEST(UniverseWriter, SampleNamesOnlyFilesItHolds)
{
    const fix::BigFileImage image = SampleImage();
    // A second copy of the same sample data the image was built from; the keys are taken from here
    // and looked up there.
    const fix::UniverseFiles universe = fix::SampleUniverse();
    for (const fix::UniverseWorld& world : universe.Worlds)
    {
        EXPECT_NO_THROW(image.PositionOf(world.World.ObjectListKey));
        for (const fix::UniverseObject& object : world.Objects)
        {
            // The father's key and the group key count only when their flag is set, so an object
            // without the flag is not asked to name a file.
            if (object.Object.IdentityFlags & fix::kGaoIdHierarchy)
            {
                EXPECT_NO_THROW(image.PositionOf(object.Object.FatherKey));
            }
            if (object.Object.IdentityFlags & fix::kGaoIdGroupMember)
            {
                EXPECT_NO_THROW(image.PositionOf(object.Object.Extended.GroupKey));
            }
        }
    }
}

TEST(UniverseWriter, SwappedUniverseSwapsItsFiles)
{
    // Both the writer and AddUniverse get the swap flag: the first length word and the file's
    // contents are each expected in big-endian order.
    fix::BigFileWriter writer(true);
    fix::AddUniverse(writer, fix::SampleUniverse(), true);
    const fix::BigFileImage image = writer.Build();
    const uint32_t at = image.PositionOf(0x0E000001);
    // Twelve bytes are the length word and the first list entry; the check keeps the copy below
    // within the image.
    ASSERT_LE(at + 12u, image.Bytes.size());
    // The length 16 covers both entries, of which only the first is compared. The tag is swapped
    // as a whole word, so ".wow" reads "wow." here.
    EXPECT_EQ(Bytes(image.Bytes.begin() + at, image.Bytes.begin() + at + 12),
              (Bytes{0, 0, 0, 16, 0x0E, 0x00, 0x00, 0x10, 'w', 'o', 'w', '.'}));
}
} // namespace
