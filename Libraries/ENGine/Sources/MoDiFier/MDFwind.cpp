// Wind sources: a column along the owner's Y axis whose strength gusts and
// whose direction wavers by noise, and the slots that read them.
#include "MDFwind.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "COLraycast.h"
#include "LOAcursor.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WORstruct.h"

using namespace mdfv;

// The table stores addresses without holding references, so a source has to leave it before its
// memory goes.
TAB_tdst_Table* MDF_gpst_WindSources = nullptr;

namespace
{

// The standard value-noise hash, in unsigned arithmetic.
uint32_t Hash(uint32_t n)
{
    const uint32_t m = n ^ (n << 13);
    return (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
}

// Hash 0 gives 1 and the largest hash gives -1 after rounding.
float Signed(uint32_t n)
{
    return 1.0f - static_cast<float>(Hash(n)) / 1073741824.0f;
}

// The integer below x as a wrapped 32-bit value; 0 far outside the range.
uint32_t FloorWord(float x)
{
    const float f = std::floor(x);
    // Going through a 64-bit integer makes negative cells wrap: -1 becomes 0xFFFFFFFF, whose
    // successor is 0, so cells stay consecutive across zero. NaN fails the comparison and gives 0.
    return std::fabs(f) < 9.0e18f ? static_cast<uint32_t>(static_cast<int64_t>(f)) : 0u;
}

// The modifier's data is a small slot holding a pointer, not the source itself, so the counted
// source can outlive the modifier while wind slots still use it.
MDF_tdst_WindSource* SourceOf(const MDF_tdst_Modifier* modifier)
{
    return modifier->p_Data ? *static_cast<MDF_tdst_WindSource* const*>(modifier->p_Data) : nullptr;
}

// The first reference belongs to the modifier that creates the source.
MDF_tdst_WindSource* NewSource()
{
    auto* s = static_cast<MDF_tdst_WindSource*>(MDF_p_AllocZero(sizeof(MDF_tdst_WindSource)));
    s->ul_RefCount = 1;
    s->f_HalfWidthX = s->f_HalfWidthZ = 10.0f;
    s->f_MaxStrength = 1.0f;
    s->f_GustFrequency = 1.0f;
    s->f_TurbulenceFrequency = 1.0f;
    return s;
}

void Hold(MDF_tdst_WindSource* s)
{
    if (s)
        s->ul_RefCount++;
}

bool Listed(const TAB_tdst_Table* table, const MDF_tdst_WindSource* source)
{
    return table && table->p_Table && TAB_PtrTable_Find(table, host::Addr32(source));
}
} // namespace

float MDF_WindClock()
{
    return g_PCClock.m_f_TotalSeconds;
}

float MDF_IntNoise01(uint32_t n)
{
    return static_cast<float>(Hash(n)) / 2147483648.0f;
}

// The weights add up to 1, so the result stays between -1 and 1 while neighbouring values differ
// less sharply.
float MDF_SmoothedNoise(uint32_t n)
{
    return Signed(n) / 2.0f + Signed(n - 1) / 4.0f + Signed(n + 1) / 4.0f;
}

float MDF_SmoothNoise1D(float x)
{
    const float t = std::trunc(x);
    float base = t;
    // Truncation rounds negatives up, hence the step down: -0.25 gives base -1 and fraction 0.75.
    // A whole -2 gives base -3 and fraction 1, which still lands on the noise of -2.
    if (x < 0.0f)
        base -= 1.0f;
    const uint32_t i = FloorWord(base);
    const float f = x - base;
    return (1.0f - f) * MDF_SmoothedNoise(i) + f * MDF_SmoothedNoise(i + 1);
}

// Builds a wave that climbs through even cells and falls through odd ones, each about one unit of
// x long. Jitter moves the cell borders, bias bends the slope, and spike varies the height of
// troughs and peaks.
float MDF_GustNoise(float x, float bias, float jitter, float spike)
{
    const uint32_t k = FloorWord(x);
    const float d = x - std::floor(x);
    uint32_t h = k;
    float pos = d, start = 0.0f, end = 1.0f;
    if (jitter != 0.0f)
    {
        // Both borders are hashed from their own cell number, so the end of one cell is exactly
        // the start of the next and the wave has no jumps.
        const float lo = jitter * (MDF_IntNoise01(17 * k) - 0.5f);
        const float hi = jitter * (MDF_IntNoise01(17 * k + 17) - 0.5f) + 1.0f;
        // A moved border can put x in the neighbouring cell. If the start moved to 0.2 and d is
        // 0.1, x belongs to the previous cell, at position 1.1 with the end at 1.2.
        if (d < lo)
        {
            h = k - 1;
            pos = d + 1.0f;
            start = jitter * (MDF_IntNoise01(17 * k - 17) - 0.5f);
            end = lo + 1.0f;
        }
        else if (d > hi)
        {
            h = k + 1;
            pos = d - 1.0f;
            start = hi - 1.0f;
            end = jitter * (MDF_IntNoise01(17 * k + 34) - 0.5f) + 1.0f;
        }
        else
        {
            start = lo;
            end = hi;
        }
    }
    const float p = (pos - start) / (end - start);
    // Odd cells run backwards, so neighbours meet at 1 on odd borders and at 0 on even ones.
    float o = (h & 1u) ? 1.0f - p : p;
    // For a bias between -1 and 1, both forms keep 0 and 1 in place and move the middle: 0.5
    // becomes about 0.67 with bias 0.5 and about 0.33 with bias -0.5.
    if (bias < 0.0f)
        o = (bias + 1.0f) * o / (bias * o + 1.0f);
    else if (bias > 0.0f)
        o = o / (1.0f - bias + bias * o);
    // Flattens the slope at both ends, which rounds the turns at troughs and peaks.
    o = o * o * (3.0f - 2.0f * o);
    if (spike == 0.0f)
        return o;
    // Picks the even border (trough) and the odd border (peak) of this cell. Adjacent cells share
    // them, so the levels hashed below agree where the cells meet.
    const uint32_t even = h + (h & 1u);
    const uint32_t odd = h | 1u;
    const float a = spike * MDF_IntNoise01(97 * even) / 2.0f;
    const float b = spike * MDF_IntNoise01(97 * odd) / 2.0f;
    // The wave now runs from a to 1 - b: with a = 0.2 and b = 0.3 it stays between 0.2 and 0.7.
    return a + o * (1.0f - a - b);
}

void MDF_WindSources_Create()
{
    if (MDF_gpst_WindSources)
        return;
    MDF_gpst_WindSources = static_cast<TAB_tdst_Table*>(MDF_p_AllocZero(sizeof(TAB_tdst_Table)));
    TAB_PtrTable_Init(MDF_gpst_WindSources, 4, 0.1f);
}

void MDF_WindSources_Destroy()
{
    if (!MDF_gpst_WindSources)
        return;
    TAB_Destroy(MDF_gpst_WindSources);
    nok::Free(MDF_gpst_WindSources);
    MDF_gpst_WindSources = nullptr;
}

void MDF_WindSources_Free()
{
    MDF_WindSources_Destroy();
}

TAB_tdst_Table* MDF_WindSources_GetTable()
{
    return MDF_gpst_WindSources;
}

void MDF_WindSources_Add(TAB_tdst_Table* table, MDF_tdst_WindSource* source)
{
    // A source already listed is skipped, so repeated initialisation adds no duplicates.
    if (table && source && !Listed(table, source))
        TAB_PtrTable_Append(table, host::Addr32(source));
}

void MDF_WindSources_Remove(TAB_tdst_Table* table, MDF_tdst_WindSource* source)
{
    if (Listed(table, source))
        TAB_PtrTable_RemoveValue(table, host::Addr32(source));
}

// Drops one reference and frees the source with the last; the caller must not use its pointer
// afterwards.
void MDF_WindSource_Release(MDF_tdst_WindSource* source)
{
    if (source && --source->ul_RefCount == 0)
        nok::Free(source);
}

// True when the object's centre is inside the column and nothing blocks the ray back towards the
// source. The distance stays FLT_MAX unless that ray is cast.
bool MDF_WindSource_Test(const MDF_tdst_WindSource* source, OBJ_tdst_GameObject* object, float* distance)
{
    if (distance)
        *distance = FLT_MAX;
    if (!source || !source->pst_Owner || !object || !object->pst_BV)
        return false;
    MATH_tdst_Vector c, local;
    OBJ_BV_GetGlobalCenter(object, &c);
    MATH_TransformPoint(&local, &source->st_InvMatrix, &c);
    // In the owner's space, y is the distance downwind; negative means behind the source. The
    // column has no far end, only its half widths in x and z.
    if (local.y < 0.0f || std::fabs(local.x) > source->f_HalfWidthX || std::fabs(local.z) > source->f_HalfWidthZ)
        return false;

    const MATH_tdst_Matrix* owner = OBJ_pst_GetGlobalMatrix(source->pst_Owner);
    const OBJ_tdst_BV* bv = object->pst_BV;
    float r;
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_Sphere)
        r = OBJ_BV_Radius(bv);
    else
    {
        const MATH_tdst_Vector& y = owner->st_Y;
        const float ax = std::fabs(y.x), ay = std::fabs(y.y), az = std::fabs(y.z);
        const MATH_tdst_Vector size = Sub(bv->st_Max, bv->st_Min);
        // The radius of a box is half its size along the axis where the owner's Y is strongest,
        // with ties going to x, then y.
        r = (ax >= ay && ax >= az ? size.x : ay >= az ? size.y : size.z) / 2.0f;
    }
    const float e = r / 2.0f;
    const MATH_tdst_Vector down = Mul(Unit(owner->st_Y), -1.0f);
    MATH_tdst_Vector origin = c;
    float length = local.y;
    // The ray starts a little nearer the source and is shortened by the same amount, so it still
    // ends at the source's plane: at y = 5 with r = 2, e is 1 and the length 4. Closer than e it
    // starts at the centre, since the shift would pass the plane.
    if (local.y >= e)
    {
        origin = Add(c, Mul(down, e));
        length -= e;
    }
    WOR_tdst_World* world = object->pst_World ? object->pst_World.Get() : WOR_gpst_CurrentWorld;
    if (!world)
        return false;
    // Kind 10 with an empty mask lets every object through.
    const COL_tdst_RayFilter all{10u, 0u, 0u};
    const OBJ_tdst_GameObject* hit =
        COL_RayCastColMaps(world, object, &origin, &down, length, all, nullptr, 0, COL_tdst_RayMaterialOptions{});
    // Measured from the shifted start of the ray, up to the obstacle if there is one.
    if (distance)
        *distance = std::fmin(*distance, hit ? Distance(world->st_Collision.st_RayHitPoint, origin) : length);
    return hit == nullptr;
}

void MDF_WindSource_Update(MDF_tdst_WindSource* s)
{
    if (!s || !s->pst_Owner)
        return;
    const float t = MDF_WindClock();
    // The frequency counts cells per second, and a rise and fall takes two cells, so at frequency
    // 1 a full gust lasts about two seconds.
    const float g = MDF_GustNoise(t * s->f_GustFrequency, s->f_Bias, s->f_Jitter, s->f_Spike);
    // With a minimum of 2, a maximum of 6 and g = 0.25, the strength is 3.
    const float strength = s->f_MinStrength + g * (s->f_MaxStrength - s->f_MinStrength);
    s->st_Gust.x = MDF_SmoothNoise1D(t * s->f_TurbulenceFrequency) * s->f_Turbulence;
    // The offset reads another stretch of the same noise, so the two sideways parts do not move in
    // step.
    s->st_Gust.z = MDF_SmoothNoise1D(t * s->f_TurbulenceFrequency + 46.71f) * s->f_Turbulence;
    s->st_Gust.y = 1.0f;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(s->pst_Owner);
    const MATH_tdst_Vector dir =
        Add(Add(Mul(m->st_X, s->st_Gust.x), Mul(m->st_Y, s->st_Gust.y)), Mul(m->st_Z, s->st_Gust.z));
    // The direction is normalised before scaling, so sideways wavering turns the wind without
    // making it stronger.
    s->st_Wind = Mul(Unit(dir), strength);
}

void MDF_WindSource_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* slot = static_cast<MDF_tdst_WindSource**>(MDF_p_AllocZero(sizeof(MDF_tdst_WindSource*)));
    MDF_tdst_WindSource* s = NewSource();
    if (source)
        if (const MDF_tdst_WindSource* from = *static_cast<MDF_tdst_WindSource* const*>(source))
        {
            *s = *from;
            // The copied count belongs to the original's holders; the new source has only this
            // modifier.
            s->ul_RefCount = 1;
        }
    *slot = s;
    modifier->p_Data = slot;
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
}

void MDF_WindSource_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_WindSource* s = SourceOf(modifier);
    // The source leaves the table before its reference is dropped, because the release may free
    // it. The slot that held the pointer goes last.
    MDF_WindSources_Remove(MDF_gpst_WindSources, s);
    MDF_WindSource_Release(s);
    MDF_FreeDataAndClear(modifier);
}

void MDF_WindSource_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_WindSource_Update(SourceOf(modifier));
}

uint32_t MDF_WindSource_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_WindSource* s = SourceOf(modifier);
    // Any version but 0 is left unread after its own 4 bytes, and the source keeps its current
    // settings.
    if (LOA_Cursor_Long(cursor) != 0)
        return 4;
    LOA_Cursor_Skip(cursor, 4);
    // This is the order of the values in the data, so it must not be rearranged to match the
    // structure.
    float* fields[] = {&s->f_MinStrength, &s->f_MaxStrength,        &s->f_Spike,      &s->f_Bias,
                       &s->f_Jitter,      &s->f_GustFrequency,      &s->f_HalfWidthX, &s->f_HalfWidthZ,
                       &s->f_Turbulence,  &s->f_TurbulenceFrequency};
    for (float* f : fields)
        *f = LOA_Cursor_Float(cursor);
    // Two leading words and ten floats, 4 bytes each.
    return 48;
}

void MDF_WindSource_Reinit(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_WindSource* s = SourceOf(modifier);
    if (!s || !modifier->pst_Owner)
        return;
    // Update and Test both ignore a source without an owner, so this assignment is what brings it
    // to life.
    s->pst_Owner = modifier->pst_Owner;
    MATH_tdst_Matrix m = *OBJ_pst_GetGlobalMatrix(s->pst_Owner);
    // Scale is taken out of a local copy so the half widths stay in world units; with an owner
    // scaled by 2, a half width of 10 would otherwise reach 20.
    if (MATH_b_HasScale(&m))
    {
        m.f_ScaleX = m.f_ScaleY = m.f_ScaleZ = 0.0f;
        m.ul_Type &= ~MATH_Cul_Scale;
    }
    MATH_InvertMatrix(&s->st_InvMatrix, &m);
    s->st_Gust = V(0.0f, 1.0f, 0.0f);
    MDF_WindSources_Add(MDF_gpst_WindSources, s);
}

int32_t MDF_WindSources_GetWind(TAB_tdst_Table* table, OBJ_tdst_GameObject* object, MDF_WindSlot* slot,
                                MATH_tdst_Vector* out)
{
    if (!slot)
        return 0;
    if (slot->Kind() == 1)
        return slot->GetWind(out);
    if (slot->Kind() != 2)
        return 0;
    auto* search = static_cast<MDF_WindSlotSearch*>(slot);
    const float now = MDF_WindClock();
    const uint32_t used = table && table->p_Table ? table->ul_NbElems : 0;
    // A slot tests at most one source per clock value, which spreads the ray casts over frames;
    // further calls at the same time reuse the sources it holds. The count also guards the modulo
    // below against zero.
    if (search->m_f_LastTest != now && used)
    {
        const uint32_t end = TAB_EndIndex(table);
        const uint32_t* entries = TAB_PtrTable_First(table);
        search->m_ul_Index = (search->m_ul_Index + 1) % used;
        for (uint32_t n = 0; n < end; n++)
        {
            // Searches onward from the saved place and wraps at the end, passing over free entries
            // until it finds a source.
            const uint32_t i = (search->m_ul_Index + n) % end;
            if (TAB_IsFreeOrEmpty(entries[i]))
                continue;
            search->m_ul_Index = i;
            auto* source = host::FromAddr32<MDF_tdst_WindSource>(entries[i]);
            if (MDF_WindSource_Test(source, object, nullptr))
                search->AddSource(source);
            else
                search->RemoveSource(source);
            break;
        }
    }
    search->m_f_LastTest = now;
    return slot->GetWind(out);
}

MDF_WindSlotNamed::~MDF_WindSlotNamed()
{
    MDF_WindSource_Release(m_pst_Source);
}

void MDF_WindSlotNamed::Rebind()
{
    // Letting go first is fine even when the same source is bound again, since its modifier has
    // its own reference.
    MDF_WindSource_Release(m_pst_Source);
    m_pst_Source = nullptr;
    const auto* host = host::FromAddr32<OBJ_tdst_GameObject>(m_aul_Item[1]);
    // Only the first modifier of the object is looked at.
    const MDF_tdst_Modifier* m = host && host->pst_Extended ? host->pst_Extended->pst_Modifiers.Get() : nullptr;
    // Only a wind source can drive the slot.
    if (m && m->pst_Type->ul_Type == 27 && SourceOf(m))
    {
        m_pst_Source = SourceOf(m);
        Hold(m_pst_Source);
    }
}

int32_t MDF_WindSlotNamed::GetWind(MATH_tdst_Vector* out) const
{
    // Without a source the output is left untouched, unlike the searching slot, which writes zero.
    if (!m_pst_Source)
        return 0;
    *out = m_pst_Source->st_Wind;
    return 1;
}

MDF_WindSlotSearch::~MDF_WindSlotSearch()
{
    for (MDF_tdst_WindSource* s : m_apst_Sources)
        MDF_WindSource_Release(s);
}

void MDF_WindSlotSearch::Rebind()
{
    for (MDF_tdst_WindSource*& s : m_apst_Sources)
    {
        MDF_WindSource_Release(s);
        s = nullptr;
    }
    m_ul_Index = 0;
}

void MDF_WindSlotSearch::AddSource(MDF_tdst_WindSource* source)
{
    // A source takes one place at most, so it is neither counted twice nor held twice.
    if (m_apst_Sources[0] == source || m_apst_Sources[1] == source)
        return;
    // Place 1 fills first, then place 0: after A and B, C replaces B in place 0 while A stays.
    const int place = !m_apst_Sources[1] ? 1 : !m_apst_Sources[0] ? 0 : 0;
    // A third source takes the first place; the one it displaces is let go.
    MDF_WindSource_Release(m_apst_Sources[place]);
    m_apst_Sources[place] = source;
    Hold(source);
}

// Called when a source fails its test, so one that is blocked or no longer covers the object stops
// counting.
void MDF_WindSlotSearch::RemoveSource(MDF_tdst_WindSource* source)
{
    for (MDF_tdst_WindSource*& s : m_apst_Sources)
        if (s == source)
        {
            MDF_WindSource_Release(s);
            s = nullptr;
        }
}

int32_t MDF_WindSlotSearch::GetWind(MATH_tdst_Vector* out) const
{
    MATH_tdst_Vector sum = V(0.0f, 0.0f, 0.0f);
    int held = 0;
    for (const MDF_tdst_WindSource* s : m_apst_Sources)
        if (s)
        {
            sum = Add(sum, s->st_Wind);
            held++;
        }
    *out = held ? Mul(sum, 1.0f / static_cast<float>(held)) : sum;
    return held ? 1 : 0;
}

// The slot is allocated with new, and its destructor releases the source it holds.
MDF_WindSlot* MDF_WindSlot_CreateFollower()
{
    return new MDF_WindSlotNamed;
}

MDF_WindSlot* MDF_WindSlot_CreatePlain()
{
    return new MDF_WindSlotSearch;
}

// Gives direct access to the item words, whose second entry Rebind reads as the object's address;
// null for any other kind of slot.
uint32_t* MDF_WindSlot_FollowerItem(MDF_WindSlot* slot)
{
    return slot && slot->Kind() == 1 ? static_cast<MDF_WindSlotNamed*>(slot)->m_aul_Item : nullptr;
}
