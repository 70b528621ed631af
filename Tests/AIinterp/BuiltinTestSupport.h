// Calling built-ins through the interpreter: node lists of constants, vector
// constructors and local references that end in a built-in-call node.
#pragma once

#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "AIstruct.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace bt
{
using Nodes = std::vector<AI_tdst_Node>;

inline AI_tdst_Node Builtin(uint32_t id)
{
    return {0, AI_w_IdToIndex(id), 0, 2};
}
inline AI_tdst_Node Int(int32_t v)
{
    return {v, AI_C_TypeIdx_Int, 0, 0};
}
inline AI_tdst_Node Float(float f)
{
    AI_tdst_Node n = {0, AI_C_TypeIdx_Float, 0, 0};
    std::memcpy(&n.l_Param, &f, 4);
    return n;
}
// A 4-byte value of the type position (objects 6, functions 5).
inline AI_tdst_Node Word(uint32_t w, int16_t type)
{
    return {static_cast<int32_t>(w), type, 0, 0};
}
// A reference to the local at the offset (vector variables: type 3).
inline AI_tdst_Node LocalRef(int32_t offset, int16_t type)
{
    return {offset, type, 0, 4};
}
// The nodes that push a vector: three floats and the vector constructor.
inline Nodes Vec(float x, float y, float z)
{
    return {Float(x), Float(y), Float(z), Builtin(6000)};
}
inline Nodes Vec(const MATH_tdst_Vector& v)
{
    return Vec(v.x, v.y, v.z);
}

// Node lists live in the low address space (addresses go into 4-byte slots).
inline AI_tdst_Node g_Nodes[512];

// Joins the pieces, ends the list and runs it; the run's result.
inline uint32_t RunNodes(std::initializer_list<Nodes> pieces)
{
    AI_tdst_Node* p = g_Nodes;
    for (const Nodes& piece : pieces)
        for (const AI_tdst_Node& n : piece)
            *p++ = n;
    *p = {0, 0, 0, AI_C_Category_End};
    return AI_RunNodeList(g_Nodes);
}

// The top value, removed, with its type position.
struct Value
{
    int16_t Type;
    char Bytes[12];
    int32_t Int() const
    {
        int32_t v;
        std::memcpy(&v, Bytes, 4);
        return v;
    }
    float Float() const
    {
        float v;
        std::memcpy(&v, Bytes, 4);
        return v;
    }
    MATH_tdst_Vector Vector() const
    {
        MATH_tdst_Vector v;
        std::memcpy(&v, Bytes, 12);
        return v;
    }
};
inline Value Pop()
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    Value v = {r.w_Type, {}};
    std::memcpy(v.Bytes, r.p_Value.Get(), r.w_Type == AI_C_TypeIdx_Vector ? 12 : 4);
    return v;
}

class BuiltinTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        AI_InitLinkTable();
        AI_ResetContext();
        std::memset(AI_pc_LocalStack(), 0, AI_C_LocalStackSize);
    }
    void TearDown() override
    {
        AI_ResetContext();
        LoaderTest::TearDown();
    }
};
} // namespace bt

#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tol)                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        const MATH_tdst_Vector v_ = (actual);                                                                          \
        EXPECT_NEAR(v_.x, (ex), (tol));                                                                                \
        EXPECT_NEAR(v_.y, (ey), (tol));                                                                                \
        EXPECT_NEAR(v_.z, (ez), (tol));                                                                                \
    } while (0)
