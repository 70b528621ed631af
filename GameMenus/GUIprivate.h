// Private to the in-game interface: where its objects' memory comes from.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// The engine's main allocator (type 2); null when it is out of memory.
void* GUI_Allocate(size_t size);
void GUI_Release(void* p);

template <class T, class... Args> T* GUI_New(Args&&... args)
{
    void* p = GUI_Allocate(sizeof(T));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void GUI_Delete(T* object)
{
    if (!object)
        return;
    object->~T();
    GUI_Release(object);
}
