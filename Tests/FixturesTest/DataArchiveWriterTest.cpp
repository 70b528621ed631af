#include "DataArchiveWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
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

// The reader keeps the first of two equal keys in one section and warns of
// the second: the sample's settings, written by several writers into shared
// sections (such as [Keys]), hold each key of a section once.
TEST(DataArchiveWriter, SampleSettingsHoldEachKeyOfASectionOnce)
{
    std::istringstream text(fix::SampleLocalSettingsText());
    std::set<std::string> seen;
    std::vector<std::string> repeated;
    std::string section, line;
    size_t keys = 0;
    while (std::getline(text, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']')
        {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        ++keys;
        const std::string key = section + "/" + line.substr(0, equals);
        if (!seen.insert(key).second)
            repeated.push_back(key);
    }
    EXPECT_GT(keys, 100u);
    EXPECT_TRUE(repeated.empty()) << repeated.front() << " and " << repeated.size() - 1 << " more";
}
} // namespace
