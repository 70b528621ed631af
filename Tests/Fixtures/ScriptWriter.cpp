/*
 * Serialises script descriptions into byte buffers through a ByteWriter, and the translation table
 * into plain text. Counts and byte sizes, where a format has them, go out ahead of the data they
 * cover, so each writer works in a single pass with nothing to patch. The Direct form carries
 * names, editor records and extra blocks, which the other form replaces with name hashes or leaves
 * out. Calls share no state: each one builds its own writer and hands over the finished buffer.
 */
#include "ScriptWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace fix
{
namespace
{
// Works bit by bit, lowest bit first, without a table; the names are short enough for that.
uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++)
    {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
}

// Width of the name field both as written and as hashed; the two forms agree on a name only while
// they use the same width.
constexpr size_t NameSize = 30;

// Words per element, which WriteVars checks the values against. A type not listed counts as one
// word, so a wider type has to be added here before its values are accepted.
uint32_t TypeWords(uint16_t type)
{
    switch (type)
    {
    case 37:
    case 124:
    case 125:
    case 126:
    case 127:
    case 128:
    case 129:
    case 130:
    case 131:
    case 133:
        return 3;
    case 41:
        return 13;
    case 44:
    case 50:
        return 2;
    default:
        return 1;
    }
}
} // namespace

std::vector<uint8_t> WriteModel(const std::vector<ModelRecord>& records, bool byteSwap)
{
    ByteWriter w(byteSwap);
    for (const ModelRecord& r : records)
    {
        w.U32(r.Key);
        w.FixedString(r.Extension, 4);
    }
    return w.TakeBuffer();
}

// Six elements in two dimensions give 0x80000006. The elements must stay below 2^30 and the
// dimensions at three or fewer, or the two parts run into each other.
uint32_t VarCountWord(const VarFile& var)
{
    return var.Elements | (static_cast<uint32_t>(var.Dims.size()) << 30);
}

uint32_t VarNameHash(const std::string& name)
{
    // The zeroed field pads a short name, and the padding is part of the hash; of a longer name
    // only the first 30 bytes count.
    std::array<uint8_t, NameSize> field{};
    std::memcpy(field.data(), name.data(), std::min(name.size(), NameSize));
    return Crc32(field.data(), field.size());
}

std::vector<uint8_t> WriteVars(const VarsFile& vars, DataForm form, bool byteSwap)
{
    const bool direct = form == DataForm::Direct;
    ByteWriter w(byteSwap);
    w.U32(vars.Header);
    // Size in bytes of the rows that follow: two words and two halfwords make 12 each.
    w.U32(static_cast<uint32_t>(vars.Vars.size() * 12));
    for (const VarFile& v : vars.Vars)
    {
        w.I32(v.Offset);
        w.U32(VarCountWord(v));
        w.U16(v.Type);
        w.U16(v.Flags);
    }
    w.U32(static_cast<uint32_t>(vars.Vars.size()));
    for (const VarFile& v : vars.Vars)
    {
        if (direct)
        {
            w.FixedString(v.Name, NameSize);
            w.U32(0);
        }
        else
            w.U32(VarNameHash(v.Name));
    }
    if (direct)
    {
        w.U32(static_cast<uint32_t>(vars.Vars.size()));
        w.U32(0);
        for (const VarFile& v : vars.Vars)
        {
            w.U32(0);
            w.U32(1); // name flag
            // Announces the comment string; the loop below must leave out the string under the
            // same condition, or the strings after it would be read out of place.
            w.U32(v.Comment.empty() ? 0 : 1);
            w.Zeros(12);
        }
        for (const VarFile& v : vars.Vars)
        {
            w.CString(v.Name);
            if (!v.Comment.empty())
                w.CString(v.Comment);
        }
    }
    uint32_t size = vars.BufferSize;
    // Dimension words count as well: one three-element int array takes 4 + 12 = 16 bytes.
    if (size == 0)
        for (const VarFile& v : vars.Vars)
            size += static_cast<uint32_t>(4 * v.Dims.size() + 4 * v.Words.size());
    w.U32(size);
    for (const VarFile& v : vars.Vars)
    {
        // A mismatch would shift the values of the variables after this one, so it throws and no
        // buffer is returned.
        if (v.Words.size() != v.Elements * TypeWords(v.Type))
            throw std::invalid_argument("WriteVars: words do not match the elements");
        if (VarCountWord(v) != 1)
            for (uint32_t d : v.Dims)
                w.U32(d);
        // The pair goes out as one 64-bit value, low word first in the list: {1, 2} becomes
        // 0x0000000200000001.
        if (v.Type == 50)
            for (size_t i = 0; i < v.Words.size(); i += 2)
                w.U64(v.Words[i] | uint64_t(v.Words[i + 1]) << 32);
        else
            for (uint32_t word : v.Words)
                w.U32(word);
    }
    for (uint32_t k : vars.TrackKeys)
        w.U32(k);
    // A file with callbacks has the count word even when the list is empty; without them the word
    // itself is absent.
    if (vars.WithCallbacks)
    {
        w.U32(static_cast<uint32_t>(vars.CallbackKeys.size()));
        for (uint32_t k : vars.CallbackKeys)
            w.U32(k);
    }
    return w.TakeBuffer();
}

std::vector<uint8_t> WriteFunction(const FunctionFile& f, DataForm form, bool byteSwap)
{
    const bool direct = form == DataForm::Direct;
    ByteWriter w(byteSwap);
    w.U32(f.LocalFrameSize);
    w.U32(static_cast<uint32_t>(f.Nodes.size() * 8));
    for (const NodeFile& n : f.Nodes)
    {
        w.I32(n.Value);
        w.U16(static_cast<uint16_t>(n.Param));
        w.U8(n.Flags);
        w.U8(n.Category);
    }
    if (direct)
    {
        w.U32(f.SecondBlockRecords * 8);
        w.Zeros(f.SecondBlockRecords * 8);
    }
    // The length is written even when it is 0, in both forms.
    w.U32(static_cast<uint32_t>(f.LocalData.size()));
    w.Bytes(f.LocalData.data(), f.LocalData.size());
    if (direct && f.WithTrailer)
    {
        w.U32(80);
        w.Zeros(80);
    }
    return w.TakeBuffer();
}

std::string WriteTranslationTable(const std::vector<DynFunctionText>& functions)
{
    std::string t = "Version #1\n";
    // Holds the longest text formatted below, the two-line parameter count and return type with
    // both numbers at full width.
    char line[64];
    for (const DynFunctionText& f : functions)
    {
        std::snprintf(line, sizeof line, "ID=%u\n", f.Id);
        t += line;
        t += "Name of the function\n";
        // Model and file keys are hexadecimal without a prefix, the other numbers decimal: 255 is
        // written as ff here.
        std::snprintf(line, sizeof line, "MODEL=%x\nFile=%x\n", f.Model, f.File);
        t += line;
        std::snprintf(line, sizeof line, "NBParam=%zu\nReturnType=%u\n", f.ParamTypes.size(), f.ReturnType);
        t += line;
        for (uint32_t p : f.ParamTypes)
        {
            std::snprintf(line, sizeof line, "ParamType=%u\n", p);
            t += line;
        }
        t += "\r\n\t\n";
    }
    return t;
}

std::vector<uint8_t> WriteInstance(uint32_t modelKey, uint32_t varsKey, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(modelKey);
    w.U32(varsKey);
    return w.TakeBuffer();
}
} // namespace fix
