// Morphing: the block, deep copies and the blend of each draw.
#include "MDFmorph.h"

#include <cmath>
#include <cstring>

#include "AItime.h"
#include "DISdata.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "MDFdeform.h"
#include "MDFnoise.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr uint32_t c_ul_NameSize = 64;

// Accepts null because the arrays a block owns can be missing, as in a block without targets or
// one whose load stopped halfway.
void FreeIf(void* p)
{
    if (p)
        nok::Free(p);
}

// Frees the arrays inside each element before the arrays that hold those elements, since nothing
// else points to them. Pointers and counts are cleared as well, so Load can call it on old data
// and Destroy can call it after a refused load without freeing anything twice.
void FreeArrays(MDF_tdst_Morphing* d)
{
    for (int32_t i = 0; d->dst_Targets && i < d->l_NbTargets; i++)
    {
        FreeIf(d->dst_Targets[i].dul_Index);
        FreeIf(d->dst_Targets[i].dst_Delta);
    }
    for (int32_t i = 0; d->dst_Channels && i < d->l_NbChannels; i++)
        FreeIf(d->dst_Channels[i].dul_Keys);
    FreeIf(d->dst_Targets);
    FreeIf(d->dst_Channels);
    d->dst_Targets = nullptr;
    d->dst_Channels = nullptr;
    d->l_NbTargets = d->l_NbChannels = 0;
}

// A frame longer than 0.0333 s counts as cap, so a stall slows the animation instead of making it
// jump: 16,000 microseconds give 0.016, 200,000 give cap.
float FrameSeconds(float cap)
{
    const float dt = static_cast<float>(static_cast<double>(g_PCClock.m_ll_FrameMicroseconds) * 1e-6);
    return dt > 0.0333f ? cap : dt;
}

// Half a sine wave from -pi/2 to pi/2, scaled to 0..1 with flat ends: 0 gives 0, 0.25 about 0.146,
// 0.5 gives 0.5 and 1 gives 1.
float Ease(float x)
{
    return static_cast<float>((std::sin(x * 3.141592654 - 1.570796327) + 1.0) * 0.5);
}

// Load stores keys unchecked, so this test must come before a key indexes dst_Targets. With 3
// targets, keys 0 to 2 are valid.
bool ValidKey(const MDF_tdst_Morphing* d, const MDF_tdst_MorphChannel& c, int32_t j)
{
    return c.dul_Keys[j] < static_cast<uint32_t>(d->l_NbTargets);
}

// Adds h times each delta to the points already there, so several targets and channels add up.
// Load checks the indices against the point count of the block, while nbPoints is that of the mesh
// being drawn, which may differ.
void AddTarget(const MDF_tdst_MorphTarget& t, float h, MATH_tdst_Vector* p, uint32_t nbPoints)
{
    for (uint32_t q = 0; q < t.ul_NbEntries; q++)
    {
        // An index past the drawn mesh is passed over.
        const uint32_t i = t.dul_Index[q];
        if (i >= nbPoints)
            continue;
        const MATH_tdst_Vector& d = t.dst_Delta[q];
        if (h == 1.0f)
            p[i] = {p[i].x + d.x, p[i].y + d.y, p[i].z + d.z};
        else
            p[i] = {p[i].x + h * d.x, p[i].y + h * d.y, p[i].z + h * d.z};
    }
}

// Runs channel 0 through its keys once per interval, then picks a new interval. With 4 keys and an
// interval of 2 s, a time of 0.5 s gives position 1, the first key fully on.
void Retrigger(MDF_tdst_Morphing* d, MDF_tdst_MorphChannel& c)
{
    d->f_Time += FrameSeconds(0.0333f);
    // Seeds the interval on the first run. Apply comes here only with a minimum above 0, so the
    // division below does not start from 0.
    if (d->f_CurrentInterval == 0.0f)
        d->f_CurrentInterval = d->f_IntervalMin;
    const auto k = static_cast<float>(c.l_NbKeys);
    c.f_Position = k * d->f_Time / d->f_CurrentInterval;
    if (c.f_Position <= k)
        return;
    // The old interval is taken off before it changes, so the time past the end carries over into
    // the next run.
    d->f_Time -= d->f_CurrentInterval;
    // The noise moves the previous interval up or down rather than choosing a fresh one, and the
    // two limits then hold it in range.
    d->f_CurrentInterval += MDF_Noise1D(&MATH_gst_NoiseTables, AI_TIMEGetTime() * d->f_IntervalNoiseFrequency) *
                            (d->f_IntervalMax - d->f_IntervalMin) * d->f_IntervalNoiseScale;
    if (d->f_CurrentInterval < d->f_IntervalMin)
        d->f_CurrentInterval = d->f_IntervalMin;
    if (d->f_CurrentInterval > d->f_IntervalMax)
        d->f_CurrentInterval = d->f_IntervalMax;
    c.f_Position -= k;
}

void BlendChannel(const MDF_tdst_Morphing* d, const MDF_tdst_MorphChannel& c, MATH_tdst_Vector* p, uint32_t n)
{
    // The negated test also turns away a NaN, which must not reach the integer cast below.
    const float g = c.f_Position;
    // Positions at or below 0 add nothing.
    if (!(g > 0.0f))
        return;
    const int32_t k = c.l_NbKeys;
    // j0 is the key fading in. Positions from k up are held at k, which also keeps a huge position
    // out of the cast.
    const int32_t j0 = g < static_cast<float>(k) ? static_cast<int32_t>(g) : k;
    int32_t o = j0;
    while (o < k && !ValidKey(d, c, o))
        o++;
    if (o < k)
    {
        // Empty keys are skipped in both directions, and the fade stretches over the gap. At
        // position 2.25 with keys 0 to 2 valid, key 2 gets 0.25 and key 1 gets 0.75. With key 1
        // empty, t is (2.25 - 0 - 1) / 2, so key 2 gets 0.625 and key 0 gets 0.375. With j at -1
        // the fade starts from the unmorphed mesh.
        int32_t j = j0 - 1;
        while (j >= 0 && !ValidKey(d, c, j))
            j--;
        const float t = (g - static_cast<float>(j) - 1.0f) / static_cast<float>(o - j);
        if (t > 0.0f)
            AddTarget(d->dst_Targets[c.dul_Keys[o]], t * c.f_Weight, p, n);
        if (j >= 0 && 1.0f - t > 0.0f)
            AddTarget(d->dst_Targets[c.dul_Keys[j]], (1.0f - t) * c.f_Weight, p, n);
        return;
    }
    // No valid key lies ahead, so the last valid one stays fully on; a channel of empty keys adds
    // nothing.
    for (int32_t j = k - 1; j >= 0; j--)
        if (ValidKey(d, c, j))
        {
            AddTarget(d->dst_Targets[c.dul_Keys[j]], c.f_Weight, p, n);
            return;
        }
}
} // namespace

void MDF_Morphing_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* d = MDF_NewData<MDF_tdst_Morphing>(source, {});
    modifier->p_Data = d;
    if (!source)
    {
        // Without a geometry as graphic object the point count is not set here, and Apply does
        // nothing while it is 0.
        const GOBJ_tdst_Object* g = owner ? OBJ_GetGraphicObject(owner) : nullptr;
        if (g && g->pst_Type && g->pst_Type->ul_Type == GOBJ_C_Type_Geometry)
            d->l_NbPoints = reinterpret_cast<const GEO_tdst_Object*>(g)->l_NbPoints;
        return;
    }
    // A copy owns every array.
    const auto* s = static_cast<const MDF_tdst_Morphing*>(source);
    d->dst_Targets = MDF_CopyArray(s->dst_Targets, static_cast<uint32_t>(s->l_NbTargets));
    // The copied elements still carry the source's inner pointers. Each must be replaced, or
    // destroying both modifiers would free the same arrays twice.
    for (int32_t i = 0; d->dst_Targets && i < d->l_NbTargets; i++)
    {
        MDF_tdst_MorphTarget& t = d->dst_Targets[i];
        t.dul_Index = MDF_CopyArray(s->dst_Targets[i].dul_Index, t.ul_NbEntries);
        t.dst_Delta = MDF_CopyArray(s->dst_Targets[i].dst_Delta, t.ul_NbEntries);
    }
    d->dst_Channels = MDF_CopyArray(s->dst_Channels, static_cast<uint32_t>(s->l_NbChannels));
    for (int32_t i = 0; d->dst_Channels && i < d->l_NbChannels; i++)
        d->dst_Channels[i].dul_Keys =
            MDF_CopyArray(s->dst_Channels[i].dul_Keys, static_cast<uint32_t>(d->dst_Channels[i].l_NbKeys));
}

void MDF_Morphing_Destroy(MDF_tdst_Modifier* modifier)
{
    // The inner arrays go first, because the data block holds the only pointers to them.
    if (auto* d = static_cast<MDF_tdst_Morphing*>(modifier->p_Data))
        FreeArrays(d);
    MDF_FreeDataAndClear(modifier);
}

// Reads five header words, two cycle floats in versions 2 and 3, four interval floats in version
// 3, then the targets and the channels. The size returned is the drop in bytes left on the cursor.
uint32_t MDF_Morphing_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* d = static_cast<MDF_tdst_Morphing*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    FreeArrays(d);
    d->ul_Version = LOA_Cursor_Long(cursor);
    d->ul_Spare = LOA_Cursor_Long(cursor);
    const uint32_t points = LOA_Cursor_Long(cursor);
    const uint32_t targets = LOA_Cursor_Long(cursor);
    const uint32_t channels = LOA_Cursor_Long(cursor);
    float* cycle[] = {&d->f_CycleDuration, &d->f_CycleOverlap};
    float* interval[] = {&d->f_IntervalMin, &d->f_IntervalMax, &d->f_IntervalNoiseFrequency, &d->f_IntervalNoiseScale};
    // Versions without these fields get zeros, which switch off the fade cycle and the
    // re-triggering in Apply.
    const bool withCycle = d->ul_Version == 2 || d->ul_Version == 3;
    for (float* f : cycle)
        *f = withCycle ? LOA_Cursor_Float(cursor) : 0.0f;
    for (float* f : interval)
        *f = d->ul_Version == 3 ? LOA_Cursor_Float(cursor) : 0.0f;
    // Counts must fit what is left: each target and channel takes at least a word.
    if (!LOA_Cursor_Has(cursor, 4ull * targets + 12ull * channels) || points > 0x7FFFFFFFu)
        return MDF_RefuseBlock(cursor);
    d->l_NbPoints = static_cast<int32_t>(points);
    d->dst_Targets = MDF_NewArray<MDF_tdst_MorphTarget>(targets);
    d->l_NbTargets = static_cast<int32_t>(targets);
    bool good = true;
    for (uint32_t i = 0; i < targets && good; i++)
    {
        MDF_tdst_MorphTarget& t = d->dst_Targets[i];
        const uint32_t e = LOA_Cursor_Long(cursor);
        LOA_Cursor_Skip(cursor, c_ul_NameSize, LOA_ReadFlag_EditorOnly);
        // An entry takes 16 bytes, 4 for its index and 12 for its delta, so 10 entries need 160.
        // Testing this before allocating keeps a bad count from asking for a huge array.
        if (!LOA_Cursor_Has(cursor, 16ull * e))
            break;
        t.ul_NbEntries = e;
        t.dul_Index = MDF_NewArray<uint32_t>(e);
        t.dst_Delta = MDF_NewArray<MATH_tdst_Vector>(e);
        for (uint32_t q = 0; q < e; q++)
        {
            t.dul_Index[q] = LOA_Cursor_Long(cursor);
            // A vertex the mesh does not have refuses the block.
            good &= t.dul_Index[q] < points;
        }
        // All indices of a target come before its deltas, so the two loops cannot be merged.
        for (uint32_t q = 0; q < e; q++)
            LOA_Cursor_Vector(cursor, &t.dst_Delta[q]);
    }
    if (good && !cursor->b_Short)
    {
        d->dst_Channels = MDF_NewArray<MDF_tdst_MorphChannel>(channels);
        d->l_NbChannels = static_cast<int32_t>(channels);
        for (uint32_t i = 0; i < channels; i++)
        {
            MDF_tdst_MorphChannel& c = d->dst_Channels[i];
            const uint32_t k = LOA_Cursor_Long(cursor);
            c.f_Weight = LOA_Cursor_Float(cursor);
            c.f_Position = LOA_Cursor_Float(cursor);
            LOA_Cursor_Skip(cursor, c_ul_NameSize, LOA_ReadFlag_EditorOnly);
            if (!LOA_Cursor_Has(cursor, 4ull * k) || k > 0x7FFFFFFFu)
                break;
            c.l_NbKeys = static_cast<int32_t>(k);
            c.dul_Keys = MDF_NewArray<uint32_t>(k);
            for (uint32_t j = 0; j < k; j++)
                c.dul_Keys[j] = LOA_Cursor_Long(cursor);
        }
    }
    if (!good || cursor->b_Short)
    {
        // Drops whatever was read so far; with the channel count back at 0, Apply leaves the mesh
        // alone.
        FreeArrays(d);
        return MDF_RefuseBlock(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

// In the first half of the cycle the channels fade in one after another, in the second they fade
// out in the same order. Each fade starts f_CycleOverlap steps early. The duration must be above
// 0, as Apply ensures, because it divides.
void MDF_Morphing_StepCycle(MDF_tdst_Morphing* d, float dt)
{
    const float D = d->f_CycleDuration;
    d->f_Time += dt;
    if (d->f_Time > D)
        d->f_Time -= D;
    const int32_t n = d->l_NbChannels;
    const float u = d->f_CycleOverlap;
    MDF_tdst_MorphChannel* c = d->dst_Channels;
    // m counts steps, one per channel and half. With 2 channels, 4 s and no overlap, time 1.5
    // gives m = 1.5: channel 0 is at 1 and channel 1 at Ease(0.5) = 0.5.
    float m = 2.0f * static_cast<float>(n) * d->f_Time / D;
    if (m <= static_cast<float>(n))
    {
        for (int32_t i = 0; i < n; i++)
        {
            const float t = m - static_cast<float>(i);
            c[i].f_Position = t >= 1.0f ? 1.0f : (t <= -u ? 0.0f : Ease((t + u) / (u + 1.0f)));
        }
    }
    m -= static_cast<float>(n);
    // Starts at -u, so the first fade out can overlap the last fade in and overwrites what the
    // loop above set. Channels after the break keep their stored position.
    if (m >= -u)
        for (int32_t i = 0; i < n; i++)
        {
            const float t = m;
            if (t >= 1.0f)
            {
                c[i].f_Position = 0.0f;
                m = t - 1.0f;
                continue;
            }
            if (t <= -u)
                break;
            c[i].f_Position = 1.0f - Ease((t + u) / (u + 1.0f));
            m = t - 1.0f;
        }
    // Channel 0 begins its next fade in before the time wraps. With overlap 0.5 it reaches
    // Ease(1/3) = 0.25 at the end, the value the first loop gives at time 0, so there is no jump.
    // A single channel is still fading out here and is left alone.
    if (n > 1 && m >= -u)
        c[0].f_Position = Ease((m + u) / (u + 1.0f));
}

void MDF_Morphing_Apply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* d = static_cast<MDF_tdst_Morphing*>(modifier->p_Data);
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    if (!d || d->l_NbChannels == 0 || d->l_NbPoints == 0)
        return;
    MATH_tdst_Vector* p = MDF_WorkPoints(g);
    if (!p)
        return;
    const auto n = static_cast<uint32_t>(g->l_NbPoints);
    // Time advances per call, so a second Apply in one frame would run the cycle faster. The step
    // comes before the blend, which reads the new positions.
    if (d->f_CycleDuration > 0.0f)
        MDF_Morphing_StepCycle(d, FrameSeconds(0.033f));
    for (int32_t i = 0; i < d->l_NbChannels; i++)
    {
        MDF_tdst_MorphChannel& c = d->dst_Channels[i];
        // This skip comes before the re-trigger, so a channel 0 of weight 0 also stops its
        // interval clock.
        if (c.l_NbKeys == 0 || c.f_Weight == 0.0f)
            continue;
        if (i == 0 && d->f_IntervalMin > 0.0f)
            Retrigger(d, c);
        BlendChannel(d, c, p, n);
    }
}

MDF_tdst_Morphing* MDF_GetMorphingData(OBJ_tdst_GameObject* object)
{
    MDF_tdst_Modifier* m =
        object && object->pst_Extended ? MDF_FindModifier(object, 4, MDF_C_Find_ByOrdinal, 0) : nullptr;
    return m ? static_cast<MDF_tdst_Morphing*>(m->p_Data) : nullptr;
}
