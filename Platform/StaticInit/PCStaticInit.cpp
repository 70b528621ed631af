#include "PCStaticInit.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Everything here is constant-initialised: it is used while other files'
// objects are being made, before any of this file's code could have run.
constexpr int32_t c_l_Capacity = 64;

struct Pending
{
    int32_t l_Step;
    void (*pfnv_Destroy)();
};

pthread_mutex_t s_st_Lock = PTHREAD_MUTEX_INITIALIZER;
int32_t s_al_Made[c_l_Capacity];
int32_t s_l_MadeCount = 0;
int32_t s_al_Destroyed[c_l_Capacity];
int32_t s_l_DestroyedCount = 0;
Pending s_ast_Pending[c_l_Capacity];
int32_t s_l_PendingCount = 0;

class Locked
{
public:
    Locked() { pthread_mutex_lock(&s_st_Lock); }
    ~Locked() { pthread_mutex_unlock(&s_st_Lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void Trace(const char* what, int32_t step)
{
    if (PCStaticInit_TraceOn())
        std::fprintf(stderr, "static: %s %d\n", what, static_cast<int>(step));
}

void Record(int32_t* steps, int32_t* count, int32_t step)
{
    if (*count < c_l_Capacity)
        steps[*count] = step;
    ++*count;
}

// The exit list calls its functions last registered first, and each call
// here was registered together with the newest pending entry still there:
// the top of the stack is always the object this call is for.
void DestroyNewest()
{
    Pending p{};
    {
        Locked lock;
        if (s_l_PendingCount == 0)
            return;
        p = s_ast_Pending[--s_l_PendingCount];
        Record(s_al_Destroyed, &s_l_DestroyedCount, p.l_Step);
    }
    Trace("destroyed", p.l_Step);
    p.pfnv_Destroy();
}

int32_t Copy(const int32_t* from, int32_t count, int32_t* to, int32_t capacity)
{
    const int32_t kept = count < c_l_Capacity ? count : c_l_Capacity;
    for (int32_t i = 0; i < kept && i < capacity; i++)
        to[i] = from[i];
    return count;
}
} // namespace

bool PCStaticInit_TraceOn()
{
    const char* setting = std::getenv("VAREK_STATIC_TRACE");
    return setting && std::strcmp(setting, "1") == 0;
}

void PCStaticInit_Made(int32_t step, void (*destroy)())
{
    bool registered = false;
    {
        Locked lock;
        Record(s_al_Made, &s_l_MadeCount, step);
        if (destroy && s_l_PendingCount < c_l_Capacity && std::atexit(&DestroyNewest) == 0)
        {
            s_ast_Pending[s_l_PendingCount++] = Pending{step, destroy};
            registered = true;
        }
    }
    Trace("made", step);
    // Never reached by the program's own rows; an object that cannot be
    // registered lives on to the process end rather than be destroyed early.
    if (destroy && !registered)
        std::fprintf(stderr, "static: step %d will not be destroyed at exit\n", static_cast<int>(step));
}

int32_t PCStaticInit_MadeSteps(int32_t* steps, int32_t capacity)
{
    Locked lock;
    return Copy(s_al_Made, s_l_MadeCount, steps, capacity);
}

int32_t PCStaticInit_DestroyedSteps(int32_t* steps, int32_t capacity)
{
    Locked lock;
    return Copy(s_al_Destroyed, s_l_DestroyedCount, steps, capacity);
}
