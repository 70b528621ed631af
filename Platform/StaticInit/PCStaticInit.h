// The program's global objects are made in one fixed order before its entry
// point runs, whatever the order of the files that hold them, and the ones
// that need it are destroyed in the reverse order after it returns.
//
// Each object stays with its own module, behind an accessor that makes it on
// first use and reports its step here. The program's start calls those
// accessors in step order (PCApp_MakeStaticObjects); a test program that
// links only some modules still gets each object on first use.
#pragma once

#include <cstdint>
#include <new>

enum PCStaticStep : int32_t
{
    PCStatic_CrashReporter = 1,
    PCStatic_Watchdog = 2,
    PCStatic_ProfileList = 3,
    PCStatic_InputManager = 4,
    PCStatic_Crc32Table = 5,
    PCStatic_LoaderLock = 6,
    PCStatic_LoaderHandles = 7,
    PCStatic_FactoryRecords = 8,
    PCStatic_FactorySaved = 9,
    PCStatic_Render = 10,
    PCStatic_TextureMgr = 11,
    PCStatic_RenderStateCache = 12,
    PCStatic_VertexShaderMgr = 13,
    PCStatic_DynVertexBufferMgr = 14,
    PCStatic_AfterEffectsMgr = 15,
    PCStatic_PixelShaderSlots = 16,
    PCStatic_Stream = 17,
    PCStatic_VertexShaderState = 18,
    PCStatic_WaterRenderer = 19,
    PCStatic_GlowMaskRecorder = 20,
    PCStatic_ShadowMgr = 21,
    PCStatic_HaloOcclusionMgr = 22,
    PCStatic_SoundBankList = 23,
    PCStatic_SoundBankRequests = 24,
    PCStatic_SoundBankSetRequests = 25,
    PCStatic_SoundActiveBankSets = 26,
    PCStatic_SoundRendererId = 27,
    PCStatic_SoundDeferredCallbacks = 28,
    PCStatic_MenuDisplayStack = 29,
    PCStatic_StepCount = 29,
};

// Called once per object, right after it is made. With a destroy function the
// object is destroyed at exit: registered with the C runtime's exit list now,
// so it goes before everything made earlier and after everything made later.
void PCStaticInit_Made(int32_t step, void (*destroy)());

// What happened so far, in order: the steps made, and the steps destroyed at
// exit. Each returns the full count and copies at most `capacity` steps.
int32_t PCStaticInit_MadeSteps(int32_t* steps, int32_t capacity);
int32_t PCStaticInit_DestroyedSteps(int32_t* steps, int32_t capacity);

// With the environment setting VAREK_STATIC_TRACE=1 each step made and
// destroyed is also written to standard error ("static: made 4",
// "static: destroyed 4"), so a run of the program shows its order.
bool PCStaticInit_TraceOn();

// The storage of one step's object of type T: made on the first Get (any
// thread; the first caller makes it), never moved. A row that is not
// destroyed at exit keeps its object to the very end of the process, so code
// running in other objects' destructors can still use it.
template <class T, int32_t Step, bool DestroyAtExit>
class PCStaticObject
{
public:
    static T& Get()
    {
        static T* const s_p = Make();
        return *s_p;
    }

private:
    static T* Make()
    {
        T* p = ::new (static_cast<void*>(m_auc_Storage)) T();
        PCStaticInit_Made(Step, DestroyAtExit ? &Destroy : nullptr);
        return p;
    }
    static void Destroy() { std::launder(reinterpret_cast<T*>(m_auc_Storage))->~T(); }

    alignas(T) static inline unsigned char m_auc_Storage[sizeof(T)];
};
