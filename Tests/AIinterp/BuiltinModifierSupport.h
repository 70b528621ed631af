// Modifier built-in tests: objects given modifiers made by the engine's
// type table, their data filled in by the test.
#pragma once

#include "BuiltinObjectSupport.h"
#include "MDFmodifier.h"
#include "PCClock.h"

#include <new>

namespace bt
{
class ModifierTest : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MDF_InitModifierTypes();
        g_PCClock.m_f_FrameSeconds = 0.5f;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = 0.0f;
        ObjectTest::TearDown();
    }

    // A new modifier of the type at the end of the object's list; its data.
    template <class T> static T* Add(OBJ_tdst_GameObject* o, uint32_t type, MDF_tdst_Modifier** out = nullptr)
    {
        MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, nullptr);
        MDF_AppendModifier(o, m);
        if (out)
            *out = m;
        return static_cast<T*>(m->p_Data);
    }
    // An array the modifier frees when it goes.
    template <class T> static T* Array(uint32_t n)
    {
        T* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), n * sizeof(T)));
        for (uint32_t i = 0; i < n; i++)
            new (&p[i]) T{};
        return p;
    }
};
} // namespace bt
