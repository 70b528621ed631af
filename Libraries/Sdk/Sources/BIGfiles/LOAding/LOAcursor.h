// A cursor over one file's data that knows where the data ends.
//
// Readers of files whose bytes cannot be trusted take their fields through it:
// a field that would run past the end is not read, reads as 0 and marks the
// cursor short, and every later field of the same file reads as 0 too. The
// reader checks the mark once the file is through (or before it acts on a
// count) and rejects the file. Editor-only fields take no bytes while a
// speed-mode stream is read, as with the plain typed readers.
#pragma once

#include "BIGio.h"
#include "LOAread.h"

#include "Ptr32.h"

#include <cmath>
#include <cstdint>

struct LOA_tdst_Cursor
{
    char* pc_Cur;
    const char* pc_End;
    bool b_Short; // a field ran past the end
};

inline LOA_tdst_Cursor LOA_Cursor_Make(void* data, uint32_t length)
{
    char* p = static_cast<char*>(data);
    return {p, p + (p ? length : 0), p == nullptr};
}

inline uint32_t LOA_Cursor_Left(const LOA_tdst_Cursor* c)
{
    return c->b_Short ? 0 : static_cast<uint32_t>(c->pc_End - c->pc_Cur);
}

// 1 while a streamed (speed-mode) read runs: the editor-only fields of the
// data are absent.
inline int32_t LOA_IsStreamedRead()
{
    return BIG_IsStreaming() ? 1 : 0;
}

// Bytes a field of that size takes in the data being read.
inline uint32_t LOA_Cursor_FieldSize(uint64_t size, uint32_t flags)
{
    return ((flags & LOA_ReadFlag_EditorOnly) && LOA_IsStreamedRead()) ? 0 : static_cast<uint32_t>(size);
}

// True when the next `size` bytes (an editor-only field: none in a stream)
// are there; otherwise the cursor becomes short. Sizes are 64-bit so that a
// count times an item size cannot wrap.
inline bool LOA_Cursor_Has(LOA_tdst_Cursor* c, uint64_t size, uint32_t flags = 0)
{
    if (!((flags & LOA_ReadFlag_EditorOnly) && LOA_IsStreamedRead()) && size > LOA_Cursor_Left(c))
        c->b_Short = true;
    return !c->b_Short;
}

inline void LOA_Cursor_Skip(LOA_tdst_Cursor* c, uint64_t size, uint32_t flags = 0)
{
    if (LOA_Cursor_Has(c, size, flags))
        c->pc_Cur += LOA_Cursor_FieldSize(size, flags);
}

inline uint32_t LOA_Cursor_Long(LOA_tdst_Cursor* c, uint32_t flags = 0)
{
    return LOA_Cursor_Has(c, 4, flags) ? static_cast<uint32_t>(LOA_ReadLong(&c->pc_Cur, flags)) : 0;
}

inline uint16_t LOA_Cursor_Short(LOA_tdst_Cursor* c, uint32_t flags = 0)
{
    return LOA_Cursor_Has(c, 2, flags) ? static_cast<uint16_t>(LOA_ReadShort(&c->pc_Cur, flags)) : 0;
}

inline uint8_t LOA_Cursor_Char(LOA_tdst_Cursor* c, uint32_t flags = 0)
{
    return LOA_Cursor_Has(c, 1, flags) ? LOA_ReadChar(&c->pc_Cur, flags) : 0;
}

inline float LOA_Cursor_Float(LOA_tdst_Cursor* c, uint32_t flags = 0)
{
    return LOA_Cursor_Has(c, 4, flags) ? LOA_ReadFloat(&c->pc_Cur, flags) : 0.0f;
}

inline void LOA_Cursor_Vector(LOA_tdst_Cursor* c, MATH_tdst_Vector* out)
{
    if (LOA_Cursor_Has(c, sizeof *out))
        LOA_ReadVector(&c->pc_Cur, out, 0);
    else
        *out = {0.0f, 0.0f, 0.0f};
}

// The 68-byte matrix as stored; a short one leaves `out` as it was.
inline bool LOA_Cursor_Matrix(LOA_tdst_Cursor* c, MATH_tdst_Matrix* out)
{
    if (!LOA_Cursor_Has(c, sizeof *out))
        return false;
    LOA_ReadMatrix(&c->pc_Cur, out, 0);
    return true;
}

// n bytes of text; the buffer always ends with a 0 at n - 1.
inline void LOA_Cursor_String(LOA_tdst_Cursor* c, char* buffer, uint32_t n)
{
    if (LOA_Cursor_Has(c, n))
        LOA_ReadString(&c->pc_Cur, buffer, n, 0);
    else if (n > 0)
        buffer[0] = '\0';
}

// Whether all 16 values of a matrix read from a file are numbers.
inline bool LOA_b_MatrixIsFinite(const MATH_tdst_Matrix* m)
{
    const float* f = &m->st_X.x;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}

// A 4-byte address field as the resolve slot that LOA_MakeFileRef fills.
template <class T> uint32_t* LOA_SlotOf(Ptr32<T>* field)
{
    return reinterpret_cast<uint32_t*>(field);
}
