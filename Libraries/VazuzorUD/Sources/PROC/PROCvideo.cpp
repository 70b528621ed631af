// Video: an MPEG-1 or MPEG-2 video stream of the bigfile decoded picture by
// picture into the texture's pixels.
#include <cstring>
#include <stdint.h> // the decoder's header takes the C names

extern "C"
{
#include <mpeg2.h>
}

#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAkeytable.h"
#include "LOAread.h"
#include "PROC.h"
#include "TEXture/TEXprivate.h"

static uint32_t PROC_VideoRead(PROC_tdst_Video* v, uint8_t* buffer)
{
    if (v->l_Position < 0 || v->ul_ReadPos >= v->ul_EndPos)
        return 0;
    uint32_t n = v->ul_EndPos - v->ul_ReadPos;
    if (n > PROC_C_VideoChunk)
        n = PROC_C_VideoChunk;
    BIG_ReadDataAt(v->ul_ReadPos, buffer, n);
    v->ul_ReadPos += n;
    return n;
}

static void PROC_VideoRewind(PROC_tdst_Video* v)
{
    v->ul_ReadPos = static_cast<uint32_t>(v->l_Position) + 4;
}

void* PROC_CreateVideo(const uint8_t* params, uint32_t length, uint32_t textureKey, uint16_t, uint16_t)
{
    auto* v = static_cast<PROC_tdst_Video*>(TEX_p_AllocZero(sizeof(PROC_tdst_Video)));
    v->ul_StreamKey = 0xFFFFFFFFu;
    v->l_Position = -1;
    v->ul_State = PROC_C_VideoNone;
    v->pfnul_Read = PROC_VideoRead;
    v->pfnv_Rewind = PROC_VideoRewind;
    uint32_t words[2];
    if (params && length >= 8)
    {
        std::memcpy(words, params, 8);
        if (LOA_ToHostLong(words[0]) == textureKey)
        {
            v->ul_StreamKey = LOA_ToHostLong(words[1]);
            v->ul_State = PROC_C_VideoUnresolved;
        }
    }
    return v;
}

void PROC_FreeVideo(PROC_tdst_Entry* entry)
{
    auto* v = static_cast<PROC_tdst_Video*>(entry->p_Data.Get());
    if (!v)
        return;
    if (v->p_Decoder)
        mpeg2_close(static_cast<mpeg2dec_t*>(v->p_Decoder));
    nok::Free(v);
    entry->p_Data = nullptr;
}

// Finds the stream's file and starts the decoder on it.
static void PROC_VideoResolve(PROC_tdst_Video* v)
{
    v->ul_State = PROC_C_VideoNone;
    // The stream must be in the FAT: with compiled scripts on, a missing key
    // would stand for itself as a position.
    if (LOA_KeyTable_Find(v->ul_StreamKey, &BIG_gst.st_FatKeys) == LOA_KeyTable_NotFound)
    {
        v->ul_StreamKey = 0xFFFFFFFFu;
        return;
    }
    const uint32_t position = BIG_KeyToPos(v->ul_StreamKey);
    if (position == BIG_NoPosition || position > 0x7FFFFFFFu)
    {
        v->ul_StreamKey = 0xFFFFFFFFu;
        return;
    }
    v->l_Position = static_cast<int32_t>(position);
    v->ul_ReadPos = position + 4;
    v->ul_EndPos = v->ul_ReadPos + BIG_ReadFileLength(position);
    if (v->ul_EndPos < v->ul_ReadPos)
        v->ul_EndPos = 0xFFFFFFFFu;
    PROC_VideoStartDecoder(v);
}

void PROC_VideoStartDecoder(PROC_tdst_Video* v)
{
    if (!v->p_Decoder)
        v->p_Decoder = mpeg2_init();
    v->ul_State = v->p_Decoder ? PROC_C_VideoPlaying : PROC_C_VideoNone;
}

// Studio-range YUV to ARGB, one value.
static uint32_t PROC_Clamp255(int32_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
}

// The picture scaled to the texture (nearest sample) and turned into ARGB.
static void PROC_VideoConvert(const mpeg2_sequence_t* s, const mpeg2_fbuf_t* f, uint32_t* out, uint32_t tw, uint32_t th)
{
    const uint32_t pw = s->picture_width ? s->picture_width : s->width;
    const uint32_t ph = s->picture_height ? s->picture_height : s->height;
    const uint32_t w = s->width, h = s->height, cw = s->chroma_width, ch = s->chroma_height;
    for (uint32_t y = 0; y < th; y++)
    {
        const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * ph / th);
        const uint32_t cy = sy * ch / h;
        for (uint32_t x = 0; x < tw; x++)
        {
            const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * pw / tw);
            const uint32_t cx = sx * cw / w;
            const int32_t c = f->buf[0][sy * w + sx] - 16;
            const int32_t d = f->buf[1][cy * cw + cx] - 128;
            const int32_t e = f->buf[2][cy * cw + cx] - 128;
            const uint32_t r = PROC_Clamp255((298 * c + 409 * e + 128) >> 8);
            const uint32_t g = PROC_Clamp255((298 * c - 100 * d - 208 * e + 128) >> 8);
            const uint32_t b = PROC_Clamp255((298 * c + 516 * d + 128) >> 8);
            out[y * tw + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

int32_t PROC_VideoRender(PROC_tdst_Entry* entry)
{
    auto* v = static_cast<PROC_tdst_Video*>(entry->p_Data.Get());
    // While a world streams in, the bigfile's reads belong to the stream.
    if (!v || v->ul_State == PROC_C_VideoNone || BIG_IsStreaming())
        return 0;
    if (v->ul_State == PROC_C_VideoUnresolved)
    {
        PROC_VideoResolve(v);
        if (v->ul_State != PROC_C_VideoPlaying)
            return 0;
    }
    auto* dec = static_cast<mpeg2dec_t*>(v->p_Decoder);
    const mpeg2_info_t* info = mpeg2_info(dec);
    // At the end the stream starts over; a whole pass without a picture means
    // there is none to show, now or later.
    bool rewound = false;
    for (;;)
    {
        switch (mpeg2_parse(dec))
        {
        case STATE_BUFFER:
        {
            uint32_t n = v->pfnul_Read(v, v->auc_Chunk);
            if (n == 0 && !v->ul_EndFed)
            {
                // The decoder holds a picture back until the next one starts:
                // an end code gives out the last, also of a cut stream.
                static const uint8_t end[4] = {0, 0, 1, 0xB7};
                std::memcpy(v->auc_Chunk, end, 4);
                n = 4;
                v->ul_EndFed = 1;
            }
            else if (n == 0)
            {
                if (rewound)
                {
                    if (!v->uw_PictureWidth)
                        v->ul_State = PROC_C_VideoNone;
                    return 0;
                }
                rewound = true;
                v->ul_EndFed = 0;
                v->pfnv_Rewind(v);
                mpeg2_reset(dec, 1);
                v->ul_Pictures = 0;
                continue;
            }
            mpeg2_buffer(dec, v->auc_Chunk, v->auc_Chunk + n);
            break;
        }
        case STATE_PICTURE:
            v->ul_Pictures++;
            break;
        case STATE_SEQUENCE:
        case STATE_SEQUENCE_MODIFIED:
            // The decoder may have dropped its picture buffers.
            v->ul_Pictures = 0;
            // Larger pictures than a texture takes are refused before the
            // decoder makes room for them.
            if (!info->sequence || info->sequence->width > PROC_C_VideoMaxSide ||
                info->sequence->height > PROC_C_VideoMaxSide)
            {
                v->ul_State = PROC_C_VideoNone;
                return 0;
            }
            break;
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END:
            // At an end the decoder names a picture buffer whether or not a
            // picture was decoded into it since its buffers were (re)made.
            if (v->ul_Pictures && info->display_fbuf && info->display_fbuf->buf[0] && info->display_fbuf->buf[1] &&
                info->display_fbuf->buf[2] && info->sequence && info->sequence->width && info->sequence->height)
            {
                const mpeg2_sequence_t* s = info->sequence;
                v->uw_PictureWidth = static_cast<uint16_t>(s->picture_width);
                v->uw_PictureHeight = static_cast<uint16_t>(s->picture_height);
                PROC_VideoConvert(s, info->display_fbuf, entry->pul_Pixels.Get(), entry->uw_Width, entry->uw_Height);
                return 1;
            }
            break;
        default:
            break;
        }
    }
}
