#include "SampleEffects.h"

#include "LightWriter.h"
#include "ModifierEffectsWriter.h"
#include "ModifierWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

#include <cmath>

namespace fix
{
namespace
{
constexpr uint32_t kFloorObject = 0x0E000E00;
constexpr uint32_t kCasterObject = 0x0E000E01;
constexpr uint32_t kGlowObject = 0x0E000E02;
constexpr uint32_t kGlowTwinObject = 0x0E000E03;
constexpr uint32_t kPondBottomObject = 0x0E000E04;
constexpr uint32_t kWaterObject = 0x0E000E05;
constexpr uint32_t kHaloObject = 0x0E000E06;
constexpr uint32_t kWallObject = 0x0E000E07;
constexpr uint32_t kHiddenHaloObject = 0x0E000E08;

constexpr uint32_t kFloorGeometry = 0x0E000E20;
constexpr uint32_t kBlockGeometry = 0x0E000E21;
constexpr uint32_t kWaterGeometry = 0x0E000E22;
constexpr uint32_t kFloorMaterial = 0x0E000E30;
constexpr uint32_t kBlockMaterial = 0x0E000E31;
constexpr uint32_t kGlowMaterial = 0x0E000E32;
constexpr uint32_t kGlowTwinMaterial = 0x0E000E33;
constexpr uint32_t kWaterMaterial = 0x0E000E34;
constexpr uint32_t kHaloMaterial = 0x0E000E35;
constexpr uint32_t kFloorTexture = 0x0E000E40;
constexpr uint32_t kGlowTexture = 0x0E000E41;
constexpr uint32_t kHaloTexture = 0x0E000E42;
constexpr uint32_t kHaloLight = 0x0E000E50;

constexpr uint32_t kModifierShadow = 6;
constexpr uint32_t kModifierWaveGrid = 21;
constexpr uint32_t kModifierGlow = 32;

// Layer colour sources: a sprite's object colours (the material's colour
// where it has none), half grey (the texture's own colours).
constexpr uint32_t kColourSourceSprite = 3;
constexpr uint32_t kColourSourceHalfGrey = 4;
// Layer flag: the pass writes alpha too, which marks it in the glow mask.
constexpr uint32_t kLayerWritesAlpha = 0x8;
constexpr uint32_t kBlendAlpha = 1u << 16;
constexpr uint32_t kBlendAddAlpha = 6u << 16;
// Layer flag: the pass leaves the depth buffer alone (a halo hides nothing,
// and its occlusion test must not meet its own depth).
constexpr uint32_t kLayerNoDepthWrite = 0x200;
// Material flag: the visual collects projected shadows.
constexpr uint32_t kMaterialReceivesShadows = 0x80;
// Shadow modifier flags: cast while the owner is active (with the loader's defaults).
constexpr uint32_t kShadowFlags = 0x45184;
constexpr uint32_t kShadowColour = 0xFF909090u;
constexpr uint32_t kLightOmni = 0;
constexpr uint32_t kLightDisplayed = 0x200;

// A flat rectangle at z 0, 2 * halfX by 2 * halfY, seen from above and below.
Bytes Floor(float halfX, float halfY)
{
    Geometry g;
    g.points = {{-halfX, -halfY, 0}, {halfX, -halfY, 0}, {-halfX, halfY, 0}, {halfX, halfY, 0}};
    g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    g.elements[0].triangles = {{{0, 1, 2}, {0, 1, 2}, 0},
                               {{2, 1, 3}, {2, 1, 3}, 0},
                               {{0, 2, 1}, {0, 2, 1}, 0},
                               {{2, 3, 1}, {2, 3, 1}, 0}};
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

// The wave grid's mesh: one cell, its four corners in rows along x.
constexpr float kWaterWidth = 1.2f, kWaterDepth = 1.6f;
Bytes WaterMesh()
{
    Geometry g;
    g.points = {{0, 0, 0}, {kWaterWidth, 0, 0}, {0, kWaterDepth, 0}, {kWaterWidth, kWaterDepth, 0}};
    g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    g.elements[0].triangles = {{{0, 1, 2}, {0, 1, 2}, 0}, {{2, 1, 3}, {2, 1, 3}, 0}};
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

// The caster: a small block floating above its origin, so that its shadow
// falls on the floor at the origin's height, where the projection is darkest.
Bytes Block()
{
    const Geometry g = BoxShape(0.25f, 0.35f, 0.85f);
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

// 8 x 8 pixels of 24 bits: a checker of two greys, or one colour.
Bytes Texture24(uint32_t bgrA, uint32_t bgrB)
{
    Bytes pixels;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
        {
            const uint32_t c = ((x ^ y) & 1) ? bgrA : bgrB;
            pixels.push_back(static_cast<uint8_t>(c));
            pixels.push_back(static_cast<uint8_t>(c >> 8));
            pixels.push_back(static_cast<uint8_t>(c >> 16));
        }
    return TgaTexture(8, 8, 24, pixels);
}

// 16 x 16 white pixels whose alpha falls from the centre to nothing at the rim.
Bytes HaloTexture()
{
    Bytes pixels;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
        {
            const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
            const float f = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, static_cast<uint8_t>(f * f * 255.0f)});
        }
    return TgaTexture(16, 16, 32, pixels);
}

// A small omni light: it reaches nothing of the courtyard.
Bytes HaloLight()
{
    Light l;
    l.flags = kLightDisplayed | kLightOmni;
    l.colour = 0x80D0FF;
    l.nearDistance = 0.2f;
    l.farDistance = 0.5f;
    return GraphicObject(2, 9, LightData(l, 9));
}
// A lamp with a small light and a glow.
UniverseObject HaloLamp(uint32_t key, float x, float y, float z)
{
    UniverseObject halo{key, {}};
    halo.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdLight;
    halo.Object.ObjectMatrix = Matrix::Translated(x, y, z);
    halo.Object.BoxMin = {-0.5f, -0.5f, -0.5f};
    halo.Object.BoxMax = {0.5f, 0.5f, 0.5f};
    halo.Object.Extended.LightKey = kHaloLight;
    GlowBlock glow;
    glow.Size = 1.6f;
    glow.ProbeSize = 0.3f;
    glow.CameraOffset = 0.3f;
    glow.Low = 200.0f;
    glow.High = 255.0f;
    glow.MaterialKey = kHaloMaterial;
    halo.Object.Extended.ModifierList = ModifierRecords({{kModifierGlow, 0, GlowBlockBytes(glow)}});
    return halo;
}
} // namespace

void AddSampleEffectObjects(UniverseFiles& universe)
{
    std::vector<UniverseObject>& objects = universe.Worlds.front().Objects;

    // The shadow: a floor below the camera's line, left of the cube on
    // screen, and a block floating over it.
    UniverseObject floor = GeometryObject(kFloorObject, kSampleShadowX, kFloorGeometry, kFloorMaterial, 0.0f,
                                          kSampleShadowZ);
    floor.Object.BoxMin = {-0.8f, -1.0f, -0.1f};
    floor.Object.BoxMax = {0.8f, 1.0f, 1.0f};
    objects.push_back(floor);
    UniverseObject caster = GeometryObject(kCasterObject, kSampleShadowX, kBlockGeometry, kBlockMaterial, 0.0f,
                                           kSampleShadowZ);
    caster.Object.BoxMin = {-0.5f, -0.5f, 0.0f};
    caster.Object.BoxMax = {0.5f, 0.5f, 1.0f};
    caster.Object.IdentityFlags |= kGaoIdExtended;
    ShadowBlock shadow;
    shadow.Flags = kShadowFlags;
    shadow.ValueD = kShadowColour;
    caster.Object.Extended.ModifierList = ModifierRecords({{kModifierShadow, 0, ShadowBlockBytes(shadow)}});
    objects.push_back(caster);

    // The glow: two tiles of one colour above the cube, the first marked in
    // the glow mask, so that only it blooms.
    objects.push_back(GeometryObject(kGlowObject, kSampleGlowX, kTileGeometryKey, kGlowMaterial, 0.0f, kSampleGlowZ));
    objects.push_back(
        GeometryObject(kGlowTwinObject, kSampleGlowTwinX, kTileGeometryKey, kGlowTwinMaterial, 0.0f, kSampleGlowZ));

    // The water: a pond below the camera's line on the right, its surface a
    // little above a tiled bottom that shows round it.
    UniverseObject bottom = GeometryObject(kPondBottomObject, 5.8f, kFloorGeometry, kFloorMaterial, 0.8f, -0.75f);
    objects.push_back(bottom);
    UniverseObject water = GeometryObject(kWaterObject, 5.2f, kWaterGeometry, kWaterMaterial, 0.0f, -0.55f);
    water.Object.BoxMin = {0.0f, 0.0f, -0.2f};
    water.Object.BoxMax = {kWaterWidth, kWaterDepth, 0.2f};
    water.Object.IdentityFlags |= kGaoIdExtended;
    WaveGridBlock grid;
    grid.RandomDrops = 1;
    water.Object.Extended.ModifierList = ModifierRecords({{kModifierWaveGrid, 0, WaveGridBlockBytes(grid)}});
    objects.push_back(water);

    // The halos: a lamp high on the right, and one behind a small wall,
    // whose halo the occlusion test puts out.
    objects.push_back(HaloLamp(kHaloObject, kSampleHaloX, 0.0f, kSampleHaloZ));
    objects.push_back(GeometryObject(kWallObject, kSampleWallX, kTileGeometryKey, kGlowTwinMaterial, 0.0f,
                                     kSampleWallZ));
    objects.push_back(HaloLamp(kHiddenHaloObject, kSampleWallX, -0.6f, kSampleWallZ + 0.25f));
}

void AddSampleEffectFiles(BigFileWriter& writer)
{
    writer.AddFile(kFloorGeometry, Floor(0.8f, 1.0f));
    writer.AddFile(kBlockGeometry, Block());
    writer.AddFile(kWaterGeometry, WaterMesh());
    writer.AddFile(kFloorMaterial, TexturedMaterial(kFloorTexture, 0xFFFFFFFFu, kColourSourceHalfGrey, 0, 0, 0,
                                                    kMaterialReceivesShadows));
    writer.AddFile(kBlockMaterial, TexturedMaterial(kGlowTexture, 0xFFFFFFFFu, kColourSourceHalfGrey));
    writer.AddFile(kGlowMaterial, TexturedMaterial(kGlowTexture, 0xFFFFFFFFu, kColourSourceHalfGrey, kLayerWritesAlpha));
    writer.AddFile(kGlowTwinMaterial, TexturedMaterial(kGlowTexture, 0xFFFFFFFFu, kColourSourceHalfGrey));
    // Blended: the water is drawn after the world, not with it.
    writer.AddFile(kWaterMaterial, TexturedMaterial(kFloorTexture, 0xFFE0A020u, kColourSourceHalfGrey, kBlendAlpha));
    writer.AddFile(kHaloMaterial, TexturedMaterial(kHaloTexture, 0xFF4070A0u, kColourSourceSprite,
                                                   kBlendAddAlpha | kLayerNoDepthWrite));
    // Light and dark grey (blue, green, red from the low byte).
    writer.AddFile(kFloorTexture, Texture24(0xC8C8C8, 0x989898));
    writer.AddFile(kGlowTexture, Texture24(0x3080D0, 0x3080D0));
    writer.AddFile(kHaloTexture, HaloTexture());
    writer.AddFile(kHaloLight, HaloLight());
}

size_t SampleEffectFileCount()
{
    return 13;
}
} // namespace fix
