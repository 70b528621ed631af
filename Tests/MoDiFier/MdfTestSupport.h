// Shared pieces of the modifier tests: an object with an extended record in
// a current world, and a list read from bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "MDFmodifier.h"
#include "ModifierWriter.h"
#include "ObjTestSupport.h"

class ModifierTest : public WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An object with an extended record.
    OBJ_tdst_GameObject* MakeHost(uint32_t identity = 0);
    // Reads the list into the object; returns the bytes read and leaves in
    // m_consumed how far the cursor moved.
    uint32_t Load(OBJ_tdst_GameObject* object, std::vector<uint8_t> bytes, int32_t listMode = 1);
    // A group of the members, in order; freed at the end of the test.
    GRP_tdst_Group* MakeGroup(const std::vector<OBJ_tdst_GameObject*>& members);
    // The object's modifiers in list order.
    static std::vector<MDF_tdst_Modifier*> List(const OBJ_tdst_GameObject* object);

    std::vector<uint8_t> m_bytes;
    std::vector<GRP_tdst_Group*> m_groups;
    uint32_t m_consumed = 0;
};

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    fix::ByteWriter out;
    for (uint32_t w : words)
        out.U32(w);
    return out.TakeBuffer();
}

inline std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    fix::ByteWriter out;
    for (float f : values)
        out.F32(f);
    return out.TakeBuffer();
}
