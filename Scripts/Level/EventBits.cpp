// The flag-word procedures, made from their offsets.
#include "EventBits.h"

#include "ScriptHelpers.h"

namespace
{
// The word and bit of event n in a pair: events above 31 in the high word.
// Negative numbers stay in the low word (bit n mod 32, as a single word does).
void PairWord(int32_t n, uint32_t lo, uint32_t hi, uint32_t* offset, int32_t* bit)
{
    *offset = n > 31 ? hi : lo;
    *bit = n > 31 ? n - 32 : n;
}
} // namespace

// k is used twice: pasted into the name and passed as the byte offset. K(8) therefore defines
// fn_SetEventBit8, which works on the word at offset 8, and name and offset can't drift apart.
#define LEV_DEFINE_SETTER(k)                                                                                           \
    void fn_SetEventBit##k(OBJ_tdst_GameObject* target, int32_t n, int32_t flag)                                       \
    {                                                                                                                  \
        LEV_SetVarBit(target, k, n, flag);                                                                             \
    }
#define LEV_DEFINE_GETTER(k)                                                                                           \
    void fn_bGetEventBit##k(OBJ_tdst_GameObject* target, int32_t* out, int32_t n)                                      \
    {                                                                                                                  \
        LEV_TestVarBit(target, k, out, n);                                                                             \
    }
// The first number is the word for events 0-31 and the second the word for 32-63, whatever their
// order in memory. K(28, 24) defines fn_SetEventBit28_24: event 5 is bit 5 of the word at 28,
// event 40 is bit 8 of the word at 24. Swapping the two numbers would change both the name and the
// meaning of saved bits.
#define LEV_DEFINE_PAIR_SETTER(lo, hi)                                                                                 \
    void fn_SetEventBit##lo##_##hi(OBJ_tdst_GameObject* target, int32_t n, int32_t flag)                               \
    {                                                                                                                  \
        uint32_t offset;                                                                                               \
        int32_t bit;                                                                                                   \
        PairWord(n, lo, hi, &offset, &bit);                                                                            \
        LEV_SetVarBit(target, offset, bit, flag);                                                                      \
    }
// Must split the event number just as the pair setter does, or a bit set through one would be
// looked for elsewhere by the other; both go through PairWord for that reason.
#define LEV_DEFINE_PAIR_GETTER(lo, hi)                                                                                 \
    void fn_bGetEventBit##lo##_##hi(OBJ_tdst_GameObject* target, int32_t* out, int32_t n)                              \
    {                                                                                                                  \
        uint32_t offset;                                                                                               \
        int32_t bit;                                                                                                   \
        PairWord(n, lo, hi, &offset, &bit);                                                                            \
        LEV_TestVarBit(target, offset, out, bit);                                                                      \
    }
// The same lists drive the declarations in the header, so an offset added to a list there is
// declared and defined together. The getter lists are longer than the setter lists: offset 0 and
// the pair 32, 8 can be read but have no setter.
LEV_EVENT_SETTERS(LEV_DEFINE_SETTER)
LEV_EVENT_GETTERS(LEV_DEFINE_GETTER)
LEV_EVENT_PAIR_SETTERS(LEV_DEFINE_PAIR_SETTER)
LEV_EVENT_PAIR_GETTERS(LEV_DEFINE_PAIR_GETTER)
