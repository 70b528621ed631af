/*
 * Emits vectors, matrices, tags and key lists into the caller's ByteWriter; the form argument
 * decides only whether editor words are added.
 */
#include "DataForm.h"

namespace fix
{
Matrix Matrix::Translated(float x, float y, float z)
{
    Matrix matrix;
    matrix.Translation = {x, y, z};
    matrix.TypeFlags = 2;
    return matrix;
}

void WriteVector(ByteWriter& out, const Vector3& value)
{
    out.F32(value.X);
    out.F32(value.Y);
    out.F32(value.Z);
}

void WriteMatrix(ByteWriter& out, const Matrix& value)
{
    // Four rows of 16 bytes and the type word make up the 68 bytes.
    WriteVector(out, value.AxisX);
    out.F32(value.ScaleX);
    WriteVector(out, value.AxisY);
    out.F32(value.ScaleY);
    WriteVector(out, value.AxisZ);
    out.F32(value.ScaleZ);
    WriteVector(out, value.Translation);
    out.F32(value.W);
    out.U32(value.TypeFlags);
}

void WriteEditorZeros(ByteWriter& out, DataForm form, size_t bytes)
{
    if (form == DataForm::Direct)
        out.Zeros(bytes);
}

void WriteTag(ByteWriter& out, const char (&tag)[5])
{
    // The fifth char of the array is the literal's terminating null, which is not written.
    out.Bytes(tag, 4);
}

void WriteKeyEntries(ByteWriter& out, const std::vector<uint32_t>& keys, DataForm form)
{
    for (const uint32_t key : keys)
    {
        out.U32(key);
        WriteEditorZeros(out, form, 4);
    }
}
} // namespace fix
