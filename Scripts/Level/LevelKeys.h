// The level scripts' compiled routines by the keys of their function files.
// The event objects' shared init serves many slots: one routine, one row a key.
#pragma once

#include "EventScript.h"
#include "SCRkeys.h"

#define LEVEL_INIT_P100_KEYS(K)                                                                                        \
    K(0x8a000650)                                                                                                      \
    K(0x8a000644) K(0x8a000482) K(0x640016e9) K(0x8a000259) K(0x8a000283) K(0x64001456) K(0x8a0001af) K(0x8a00021c)    \
        K(0x8a00013b) K(0x64000b28) K(0x64000afd) K(0x8a00001e) K(0x64000983) K(0x6400094d) K(0x64000931)              \
            K(0x64000886) K(0x6400074c) K(0x640007f6) K(0x640005eb) K(0x8a0003f8) K(0x640014b8)

#define LEVEL_INIT_P100_ROW(key) SCR_KEY_ROW(key, fn_EnableMessageReceiveP100, Callback)
inline constexpr SCR_tdst_Key Level_Keys[] = {LEVEL_INIT_P100_KEYS(LEVEL_INIT_P100_ROW)};
#undef LEVEL_INIT_P100_ROW

inline constexpr SCR_tdst_KeyList Level_KeyList()
{
    return SCR_KeyList("Level", Level_Keys);
}
