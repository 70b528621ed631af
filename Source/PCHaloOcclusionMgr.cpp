// Occlusion-tested halos: the visible fraction of each glow from triple-buffered query pairs.
#include "PCHaloOcclusionMgr.h"

#include <map>

#include "DRVservices.h"
#include "MDFglow.h"
#include "PCRenderStateCache.h"
#include "PCVertexShaderState.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
// One glow's ring of three query pairs. l_NextIssue is the slot to fill next, l_NextCollect the
// oldest slot not yet read, and l_Pending, from 0 to 3, counts the issued pairs still waiting to
// be read. f_Fraction keeps the last result that was read.
struct HaloRecord
{
    IDirect3DQuery9* apst_Total[3] = {};
    IDirect3DQuery9* apst_Visible[3] = {};
    MDF_tdst_Modifier* pst_Glow = nullptr;
    float f_Fraction = 0.0f;
    int32_t l_NextIssue = 0;
    int32_t l_NextCollect = 0;
    int32_t l_Pending = 0;
};

// st_Current holds the glows registered since the last Draw, st_Previous those that Draw handled
// last. A record sits in just one of the two maps, and that map owns it, so moving a record means
// erasing it from the other.
struct Halos
{
    IDirect3DDevice9* pst_Device = nullptr;
    std::map<MDF_tdst_Modifier*, HaloRecord*> st_Current;
    std::map<MDF_tdst_Modifier*, HaloRecord*> st_Previous;
};

Halos& H()
{
    return PCStaticObject<Halos, PCStatic_HaloOcclusionMgr, true>::Get();
}

void Free(HaloRecord* r)
{
    for (int32_t i = 0; i < 3; i++)
    {
        if (r->apst_Total[i])
            r->apst_Total[i]->Release();
        if (r->apst_Visible[i])
            r->apst_Visible[i]->Release();
    }
    delete r;
}

MDF_tdst_Glow* GlowOf(MDF_tdst_Modifier* m)
{
    return static_cast<MDF_tdst_Glow*>(m->p_Data);
}

// Draws the glow's shape twice at its probe size, once inside each query of the slot, then moves
// on to the next slot. Poll calls it only with a free slot, since beginning a query again would
// lose its unread result. Without glow data it returns before l_Pending is raised.
void Issue(IDirect3DDevice9* d, HaloRecord& r)
{
    MDF_tdst_Glow* g = GlowOf(r.pst_Glow);
    if (!g)
        return;
    MDF_Glow_SetSpriteSize(g, g->f_ProbeSize / 2.0f);
    PCVertexShaderState::SetHaloPush(-g->f_CameraOffset);
    const int32_t n = r.l_NextIssue;
    // A glow material that writes depth would fill the shape's depth in the
    // first draw, and the second would then pass everywhere.
    PCRenderStateCache::HoldDepthWritesOff(true);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    if (r.apst_Total[n])
        r.apst_Total[n]->Issue(D3DISSUE_BEGIN);
    MDF_Glow_DrawForDriver(r.pst_Glow, 0.0f);
    if (r.apst_Total[n])
        r.apst_Total[n]->Issue(D3DISSUE_END);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    if (r.apst_Visible[n])
        r.apst_Visible[n]->Issue(D3DISSUE_BEGIN);
    MDF_Glow_DrawForDriver(r.pst_Glow, 0.0f);
    if (r.apst_Visible[n])
        r.apst_Visible[n]->Issue(D3DISSUE_END);
    PCRenderStateCache::HoldDepthWritesOff(false);
    // The probe size serves the two counting draws only; the halo drawn afterwards needs the
    // glow's own size back.
    MDF_Glow_SetSpriteSize(g, g->f_Size / 2.0f);
    r.l_Pending++;
    r.l_NextIssue = (n + 1) % 3;
}

void Poll(IDirect3DDevice9* d, HaloRecord& r)
{
    if (r.l_Pending < 3)
        Issue(d, r);
    if (r.l_Pending == 0)
        return;
    const int32_t n = r.l_NextCollect;
    DWORD total = 0, visible = 0;
    // The flags are 0, so GetData returns at once. Unless both counts are ready the slot stays the
    // oldest and is asked again at the next Poll, while the halo keeps its last fraction.
    if (!r.apst_Total[n] || !r.apst_Visible[n] || r.apst_Total[n]->GetData(&total, 4, 0) != S_OK ||
        r.apst_Visible[n]->GetData(&visible, 4, 0) != S_OK)
        return;
    // With 400 samples in total and 100 of them visible the fraction is 0.25. A shape that covers
    // no samples gives 0 instead of a division by zero.
    r.f_Fraction = total == 0 ? 0.0f : static_cast<float>(visible) / static_cast<float>(total);
    r.l_Pending--;
    r.l_NextCollect = (n + 1) % 3;
}
} // namespace

void PCHaloOcclusionMgr_Make()
{
    H();
}

void PCHaloOcclusionMgr::SetDevice(IDirect3DDevice9* device)
{
    H().pst_Device = device;
}

void PCHaloOcclusionMgr::Register(MDF_tdst_Modifier* glow)
{
    Halos& h = H();
    if (!glow || !h.pst_Device || h.st_Current.count(glow))
        return;
    HaloRecord* r = nullptr;
    auto it = h.st_Previous.find(glow);
    if (it != h.st_Previous.end())
    {
        // Taking over the old record keeps its pending queries and last fraction, so the halo does
        // not start again from 0. It must leave st_Previous, or Draw would free it while it is in
        // use.
        r = it->second;
        h.st_Previous.erase(it);
    }
    else
    {
        r = new HaloRecord;
        r->pst_Glow = glow;
        for (int32_t i = 0; i < 3; i++)
        {
            h.pst_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &r->apst_Total[i]);
            h.pst_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &r->apst_Visible[i]);
        }
    }
    h.st_Current[glow] = r;
}

void PCHaloOcclusionMgr::Draw()
{
    Halos& h = H();
    IDirect3DDevice9* d = h.pst_Device;
    if (!d)
        return;
    if (h.st_Current.empty())
    {
        // Nothing to draw, but last frame's glows are still missing from this one.
        for (auto& [glow, r] : h.st_Previous)
            Free(r);
        h.st_Previous.clear();
        return;
    }
    PCVertexShaderState::SetHalo(true);
    for (auto& [glow, r] : h.st_Current)
    {
        Poll(d, *r);
        // Issue leaves the depth test at LESSEQUAL, so it is set again for each halo.
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        MDF_Glow_DrawForDriver(glow, r->f_Fraction);
    }
    PCVertexShaderState::SetHalo(false);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // A glow missing this frame loses its record and its query history.
    for (auto& [glow, r] : h.st_Previous)
        Free(r);
    // Every record left in st_Previous has just been freed, so the swap puts dangling pointers
    // into st_Current, and the clear must follow at once.
    h.st_Previous.swap(h.st_Current);
    h.st_Current.clear();
}

void PCHaloOcclusionMgr::ReleaseAll()
{
    Halos& h = H();
    for (auto* m : {&h.st_Current, &h.st_Previous})
    {
        for (auto& [glow, r] : *m)
            Free(r);
        m->clear();
    }
}

float PCHaloOcclusionMgr::GetFraction(const MDF_tdst_Modifier* glow)
{
    const Halos& h = H();
    // Both maps are searched because Draw moves the records from the first to the second.
    for (const auto* m : {&h.st_Current, &h.st_Previous})
    {
        auto it = m->find(const_cast<MDF_tdst_Modifier*>(glow));
        if (it != m->end())
            return it->second->f_Fraction;
    }
    return 0.0f;
}

int32_t PCHaloOcclusionMgr::GetPending(const MDF_tdst_Modifier* glow)
{
    const Halos& h = H();
    for (const auto* m : {&h.st_Current, &h.st_Previous})
    {
        auto it = m->find(const_cast<MDF_tdst_Modifier*>(glow));
        if (it != m->end())
            return it->second->l_Pending;
    }
    return 0;
}

// The glow modifier's name for registering its halo.
void PCGlowMgr::AddGlow(MDF_tdst_Modifier* glow)
{
    PCHaloOcclusionMgr::Register(glow);
}
