// Font glyph tables.
#include "TXOfont.h"

#include <cstring>

#include "BIGfat.h"
#include "BIGread.h"
#include "LOAread.h"
#include "TEXfile.h"
#include "TEXprivate.h"

// Keeps the glyph tables of all fonts in one heap array that grows by one entry at a time, and
// looks them up by texture key, second key or material. TXO_SetFontTexture gives an image its
// entry and fills the glyphs from the image's description; second keys wait in a small queue until
// TXO_ApplyFontAliases copies them into the entries. Adding a font moves the array, so a font
// pointer holds only until the next one is added.
Ptr32<TXO_tdst_Font> TXO_gdst_Fonts;
int32_t TXO_gl_FontCount;

static uint32_t TXO_gaul_Alias[16][2];
static int32_t TXO_gl_AliasCount;

// U0, U1 and V0 become 0 and V1 becomes 1, so a character without a description covers no width of
// the texture.
static void TXO_ClearGlyphs(TXO_tdst_Font* f)
{
    for (TXO_tdst_Glyph& g : f->ast_Glyph)
        g = {0.0f, 0.0f, 0.0f, 1.0f};
}

static TXO_tdst_Font* TXO_NewFont()
{
    // The block comes zeroed, so the new entry starts without keys or material. The old entries
    // are copied before their block is freed.
    auto* grown = static_cast<TXO_tdst_Font*>(TEX_p_AllocZero((TXO_gl_FontCount + 1) * sizeof(TXO_tdst_Font)));
    if (TXO_gdst_Fonts)
        std::memcpy(grown, TXO_gdst_Fonts.Get(), TXO_gl_FontCount * sizeof(TXO_tdst_Font));
    nok::Free(TXO_gdst_Fonts.Get());
    TXO_gdst_Fonts = grown;
    TXO_tdst_Font* f = &grown[TXO_gl_FontCount++];
    TXO_ClearGlyphs(f);
    return f;
}

TXO_tdst_Font* TXO_FindFont(uint32_t key)
{
    for (int32_t i = 0; i < TXO_gl_FontCount; i++)
        if (TXO_gdst_Fonts.Get()[i].ul_Key == key || TXO_gdst_Fonts.Get()[i].ul_SecondKey == key)
            return &TXO_gdst_Fonts.Get()[i];
    return nullptr;
}

// Queued aliases are dropped too, so a later TXO_ApplyFontAliases finds none from before.
void TXO_FreeFonts()
{
    nok::Free(TXO_gdst_Fonts.Get());
    TXO_gdst_Fonts = nullptr;
    TXO_gl_FontCount = 0;
    TXO_gl_AliasCount = 0;
}

TXO_tdst_Font* TXO_SetFontTexture(uint32_t key, const TEX_tdst_Image* image)
{
    TXO_tdst_Font* f = nullptr;
    // Only ul_Key is compared: a font that has this key as its second key is not reused.
    for (int32_t i = 0; i < TXO_gl_FontCount && !f; i++)
        if (TXO_gdst_Fonts.Get()[i].ul_Key == key)
            f = &TXO_gdst_Fonts.Get()[i];
    if (!f)
    {
        f = TXO_NewFont();
        f->ul_Key = key;
    }
    // The size must be set before the description is parsed, which divides by it.
    f->uw_Width = image->uw_Width;
    f->uw_Height = image->uw_Height;
    TXO_ClearGlyphs(f);
    uint32_t descKey = image->st_Header.aul_Extra[0];
    if (descKey && descKey != 0xFFFFFFFFu)
        TXO_LoadFontDesc(f, descKey);
    return f;
}

static uint32_t TXO_Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return LOA_gb_BigEndian ? LOA_SwapLong(v) : v;
}

// Layout: an 8-byte tag, 4 bytes not read here, 20-byte records, then a word of all ones. With 56
// bytes, end is 52 and the records start at 12 and 32. A rejected file returns 0 and leaves the
// font unchanged.
int32_t TXO_ParseFontDesc(TXO_tdst_Font* f, const uint8_t* d, uint32_t n)
{
    if (n <= 11 || std::memcmp(d, "FONTDESC", 8) != 0 || TXO_Word(d + n - 4) != 0xFFFFFFFFu)
        return 0;
    const uint32_t end = n - 4;
    // Check every record before any glyph changes: a bad code rejects the file.
    for (uint32_t at = 12; at + 20 <= end; at += 20)
    {
        uint32_t code = TXO_Word(d + at);
        if (code < 32 || code > 255)
            return 0;
    }
    float w = f->uw_Width ? f->uw_Width : 1.0f, h = f->uw_Height ? f->uw_Height : 1.0f;
    for (uint32_t at = 12; at + 20 <= end; at += 20)
    {
        float v[4];
        for (int i = 0; i < 4; i++)
        {
            uint32_t word = TXO_Word(d + at + 4 + 4 * i);
            std::memcpy(&v[i], &word, 4);
        }
        // Code 65 goes to glyph 33. The file order is U0, V0, U1, V1, unlike the struct's.
        TXO_tdst_Glyph& g = f->ast_Glyph[TXO_Word(d + at) - 32];
        // The start edges move in by half a texel: 0.5 / 256 = 0.00195 for a width of 256.
        g.f_U0 = v[0] + 0.5f / w;
        g.f_U1 = v[2];
        g.f_V0 = v[1] + 0.5f / h;
        g.f_V1 = v[3];
    }
    return 1;
}

int32_t TXO_LoadFontDesc(TXO_tdst_Font* f, uint32_t key)
{
    uint32_t pos = BIG_KeyToPos(key);
    if (pos == 0xFFFFFFFFu)
        return 0;
    uint32_t length = 0;
    void* data = BIG_ReadFile(pos, &length, true);
    return data ? TXO_ParseFontDesc(f, static_cast<const uint8_t*>(data), length) : 0;
}

void TXO_QueueFontAlias(uint32_t key, uint32_t secondKey)
{
    if (TXO_gl_AliasCount >= 16)
        return;
    TXO_gaul_Alias[TXO_gl_AliasCount][0] = key;
    TXO_gaul_Alias[TXO_gl_AliasCount][1] = secondKey;
    TXO_gl_AliasCount++;
}

// Call it once the fonts exist: the queue is emptied even of pairs whose key matched no font.
void TXO_ApplyFontAliases()
{
    for (int32_t i = 0; i < TXO_gl_AliasCount; i++)
        for (int32_t k = 0; k < TXO_gl_FontCount; k++)
            if (TXO_gdst_Fonts.Get()[k].ul_Key == TXO_gaul_Alias[i][0])
                TXO_gdst_Fonts.Get()[k].ul_SecondKey = TXO_gaul_Alias[i][1];
    TXO_gl_AliasCount = 0;
}

// Fonts of materials: a texture font found by the key of the first layer's
// texture, else the font recorded for the material itself.
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "TEXlist.h"

TXO_tdst_Font* TXO_GetFontOfMaterial(GOBJ_tdst_Object* material, int32_t subMaterial)
{
    if (!material)
        return nullptr;
    if (GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const auto* multi = reinterpret_cast<const MTL_tdst_MultiMaterial*>(material);
        if (multi->l_NbMaterials <= 0 || !multi->dpst_Material)
            return nullptr;
        if (subMaterial < 0 || subMaterial >= multi->l_NbMaterials)
            subMaterial = 0;
        material = reinterpret_cast<GOBJ_tdst_Object*>(multi->dpst_Material.Get()[subMaterial].Get());
        if (!material)
            return nullptr;
    }
    if (GOBJ_ul_GetType(material) != GOBJ_C_Type_Material)
        return nullptr;
    const auto* m = reinterpret_cast<const MTL_tdst_Material*>(material);
    if (const MTL_tdst_Layer* layer = m->pst_FirstLayer.Get(); layer && layer->w_Texture >= 0)
        if (const TEX_tdst_TextureRecord* texture = TEX_GetTexture(layer->w_Texture))
            if (TXO_tdst_Font* f = TXO_FindFont(texture->ul_Key))
                return f;
    // By now material is the chosen sub-material, so multi-materials sharing it share one table.
    for (int32_t i = 0; i < TXO_gl_FontCount; i++)
        if (TXO_gdst_Fonts.Get()[i].pst_Material.Get() == material)
            return &TXO_gdst_Fonts.Get()[i];
    TXO_tdst_Font* f = TXO_NewFont();
    f->pst_Material = material;
    return f;
}
