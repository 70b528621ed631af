/*
 * Serialises geometry, skins and packed vertex buffers, each public function filling a ByteWriter
 * of its own and returning its buffer. Skin and packed data have one static writer each, used for
 * the stand-alone resource and for the copy embedded in a geometry, so the two can't drift apart.
 * GeometryData puts the counts and presence flags first and the arrays after them, so each flag
 * must be settled before its array is reached.
 */
#include "GeometryWriter.h"

#include "ByteWriter.h"

#include <cstring>

namespace fix
{
static void WriteSkin(ByteWriter& w, const GeoSkin& skin)
{
    w.U16(skin.word);
    w.U16(static_cast<uint16_t>(skin.bones.size()));
    // Counts down from the size, so the last slot comes first and an empty skin writes no bones.
    for (size_t i = skin.bones.size(); i-- > 0;)
    {
        const GeoSkinBone& b = skin.bones[i];
        w.U16(b.bone);
        w.U16(static_cast<uint16_t>(b.weights.size()));
        WriteMatrix(w, b.offset);
        for (auto [point, weight] : b.weights)
        {
            uint32_t word;
            std::memcpy(&word, &weight, 4);
            // Point and weight share a word: the float keeps its upper 16 bits and the point
            // number takes the lower ones. Weight 0.5 (0x3F000000) on point 7 gives 0x3F000007.
            // Weights that need the lower mantissa bits lose precision.
            w.U32((word & 0xFFFF0000u) | point);
        }
    }
}

static void WritePacked(ByteWriter& w, const GeoPacked& p)
{
    if (p.withElementHeads)
    {
        w.U32(static_cast<uint32_t>(p.elementHeads.size()));
        for (auto [material, triangles] : p.elementHeads)
            w.U32(material), w.U32(triangles);
    }
    if (p.noVertexBlock)
        w.U32(0);
    else
    {
        // The 12 covers format, count and stride: 32 data bytes and no extra store 44. The extra
        // changes only the stored size, never the data written.
        w.U32(static_cast<uint32_t>(12 + p.vertexData.size()) + p.blockSizeExtra);
        w.U32(p.format);
        w.U32(p.vertexCount);
        w.U32(p.stride);
        w.Bytes(p.vertexData.data(), p.vertexData.size());
    }
    // One flag covers all elements. The index lists carry no lengths, so a reader needs the
    // triangle counts from the element heads.
    w.U32(p.indices.empty() ? 0 : 1);
    for (const auto& e : p.indices)
        for (uint16_t i : e)
            w.U16(i);
}

Bytes GeoSkinData(const GeoSkin& skin, bool byteSwap)
{
    ByteWriter w(byteSwap);
    WriteSkin(w, skin);
    return w.TakeBuffer();
}

Bytes GeoPackedData(const GeoPacked& packed, bool byteSwap)
{
    ByteWriter w(byteSwap);
    WritePacked(w, packed);
    return w.TakeBuffer();
}

Bytes VisPackedData(const VisPacked& p, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(p.present ? 1 : 0);
    if (p.present)
    {
        // The 8 covers count and stride. The sum is signed and 64 bits wide so that a negative
        // extra can shrink it: 32 data bytes with -4 store 36.
        w.U32(static_cast<uint32_t>(8 + static_cast<int64_t>(p.vertexData.size()) + p.blockSizeExtra));
        w.U32(p.vertexCount);
        w.U32(p.stride);
        w.Bytes(p.vertexData.data(), p.vertexData.size());
    }
    return w.TakeBuffer();
}

Bytes GeometryData(const Geometry& g, uint32_t v, bool byteSwap)
{
    ByteWriter w(byteSwap);
    if (v >= 4)
        w.U32(g.flags);
    if (v == 6)
        w.Zeros(24);
    else if (v >= 7)
        w.U32(g.extraFlags);
    const uint32_t nPoints = static_cast<uint32_t>(g.points.size());
    w.U32(nPoints);
    // A non-zero colourCount changes the stored number alone; the colours written below still
    // follow the vector.
    w.U32(g.colourCount ? g.colourCount : static_cast<uint32_t>(g.colours.size()));
    const bool colours = v >= 3 && !g.colours.empty();
    if (v >= 3)
        w.U32(colours ? 1 : 0);
    w.U32(static_cast<uint32_t>(g.uvs.size()));
    w.U32(static_cast<uint32_t>(g.elements.size()));
    w.U32(0); // optional word
    if (v < 2)
        w.U32(0);
    if (g.skin)
    {
        w.U32(0xC0DE2002);
        WriteSkin(w, *g.skin);
    }
    else
        w.U32(0);
    const bool normals = v >= 3 && !g.normals.empty();
    if (v >= 1)
        w.U32(normals ? 1 : 0);
    for (const auto& p : g.points)
        w.F32(p[0]), w.F32(p[1]), w.F32(p[2]);
    // Without normals their space is still filled, 12 zero bytes a point. Given normals are
    // written in full with no count, so there must be one per point.
    if (normals)
        for (const auto& n : g.normals)
            w.F32(n[0]), w.F32(n[1]), w.F32(n[2]);
    else
        w.Zeros(12 * nPoints);
    if (colours)
        for (uint32_t c : g.colours)
            w.U32(c);
    else
        w.Zeros(4 * nPoints);
    for (const auto& uv : g.uvs)
        w.F32(uv.first), w.F32(uv.second);
    for (const GeoElement& e : g.elements)
    {
        w.U32(static_cast<uint32_t>(e.triangles.size()));
        w.I32(e.subMaterial);
        if (v < 2)
            w.Zeros(8);
        w.Zeros(24);
    }
    // Triangles follow only after all the element heads, in the same element order, 20 bytes each.
    for (const GeoElement& e : g.elements)
        for (const GeoTriangle& t : e.triangles)
        {
            for (uint16_t i : t.index)
                w.U16(i);
            for (uint16_t i : t.uv)
                w.U16(i);
            w.U32(t.flags);
            w.U32(0);
        }
    w.U32(g.strips ? 1 : 0);
    // Elements without strips still write their value and a count of 0, which keeps the entries in
    // step with the elements.
    if (g.strips)
        for (const GeoElement& e : g.elements)
        {
            w.U32(e.stripValue);
            w.U32(static_cast<uint32_t>(e.strips.size()));
            for (const auto& s : e.strips)
            {
                w.U32(static_cast<uint32_t>(s.size()));
                // Four zero bytes per point come before the strip's points.
                w.Zeros(4 * s.size());
                for (const auto& p : s)
                    w.U16(p.first), w.U16(p.second);
            }
        }
    w.U32(g.spriteCount ? g.spriteCount : static_cast<uint32_t>(g.sprites.size()));
    // With a spriteCount but no sprites, the count stands alone and nothing follows it. Otherwise
    // sprites go from the last to the first.
    if (!g.sprites.empty())
    {
        w.U32(0);
        for (size_t i = g.sprites.size(); i-- > 0;)
        {
            const GeoSprite& s = g.sprites[i];
            w.U32(s.value4), w.U32(s.value3), w.U32(s.value1);
            w.U32(static_cast<uint32_t>(s.points.size()));
            w.U32(0);
            for (const auto& p : s.points)
                w.U16(p.first), w.U16(p.second);
        }
    }
    if (v >= 7)
    {
        w.Zeros(8);
        w.U32(g.packedWord);
        w.U32(0);
    }
    // Depends on the pointer alone, not on the version.
    if (g.packed)
        WritePacked(w, *g.packed);
    return w.TakeBuffer();
}
} // namespace fix
