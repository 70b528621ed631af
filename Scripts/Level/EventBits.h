// The event scripts' flag-word procedures: each reads or writes bit n of one
// word of the target's variables, named after the word's byte offset; one
// member serves every instance with a flag word there. Setters set for a
// nonzero flag and clear for 0; getters write the word masked with the bit
// (the mask, not 1). Two-word members take events 0-31 from the low word
// and 32-63 from the high word (bit n - 32).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

#define LEV_EVENT_SETTERS(K) K(4) K(8) K(12) K(16) K(20) K(24) K(28) K(32) K(36) K(44) K(48) K(52)
#define LEV_EVENT_GETTERS(K) K(0) K(4) K(8) K(12) K(16) K(20) K(24) K(28) K(32) K(36) K(44) K(48) K(52)
#define LEV_EVENT_PAIR_SETTERS(K) K(28, 24) K(56, 40) K(20, 16) K(36, 12) K(48, 44)
#define LEV_EVENT_PAIR_GETTERS(K) K(28, 24) K(56, 40) K(20, 16) K(36, 12) K(48, 44) K(32, 8)

#define LEV_DECLARE_SETTER(k) void fn_SetEventBit##k(OBJ_tdst_GameObject* target, int32_t n, int32_t flag);
#define LEV_DECLARE_GETTER(k) void fn_bGetEventBit##k(OBJ_tdst_GameObject* target, int32_t* out, int32_t n);
#define LEV_DECLARE_PAIR_SETTER(lo, hi)                                                                                \
    void fn_SetEventBit##lo##_##hi(OBJ_tdst_GameObject* target, int32_t n, int32_t flag);
#define LEV_DECLARE_PAIR_GETTER(lo, hi)                                                                                \
    void fn_bGetEventBit##lo##_##hi(OBJ_tdst_GameObject* target, int32_t* out, int32_t n);
LEV_EVENT_SETTERS(LEV_DECLARE_SETTER)
LEV_EVENT_GETTERS(LEV_DECLARE_GETTER)
LEV_EVENT_PAIR_SETTERS(LEV_DECLARE_PAIR_SETTER)
LEV_EVENT_PAIR_GETTERS(LEV_DECLARE_PAIR_GETTER)
#undef LEV_DECLARE_SETTER
#undef LEV_DECLARE_GETTER
#undef LEV_DECLARE_PAIR_SETTER
#undef LEV_DECLARE_PAIR_GETTER
