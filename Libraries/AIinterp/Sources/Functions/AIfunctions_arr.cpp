// Array built-ins: copies and searches of script arrays, bit sets kept in
// int arrays, bit fields, object array filters and the searches for the
// object nearest to a point or best aligned with a direction. Also the
// object flag-set test that the collision built-ins filter with.
#include "AIfunctions_arr.h"

#include "AIfunctions.h"
#include "AIfunctions_list.h"
#include "AIobject.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"

#include <cmath>
#include <cstring>

namespace
{
// The array the global bit rows work on (null until a script names one).
uint32_t* s_pul_GlobalBits = nullptr;

// Both 0 and all ones mean no object. The searches and the flag filters that call this test the
// raw word first, before it is turned into a pointer and read through.
bool IsEmpty(uint32_t entry)
{
    return entry == 0 || entry == 0xFFFFFFFFu;
}

OBJ_tdst_GameObject* Entry(const uint32_t* objects, int32_t i)
{
    return host::FromAddr32<OBJ_tdst_GameObject>(objects[i]);
}

// The word index is the bit number divided by 32 and the place in the word is the remainder: bit
// 37 is bit 5 of word 1. Nothing here knows the array's length, so the number must lie inside it.
void SetBits(uint32_t* bits, int32_t bit)
{
    bits[bit >> 5] |= 1u << (bit & 31);
}

void ClearBits(uint32_t* bits, int32_t bit)
{
    bits[bit >> 5] &= ~(1u << (bit & 31));
}

bool BitIsSet(const uint32_t* bits, int32_t bit)
{
    return (bits[bit >> 5] >> (bit & 31)) & 1u;
}

// Bits first to last of the set, both included, set or cleared a word at a
// time.
void ChangeRange(uint32_t* bits, int32_t first, int32_t last, bool set)
{
    // A reversed range is empty and leaves the set as it is; first equal to last changes one bit.
    if (last < first)
        return;
    const int32_t w0 = first >> 5;
    const int32_t w1 = last >> 5;
    // The masks trim the two end words. For bits 5 to 34, low is 0xFFFFFFE0 (bits 5 to 31 of word
    // 0) and high is 7 (bits 0 to 2 of word 1).
    const uint32_t low = ~0u << (first & 31);
    const uint32_t high = ~0u >> (31 - (last & 31));
    auto apply = [&](int32_t w, uint32_t mask) { bits[w] = set ? (bits[w] | mask) : (bits[w] & ~mask); };
    // Within a single word both masks must hold at once. For bits 4 to 7, 0xFFFFFFF0 and 0xFF meet
    // in 0xF0; applied one after the other they would change the whole word.
    if (w0 == w1)
    {
        apply(w0, low & high);
        return;
    }
    apply(w0, low);
    for (int32_t w = w0 + 1; w < w1; w++)
        apply(w, ~0u);
    apply(w1, high);
}

// Keeps, in order at the front, the non-empty entries whose flags share a
// bit with the mask and none with the exclusion mask.
template <class Flags>
int32_t KeepByFlags(uint32_t* objects, int32_t count, uint32_t exclusion, uint32_t mask, Flags flags)
{
    // The write index never passes the read index, so the array is packed in place. Words from the
    // returned count onward are left as they were and are not cleared.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; i++)
    {
        if (IsEmpty(objects[i]))
            continue;
        const uint32_t v = flags(Entry(objects, i));
        // Exclusion wins over the mask, and a mask of 0 keeps nothing.
        if ((v & mask) && !(v & exclusion))
            objects[kept++] = objects[i];
    }
    return kept;
}

// The first argument is not used; the filtering happens inside objects itself.
int32_t AI_ARRFilterByIdentity(uint32_t*, uint32_t* objects, int32_t count, int32_t exclusion, int32_t mask)
{
    return KeepByFlags(objects, count, static_cast<uint32_t>(exclusion), static_cast<uint32_t>(mask),
                       [](const OBJ_tdst_GameObject* o) { return o->ul_IdentityFlags; });
}

int32_t AI_ARRFilterByStatus(uint32_t*, uint32_t* objects, int32_t count, int32_t exclusion, int32_t mask)
{
    // Both masks are cut to bits 8 to 15, so other status bits can neither select nor exclude an
    // entry. A mask without any of those eight bits keeps nothing.
    return KeepByFlags(objects, count, static_cast<uint32_t>(exclusion) & 0xFF00u,
                       static_cast<uint32_t>(mask) & 0xFF00u,
                       [](const OBJ_tdst_GameObject* o) { return o->ul_StatusFlags; });
}

// The entry best aligned with the direction from the point, the distance
// weighed in by the factor; the last entry when none is scored.
template <bool ByVolume>
int32_t FindInDirection(uint32_t* objects, int32_t count, const MATH_tdst_Vector* point,
                        const MATH_tdst_Vector* direction, float factor)
{
    // Works on a copy so that the caller's vector is not normalised under it. A zero direction
    // stays zero: each alignment is then 0 and only the distance term can tell entries apart.
    MATH_tdst_Vector d = *direction;
    const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dl > 0.0f)
        d = {d.x / dl, d.y / dl, d.z / dl};
    float best = -3.402822e38f;
    // With a count of 0 this gives -1, so the result needs a check before it is used as an index.
    int32_t found = count - 1;
    // Goes from the back and replaces the best only on a strictly higher score, so the highest
    // index wins a tie.
    for (int32_t i = count - 1; i >= 0; i--)
    {
        if (IsEmpty(objects[i]))
            continue;
        const OBJ_tdst_GameObject* o = Entry(objects, i);
        MATH_tdst_Vector p;
        if constexpr (ByVolume)
            OBJ_BV_GetGlobalCenter(o, &p);
        else
            p = OBJ_pst_GetGlobalMatrix(o)->st_T;
        const MATH_tdst_Vector diff = {p.x - point->x, p.y - point->y, p.z - point->z};
        // By position, an entry exactly at the point has no direction and is left out. By volume
        // it stays in and scores 0.
        if (!ByVolume && diff.x == 0.0f && diff.y == 0.0f && diff.z == 0.0f)
            continue;
        const float dist = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
        // The score is the cosine of the angle, 1 straight ahead and -1 behind, less the distance
        // over the factor. With factor 10, an entry ahead at distance 5 scores 1 - 0.5 = 0.5 and
        // beats one at 60 degrees and distance 1, which scores 0.5 - 0.1 = 0.4. A factor of 0
        // leaves distance out.
        float score = dist > 0.0f ? (d.x * diff.x + d.y * diff.y + d.z * diff.z) / dist : 0.0f;
        if (factor != 0.0f)
            score -= dist / factor;
        if (score > best)
        {
            best = score;
            found = i;
        }
    }
    return found;
}

int32_t AI_ARRFindInDirection(uint32_t* objects, int32_t count, MATH_tdst_Vector* point, MATH_tdst_Vector* direction,
                              float factor)
{
    return FindInDirection<false>(objects, count, point, direction, factor);
}

int32_t AI_ARRFindInDirectionBV(uint32_t* objects, int32_t count, MATH_tdst_Vector* point, MATH_tdst_Vector* direction,
                                float factor)
{
    return FindInDirection<true>(objects, count, point, direction, factor);
}

// Gives the first index, or -1. Words are compared bit for bit, whatever type the script keeps in
// them.
int32_t AI_ARRFindValue(uint32_t* array, int32_t count, uint32_t value)
{
    for (int32_t i = 0; i < count; i++)
        if (array[i] == value)
            return i;
    return -1;
}

void AI_ARRSetBit(uint32_t* bits, int32_t bit)
{
    SetBits(bits, bit);
}

void AI_ARRClearBit(uint32_t* bits, int32_t bit)
{
    ClearBits(bits, bit);
}

void AI_ARRSetBitRange(uint32_t* bits, int32_t first, int32_t last)
{
    ChangeRange(bits, first, last, true);
}

void AI_ARRClearBitRange(uint32_t* bits, int32_t first, int32_t last)
{
    ChangeRange(bits, first, last, false);
}

void AI_ARRToggleBit(uint32_t* bits, int32_t bit)
{
    bits[bit >> 5] ^= 1u << (bit & 31);
}

// Each number is paired with the wanted entry at the same index, where any nonzero word means set.
// Pairs whose number equals skipped are passed over.
int32_t AI_ARRAllBitsMatch(uint32_t* bits, uint32_t* numbers, uint32_t* wanted, int32_t count, int32_t skipped)
{
    bool checked = false;
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t bit = static_cast<int32_t>(numbers[i]);
        if (bit == skipped)
            continue;
        // Without this mark, an empty list or one made only of skipped numbers would count as a
        // match; it answers 0 instead.
        checked = true;
        if (BitIsSet(bits, bit) != (wanted[i] != 0))
            return 0;
    }
    return checked ? 1 : 0;
}

int32_t AI_ARRAnyBitMatches(uint32_t* bits, uint32_t* numbers, uint32_t* wanted, int32_t count, int32_t skipped)
{
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t bit = static_cast<int32_t>(numbers[i]);
        if (bit != skipped && BitIsSet(bits, bit) == (wanted[i] != 0))
            return 1;
    }
    return 0;
}

// 0 no condition, 1 to 9999 the bit set, 10001 up bit c - 10000 clear,
// 10000 always true.
bool ConditionHolds(const uint32_t* bits, int32_t c)
{
    // Negative values also count as no condition. Bit 0 can't be tested in either form, since 0
    // and 10000 both hold at once; 10037 holds while bit 37 is clear.
    if (c <= 0 || c == 10000)
        return true;
    return c < 10000 ? BitIsSet(bits, c) : !BitIsSet(bits, c - 10000);
}

int32_t AI_ARRTestConditions(uint32_t* bits, int32_t c1, int32_t c2, int32_t c3, int32_t c4)
{
    return ConditionHolds(bits, c1) && ConditionHolds(bits, c2) && ConditionHolds(bits, c3) && ConditionHolds(bits, c4);
}

// Keeps the pointer, not a copy, so the array must stay alive while the global bit calls use it.
// After a null, setting and clearing do nothing and testing answers 0.
void AI_ARRSetGlobalBits(uint32_t* bits)
{
    s_pul_GlobalBits = bits;
}

void AI_ARRSetGlobalBit(int32_t bit)
{
    if (s_pul_GlobalBits)
        SetBits(s_pul_GlobalBits, bit);
}

void AI_ARRClearGlobalBit(int32_t bit)
{
    if (s_pul_GlobalBits)
        ClearBits(s_pul_GlobalBits, bit);
}

int32_t AI_ARRTestGlobalBit(int32_t bit)
{
    return s_pul_GlobalBits && BitIsSet(s_pul_GlobalBits, bit);
}

// Failing entries go to the back (swapped with the last counted one), so
// they end up after the new count in reverse order of failure.
int32_t AI_ARRFilterByFlagSet(uint32_t* objects, int32_t count, int32_t mask, int32_t exclusion, int32_t kind)
{
    // After a swap the index stays put, because the entry brought in from the back is still
    // untested. With A and C failing, A B C D becomes D B C A and then ends with count 2: D and B
    // are kept, C and A follow. The kept entries can therefore change order.
    int32_t i = 0;
    while (i < count)
    {
        if (AI_OBJTestFlagSet(Entry(objects, i), static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                              static_cast<uint32_t>(exclusion)))
        {
            i++;
            continue;
        }
        const uint32_t failed = objects[i];
        objects[i] = objects[count - 1];
        objects[count - 1] = failed;
        count--;
    }
    return count;
}
} // namespace

int32_t AI_ARRFindNearest(uint32_t* objects, int32_t count, MATH_tdst_Vector* position)
{
    // Stays -1 when no entry is usable, and also lets the first usable entry in without a starting
    // distance. Squared distances are enough for comparing, and the lowest index wins a tie.
    int32_t found = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < count; i++)
    {
        if (IsEmpty(objects[i]))
            continue;
        const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(Entry(objects, i))->st_T;
        const float dx = t.x - position->x, dy = t.y - position->y, dz = t.z - position->z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (found < 0 || d2 < best)
        {
            found = i;
            best = d2;
        }
    }
    return found;
}

void AI_ARRCopy(uint32_t* destination, uint32_t* source, int32_t count)
{
    // memmove lets source and destination overlap, as when a script shifts elements within one
    // array. A count of 0 or less copies nothing.
    if (count > 0)
        std::memmove(destination, source, 4u * static_cast<uint32_t>(count));
}

int32_t AI_ARRTestBit(uint32_t* bits, int32_t bit)
{
    return BitIsSet(bits, bit) ? 1 : 0;
}

int32_t AI_ARRGetBits(int32_t value, int32_t start, int32_t width)
{
    // s is the bit just above the field. The bits from s up are removed by the exclusive or, then
    // the field is shifted down: for 0xABCD, start 4 and width 8, s is 12, 0xA000 drops out, 0xBCD
    // remains and the result is 0xBC.
    const uint32_t s = (static_cast<uint32_t>(start) + static_cast<uint32_t>(width)) & 31u;
    const uint32_t v = static_cast<uint32_t>(value);
    const int32_t field = static_cast<int32_t>(v ^ ((v >> s) << s));
    return field >> (static_cast<uint32_t>(start) & 31u);
}

int32_t AI_ARRFind(uint32_t* array, int32_t count, int32_t value)
{
    return AI_ARRFindValue(array, count, static_cast<uint32_t>(value));
}

// The value is compared after masking, so one with bits outside the mask never matches.
int32_t AI_ARRFindMasked(uint32_t* array, int32_t count, int32_t mask, int32_t value)
{
    for (int32_t i = 0; i < count; i++)
        if ((array[i] & static_cast<uint32_t>(mask)) == static_cast<uint32_t>(value))
            return i;
    return -1;
}

int32_t AI_OBJTestFlagSet(const OBJ_tdst_GameObject* object, uint32_t kind, uint32_t mask, uint32_t exclusion)
{
    // Kinds 0 to 5 ask for at least one mask bit, kinds 10 to 15 for all of them. The last digit
    // picks the word tested, so 2 and 12 read the same one. A null object or another kind fails.
    if (!object || (kind > 5 && (kind < 10 || kind > 15)))
        return 0;
    const uint32_t k = kind % 10;
    // The extended record is read only when the identity flags announce it, and the design record
    // needs a flag of its own as well. Kinds that depend on a record answer 0 when it is absent.
    const OBJ_tdst_Extended* ext =
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) ? object->pst_Extended.Get() : nullptr;
    const OBJ_tdst_ParamRecord* design =
        ext && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_DesignStruct) ? ext->pst_Design.Get() : nullptr;
    uint32_t v;
    switch (k)
    {
    case 0:
        v = object->ul_IdentityFlags;
        break;
    case 1:
        v = object->uc_Category;
        break;
    case 2:
        if (!design)
            return 0;
        v = design->ul_MaskA;
        break;
    case 3:
        if (!ext)
            return 0;
        v = ext->uw_FlagsA;
        break;
    case 4:
        if (!design)
            return 0;
        v = design->ul_MaskB;
        break;
    default:
        v = object->ul_StatusFlags;
        break;
    }
    // An all-ones mask means no restriction here: a word of 0 shares no bit with it and would
    // otherwise fail. This holds for the last digits 1 to 4, in both the any and the all form.
    if (k >= 1 && k <= 4 && v == 0 && mask == 0xFFFFFFFFu)
        return 1;
    if (v & exclusion)
        return 0;
    // With v = 6 and mask = 3, the any form passes on bit 1 while the all form fails for lack of
    // bit 0. A mask of 0 fails the any form and passes the all form.
    return kind < 10 ? (v & mask) != 0 : (v & mask) == mask;
}

AI_FUNCTIONS_ARR(AI_DEFINE_EVALUATOR, AI_NO_ROW)
