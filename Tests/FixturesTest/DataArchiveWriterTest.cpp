#include "DataArchiveWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Two entries: names without terminator, offsets from the byte after the index.
TEST(DataArchiveWriter, IndexSizeEntriesThenData)
{
    EXPECT_EQ(fix::PackedDataArchive({{"ab", {0x11, 0x22}}, {"c", {0x33}}}), (Bytes{
                                                                                0x2B, 0,    0,    0, // index size 43
                                                                                0,    0,    0,    0, // reserved
                                                                                0,    0,    0,    0, // offset 0
                                                                                2,    0,    0,    0, // size
                                                                                0,    0,    0,    0, // must be 0
                                                                                2,    0,    0,    0, // name length
                                                                                'a',  'b',           //
                                                                                0,    0,    0,    0, // reserved
                                                                                2,    0,    0,    0, // offset 2
                                                                                1,    0,    0,    0, // size
                                                                                0,    0,    0,    0, //
                                                                                1,    0,    0,    0, //
                                                                                'c',                 //
                                                                                0x11, 0x22, 0x33,
                                                                            }));
    EXPECT_EQ(fix::PackedDataArchive({}), (Bytes{0, 0, 0, 0}));
}
} // namespace
