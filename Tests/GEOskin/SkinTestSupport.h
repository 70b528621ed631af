// Geometries read from fixture bytes, and objects carrying bone matrices.
#pragma once

#include <gtest/gtest.h>

#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "GeometryWriter.h"
#include "LOAcursor.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "TEXlist.h"
#include "TextureWriter.h"

// Turns fixture geometry into loaded objects by way of the loader registered for its type, and
// builds the game objects that pose them. SetUp has to run before any Load, because it registers
// the types; a derived fixture that overrides SetUp or TearDown must call these as well. Objects
// from Boned and Plain are removed by TearDown, while a geometry from Load belongs to the test,
// which gives it back through Free.
class SkinTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
    }
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        TEX_CloseGlobalList();
    }

    static GEO_tdst_Object* Load(const fix::Geometry& g, uint32_t version = 7)
    {
        return LoadBytes(fix::GeometryData(g, version), version);
    }
    static GEO_tdst_Object* LoadBytes(const fix::Bytes& data, uint32_t version)
    {
        fix::Bytes file = fix::GraphicObject(GOBJ_C_Type_Geometry, version, data);
        GOBJ_tdst_Object header;
        uint32_t v = 0;
        GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()), &v);
        // The loader gets only what follows the 8-byte header, which GOBJ_ReadHeader has already
        // taken in. A refused block comes back as null.
        LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
        return reinterpret_cast<GEO_tdst_Object*>(header.pst_Type->pfn_Load(&header, &c, nullptr, v));
    }
    static void Free(GEO_tdst_Object* g)
    {
        // Null is accepted, so the result of a load that may be refused can be passed straight in.
        if (g)
            GOBJ_Release(&g->st_Header);
    }

    // An object at the origin whose additional matrices are the given ones.
    OBJ_tdst_GameObject* Boned(const std::vector<MATH_tdst_Matrix>& bones)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        m_Objects.push_back(o);
        OBJ_SetAdditionalMatrices(o, static_cast<uint32_t>(bones.size()), 0);
        // Fetched only after OBJ_SetAdditionalMatrices, which sets up the array.
        auto* m = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
        for (size_t i = 0; i < bones.size(); i++)
            m[i] = bones[i];
        return o;
    }
    OBJ_tdst_GameObject* Plain()
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        m_Objects.push_back(o);
        return o;
    }

    static MATH_tdst_Matrix Translation(float x, float y, float z)
    {
        MATH_tdst_Matrix m = {};
        // Has to come first, as it would overwrite the translation and type set below.
        MTX_SetIdentity(&m);
        m.st_T = {x, y, z};
        m.ul_Type = MATH_Cul_Translation;
        return m;
    }
    // A quarter turn about z: x goes to y.
    static MATH_tdst_Matrix QuarterTurnZ()
    {
        MATH_tdst_Matrix m = {};
        MTX_SetIdentity(&m);
        // The rows are the images of the axes, so (2,0,0) turns to (0,2,0) and (0,1,0) to
        // (-1,0,0).
        m.st_X = {0, 1, 0};
        m.st_Y = {-1, 0, 0};
        m.ul_Type = MATH_Cul_Rotation;
        return m;
    }

    std::vector<OBJ_tdst_GameObject*> m_Objects;
};
