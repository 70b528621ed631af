// Resources resolved by key from a bigfile written to disk, little- and
// big-endian: each file names the keys of the files it refers to, and its
// callback queues them while the pass runs.
#include "BIGfiles.h"
#include "BigFileWriter.h"
#include "ByteWriter.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "Ptr32.h"
#include "base/memory/Allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// What a test file becomes once loaded. The child slots receive the addresses of other nodes, not
// their keys, and only the first ul_NumChildren are filled.
struct Node
{
    uint32_t ul_Key;
    uint32_t ul_NumChildren;
    uint32_t aul_Children[4];
    char asz_Name[12];
};

// Keys in the order their files were loaded, which shows both the order of the pass and any double
// load.
std::vector<uint32_t> g_LoadedKeys;

// Load callback for one node file: a 12-byte name, a count and that many keys. It returns the
// node's 4-byte address, or 0 if the file is too short for name and count, 12 + 4 = 16 bytes.
uint32_t LoadNode(uint32_t position)
{
    uint32_t length = 0;
    char* pc = static_cast<char*>(BIG_ReadFile(position, &length, true));
    EXPECT_GE(length, 16u);
    // EXPECT_GE records the failure but does not stop the function, so the early return is what
    // prevents reading past the data.
    if (length < 16)
        return 0;
    Node* node = static_cast<Node*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(Node)));
    node->ul_Key = LOA_GetCurrentKey();
    g_LoadedKeys.push_back(node->ul_Key);
    LOA_ReadString(&pc, node->asz_Name, sizeof node->asz_Name, 0);
    node->ul_NumChildren = static_cast<uint32_t>(LOA_ReadLong(&pc, 0));
    EXPECT_LE(node->ul_NumChildren, 4u);
    // The second bound protects the four slots from a larger count. Each reference keeps a pointer
    // into the node, so the node must stay in place until the pass has filled it.
    for (uint32_t i = 0; i < node->ul_NumChildren && i < 4; ++i)
        LOA_MakeFileRef(static_cast<uint32_t>(LOA_ReadLong(&pc, 0)), &node->aul_Children[i], LoadNode, LOA_C_MustExist);
    return host::Addr32(node);
}

constexpr uint32_t Root = 0x01000001, A = 0x01000002, B = 0x01000003, Link = 0x01000004;
constexpr uint32_t Variant0 = 0x01000010, Variant1 = 0x01000011;

// Writes the layout LoadNode reads. A node without children is exactly 16 bytes, the smallest size
// accepted there.
std::vector<uint8_t> NodeFile(bool swap, const char* name, std::vector<uint32_t> children)
{
    fix::ByteWriter w(swap);
    w.FixedString(name, 12);
    w.U32(static_cast<uint32_t>(children.size()));
    for (uint32_t key : children)
        w.U32(key);
    return w.TakeBuffer();
}

class BigFileLoad : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The disk cache is made once per process and outlives the tests, unlike the loader state
        // that SetUp and TearDown open and close.
        static bool cacheMade = false;
        if (!cacheMade)
        {
            BIG_CreateDiskCache();
            cacheMade = true;
        }
        // The process id keeps test runs that overlap out of each other's directory.
        const std::string dir = "/tmp/varek-loatest-" + std::to_string(getpid());
        mkdir(dir.c_str(), 0755);
        m_LinuxPath = dir + "/Varek.BF";
        // Both paths name the same file: the writer uses the Linux one, BIG_Open takes the Windows
        // one.
        m_WindowsPath = "C:\\tmp\\varek-loatest-" + std::to_string(getpid()) + "\\Varek.BF";
        LOA_Init();
        g_LoadedKeys.clear();
    }
    void TearDown() override
    {
        for (Node* node : m_Nodes)
        {
            // The address is withdrawn from the loader before its memory is freed, and while the
            // loader is still open.
            LOA_DeleteAddress(host::Addr32(node));
            nok::Free(node);
        }
        LOA_Close();
        BIG_Close();
        LOA_gb_BigEndian = false;
        LOA_SetVariantIndex(1);
        std::filesystem::remove_all(std::filesystem::path(m_LinuxPath).parent_path());
    }

    // Records a node for TearDown to free. A shared node arrives more than once and is recorded
    // once, otherwise it would be freed twice.
    Node* Keep(uint32_t address)
    {
        Node* node = host::FromAddr32<Node>(address);
        if (node && std::find(m_Nodes.begin(), m_Nodes.end(), node) == m_Nodes.end())
            m_Nodes.push_back(node);
        return node;
    }

    std::string m_LinuxPath;
    std::string m_WindowsPath;
    std::vector<Node*> m_Nodes;
};
} // namespace

TEST_P(BigFileLoad, ResolvesAGraphOfFilesSharingWhatIsLoadedTwice)
{
    const bool swap = GetParam();
    fix::BigFileWriter writer(swap);
    writer.AddFile(Root, NodeFile(swap, "root", {A, B, Link}));
    writer.AddFile(A, NodeFile(swap, "a", {B}));
    writer.AddFile(B, NodeFile(swap, "b", {}));
    const uint32_t variants[] = {Variant0, Variant1};
    writer.AddLink(Link, variants);
    writer.AddFile(Variant0, NodeFile(swap, "variant0", {}));
    writer.AddFile(Variant1, NodeFile(swap, "variant1", {}));
    // With two entries per table the five files alone need three tables, so lookups have to go
    // beyond the first.
    writer.SetEntriesPerFat(2);
    writer.WriteTo(m_LinuxPath);

    // The byte order has to be known before the open, which already reads from the file.
    LOA_gb_BigEndian = swap;
    BIG_Open(m_WindowsPath.c_str());
    // More variants asked for than the link has: its entry 0 is read.
    LOA_SetVariantIndex(4);

    uint32_t rootAddress = 0;
    // The call only queues the root. LoadNode runs inside LOA_Resolve, and rootAddress is filled
    // there.
    LOA_MakeFileRef(Root, &rootAddress, LoadNode, LOA_C_MustExist);
    LOA_Resolve();

    Node* root = Keep(rootAddress);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->asz_Name, "root");
    ASSERT_EQ(root->ul_NumChildren, 3u);
    Node* a = Keep(root->aul_Children[0]);
    Node* b = Keep(root->aul_Children[1]);
    Node* variant = Keep(root->aul_Children[2]);
    ASSERT_TRUE(a && b && variant);
    EXPECT_STREQ(a->asz_Name, "a");
    EXPECT_STREQ(b->asz_Name, "b");
    EXPECT_STREQ(variant->asz_Name, "variant0");
    EXPECT_EQ(variant->ul_Key, Link) << "loaded under the key that was asked for";
    EXPECT_EQ(a->aul_Children[0], root->aul_Children[1]) << "b is loaded once and shared";
    // Root's three children load in the order they were queued. A asks for B again, but that adds
    // no second load.
    EXPECT_EQ(g_LoadedKeys, (std::vector<uint32_t>{Root, A, B, Link}));
    EXPECT_EQ(LOA_GetPositionOfAddress(rootAddress), BIG_KeyToPos(Root));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, BigFileLoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });
