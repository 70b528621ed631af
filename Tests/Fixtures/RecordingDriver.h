// A display-driver table that records every slot call with its arguments and
// answers from a script, for the graphics library's tests. Header only: the
// fixtures library links nothing of the engine; the test program that
// includes this links the graphics library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DISdata.h"

namespace fix
{
// One recorded call. Arguments are widened to 64 bits in the order the slot takes them, so calls
// of different signatures fit one list and compare as plain integers.
struct DriverCall
{
    int slot;
    std::vector<uint64_t> args; // integers, addresses, and floats by their bits
};

// Keeps the calls, the scripted answers and the callback in one shared instance. The table holds
// plain function pointers, whose lambdas can capture nothing, so each slot reaches the recorder
// through Get().
class RecordingDriver
{
public:
    static RecordingDriver& Get()
    {
        static RecordingDriver r;
        return r;
    }

    // In call order over all slots, so a test can check the sequence as well as the arguments.
    std::vector<DriverCall> calls;
    std::map<int, int32_t> answers; // slot -> result; 0 when not scripted
    // Called with each call as it is recorded, to look at what its pointers
    // show at that moment.
    std::function<void(const DriverCall&)> onCall;

    // The instance lives as long as the program, so calls and answers of one test stay for the
    // next unless this is called. Installed tables keep recording afterwards.
    void Clear()
    {
        calls.clear();
        answers.clear();
        onCall = nullptr;
    }
    size_t Count(int slot) const
    {
        size_t n = 0;
        for (const DriverCall& c : calls)
            n += c.slot == slot;
        return n;
    }
    // Returns copies in call order, which stay valid after Clear() or further calls.
    std::vector<DriverCall> Of(int slot) const
    {
        std::vector<DriverCall> r;
        for (const DriverCall& c : calls)
            if (c.slot == slot)
                r.push_back(c);
        return r;
    }

    // Fills the display's table with the recording slots.
    static void Install(DISP_tdst_DisplayData* d)
    {
        // The number given to Rec is the key for answers, Count() and Of(). The pfnv_ slots return
        // nothing, so an answer scripted for 1, 7, 9, 12, 19 or 22 has no effect.
        DISP_tdst_DriverTable& t = d->st_Driver;
        t.pfnl_Unused0 = [] { return Rec(0, {}); };
        t.pfnv_Unused1 = [] { Rec(1, {}); };
        t.pfnl_Init = [](void* w, DISP_tdst_DisplayData* dd) { return Rec(2, {A(w), A(dd)}); };
        t.pfnl_Close = [](DISP_tdst_DisplayData* dd) { return Rec(3, {A(dd)}); };
        t.pfnl_Reattach = [](void* w, DISP_tdst_DisplayData* dd) { return Rec(4, {A(w), A(dd)}); };
        // Unsigned arguments go in without a helper and are zero-extended, unlike the signed ones
        // that pass through U().
        t.pfnl_Clear = [](uint32_t m, uint32_t c) { return Rec(5, {m, c}); };
        t.pfnl_DrawRectangle = [](float x, float y, float w, float h, uint32_t c, uint32_t b) {
            return Rec(6, {F(x), F(y), F(w), F(h), c, b});
        };
        t.pfnv_Flip = [] { Rec(7, {}); };
        t.pfnl_SetWorldMatrix = [](const MATH_tdst_Matrix* m) { return Rec(8, {A(m)}); };
        t.pfnv_SetCamera = [](VIEW_tdst_Camera* c) { Rec(9, {A(c)}); };
        t.pfnl_DrawElement = [](void* e, const MATH_tdst_Vector* p, const void* uv, int32_t n) {
            return Rec(10, {A(e), A(p), A(uv), U(n)});
        };
        t.pfnl_Request = [](uint32_t id, uintptr_t a) { return Rec(11, {id, a}); };
        t.pfnv_SetRenderState = [](uint32_t m, uint32_t s, uint32_t a) { Rec(12, {m, s, a}); };
        t.pfnl_DrawSprites = [](void* s, void* p) { return Rec(13, {A(s), A(p)}); };
        t.pfnl_TextureManagerInit = [](DISP_tdst_DisplayData* dd, int32_t a, int32_t b) {
            return Rec(14, {A(dd), U(a), U(b)});
        };
        t.pfnl_LoadTexture = [](DISP_tdst_DisplayData* dd, TEX_tdst_TextureRecord* tr, TEX_tdst_Image* im, int32_t i) {
            return Rec(15, {A(dd), A(tr), A(im), U(i)});
        };
        t.pfnl_LoadTextureAlternative = [](DISP_tdst_DisplayData* dd, TEX_tdst_TextureRecord* tr, TEX_tdst_Image* im,
                                           int32_t i) {
            return Rec(16, {A(dd), A(tr), A(im), U(i)});
        };
        t.pfnl_LoadPalette = [](DISP_tdst_DisplayData* dd, TEX_tdst_Palette* p, int32_t i) {
            return Rec(17, {A(dd), A(p), U(i)});
        };
        t.pfnl_SetTexturePalette = [](DISP_tdst_DisplayData* dd, int32_t a, int32_t b, int32_t c, int32_t e) {
            return Rec(18, {A(dd), U(a), U(b), U(c), U(e)});
        };
        t.pfnv_SetLightSet = [](void* s) { Rec(19, {A(s)}); };
        t.pfnl_UnloadTexture = [](DISP_tdst_DisplayData* dd, int32_t i) { return Rec(20, {A(dd), U(i)}); };
        t.pfnl_UnloadPalette = [](DISP_tdst_DisplayData* dd, int32_t i) { return Rec(21, {A(dd), U(i)}); };
        t.pfnv_SetRenderTarget = [](int32_t i, int32_t c) { Rec(22, {U(i), U(c)}); };
        t.pfnl_SetWorldMatrix2 = [](const MATH_tdst_Matrix* m) { return Rec(23, {A(m)}); };
    }

private:
    // Only the address is kept. What it points to may have changed or gone by the time a test
    // reads the call, so contents have to be looked at in onCall.
    static uint64_t A(const void* p) { return reinterpret_cast<uintptr_t>(p); }
    // Sign-extends: -1 is recorded as 0xFFFFFFFFFFFFFFFF, not 0xFFFFFFFF, so expected values need
    // the same widening.
    static uint64_t U(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }
    // Keeps the exact bits, so 1.0f is recorded as 0x3F800000, and 0.0f and -0.0f count as
    // different.
    static uint64_t F(float f)
    {
        uint32_t u;
        __builtin_memcpy(&u, &f, 4);
        return u;
    }
    static int32_t Rec(int slot, std::vector<uint64_t> args)
    {
        RecordingDriver& r = Get();
        // Recorded before the callback runs, so the callback already finds this call in calls and
        // counted by Count().
        r.calls.push_back({slot, std::move(args)});
        // The callback gets a reference into calls; it must not clear the list, or make driver
        // calls that grow it, while still using that reference.
        if (r.onCall)
            r.onCall(r.calls.back());
        // Looked up after the callback, which can therefore still script the answer to this very
        // call. Using find keeps unscripted slots from being added to the map.
        auto it = r.answers.find(slot);
        return it == r.answers.end() ? 0 : it->second;
    }
};
} // namespace fix
