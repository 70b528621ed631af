// A display with the recording driver, a camera at its defaults, and a hook
// in the geometry type's draw slot that keeps what every effect drew.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DISdata.h"
#include "ENGloop.h"
#include "GEOmetric/GEOstruct.h"
#include "GFX/GFX.h"
#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "PCClock.h"
#include "RecordingDriver.h"
#include "VISstruct.h"
#include "Win32.h"
#include "base/Exception.h"
#include "base/memory/Allocator.h"

// Runs effects for real against a recording driver and captures the geometry they hand to the draw
// slot. SetUp puts Record in that slot, so a render pass copies its points, colours, triangles and
// pass state into the static list behind Draws. Frame begins a display frame, empties that list,
// renders the effect list and returns a copy, which later frames leave alone. Owners and blocks
// made by the helpers are kept in the fixture until TearDown.
struct GfxDraw
{
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint32_t> colours;  // empty when the geometry had none
    std::vector<int32_t> triangles; // per element
    std::vector<int32_t> subMaterials;
    std::vector<GEO_tdst_Triangle> firstElement;
    uint32_t drawMask;
    uint32_t passFlags;
    GOBJ_tdst_Object* material;
};

class GfxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        DISP_InitModule();
        d = DISP_CreateDisplay();
        fix::RecordingDriver::Install(d);
        d->l_Width = 640;
        d->l_Height = 480;
        DISP_gpst_Current = d;
        GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = Record;
        Draws().clear();
        // A fixed step lets tests turn seconds into frames: a fade of 0.5 s takes about 30.
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        ENG_gi_LoopRunning = 1;
        host::SRand(1);
        BeginFrame();
        // Comes last, so the calls made by the setup and its first frame are not counted by a
        // test.
        rec().Clear();
    }
    void TearDown() override
    {
        // The effects go first, while the owners they were created with still exist; the display
        // goes last.
        GFX_ClearList(&list, 0);
        for (OBJ_tdst_GameObject* o : m_objects)
            OBJ_GameObject_Remove(o, 0);
        for (void* p : m_blocks)
            nok::Free(p);
        DISP_CloseModule();
        DISP_DestroyDisplay(d);
        ENG_gi_LoopRunning = 0;
        g_PCClock.m_f_FrameSeconds = 0.0f;
    }
    static fix::RecordingDriver& rec() { return fix::RecordingDriver::Get(); }
    static std::vector<GfxDraw>& Draws()
    {
        // Static because the draw slot takes a plain function, which has no fixture to reach. It
        // outlives a test, hence the clear in SetUp.
        static std::vector<GfxDraw> draws;
        return draws;
    }
    static void Record(OBJ_tdst_GameObject* o)
    {
        const auto* g = reinterpret_cast<const GEO_tdst_Object*>(OBJ_pst_GetVisual(o)->pst_Object.Get());
        GfxDraw r;
        r.points.assign(g->dst_Point.Get(), g->dst_Point.Get() + g->l_NbPoints);
        // The first word is the number of colours and the colours follow it; a null pointer leaves
        // the list empty.
        if (const uint32_t* c = g->dul_Colors)
            r.colours.assign(c + 1, c + 1 + c[0]);
        for (int32_t i = 0; i < g->l_NbElements; i++)
        {
            r.triangles.push_back(g->dst_Element[i].l_NbTriangles);
            r.subMaterials.push_back(g->dst_Element[i].l_SubMaterial);
        }
        // Reads element 0 without checking the count, so a recorded geometry needs at least one
        // element.
        r.firstElement.assign(g->dst_Element[0].dst_Triangles.Get(),
                              g->dst_Element[0].dst_Triangles.Get() + g->dst_Element[0].l_NbTriangles);
        // Read during the draw, because this is shared display state that can differ once the pass
        // is over.
        r.drawMask = DISP_gpst_Current->ul_CurrentDrawMask;
        r.passFlags = DISP_gpst_Current->ul_PassFlags;
        r.material = OBJ_pst_GetVisual(o)->pst_Material;
        Draws().push_back(r);
    }
    void BeginFrame() { DISP_BeginFrame(d); }
    // One frame of the list: the frame's start, then the pass; the draws of
    // that pass.
    std::vector<GfxDraw> Frame(int32_t mode = 0)
    {
        BeginFrame();
        Draws().clear();
        GFX_RenderList(&list, mode);
        return Draws();
    }
    // A displayed owner at a position.
    OBJ_tdst_GameObject* Owner(MATH_tdst_Vector at = {0, 0, 0}, uint8_t displayLevel = 1)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
        o->uc_DisplayLevel = displayLevel;
        OBJ_pst_GetGlobalMatrix(o)->st_T = at;
        m_objects.push_back(o);
        return o;
    }
    // A zeroed block on the main heap, freed after the test.
    template <class T> T* Block()
    {
        void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T));
        // No constructor runs here and no destructor at the end, so T must be usable as plain
        // zeroed memory.
        std::memset(p, 0, sizeof(T));
        m_blocks.push_back(p);
        return static_cast<T*>(p);
    }
    int32_t Count() const
    {
        int32_t n = 0;
        for (GFX_tdst_Effect* e = list; e; e = e->pst_Next)
            n++;
        return n;
    }
    GFX_tdst_Effect* Find(int32_t id) { return GFX_FindById(&list, id); }
    // Creates an effect with a chosen id, shown.
    int32_t Shown(int32_t type, int32_t id, OBJ_tdst_GameObject* owner = nullptr)
    {
        const int32_t r = GFX_Create(&list, type, id, owner);
        // A negative result means nothing was created; it is passed on for the caller to check.
        if (r >= 0)
            GFX_SetFlagBit(&list, id, 0, 1);
        return r;
    }
    // Averages four consecutive points: quad 1 uses points 4 to 7, so the draw must hold at least
    // 4 * (quad + 1) points.
    static MATH_tdst_Vector Centre(const GfxDraw& draw, int32_t quad)
    {
        MATH_tdst_Vector c = {0, 0, 0};
        for (int32_t k = 0; k < 4; k++)
        {
            c.x += draw.points[4 * quad + k].x / 4;
            c.y += draw.points[4 * quad + k].y / 4;
            c.z += draw.points[4 * quad + k].z / 4;
        }
        return c;
    }

    DISP_tdst_DisplayData* d = nullptr;
    GFX_tdst_List list{};
    std::vector<OBJ_tdst_GameObject*> m_objects;
    std::vector<void*> m_blocks;
};
