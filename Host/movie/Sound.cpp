// A movie's sound track decoded whole into 16-bit PCM for a DirectSound buffer.
#include "MovieInternal.h"

namespace
{
// Longer sound is cut: the whole track is held in memory.
constexpr int64_t kMaxSeconds = 600;
} // namespace

namespace host::movie
{
// Packets go from the demuxer through the decoder and the resampler, and the 16-bit samples are
// appended to out. Setup failures return false with error set. Once the loop runs, a read or
// decode error only ends it: what was decoded so far is kept and the result is still true.
bool DecodeSoundTrack(Source& src, int streamIndex, SoundTrack& out, std::string& error)
{
    Demuxer demuxer;
    if (!demuxer.Open(src, error))
        return false;
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= demuxer.format->nb_streams)
    {
        error = "no such sound track";
        return false;
    }
    const AVCodecParameters* par = demuxer.format->streams[streamIndex]->codecpar;
    const AVCodec* codec = g_av.avcodec_find_decoder(par->codec_id);
    AVCodecContext* decoder = codec ? g_av.avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = g_av.av_frame_alloc();
    AVPacket* packet = g_av.av_packet_alloc();
    SwrContext* resampler = nullptr;
    // The chain stops at the first failure, so no later call gets a null decoder. A rate and
    // channel count above zero are needed for the sizes worked out below.
    bool ok = decoder && frame && packet && g_av.avcodec_parameters_to_context(decoder, par) >= 0 &&
              g_av.avcodec_open2(decoder, codec, nullptr) >= 0 && decoder->sample_rate > 0 &&
              decoder->ch_layout.nb_channels > 0;
    if (!ok)
        error = "no decoder for the sound track";
    if (ok)
    {
        // Three or more channels are mixed down to two. The rate stays the track's own, so the
        // resampler changes only layout and sample type.
        out.channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
        out.rate = decoder->sample_rate;
        out.samples.clear();
        AVChannelLayout layout;
        g_av.av_channel_layout_default(&layout, out.channels);
        ok = g_av.swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, out.rate, &decoder->ch_layout,
                                 decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
             g_av.swr_init(resampler) >= 0;
        if (!ok)
            error = "no sound conversion for the track";
    }
    // Counted in single values, not sample frames: stereo at 44100 Hz gives 600 * 44100 * 2 =
    // 52920000. It is a multiple of the channel count, so the cut after the loop splits no frame.
    const size_t limit = static_cast<size_t>(kMaxSeconds * out.rate * out.channels);
    bool inputEnded = false;
    while (ok && out.samples.size() < limit)
    {
        const int received = g_av.avcodec_receive_frame(decoder, frame);
        if (received == 0)
        {
            const size_t at = out.samples.size();
            // An upper bound: the vector grows by it first and is cut back to what was really
            // made.
            const int room = g_av.swr_get_out_samples(resampler, frame->nb_samples);
            out.samples.resize(at + static_cast<size_t>(room) * static_cast<size_t>(out.channels));
            uint8_t* to = reinterpret_cast<uint8_t*>(out.samples.data() + at);
            const int made =
                g_av.swr_convert(resampler, &to, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out.samples.resize(at + static_cast<size_t>(made > 0 ? made : 0) * static_cast<size_t>(out.channels));
            g_av.av_frame_unref(frame);
            continue;
        }
        // EAGAIN asks for more input; once the end has been sent there is none to give.
        if (received != AVERROR(EAGAIN) || inputEnded)
            break;
        if (g_av.av_read_frame(demuxer.format, packet) < 0)
        {
            inputEnded = true;
            // A null packet makes the decoder hand out the frames it still holds.
            g_av.avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex)
            g_av.avcodec_send_packet(decoder, packet);
        g_av.av_packet_unref(packet);
    }
    if (out.samples.size() > limit)
        out.samples.resize(limit);
    g_av.swr_free(&resampler);
    g_av.av_packet_free(&packet);
    g_av.av_frame_free(&frame);
    g_av.avcodec_free_context(&decoder);
    return ok;
}
} // namespace host::movie
