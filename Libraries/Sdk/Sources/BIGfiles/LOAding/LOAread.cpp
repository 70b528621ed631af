/*
 * Decodes fields from a byte cursor and moves the cursor past what was read, so a loader calls the
 * readers in the order the fields are stored. Two global states steer the work: the byte-swap
 * switch and whether a stream is being read. The scalar readers test for absent fields and swap
 * bytes; the block readers are built from them. Fixed-layout blocks first try one raw copy, which
 * works only for unswapped stream data, and otherwise go field by field. Two record readers stand
 * apart because their stored size differs between stream and direct data.
 */
#include "LOAread.h"

#include "BIGfiles.h"

#include <cstring>

// Being on also takes the block readers off their raw copy, which could not swap anything.
bool LOA_gb_BigEndian = false;

namespace
{
// The flag alone is not enough: direct data still holds the field, so it is read there as usual.
// Only the bit of value 2 counts, so flags 3 qualify and flags 4 do not.
bool IsAbsent(uint32_t flags)
{
    return (flags & LOA_ReadFlag_EditorOnly) && BIG_IsStreaming();
}

// Little-endian stream data is copied as stored.
bool IsFastPath()
{
    return !LOA_gb_BigEndian && BIG_IsStreaming();
}

// Raw copy of a field on the fast path, or a skip with a null output.
// Returns false when the caller has to read field by field.
bool CopyOrSkip(char** cursor, void* out, uint32_t size, uint32_t flags)
{
    // The null test comes before the choice of path, so a skip works the same for both byte orders
    // and for direct data.
    if (!out)
    {
        if (!IsAbsent(flags))
            *cursor += size;
        return true;
    }
    // The cursor has not moved yet, so the caller's field-by-field reading starts at the first
    // byte of the block.
    if (!IsFastPath())
        return false;
    std::memcpy(out, *cursor, size);
    *cursor += size;
    return true;
}

// Bytes that exist in direct data only.
void SkipDirectOnly(char** cursor, uint32_t size)
{
    if (!BIG_IsStreaming())
        *cursor += size;
}
} // namespace

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t LOA_SwapLong(uint32_t value)
{
    return __builtin_bswap32(value);
}

uint16_t LOA_SwapShort(uint16_t value)
{
    return __builtin_bswap16(value);
}

// Swapping twice gives the first value back, so this also turns a host word into the file's order.
uint32_t LOA_ToHostLong(uint32_t value)
{
    return LOA_gb_BigEndian ? LOA_SwapLong(value) : value;
}

int32_t LOA_ReadLong(char** cursor, uint32_t flags)
{
    // Returns before the cursor moves, because the next bytes already belong to the following
    // field.
    if (IsAbsent(flags))
        return 0;
    uint32_t value;
    // Copied rather than dereferenced, since the cursor can stand at an address that is not
    // aligned for a word.
    std::memcpy(&value, *cursor, sizeof value);
    *cursor += sizeof value;
    // The swap works on the unsigned bits and the sign appears only in the cast: stored bytes FF
    // FF FF FE with the switch on give -2.
    return static_cast<int32_t>(LOA_ToHostLong(value));
}

int16_t LOA_ReadShort(char** cursor, uint32_t flags)
{
    if (IsAbsent(flags))
        return 0;
    uint16_t value;
    std::memcpy(&value, *cursor, sizeof value);
    *cursor += sizeof value;
    return static_cast<int16_t>(LOA_gb_BigEndian ? LOA_SwapShort(value) : value);
}

float LOA_ReadFloat(char** cursor, uint32_t flags)
{
    // Going through the integer reader gives the float the same swap and the same absent rule; an
    // absent field yields the word 0, which is 0.0f.
    const uint32_t word = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    float value;
    // Copies the bit pattern. A cast would convert the number instead: the word 0x3F800000 has to
    // become 1.0, not 1065353216.0.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint8_t LOA_ReadChar(char** cursor, uint32_t flags)
{
    if (IsAbsent(flags))
        return 0;
    // A single byte has no order, so the switch plays no part here.
    const uint8_t value = static_cast<uint8_t>(**cursor);
    *cursor += 1;
    return value;
}

void LOA_ReadBytes(char** cursor, void* buffer, uint32_t n, uint32_t flags)
{
    // An absent field copies nothing: the bytes at the cursor belong to what
    // follows, and may end before n.
    if (IsAbsent(flags))
        return;
    // Bytes are copied unswapped whatever the switch says; a null buffer still moves the cursor by
    // n.
    if (buffer)
        std::memcpy(buffer, *cursor, n);
    *cursor += n;
}

void LOA_ReadString(char** cursor, char* buffer, uint32_t n, uint32_t flags)
{
    // Set before reading, so an absent field leaves an empty string. The test for n also keeps n -
    // 1 below from wrapping when n is 0.
    if (buffer && n > 0)
        buffer[0] = 0;
    LOA_ReadBytes(cursor, buffer, n, flags);
    // Replaces the last byte read, so a 30-byte field keeps at most 29 characters while the cursor
    // still moves by 30.
    if (buffer && n > 0)
        buffer[n - 1] = 0;
}

void LOA_ReadVector(char** cursor, MATH_tdst_Vector* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, sizeof *out, flags))
        return;
    // Reached for swapped or direct data. Each call moves the cursor, so these lines must stay in
    // stored order.
    out->x = LOA_ReadFloat(cursor, flags);
    out->y = LOA_ReadFloat(cursor, flags);
    out->z = LOA_ReadFloat(cursor, flags);
}

void LOA_ReadMatrix(char** cursor, MATH_tdst_Matrix* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, sizeof *out, flags))
        return;
    // Each vector is followed by its own single float, and the type word comes last. The raw copy
    // above relies on the structure having this same order.
    LOA_ReadVector(cursor, &out->st_X, flags);
    out->f_ScaleX = LOA_ReadFloat(cursor, flags);
    LOA_ReadVector(cursor, &out->st_Y, flags);
    out->f_ScaleY = LOA_ReadFloat(cursor, flags);
    LOA_ReadVector(cursor, &out->st_Z, flags);
    out->f_ScaleZ = LOA_ReadFloat(cursor, flags);
    LOA_ReadVector(cursor, &out->st_T, flags);
    out->f_W = LOA_ReadFloat(cursor, flags);
    out->ul_Type = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
}

void LOA_ReadFloat4(char** cursor, float* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, 4 * sizeof(float), flags))
        return;
    for (int i = 0; i < 4; ++i)
        out[i] = LOA_ReadFloat(cursor, flags);
}

void LOA_ReadShort3(char** cursor, int16_t* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, 3 * sizeof(int16_t), flags))
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = LOA_ReadShort(cursor, flags);
}

void LOA_ReadShort4(char** cursor, int16_t* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, 4 * sizeof(int16_t), flags))
        return;
    for (int i = 0; i < 4; ++i)
        out[i] = LOA_ReadShort(cursor, flags);
}

void LOA_ReadShortByteByte(char** cursor, LOA_tdst_ShortByteByte* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, sizeof *out, flags))
        return;
    // The parts are read separately because swapping the four bytes as one word would also
    // exchange the short with the two bytes.
    out->w_Value = LOA_ReadShort(cursor, flags);
    out->uc_A = LOA_ReadChar(cursor, flags);
    out->uc_B = LOA_ReadChar(cursor, flags);
}

void LOA_ReadLongShortByteByte(char** cursor, LOA_tdst_LongShortByteByte* out, uint32_t flags)
{
    if (CopyOrSkip(cursor, out, sizeof *out, flags))
        return;
    out->ul_Value = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    out->w_Value = LOA_ReadShort(cursor, flags);
    out->uc_A = LOA_ReadChar(cursor, flags);
    out->uc_B = LOA_ReadChar(cursor, flags);
}

void LOA_ReadNameRecord(char** cursor, LOA_tdst_NameRecord* out, uint32_t flags)
{
    if (!out)
    {
        // The record is shorter in a stream: its padding is left out there.
        if (!IsAbsent(flags))
            *cursor += BIG_IsStreaming() ? LOA_NameRecordStreamSize : LOA_NameRecordDirectSize;
        return;
    }
    // No raw copy here: the structure takes 40 bytes but a stream stores 38, so copying it whole
    // would run 2 bytes into the next field.
    out->ul_A = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    out->ul_B = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    LOA_ReadString(cursor, out->asz_Name, sizeof out->asz_Name, flags);
    // 4 + 4 + 30 = 38 bytes have been read; direct data has 2 more. The padding in the output is
    // left as it was.
    SkipDirectOnly(cursor, sizeof out->auc_Pad);
}

void LOA_ReadWideRecord(char** cursor, LOA_tdst_WideRecord* out, uint32_t flags)
{
    if (!out)
    {
        if (!IsAbsent(flags))
            *cursor += BIG_IsStreaming() ? LOA_WideRecordStreamSize : LOA_WideRecordDirectSize;
        return;
    }
    uint32_t* words = out->aul_Words;
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    // Steps over the stored word for index 4, which keeps its old value in the output.
    SkipDirectOnly(cursor, 4);
    for (int i = 5; i < 23; ++i)
        words[i] = static_cast<uint32_t>(LOA_ReadLong(cursor, flags));
    // A stream has given 4 + 18 words, 88 bytes. Direct data adds the 4 skipped above and these
    // 136, which makes 228.
    SkipDirectOnly(cursor, 128 + 4 + 4);
}
