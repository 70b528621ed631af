// Movies of our own making: lossless video and PCM sound in Matroska.
#include "MovieInternal.h"

#include <cstring>

namespace
{
// Owns everything WriteMovie allocates, so that each early return there frees it. It is created
// only after LoadLibraries, since the destructor calls through g_av.
struct Output
{
    AVFormatContext* format = nullptr;
    // The position here is also the stream index in the file, which Encode relies on.
    std::vector<AVCodecContext*> encoders; // video first, then one a track
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Output()
    {
        // By reference, because the call frees the context and nulls the pointer it is given.
        for (AVCodecContext*& encoder : encoders)
            g_av.avcodec_free_context(&encoder);
        g_av.av_frame_free(&frame);
        g_av.av_packet_free(&packet);
        g_av.sws_freeContext(scaler);
        if (format)
        {
            // The file must be closed first: pb is held by the format context, which is freed
            // next. It is null if the file was never opened.
            if (format->pb)
                g_av.avio_closep(&format->pb);
            g_av.avformat_free_context(format);
        }
    }
};

// Sends a frame (null: the end) and writes every packet it gives.
bool Encode(Output& out, size_t index, AVFrame* frame)
{
    AVCodecContext* encoder = out.encoders[index];
    if (g_av.avcodec_send_frame(encoder, frame) < 0)
        return false;
    // One frame may give no packet, or several. EAGAIN means the encoder wants the next frame, and
    // EOF that it is drained after the null frame; both are success here.
    for (;;)
    {
        const int got = g_av.avcodec_receive_packet(encoder, out.packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        AVStream* stream = out.format->streams[index];
        // The muxer may replace a stream's time base when it writes the header, and Matroska
        // counts in milliseconds. At 25 frames a second, frame 3 goes from 3 in units of 1/25 to
        // 120.
        g_av.av_packet_rescale_ts(out.packet, encoder->time_base, stream->time_base);
        out.packet->stream_index = static_cast<int>(index);
        if (g_av.av_interleaved_write_frame(out.format, out.packet) < 0)
            return false;
    }
}

// Takes the first packed RGB format with an unused fourth byte from the encoder's list, which ends
// with AV_PIX_FMT_NONE. A null list, or one without such a format, gives the planar one.
AVPixelFormat LosslessFormat(const AVCodec* codec)
{
    for (const AVPixelFormat* f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_BGR0 || *f == AV_PIX_FMT_0RGB32)
            return *f;
    return AV_PIX_FMT_YUV444P;
}
} // namespace

namespace host::movie
{
// Checks all input before it touches the disk, then sets up the encoders, writes the header, the
// whole video, the tracks one after another and the trailer. Returns false with a reason at the
// first failure; a file already begun is closed but not removed.
bool WriteMovie(const std::string& linuxPath, int width, int height, int fps,
                const std::vector<std::vector<uint8_t>>& frames, const std::vector<SoundTrack>& tracks,
                std::string* error)
{
    std::string ignored;
    // Lets the code below set a reason without asking each time whether the caller wants one.
    std::string& why = error ? *error : ignored;
    // Four bytes a pixel with no padding between rows: 640 x 480 needs 1228800. It is used only
    // after the sizes are known to be positive.
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || fps <= 0 || frames.empty())
    {
        why = "nothing to write";
        return false;
    }
    for (const std::vector<uint8_t>& pixels : frames)
        if (pixels.size() != frameBytes)
        {
            why = "a frame of the wrong size";
            return false;
        }
    if (!LoadLibraries())
    {
        why = BinkGetError();
        return false;
    }

    Output out;
    if (g_av.avformat_alloc_output_context2(&out.format, nullptr, "matroska", linuxPath.c_str()) < 0)
    {
        why = "no Matroska writer";
        return false;
    }
    // The same frames always give the same bytes.
    out.format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* videoCodec = g_av.avcodec_find_encoder(AV_CODEC_ID_FFV1);
    const AVCodec* soundCodec = g_av.avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!videoCodec || !soundCodec)
    {
        why = "no lossless video or PCM encoder";
        return false;
    }

    AVCodecContext* video = g_av.avcodec_alloc_context3(videoCodec);
    // Handed to out at once, so that any return from here on frees it. Video has to be the first
    // entry, as track t is looked up at t + 1.
    out.encoders.push_back(video);
    video->width = width;
    video->height = height;
    // One tick is one frame, so a frame's index serves as its time stamp.
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    video->pix_fmt = LosslessFormat(videoCodec);
    // Every frame is a key frame and can be decoded without the ones before it.
    video->gop_size = 1;
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Matroska keeps the codec's setup data in the file header and not in the packets. The flag
    // must be set before the encoder is opened, and the parameters copied to the stream after
    // that.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVStream* videoStream = g_av.avformat_new_stream(out.format, nullptr);
    if (!videoStream || g_av.avcodec_open2(video, videoCodec, nullptr) < 0 ||
        g_av.avcodec_parameters_from_context(videoStream->codecpar, video) < 0)
    {
        why = "cannot set up the video encoder";
        return false;
    }
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    for (const SoundTrack& track : tracks)
    {
        AVCodecContext* sound = g_av.avcodec_alloc_context3(soundCodec);
        // Pushed in track order, and each stream is created in the same pass, so encoder and
        // stream indexes stay equal.
        out.encoders.push_back(sound);
        sound->sample_fmt = AV_SAMPLE_FMT_S16;
        sound->flags |= AV_CODEC_FLAG_BITEXACT;
        sound->sample_rate = track.rate;
        g_av.av_channel_layout_default(&sound->ch_layout, track.channels);
        // One tick is one sample frame, matching the time stamps given to the blocks below.
        sound->time_base = AVRational{1, track.rate};
        AVStream* stream = g_av.avformat_new_stream(out.format, nullptr);
        if (!stream || g_av.avcodec_open2(sound, soundCodec, nullptr) < 0 ||
            g_av.avcodec_parameters_from_context(stream->codecpar, sound) < 0)
        {
            why = "cannot set up the sound encoder";
            return false;
        }
        stream->time_base = sound->time_base;
    }

    // The streams must all exist by now, because the header describes them.
    if (g_av.avio_open(&out.format->pb, linuxPath.c_str(), AVIO_FLAG_WRITE) < 0 ||
        g_av.avformat_write_header(out.format, nullptr) < 0)
    {
        why = "cannot write " + linuxPath;
        return false;
    }
    out.frame = g_av.av_frame_alloc();
    out.packet = g_av.av_packet_alloc();
    if (!out.frame || !out.packet)
    {
        why = "out of memory";
        return false;
    }

    // Video: our B, G, R, A bytes into the encoder's pixel format.
    out.scaler = g_av.sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, video->pix_fmt, SWS_POINT, nullptr,
                                nullptr, nullptr);
    if (!out.scaler)
    {
        why = "no pixel conversion";
        return false;
    }
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // Drops the last picture's buffer and resets the fields. The encoder may still hold a
        // reference to that buffer, so each picture gets a new one.
        g_av.av_frame_unref(out.frame);
        out.frame->format = video->pix_fmt;
        out.frame->width = width;
        out.frame->height = height;
        if (g_av.av_frame_get_buffer(out.frame, 0) < 0)
        {
            why = "out of memory";
            return false;
        }
        const uint8_t* planes[1] = {frames[i].data()};
        const int pitches[1] = {width * 4};
        // Source and target sizes are equal, so only the pixel layout changes. The target's row
        // length comes from linesize, as its rows may be padded.
        g_av.sws_scale(out.scaler, planes, pitches, 0, height, out.frame->data, out.frame->linesize);
        out.frame->pts = static_cast<int64_t>(i);
        if (!Encode(out, 0, out.frame))
        {
            why = "video encoding failed";
            return false;
        }
    }
    // The null frame drains the encoder; without it, packets it still holds would be missing from
    // the file.
    if (!Encode(out, 0, nullptr))
    {
        why = "video encoding failed";
        return false;
    }

    // Sound: blocks of 1024 sample frames.
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        const SoundTrack& track = tracks[t];
        AVCodecContext* sound = out.encoders[t + 1];
        // Sample frames, not single values: 6000 values in stereo are 3000 frames, written as
        // blocks of 1024, 1024 and 952. An empty track writes no blocks but is still drained.
        const size_t total = track.samples.size() / static_cast<size_t>(track.channels);
        for (size_t at = 0; at < total; at += 1024)
        {
            const size_t count = std::min<size_t>(1024, total - at);
            g_av.av_frame_unref(out.frame);
            out.frame->format = AV_SAMPLE_FMT_S16;
            out.frame->sample_rate = track.rate;
            out.frame->nb_samples = static_cast<int>(count);
            g_av.av_channel_layout_copy(&out.frame->ch_layout, &sound->ch_layout);
            if (g_av.av_frame_get_buffer(out.frame, 0) < 0)
            {
                why = "out of memory";
                return false;
            }
            std::memcpy(out.frame->data[0], track.samples.data() + at * static_cast<size_t>(track.channels),
                        count * static_cast<size_t>(track.channels) * sizeof(int16_t));
            // In sample frames from the start of the track: the third block starts at 2048,
            // whatever the channel count.
            out.frame->pts = static_cast<int64_t>(at);
            if (!Encode(out, t + 1, out.frame))
            {
                why = "sound encoding failed";
                return false;
            }
        }
        if (!Encode(out, t + 1, nullptr))
        {
            why = "sound encoding failed";
            return false;
        }
    }
    if (g_av.av_write_trailer(out.format) < 0)
    {
        why = "cannot finish " + linuxPath;
        return false;
    }
    return true;
}
} // namespace host::movie
