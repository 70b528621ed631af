// What the data-file writers share: the two forms of a file (read by key, or
// out of a speed-mode stream where the editor-only fields are left out), the
// "no key" value, and the raw vector and matrix records of the data files.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kNoKey = 0xFFFFFFFF;

enum class DataForm
{
    Direct, // read by key: editor fields present
    Stream, // out of a speed-mode stream: editor fields absent
};

struct Vector3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// The 68-byte matrix as stored: three axes each followed by its scale,
// translation, w, type flags. Default: identity, no scale, flags 0.
struct Matrix
{
    Vector3 AxisX{1.0f, 0.0f, 0.0f};
    float ScaleX = 0.0f;
    Vector3 AxisY{0.0f, 1.0f, 0.0f};
    float ScaleY = 0.0f;
    Vector3 AxisZ{0.0f, 0.0f, 1.0f};
    float ScaleZ = 0.0f;
    Vector3 Translation;
    float W = 1.0f;
    uint32_t TypeFlags = 0;

    // Identity with a translation (type flag 2).
    static Matrix Translated(float x, float y, float z);
};

// Both go field by field through the byte-swap switch.
void WriteVector(ByteWriter& out, const Vector3& value);
void WriteMatrix(ByteWriter& out, const Matrix& value);

// Editor-only words: written as zeros in the direct form, left out of a stream.
void WriteEditorZeros(ByteWriter& out, DataForm form, size_t bytes);

// A four-byte tag stored as its bytes (never swapped).
void WriteTag(ByteWriter& out, const char (&tag)[5]);

// A list of keys as key-list entries: {key, editor word 0} in the direct
// form, the key alone in a stream.
void WriteKeyEntries(ByteWriter& out, const std::vector<uint32_t>& keys, DataForm form);
} // namespace fix
