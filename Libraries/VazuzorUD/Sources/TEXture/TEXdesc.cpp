// Texture descriptors.
#include "TEXdesc.h"

#include <cstring>

#include "LOAread.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TEXprivate.h"

// Keeps one descriptor per texture key in a linked list, and a table of reference-counted work
// records that descriptors can point to. TEX_GetDescriptor finds or builds a descriptor and
// resolves its base key to a texture index. TEX_ReadDescriptorImage handles the same bytes when
// they are loaded as an image, passing on just the base key. TEX_pst_DescriptorOfTexture goes the
// other way, from a texture record back to its descriptor.
Ptr32<TEX_tdst_DescriptorNode> TEX_gpst_Descriptors;

static TEX_tdst_WorkRecord** TEX_gdpst_Work;
static int32_t TEX_gl_WorkCount;
static int32_t TEX_gl_WorkCapacity;

// The new record starts with one reference, which belongs to the caller. With owned nonzero, the
// last release frees the buffer too; with zero, the buffer is left alone.
TEX_tdst_WorkRecord* TEX_NewWorkRecord(uint8_t* buffer, int32_t owned)
{
    if (TEX_gl_WorkCount == TEX_gl_WorkCapacity)
    {
        int32_t cap = TEX_gl_WorkCapacity + 16;
        auto** grown = static_cast<TEX_tdst_WorkRecord**>(TEX_p_AllocZero(cap * sizeof(void*)));
        if (TEX_gdpst_Work)
            std::memcpy(grown, TEX_gdpst_Work, TEX_gl_WorkCount * sizeof(void*));
        nok::Free(TEX_gdpst_Work);
        TEX_gdpst_Work = grown;
        TEX_gl_WorkCapacity = cap;
    }
    auto* r = static_cast<TEX_tdst_WorkRecord*>(TEX_p_AllocZero(sizeof(TEX_tdst_WorkRecord)));
    r->puc_Buffer = buffer;
    r->uc_RefCount = 1;
    r->uc_Flags = owned ? 0 : 1;
    TEX_gdpst_Work[TEX_gl_WorkCount++] = r;
    return r;
}

int32_t TEX_WorkRecordCount()
{
    return TEX_gl_WorkCount;
}

void TEX_ReleaseWorkRecord(TEX_tdst_WorkRecord* r)
{
    if (!r || --r->uc_RefCount > 0)
        return;
    if (!(r->uc_Flags & 1))
        nok::Free(r->puc_Buffer.Get());
    for (int32_t i = 0; i < TEX_gl_WorkCount; i++)
    {
        if (TEX_gdpst_Work[i] == r)
        {
            // The last entry fills the hole, so table order isn't kept: removing slot 1 of 5 moves
            // slot 4 there and leaves 4.
            TEX_gdpst_Work[i] = TEX_gdpst_Work[--TEX_gl_WorkCount];
            break;
        }
    }
    nok::Free(r);
}

// A base key not yet registered is added to the texture list first. Each call with a real key
// takes a reference on the base texture.
static void TEX_ResolveBase(TEX_tdst_Descriptor* d)
{
    if (d->ul_BaseKey == 0xFFFFFFFFu)
    {
        d->w_BaseIndex = -1;
        return;
    }
    TEX_tdst_TextureRecord* t = TEX_FindByKey(d->ul_BaseKey);
    int32_t index = t ? t->w_Index : TEX_AddTexture(d->ul_BaseKey, 0, 0);
    d->w_BaseIndex = static_cast<int16_t>(index);
    TEX_AddTextureRef(index);
}

static uint32_t TEX_DescWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return LOA_gb_BigEndian ? LOA_SwapLong(v) : v;
}

TEX_tdst_Descriptor* TEX_GetDescriptor(uint32_t key, const uint8_t* data, int32_t withData)
{
    for (TEX_tdst_DescriptorNode* n = TEX_gpst_Descriptors; n; n = n->pst_Next)
    {
        if (n->ul_Key != key)
            continue;
        TEX_tdst_Descriptor* d = &n->st_Desc;
        // For a known key the data argument is ignored; the base index is looked up afresh and the
        // old work record is let go.
        TEX_ResolveBase(d);
        TEX_ReleaseWorkRecord(d->pst_Work);
        d->pst_Work = nullptr;
        return d;
    }
    auto* n = static_cast<TEX_tdst_DescriptorNode*>(TEX_p_AllocZero(sizeof(TEX_tdst_DescriptorNode)));
    n->ul_Key = key;
    n->pst_Next = TEX_gpst_Descriptors;
    TEX_gpst_Descriptors = n;
    TEX_tdst_Descriptor* d = &n->st_Desc;
    if (!withData || !data)
    {
        d->ul_Magic1 = TEX_C_DescMagic1;
        d->ul_Magic2 = TEX_C_DescMagic2;
        d->ul_BaseKey = 0xFFFFFFFFu;
        d->w_BaseIndex = -1;
        d->f_Size = 1.0f;
        d->ul_Reserved24 = 0x80000000u;
        d->f_ViewDistance = 1.0f;
        d->f_CellShapeLimit = 1.2f;
        d->l_Reserved44 = -1;
        d->f_Reserved52 = 1.0f;
        return d;
    }
    // Every word goes through the byte-swap switch, the two 16-bit ones apart.
    uint32_t words[16];
    for (int i = 0; i < 16; i++)
        words[i] = TEX_DescWord(data + 4 * i);
    // Swapping bytes 12 to 15 as one word would exchange the two fields: 12 34 56 78 must give
    // flags 0x1234 and index 0x5678.
    uint16_t halves[2];
    std::memcpy(halves, data + 12, 4);
    if (LOA_gb_BigEndian)
        halves[0] = LOA_SwapShort(halves[0]), halves[1] = LOA_SwapShort(halves[1]);
    std::memcpy(d, words, sizeof(words));
    d->uw_Flags = halves[0];
    d->w_BaseIndex = static_cast<int16_t>(halves[1]);
    // The block copy also filled this pointer from file bytes, which mean nothing as an address
    // here.
    d->pst_Work = nullptr;
    TEX_ResolveBase(d);
    return d;
}

int32_t TEX_ReadDescriptorImage(TEX_tdst_Image* image, const uint8_t* data, uint32_t length)
{
    // The base texture is loaded in place of this one: the image has no pixels.
    image->uw_Request |= TEX_C_ReqNoData;
    if (length < TEX_C_DescSize || TEX_DescWord(data) != TEX_C_DescMagic1 || TEX_DescWord(data + 4) != TEX_C_DescMagic2)
        return 0;
    image->puc_Source = nullptr;
    image->l_ImageKey = static_cast<int32_t>(TEX_DescWord(data + 8));
    return 1;
}

const TEX_tdst_Descriptor* TEX_pst_DescriptorOfTexture(int32_t index)
{
    const TEX_tdst_TextureRecord* t = index >= 0 ? TEX_GetTexture(index) : nullptr;
    if (!t || !(t->uw_Flags & TEX_C_Procedural))
        return nullptr;
    // For a procedural record these four bytes are an address and not a size, hence the flag test
    // before and the magic test after.
    uint32_t address;
    std::memcpy(&address, &t->w_Width, 4);
    const auto* desc = host::FromAddr32<TEX_tdst_Descriptor>(address);
    if (!desc || desc->ul_Magic1 != TEX_C_DescMagic1 || desc->ul_Magic2 != TEX_C_DescMagic2)
        return nullptr;
    return desc;
}
