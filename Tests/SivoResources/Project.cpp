/*
 * Supplies the resource layer with a manager that records its voices and with a table of resources
 * addressed by index. The layer reaches them through SndManager::Create and SND_fn_pGetBinRes,
 * which work on two file-level pointers. The project constructed last is the current one, and
 * without one every reference resolves to null.
 */
#include "RecordingManager.h"
#include "sndevent.h"

namespace
{
RecordingManager* g_pRecording = nullptr;
Project* g_pProject = nullptr;
} // namespace

SndManager* SndManager::Create(uint32_t, uint32_t, uint32_t, void*)
{
    g_pRecording = new RecordingManager;
    return g_pRecording;
}

RecordingManager* CurrentRecordingManager()
{
    return g_pRecording;
}

// References in the bank data are indices of the test's project.
SndResRecord* SND_fn_pGetBinRes(uint32_t index)
{
    return g_pProject && index < g_pProject->aRecords.size() ? g_pProject->aRecords[index].get() : nullptr;
}

Project::Project()
{
    g_pProject = this;
}

Project::~Project()
{
    // A leaf's pLoaded belongs to aLeaves, so these types are skipped; unloading is for what
    // DescribeResource made.
    for (auto& r : aRecords)
        if (r->ulType != TYPE_SILENCE && r->ulType != TYPE_MULTITRACK && r->ulType != TYPE_SAMPLE)
            SND_fn_vUnLoadResBinarySnd(r.get());
    g_pProject = nullptr;
}

uint32_t Project::AddLeaf(SndReal duration, uint32_t type)
{
    auto leaf = std::make_unique<SndToolResource>();
    leaf->m_ulId = 0x10000 + uint32_t(aRecords.size());
    leaf->m_ulType = type;
    leaf->m_rDuration = duration;
    auto record = std::make_unique<SndResRecord>(SndResRecord{leaf->m_ulId, type, leaf.get()});
    aLeaves.push_back(std::move(leaf));
    aRecords.push_back(std::move(record));
    return uint32_t(aRecords.size() - 1);
}

uint32_t Project::AddDescribed(const Descriptor& d, const DataBlock& block)
{
    // Listed first, so that a resource may name itself.
    aRecords.push_back(std::make_unique<SndResRecord>(SndResRecord{0, 0, nullptr}));
    // Must precede DescribeResource, which reads the offsets in the descriptor against the
    // declared block. A refused description still keeps its index.
    SND_fn_vSetResourceDataBlock(block.aBytes.data(), uint32_t(block.aBytes.size()));
    DescribeResource(d.Data(), aRecords.back().get(), nullptr);
    return uint32_t(aRecords.size() - 1);
}

int32_t Project::LeafOf(void* toolRecord) const
{
    for (size_t i = 0; i < aRecords.size(); ++i)
        if (aRecords[i]->pLoaded == toolRecord)
            return int32_t(i);
    return -1;
}
