// Records what is drawn with alpha writes and redraws it into the alpha
// channel alone at the end of the frame.
#include "PCGlowMaskRecorder.h"

#include <vector>

#include "DISdata.h"
#include "PCDriverObjects.h"
#include "PCGraphicsDraw.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
// Keeps a snapshot of shader state, render states and stream for each draw handed to Record,
// together with a static index list or a triangle array, and draws them again in the same order in
// EndFrame. All calls share one Recorder, whose first ul_Count slots are the records waiting. Bind
// has to supply a device first, because EndFrame returns at once without one. EndFrame saves the
// current states and stream before the redraw and puts them back after it.
struct GlowRecord
{
    PCVertexShaderState st_Shader;
    PCRenderStateCache st_States;
    PCStream st_Stream;
    // Borrowed: the recorder never deletes the list, so it has to stay alive until EndFrame has
    // drawn it.
    const PCStaticIndexList* pst_List = nullptr;
    // Owned by the record; null when only a static list was recorded.
    PCElementVertex* pst_Vertices = nullptr;
    uint32_t ul_Triangles = 0;
};

struct Recorder
{
    IDirect3DDevice9* pst_Device = nullptr;
    // The size stays equal to ul_Capacity. A slot is null until its first use and then keeps its
    // record for later frames.
    std::vector<GlowRecord*> apst_Records = std::vector<GlowRecord*>(PCGlowMaskRecorder::c_ul_InitialCapacity);
    bool b_Busy = false;
    uint32_t ul_Count = 0;
    uint32_t ul_Capacity = PCGlowMaskRecorder::c_ul_InitialCapacity;

    ~Recorder()
    {
        // Goes over the whole vector and not just ul_Count slots, since used records stay
        // allocated after the count returns to zero.
        for (GlowRecord* r : apst_Records)
            if (r)
            {
                delete[] r->pst_Vertices;
                delete r;
            }
    }
};

Recorder& Rec()
{
    return PCStaticObject<Recorder, PCStatic_GlowMaskRecorder, true>::Get();
}

// Blend mode bits of the render-state word, and the no-colour-write bit.
constexpr uint32_t c_ul_WordBlendBits = 0xF0000u;
// In the redraw a word of 0x51001 becomes 0x01041: bits 16 to 19 are cleared and bit 6 is set.
constexpr uint32_t c_ul_WordNoColourWrite = 0x40u;
} // namespace

void PCGlowMaskRecorder_Make()
{
    Rec();
}

void PCGlowMaskRecorder::Bind(IDirect3DDevice9* device)
{
    Rec().pst_Device = device;
}

uint32_t PCGlowMaskRecorder::GetCount()
{
    return Rec().ul_Count;
}

uint32_t PCGlowMaskRecorder::GetCapacity()
{
    return Rec().ul_Capacity;
}

void PCGlowMaskRecorder::Record(const PCStaticIndexList* list, PCElementVertex* vertices, uint32_t triangles)
{
    Recorder& r = Rec();
    if (r.b_Busy)
    {
        // Ownership has already passed to this call, so an ignored array must still be freed here.
        delete[] vertices;
        return;
    }
    if (r.ul_Count == r.ul_Capacity)
    {
        // 125 slots grow to 250, then 500; resize fills the new ones with null.
        r.ul_Capacity *= 2;
        r.apst_Records.resize(r.ul_Capacity);
    }
    // Taken after the resize, which may move the slots, and by reference so that a new record
    // lands in the vector.
    GlowRecord*& place = r.apst_Records[r.ul_Count];
    if (!place)
        place = new GlowRecord;
    place->st_Shader = PCVertexShaderState::Current();
    place->st_States = PCRenderStateCache::Current();
    place->st_Stream = PCStream::Current();
    place->pst_List = list;
    delete[] place->pst_Vertices;
    place->pst_Vertices = vertices;
    place->ul_Triangles = triangles;
    r.ul_Count++;
}

void PCGlowMaskRecorder::EndFrame()
{
    Recorder& r = Rec();
    DISP_tdst_DisplayData* display = DISP_gpst_Current;
    if (!r.pst_Device)
        return;
    // Full copies, because the loop overwrites the current objects with those of each record.
    const PCStream keptStream = PCStream::Current();
    const PCVertexShaderState keptShader = PCVertexShaderState::Current();
    const PCRenderStateCache keptStates = PCRenderStateCache::Current();
    PCRender::Get().ClearWithQuad(true, 0);

    r.b_Busy = true;
    for (uint32_t i = 0; i < r.ul_Count; i++)
    {
        GlowRecord& g = *r.apst_Records[i];
        PCVertexShaderState::CopyFrom(g.st_Shader);
        PCRenderStateCache::CopyFrom(g.st_States);
        // Alpha only, never blended: the mask is the alpha those elements wrote.
        PCRenderStateCache::Set((PCRenderStateCache::GetWord() & ~c_ul_WordBlendBits) | c_ul_WordNoColourWrite,
                                PCRenderStateCache::GetAlphaReference(), PCRenderStateCache::GetTexture());
        PCRenderStateCache::SetTextureFactor(PCRenderStateCache::GetTextureFactor());
        const uint32_t flags = display ? display->ul_CurrentDrawMask : 0;
        if (g.pst_List)
        {
            PCStream::CopyCurrent(g.st_Stream);
            PCStream::Restore();
            const_cast<PCStaticIndexList*>(g.pst_List)->DrawWithState(r.pst_Device);
        }
        else if (g.pst_Vertices)
        {
            PCStream::SetDrawType(DrawType_Immediate, static_cast<PCStreamBuffer*>(nullptr), nullptr);
            PCVertexShaderState::Apply();
            PCRenderStateCache::Apply(flags);
            r.pst_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, g.ul_Triangles, g.pst_Vertices, sizeof(PCElementVertex));
            delete[] g.pst_Vertices;
            // Cleared so that neither the next Record into this slot nor the destructor frees the
            // array again.
            g.pst_Vertices = nullptr;
        }
    }
    r.ul_Count = 0;
    r.b_Busy = false;
    PCStream::CopyCurrent(keptStream);
    PCStream::Restore();
    PCVertexShaderState::CopyFrom(keptShader);
    PCRenderStateCache::CopyFrom(keptStates);
}

void PCGlowMaskRecorder_RecordTriangles(PCElementVertex* vertices, uint32_t triangles)
{
    PCGlowMaskRecorder::Record(nullptr, vertices, triangles);
}

// Passes no triangle count, as the list carries its own.
void PCGlowMaskRecorder_RecordList(const PCStaticIndexList* list)
{
    PCGlowMaskRecorder::Record(list, nullptr, 0);
}
