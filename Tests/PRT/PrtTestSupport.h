// A display with the recording driver, the type table, a clean pool, and
// objects that show a generator.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DISdata.h"
#include "ENGloop.h"
#include "GEOmetric/GEOstruct.h"
#include "GFX/GFX.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PRT/PRT.h"
#include "PRT/PRTprivate.h"
#include "ParticleWriter.h"
#include "RecordingDriver.h"
#include "TEXlist.h"
#include "VISstruct.h"
#include "Win32.h"

// One recorded geometry draw: Record copies the arrays by value, so a test can compare them after
// the geometry they came from has changed or gone. colours stays empty when the geometry has no
// colour array.
struct PrtDraw
{
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint32_t> colours;
    std::vector<GEO_tdst_Triangle> triangles;
    std::vector<GEO_tdst_UV> uvs;
    uint32_t drawMask;
    GOBJ_tdst_Object* material;
};

class PrtTest : public ::testing::Test
{
protected:
    // Runs once per suite, before the first SetUp, so the maths module is ready for each test in
    // it.
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        // Keys the generators name wait in the loader's ring, dropped after the test.
        LOA_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        fix::RecordingDriver::Install(d);
        d->l_Width = 640;
        d->l_Height = 480;
        DISP_gpst_Current = d;
        // Set after the types are registered, so that a geometry draw ends in Record and leaves
        // its data in Draws().
        GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = Record;
        Draws().clear();
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        ENG_gi_LoopRunning = 1;
        // A fixed seed gives the same random draws in each run.
        host::SRand(1);
        // Ids restart for each test: SetsTest counts on 1 for the first set and 2 for the next.
        PRT_gul_NextSetId = PRT_C_FirstSetId;
        PRT_SetReferenceMatrix(&kIdentity, 0);
    }
    void TearDown() override
    {
        // Load took a reference to each generator, so the generators outlive the objects showing
        // them and are let go only after those are removed.
        LOA_Close();
        for (OBJ_tdst_GameObject* o : m_objects)
            OBJ_GameObject_Remove(o, 0);
        for (GOBJ_tdst_Object* g : m_generators)
            GOBJ_Release(g);
        GFX_ReleaseSharedObject();
        DISP_CloseModule();
        DISP_DestroyDisplay(d);
        TEX_CloseGlobalList();
        ENG_gi_LoopRunning = 0;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        // Every test gives back the blocks it took.
        for (uint32_t w : PRT_gaul_UseMask)
            EXPECT_EQ(w, 0u);
        // Cleared only after the check above, which would otherwise pass whatever a test had kept.
        // A failing test so leaves no used blocks to the next one.
        PRT_ClearPool();
    }
    static std::vector<PrtDraw>& Draws()
    {
        // Static because Record is called through a plain function pointer and has no fixture to
        // store into. SetUp and Frame empty it.
        static std::vector<PrtDraw> draws;
        return draws;
    }
    static void Record(OBJ_tdst_GameObject* o)
    {
        const auto* g = reinterpret_cast<const GEO_tdst_Object*>(OBJ_pst_GetVisual(o)->pst_Object.Get());
        PrtDraw r;
        r.points.assign(g->dst_Point.Get(), g->dst_Point.Get() + g->l_NbPoints);
        // The colour array holds its own count in word 0: with c[0] = 4 the colours are c[1] to
        // c[4].
        if (const uint32_t* c = g->dul_Colors)
            r.colours.assign(c + 1, c + 1 + c[0]);
        // Only the first element's triangles are recorded.
        r.triangles.assign(g->dst_Element[0].dst_Triangles.Get(),
                           g->dst_Element[0].dst_Triangles.Get() + g->dst_Element[0].l_NbTriangles);
        r.uvs.assign(g->dst_UV.Get(), g->dst_UV.Get() + g->l_NbUVs);
        // Read during the call, as the mask may differ once the draw has returned.
        r.drawMask = DISP_gpst_Current->ul_CurrentDrawMask;
        r.material = OBJ_pst_GetVisual(o)->pst_Material;
        Draws().push_back(r);
    }

    // A generator loaded from its resource.
    PRT_tdst_Generator* Load(const fix::ParticleGenerator& g, uint32_t version, size_t cut = 0)
    {
        fix::Bytes file = fix::ParticleGeneratorResource(g, version);
        // Drops cut bytes off the end to make a truncated resource. cut must not exceed the size:
        // the subtraction is unsigned.
        file.resize(file.size() - cut);
        GOBJ_tdst_Object header;
        uint32_t v = 0;
        GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()), &v);
        // The type's loader starts behind the first 8 bytes of the file; the type and the version
        // come from the header read above.
        LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
        GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, v);
        // A refused resource gives null: nothing is kept for TearDown and the caller gets the
        // null.
        if (o)
            m_generators.push_back(GOBJ_AddRef(o));
        return reinterpret_cast<PRT_tdst_Generator*>(o);
    }
    // A displayed object showing the generator, with its instance.
    OBJ_tdst_GameObject* Show(PRT_tdst_Generator* g, MATH_tdst_Vector at = {0, 0, 0})
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        o->uc_DisplayLevel = 1;
        OBJ_pst_GetGlobalMatrix(o)->st_T = at;
        OBJ_pst_GetGlobalMatrix(o)->ul_Type |= MATH_Cul_Translation;
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
        // The visual gets a reference of its own, apart from the one in m_generators.
        v->pst_Object = GOBJ_AddRef(&g->st_Header);
        PRT_CreateInstance(v);
        m_objects.push_back(o);
        return o;
    }
    static PRT_tdst_Instance* Instance(OBJ_tdst_GameObject* o) { return PRT_GetInstance(OBJ_pst_GetVisual(o)); }
    // One display frame of the object's draw callback.
    std::vector<PrtDraw> Frame(OBJ_tdst_GameObject* o, float dt)
    {
        g_PCClock.m_f_FrameSeconds = dt;
        DISP_BeginFrame(d);
        // Emptied before the draw, so the result holds this frame's draws alone.
        Draws().clear();
        PRT_Draw(o);
        return Draws();
    }

    static constexpr MATH_tdst_Matrix kIdentity = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 1, 0};
    DISP_tdst_DisplayData* d = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_objects;
    std::vector<GOBJ_tdst_Object*> m_generators;
};
