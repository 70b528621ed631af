// A model's variables file (".ova") written from its variables table.
#pragma once

#include "SCRvars.h"
#include "ScriptWriter.h"

#include <cstdint>
#include <vector>

namespace fix
{
// The table as the writer's records, in offset order. Bytes that no row
// covers become plain runs of int words, so that every offset stays where
// the table puts it (the reader lays the values out one after the other).
VarsFile VarsFileOf(const SCR_tdst_Var* vars, uint32_t count);
template <uint32_t N> VarsFile VarsFileOf(const SCR_tdst_Var (&vars)[N])
{
    return VarsFileOf(vars, N);
}
} // namespace fix
