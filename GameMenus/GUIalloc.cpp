// Memory of the in-game interface's objects, in a file of its own so that a
// test can stand in for it.
#include "GUIprivate.h"

#include "base/memory/Allocator.h"

void* GUI_Allocate(size_t size)
{
    Allocator* a = nok::SelectAllocator(nok::Allocator_Main);
    return a ? a->Malloc(static_cast<uint32_t>(size)) : nullptr;
}

void GUI_Release(void* p)
{
    nok::Free(p);
}
