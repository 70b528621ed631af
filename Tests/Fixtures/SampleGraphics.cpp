#include "SampleGraphics.h"

#include "GeometryWriter.h"
#include "MaterialWriter.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kQuadObject = 0x0E000400;
constexpr uint32_t kCubeObject = 0x0E000401;
constexpr uint32_t kQuadGeometry = 0x0E000500;
constexpr uint32_t kCubeGeometry = 0x0E000501;
constexpr uint32_t kStoneMaterial = 0x0E000510;
constexpr uint32_t kPaintMaterial = 0x0E000511;
constexpr uint32_t kCubeMaterials = 0x0E000512;
constexpr uint32_t kCubeStoneMaterial = 0x0E000513;
constexpr uint32_t kCheckerTexture = 0x0E000520;
constexpr uint32_t kStripeTexture = 0x0E000521;
constexpr uint32_t kGeometryVersion = 7;
constexpr uint32_t kMaterialVersion = 6;
constexpr uint8_t kTgaKind = 1;
constexpr uint32_t kDrawMask = 0x0D2255FF;

UniverseObject GeometryObject(uint32_t key, float x, uint32_t geometry, uint32_t material)
{
    UniverseObject o{key, {}};
    o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    o.Object.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
    o.Object.BoxMin = {-1.0f, -1.0f, 0.0f};
    o.Object.BoxMax = {1.0f, 1.0f, 2.0f};
    o.Object.Visual.GraphicObjectKey = geometry;
    o.Object.Visual.MaterialKey = material;
    o.Object.Visual.DrawMask = kDrawMask;
    return o;
}

Bytes Quad()
{
    Geometry g;
    g.points = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 2}, {1, 0, 2}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    g.elements[0].triangles = {{{0, 1, 2}, {0, 1, 2}, 0}, {{2, 1, 3}, {2, 1, 3}, 0}};
    return GraphicObject(1, kGeometryVersion, GeometryData(g, kGeometryVersion));
}

// Sides of sub-material 0, top and bottom of sub-material 1, and the
// corners again as one sprite element.
Bytes Cube()
{
    Geometry g;
    for (int i = 0; i < 8; i++)
    {
        g.points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 1.0f : 0.0f});
        g.colours.push_back(0xFF000000u | (i & 1 ? 0xFFu : 0x40u) | (i & 2 ? 0xFF00u : 0x4000u) |
                            (i & 4 ? 0xFF0000u : 0x400000u));
    }
    g.normals = g.points;
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(2);
    const uint16_t sides[8][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7},
                                  {3, 2, 7}, {7, 2, 6}, {2, 0, 6}, {6, 0, 4}};
    for (const auto& t : sides)
        g.elements[0].triangles.push_back({{t[0], t[1], t[2]}, {0, 1, 2}, 0});
    g.elements[1].subMaterial = 1;
    g.elements[1].triangles = {
        {{4, 5, 6}, {0, 1, 2}, 0}, {{6, 5, 7}, {2, 1, 3}, 0}, {{0, 2, 1}, {0, 2, 1}, 0}, {{1, 2, 3}, {1, 2, 3}, 0}};
    g.sprites = {{1, 0, 0, {{0, 0}, {3, 0}, {5, 0}, {6, 0}}}};
    return GraphicObject(1, kGeometryVersion, GeometryData(g, kGeometryVersion));
}

Bytes TexturedMaterial(uint32_t texture, uint32_t colour, uint32_t colourSource)
{
    Material m;
    m.colour = colour;
    MaterialLayer layer;
    layer.textureKey = texture;
    layer.flags = colourSource << 13;
    m.layers = {layer};
    return GraphicObject(5, kMaterialVersion, MaterialData(m, kMaterialVersion));
}

// An 8 x 8 texture of two colours.
Bytes Texture(bool checker)
{
    Bytes pixels;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
        {
            const bool on = checker ? ((x ^ y) & 1) != 0 : (y & 2) != 0;
            const uint8_t bgr[3] = {static_cast<uint8_t>(on ? 0xE0 : 0x30), 0x80,
                                    static_cast<uint8_t>(on ? 0x20 : 0xC0)};
            pixels.insert(pixels.end(), bgr, bgr + 3);
        }
    TexHeader h;
    h.kind = kTgaKind;
    return TextureResource(TgaImage(8, 8, 24, pixels, false), h);
}
} // namespace

void AddSampleGraphicsObjects(UniverseFiles& universe)
{
    std::vector<UniverseObject>& objects = universe.Worlds.front().Objects;
    objects.push_back(GeometryObject(kQuadObject, 6.0f, kQuadGeometry, kStoneMaterial));
    objects.push_back(GeometryObject(kCubeObject, 8.0f, kCubeGeometry, kCubeMaterials));
}

void AddSampleGraphicsFiles(BigFileWriter& writer)
{
    writer.AddFile(kQuadGeometry, Quad());
    writer.AddFile(kCubeGeometry, Cube());
    // Half grey: stage 0 doubles it back to the texture's own colours.
    writer.AddFile(kStoneMaterial, TexturedMaterial(kCheckerTexture, 0xFFFFFFFFu, 4));
    writer.AddFile(kPaintMaterial, TexturedMaterial(kStripeTexture, 0xFF80C0FFu, 3));
    // The cube has a stone material of its own.
    writer.AddFile(kCubeStoneMaterial, TexturedMaterial(kCheckerTexture, 0xFFC0C0C0u, 4));
    writer.AddFile(kCubeMaterials, GraphicObject(4, 0, MultiMaterialData({kCubeStoneMaterial, kPaintMaterial})));
    writer.AddFile(kCheckerTexture, Texture(true));
    writer.AddFile(kStripeTexture, Texture(false));
}

size_t SampleGraphicsFileCount()
{
    return 8;
}
} // namespace fix
