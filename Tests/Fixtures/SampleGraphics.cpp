#include "SampleGraphics.h"
#include "SampleGraphicsParts.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "LightWriter.h"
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
// One object for each way a texture reaches the driver, a blended one and a
// lit one, with the lamp that lights it.
constexpr uint32_t kTrueColourObject = 0x0E000402;
constexpr uint32_t kPalettedObject = 0x0E000403;
constexpr uint32_t kDxtObject = 0x0E000404;
constexpr uint32_t kGlassObject = 0x0E000405;
constexpr uint32_t kLitObject = 0x0E000406;
constexpr uint32_t kLampObject = 0x0E000407;
constexpr uint32_t kTileGeometry = kTileGeometryKey;
constexpr uint32_t kTrueColourMaterial = 0x0E000514;
constexpr uint32_t kPalettedMaterial = 0x0E000515;
constexpr uint32_t kDxtMaterial = 0x0E000516;
constexpr uint32_t kGlassMaterial = 0x0E000517;
constexpr uint32_t kLitMaterial = 0x0E000518;
constexpr uint32_t kTrueColourTexture = 0x0E000522;
constexpr uint32_t kPalettedTexture = 0x0E000523;
constexpr uint32_t kIndexImage = 0x0E000524;
constexpr uint32_t kPalette = 0x0E000525;
constexpr uint32_t kDxtTexture = 0x0E000526;
constexpr uint32_t kLamp = 0x0E000530;
constexpr uint32_t kGeometryVersion = kSampleGeometryVersion;
constexpr uint8_t kTgaKind = 1;
constexpr uint8_t kRawKind = 6;
constexpr uint8_t kPaletteRefKind = 7;
constexpr uint8_t kCompressedKind = 10;
constexpr uint8_t kRawFormat8 = 64;
constexpr uint32_t kDxt1Format = 5;
constexpr uint32_t kDrawMask = kSampleDrawMask;
// The same without the no-lights bit: lights reach the object.
constexpr uint32_t kLitDrawMask = kDrawMask & ~0x40u;
constexpr uint32_t kColourSourceVertex = 0;
constexpr uint32_t kColourSourceHalfGrey = 4;
constexpr uint32_t kLayerTransparency = 0x400;
constexpr uint32_t kBlendAlpha = 1u << 16;
constexpr uint32_t kSummaryLit = 0x3;
constexpr uint32_t kLightDisplayed = 0x200;
constexpr uint32_t kLightOmni = 0;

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
    Geometry g = BoxShape(0.5f, 0.0f, 1.0f);
    for (int i = 0; i < 8; i++)
        g.colours.push_back(0xFF000000u | (i & 1 ? 0xFFu : 0x40u) | (i & 2 ? 0xFF00u : 0x4000u) |
                            (i & 4 ? 0xFF0000u : 0x400000u));
    g.sprites = {{1, 0, 0, {{0, 0}, {3, 0}, {5, 0}, {6, 0}}}};
    return GraphicObject(1, kGeometryVersion, GeometryData(g, kGeometryVersion));
}

// A square of two triangles, 0.5 across, facing +y (the camera) with its
// normals.
Bytes Tile()
{
    Geometry g;
    g.points = {{-0.25f, 0, 0}, {0.25f, 0, 0}, {-0.25f, 0, 0.5f}, {0.25f, 0, 0.5f}};
    g.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    g.elements[0].triangles = {{{1, 0, 3}, {1, 0, 3}, 0}, {{3, 0, 2}, {3, 0, 2}, 0}};
    return GraphicObject(1, kGeometryVersion, GeometryData(g, kGeometryVersion));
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
    return TgaTexture(8, 8, 24, pixels);
}

// 4 x 4 pixels of 32 bits (blue, green, red, alpha as a TGA keeps them):
// one colour left, another right.
Bytes TrueColourTexture()
{
    Bytes pixels;
    for (int i = 0; i < 16; i++)
    {
        const bool left = (i & 3) < 2;
        pixels.push_back(left ? 0x10 : 0xF0);
        pixels.push_back(left ? 0xD0 : 0x40);
        pixels.push_back(left ? 0xF0 : 0x10);
        pixels.push_back(0xFF);
    }
    return TgaTexture(4, 4, 32, pixels);
}

// A palette reference: 4 x 4 indexes of 8 bits (0 in the first two rows, 1
// in the others) and a palette whose first two colours they pick.
Bytes PalettedTexture()
{
    TexHeader h;
    h.kind = kPaletteRefKind;
    return TextureResource(PaletteRefData(kIndexImage, kPalette), h);
}
Bytes IndexImage()
{
    Bytes indexes;
    for (int i = 0; i < 16; i++)
        indexes.push_back(i < 8 ? 0 : 1);
    TexHeader h;
    h.kind = kRawKind;
    h.format = kRawFormat8;
    h.width = 4;
    h.height = 4;
    return TextureResource(indexes, h);
}
Bytes Palette()
{
    std::vector<uint32_t> colours(256, 0xFF000000u);
    // Kept as a TGA keeps its pixels: blue, green, red, alpha.
    colours[0] = 0xFF2080E0u; // blue 0xE0, green 0x80, red 0x20
    colours[1] = 0xFFE0C020u; // blue 0x20, green 0xC0, red 0xE0
    return PaletteData(colours, 4);
}

// 8 x 8 DXT1 pixels: four blocks of one 5:6:5 colour each, green on the
// left, magenta on the right.
Bytes DxtTexture()
{
    Bytes blocks;
    for (int b = 0; b < 4; b++)
    {
        const uint16_t colour = (b & 1) ? 0xF81F : 0x07E0;
        // Both end colours the same, every index 0.
        for (int i = 0; i < 2; i++)
        {
            blocks.push_back(static_cast<uint8_t>(colour));
            blocks.push_back(static_cast<uint8_t>(colour >> 8));
        }
        blocks.resize(blocks.size() + 4, 0);
    }
    TexHeader h;
    h.kind = kCompressedKind;
    return TextureResource(CompressedData(3, kDxt1Format, 8, 8, 1, blocks), h);
}

// An omni light, full within 1 unit and gone at 3.
Bytes Lamp()
{
    Light l;
    l.flags = kLightDisplayed | kLightOmni;
    l.colour = 0xFFFFFF;
    l.nearDistance = 1.0f;
    l.farDistance = 3.0f;
    return GraphicObject(2, 9, LightData(l, 9));
}
} // namespace

UniverseObject GeometryObject(uint32_t key, float x, uint32_t geometry, uint32_t material, float y, float z)
{
    UniverseObject o{key, {}};
    o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    o.Object.ObjectMatrix = Matrix::Translated(x, y, z);
    o.Object.BoxMin = {-1.0f, -1.0f, 0.0f};
    o.Object.BoxMax = {1.0f, 1.0f, 2.0f};
    o.Object.Visual.GraphicObjectKey = geometry;
    o.Object.Visual.MaterialKey = material;
    o.Object.Visual.DrawMask = kSampleDrawMask;
    return o;
}

Bytes BoxGraphic(Geometry g)
{
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const auto& f : faces)
        g.elements[0].triangles.push_back({{f[0], f[1], f[2]}, {0, 1, 2}, 0});
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

Geometry BoxShape(float half, float bottom, float top)
{
    Geometry g;
    for (int i = 0; i < 8; i++)
        g.points.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? top : bottom});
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
    return g;
}

Bytes TexturedMaterial(uint32_t texture, uint32_t colour, uint32_t colourSource, uint32_t layerFlags,
                       uint16_t genParams, uint32_t summary, uint32_t materialFlags)
{
    Material m;
    m.colour = colour;
    m.flags = materialFlags;
    m.summary = summary;
    MaterialLayer layer;
    layer.textureKey = texture;
    layer.flags = colourSource << 13 | layerFlags;
    layer.genParams = genParams;
    m.layers = {layer};
    return GraphicObject(5, kSampleMaterialVersion, MaterialData(m, kSampleMaterialVersion));
}

Bytes TgaTexture(uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels)
{
    TexHeader h;
    h.kind = kTgaKind;
    return TextureResource(TgaImage(width, height, bits, pixels, false), h);
}

void AddSampleGraphicsObjects(UniverseFiles& universe)
{
    std::vector<UniverseObject>& objects = universe.Worlds.front().Objects;
    objects.push_back(GeometryObject(kQuadObject, 6.0f, kQuadGeometry, kStoneMaterial));
    objects.push_back(GeometryObject(kCubeObject, 8.0f, kCubeGeometry, kCubeMaterials));
    // A row of tiles above the camera's line, right of the cube on screen.
    objects.push_back(GeometryObject(kTrueColourObject, 6.4f, kTileGeometry, kTrueColourMaterial, 0.0f, 1.25f));
    objects.push_back(GeometryObject(kPalettedObject, 5.8f, kTileGeometry, kPalettedMaterial, 0.0f, 1.25f));
    objects.push_back(GeometryObject(kDxtObject, 5.2f, kTileGeometry, kDxtMaterial, 0.0f, 1.25f));
    // In front of the cube's top edge: half over the cube, half over the clear colour.
    // Blended: drawn with the depth-sorted list after the world.
    objects.push_back(GeometryObject(kGlassObject, 8.0f, kTileGeometry, kGlassMaterial, 1.0f, 0.75f));
    UniverseObject lit = GeometryObject(kLitObject, 5.0f, kTileGeometry, kLitMaterial, 0.0f, 0.25f);
    lit.Object.Visual.DrawMask = kLitDrawMask;
    objects.push_back(lit);
    // The lamp stands just in front of the lit tile's top corner nearest the camera's axis.
    UniverseObject lamp = GeometryObject(kLampObject, 4.75f, kTileGeometry, kLitMaterial, 0.3f, 0.75f);
    lamp.Object.IdentityFlags |= kGaoIdExtended | kGaoIdLight;
    lamp.Object.Extended.LightKey = kLamp;
    lamp.Object.Visual.DrawMask = 0;
    objects.push_back(lamp);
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

    writer.AddFile(kTileGeometry, Tile());
    writer.AddFile(kTrueColourMaterial, TexturedMaterial(kTrueColourTexture, 0xFFFFFFFFu, kColourSourceHalfGrey));
    writer.AddFile(kPalettedMaterial, TexturedMaterial(kPalettedTexture, 0xFFFFFFFFu, kColourSourceHalfGrey));
    writer.AddFile(kDxtMaterial, TexturedMaterial(kDxtTexture, 0xFFFFFFFFu, kColourSourceHalfGrey));
    // Alpha 0x80: the generation parameters' high byte is 255 minus it.
    writer.AddFile(kGlassMaterial, TexturedMaterial(kTrueColourTexture, 0xFFFFFFFFu, kColourSourceHalfGrey,
                                                    kLayerTransparency | kBlendAlpha, 0x7F00));
    writer.AddFile(kLitMaterial,
                   TexturedMaterial(kCheckerTexture, 0xFFFFFFFFu, kColourSourceVertex, 0, 0, kSummaryLit));
    writer.AddFile(kTrueColourTexture, TrueColourTexture());
    writer.AddFile(kPalettedTexture, PalettedTexture());
    writer.AddFile(kIndexImage, IndexImage());
    writer.AddFile(kPalette, Palette());
    writer.AddFile(kDxtTexture, DxtTexture());
    writer.AddFile(kLamp, Lamp());
}

size_t SampleGraphicsFileCount()
{
    return 20;
}
} // namespace fix
