// Opening, decoding frame by frame, copying and timing of movies.
#include "MovieInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Each thread has its own text, so BinkGetError has to be called on the thread whose call failed.
thread_local std::string t_error;

// The sound output and track choice for the next movies.
LPDIRECTSOUND8 g_sound = nullptr;
int g_chosenTrack = 0;

constexpr int kIoBufferSize = 64 * 1024;

// FFmpeg's read callback; opaque is the Demuxer that Open registered. The reading position belongs
// to the demuxer and not to the Source, so more than one demuxer can read the same source.
int ReadSource(void* opaque, uint8_t* buffer, int size)
{
    auto* demuxer = static_cast<host::movie::Demuxer*>(opaque);
    host::movie::Source& src = *demuxer->source;
    if (!src.image.empty() || src.file == INVALID_HANDLE_VALUE)
    {
        // The min keeps the unsigned subtraction from wrapping if the position is past the end.
        // With a size of 100, a position of 90 and 64 bytes asked for, left and count are both 10;
        // the next call returns AVERROR_EOF.
        const uint64_t left = src.size - std::min(src.size, demuxer->filePosition);
        const int count = static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(size)));
        if (count == 0)
            return AVERROR_EOF;
        std::memcpy(buffer, src.image.data() + demuxer->filePosition, static_cast<size_t>(count));
        demuxer->filePosition += static_cast<uint64_t>(count);
        return count;
    }
    // The handle has a single file pointer for all its users, so this demuxer's own position is
    // set again before each read.
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(demuxer->filePosition);
    DWORD got = 0;
    if (!SetFilePointerEx(src.file, to, nullptr, FILE_BEGIN) ||
        !ReadFile(src.file, buffer, static_cast<DWORD>(size), &got, nullptr))
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    demuxer->filePosition += got;
    return static_cast<int>(got);
}

// FFmpeg's seek callback. It only moves filePosition; the next ReadSource acts on it.
int64_t SeekSource(void* opaque, int64_t offset, int whence)
{
    auto* demuxer = static_cast<host::movie::Demuxer*>(opaque);
    const int64_t size = static_cast<int64_t>(demuxer->source->size);
    // AVSEEK_SIZE is a question about the length and must not move the position.
    if ((whence & AVSEEK_SIZE) != 0)
        return size;
    int64_t to;
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = static_cast<int64_t>(demuxer->filePosition) + offset;
        break;
    case SEEK_END:
        to = size + offset;
        break;
    default:
        return -1;
    }
    // The end itself is allowed, and a read there reports the end of the file. With a size of
    // 1000, SEEK_END and -200 give 800, while SEEK_END and 1 are refused.
    if (to < 0 || to > size)
        return -1;
    demuxer->filePosition = static_cast<uint64_t>(to);
    return to;
}

std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    g_av.av_strerror(code, text, sizeof text);
    return text;
}

// Reads the file named with the system's own path rules (case, '\').
bool OpenSource(const char* name, bool preload, host::movie::Source& src, std::string& error)
{
    src.file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (src.file == INVALID_HANDLE_VALUE)
    {
        error = std::string("cannot open ") + name;
        return false;
    }
    // From here on a failure leaves the handle in src, and BinkMovie's destructor closes it.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(src.file, &size) || size.QuadPart <= 0)
    {
        error = std::string("empty or unreadable movie ") + name;
        return false;
    }
    src.size = static_cast<uint64_t>(size.QuadPart);
    if (!preload)
        return true;
    src.image.resize(src.size);
    DWORD got = 0;
    // ReadFile takes a 32-bit length, so a file of 4 GiB or more comes back short of src.size and
    // is refused here.
    if (!ReadFile(src.file, src.image.data(), static_cast<DWORD>(src.size), &got, nullptr) || got != src.size)
    {
        error = std::string("cannot read ") + name;
        return false;
    }
    // With the handle reset, ReadSource reads from the image and the destructor has nothing left
    // to close.
    CloseHandle(src.file);
    src.file = INVALID_HANDLE_VALUE;
    return true;
}

// The decoder gives its next frame into movie->pixels. False at the end of
// the movie or on a broken stream.
bool DecodeNext(BinkMovie& m)
{
    // Asks the decoder for a frame first and feeds it one packet only when it answers EAGAIN,
    // since a frame may need several packets and one packet may complete none.
    for (;;)
    {
        const int received = g_av.avcodec_receive_frame(m.video, m.frame);
        if (received == 0)
        {
            const int w = m.video->width;
            const int h = m.video->height;
            // The scaler is reused while the frame's size and format stay the same and rebuilt
            // when they change.
            m.scaler = g_av.sws_getCachedContext(m.scaler, m.frame->width, m.frame->height,
                                            static_cast<AVPixelFormat>(m.frame->format), w, h, AV_PIX_FMT_BGRA,
                                            SWS_POINT, nullptr, nullptr, nullptr);
            if (!m.scaler)
            {
                t_error = "no pixel conversion for this movie";
                g_av.av_frame_unref(m.frame);
                return false;
            }
            // Rows are packed without padding: a frame 640 pixels wide has a pitch of 2560 bytes.
            m.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            uint8_t* planes[1] = {m.pixels.data()};
            const int pitches[1] = {w * 4};
            g_av.sws_scale(m.scaler, m.frame->data, m.frame->linesize, 0, m.frame->height, planes, pitches);
            g_av.av_frame_unref(m.frame);
            // Frames are numbered by counting decoder output since the last Rewind, not from
            // timestamps, so no frame may be taken from the decoder anywhere else.
            m.decoded = m.nextFromDecoder++;
            return true;
        }
        if (received != AVERROR(EAGAIN))
            return false; // the end, or a broken stream
        if (m.flushed)
            return false;
        const int read = g_av.av_read_frame(m.demuxer.format, m.packet);
        if (read < 0)
        {
            // No more input: let the decoder give what it holds.
            m.flushed = true;
            // A null packet puts the decoder into draining: the following receives return the
            // frames it still holds, then the end.
            g_av.avcodec_send_packet(m.video, nullptr);
            continue;
        }
        // Sound packets are dropped here; StartSound has the chosen track decoded separately.
        if (m.packet->stream_index == m.videoStream)
        {
            const int sent = g_av.avcodec_send_packet(m.video, m.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
            {
                g_av.av_packet_unref(m.packet);
                t_error = "broken video: " + AvText(sent);
                return false;
            }
        }
        g_av.av_packet_unref(m.packet);
    }
}

// Returns the demuxer to the start, first by time and, if that fails, by byte offset. The flush
// then drops the old reference frames and ends draining, without which the decoder would take no
// new packets. The picture in pixels and its number in decoded stay valid.
bool Rewind(BinkMovie& m)
{
    if (g_av.avformat_seek_file(m.demuxer.format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        g_av.av_seek_frame(m.demuxer.format, m.videoStream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    g_av.avcodec_flush_buffers(m.video);
    m.flushed = false;
    m.nextFromDecoder = 1;
    return true;
}

// Counts the movie's frames when the container does not say.
U32 CountFrames(BinkMovie& m)
{
    const AVStream* stream = m.demuxer.format->streams[m.videoStream];
    if (stream->nb_frames > 0)
        return static_cast<U32>(stream->nb_frames);
    // Counts video packets as frames without decoding them. This runs the demuxer to its end, so
    // the Rewind below is needed before the first DecodeNext.
    U32 count = 0;
    while (g_av.av_read_frame(m.demuxer.format, m.packet) >= 0)
    {
        if (m.packet->stream_index == m.videoStream)
            ++count;
        g_av.av_packet_unref(m.packet);
    }
    Rewind(m);
    return count;
}

LONG VolumeToHundredths(S32 volume)
{
    if (volume <= 0)
        return DSBVOLUME_MIN;
    // 32768 gives 0 dB and 16384 about -6.02 dB, so -602. Louder values are clamped to 0, because
    // DirectSound can only attenuate.
    const double db = 20.0 * std::log10(static_cast<double>(volume) / 32768.0);
    return static_cast<LONG>(std::clamp(db * 100.0, static_cast<double>(DSBVOLUME_MIN), 0.0));
}

// The chosen track into a DirectSound buffer, playing from the first frame.
void StartSound(BinkMovie& m)
{
    // Set before anything can fail, so a movie whose sound does not work plays on silently instead
    // of trying again at each frame.
    m.soundStarted = true;
    if (!m.sound || m.track < 0 || m.track >= static_cast<int>(m.soundStreams.size()))
        return;
    host::movie::SoundTrack pcm;
    std::string error;
    if (!host::movie::DecodeSoundTrack(m.source, m.soundStreams[static_cast<size_t>(m.track)], pcm, error) ||
        pcm.samples.empty())
    {
        if (!error.empty())
            t_error = error;
        return;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(pcm.channels);
    format.nSamplesPerSec = static_cast<DWORD>(pcm.rate);
    format.wBitsPerSample = 16;
    // For stereo at 22050 Hz a block is 4 bytes and a second 88200 bytes.
    format.nBlockAlign = static_cast<WORD>(2 * pcm.channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    // The buffer holds the whole track, so it needs no refilling, and Play without the looping
    // flag stops at its end.
    desc.dwBufferBytes = static_cast<DWORD>(pcm.samples.size() * sizeof(int16_t));
    desc.lpwfxFormat = &format;
    if (FAILED(m.sound->CreateSoundBuffer(&desc, &m.buffer, nullptr)))
    {
        m.buffer = nullptr;
        t_error = "no sound buffer for the movie";
        return;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // Locking the full length from offset 0 does not wrap, so part1 covers the whole buffer and
    // part2 stays unused.
    if (SUCCEEDED(m.buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, 0)))
    {
        std::memcpy(part1, pcm.samples.data(), bytes1);
        m.buffer->Unlock(part1, bytes1, part2, bytes2);
    }
    // Applies a volume that BinkSetVolume stored before the buffer existed.
    m.buffer->SetVolume(m.volume);
    m.buffer->Play(0, 0, 0);
}
} // namespace

namespace host::movie
{
void SetError(const std::string& text)
{
    t_error = text;
}

Demuxer::~Demuxer()
{
    // The format context goes first because it still refers to io. With custom I/O, closing it
    // leaves io to us, and the buffer is freed through io->buffer since FFmpeg may have replaced
    // the one allocated in Open.
    if (format)
        g_av.avformat_close_input(&format);
    if (io)
    {
        g_av.av_freep(&io->buffer);
        g_av.avio_context_free(&io);
    }
}

bool Demuxer::Open(Source& src, std::string& error)
{
    // FFmpeg keeps this and reaches the source through it, so the demuxer must not move after Open
    // and the source must outlive it. BinkMovie declares source before demuxer for that order of
    // destruction.
    source = &src;
    filePosition = 0;
    auto* buffer = static_cast<uint8_t*>(g_av.av_malloc(kIoBufferSize));
    io = g_av.avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadSource, nullptr, SeekSource);
    format = g_av.avformat_alloc_context();
    if (!io || !format)
    {
        // Without an io the buffer still has no other owner; otherwise the destructor frees it.
        if (!io)
            g_av.av_free(buffer);
        error = "out of memory";
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int result = g_av.avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (result < 0)
    {
        // avformat_open_input frees the context on failure.
        error = "not a movie: " + AvText(result);
        return false;
    }
    result = g_av.avformat_find_stream_info(format, nullptr);
    if (result < 0)
    {
        error = "no streams: " + AvText(result);
        return false;
    }
    return true;
}

IDirectSoundBuffer* SoundBufferOf(HBINK bink)
{
    return bink && bink->movie ? bink->movie->buffer : nullptr;
}
} // namespace host::movie

BinkMovie::~BinkMovie()
{
    // The buffer is released here but the sound device is not: BinkClose releases that afterwards.
    // The FFmpeg calls below accept null, so a movie that BinkOpen gave up halfway can be
    // destroyed too.
    if (buffer)
    {
        buffer->Stop();
        buffer->Release();
    }
    g_av.sws_freeContext(scaler);
    g_av.av_frame_free(&frame);
    g_av.av_packet_free(&packet);
    g_av.avcodec_free_context(&video);
    // The demuxer (closed after this) reads nothing more.
    if (source.file != INVALID_HANDLE_VALUE)
        CloseHandle(source.file);
}

HBINK BinkOpen(const char* name, U32 flags)
{
    if (!name)
    {
        t_error = "no movie name";
        return nullptr;
    }
    if (!host::movie::LoadLibraries())
        return nullptr;
    // Owned by the unique_ptr until the end, so an early return frees whatever was opened so far.
    auto movie = std::make_unique<BinkMovie>();
    BinkMovie& m = *movie;
    std::string error;
    if (!OpenSource(name, (flags & BINKPRELOADALL) != 0, m.source, error) || !m.demuxer.Open(m.source, error))
    {
        t_error = error;
        return nullptr;
    }
    AVFormatContext* format = m.demuxer.format;
    // The first video stream is the picture, and each audio stream becomes a track numbered by its
    // order. Streams of video, audio, audio give soundStreams {1, 2}, so track 1 is stream 2.
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && m.videoStream < 0)
            m.videoStream = static_cast<int>(i);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            m.soundStreams.push_back(static_cast<int>(i));
    }
    if (m.videoStream < 0)
    {
        t_error = std::string("no video in ") + name;
        return nullptr;
    }
    const AVStream* stream = format->streams[m.videoStream];
    const AVCodec* codec = g_av.avcodec_find_decoder(stream->codecpar->codec_id);
    m.video = codec ? g_av.avcodec_alloc_context3(codec) : nullptr;
    // The size limit keeps one decoded picture to at most 8192 x 8192 x 4 bytes, which is 256 MiB.
    if (!m.video || g_av.avcodec_parameters_to_context(m.video, stream->codecpar) < 0 ||
        g_av.avcodec_open2(m.video, codec, nullptr) < 0 || m.video->width <= 0 || m.video->height <= 0 ||
        m.video->width > 8192 || m.video->height > 8192)
    {
        t_error = std::string("no decoder for ") + name;
        return nullptr;
    }
    m.frame = g_av.av_frame_alloc();
    m.packet = g_av.av_packet_alloc();
    if (!m.frame || !m.packet)
    {
        t_error = "out of memory";
        return nullptr;
    }

    auto* bink = new BINK{};
    bink->Width = static_cast<U32>(m.video->width);
    bink->Height = static_cast<U32>(m.video->height);
    // The average rate is preferred, then FFmpeg's guess, then 30 per second. Both parts end up
    // positive, which BinkWait needs for its division.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{30, 1};
    bink->FrameRate = static_cast<U32>(rate.num);
    bink->FrameRateDiv = static_cast<U32>(rate.den);
    bink->Frames = CountFrames(m);
    bink->FrameNum = 1;
    bink->NumTracks = static_cast<U32>(m.soundStreams.size());
    // The movie takes its own reference, so a later BinkSetSoundSystem cannot free the device
    // under it.
    m.sound = g_sound;
    if (m.sound)
        m.sound->AddRef();
    // The index is not checked here; StartSound plays nothing for -1 or a track the movie lacks.
    m.track = (flags & BINKSNDTRACK) != 0 ? g_chosenTrack : 0;
    if (bink->Frames == 0)
    {
        t_error = std::string("no frames in ") + name;
        if (m.sound)
            m.sound->Release();
        delete bink;
        return nullptr;
    }
    bink->movie = movie.release();
    return bink;
}

void BinkClose(HBINK bink)
{
    if (!bink)
        return;
    if (bink->movie && bink->movie->sound)
    {
        // Copied out because the movie is deleted first: its destructor releases the sound buffer
        // before the device goes.
        LPDIRECTSOUND8 sound = bink->movie->sound;
        delete bink->movie;
        sound->Release();
    }
    else
    {
        delete bink->movie;
    }
    delete bink;
}

S32 BinkWait(HBINK bink)
{
    if (!bink || !bink->movie || !bink->movie->started)
        return 0;
    const BinkMovie& m = *bink->movie;
    // shown counts BinkNextFrame calls rather than frame numbers, so looping or BinkGoto does not
    // disturb the clock. At 25/1, after 50 steps, the next frame is due 2 seconds after the start.
    const double due = static_cast<double>(m.shown) * bink->FrameRateDiv / bink->FrameRate;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.start).count();
    return now < due ? 1 : 0;
}

S32 BinkDoFrame(HBINK bink)
{
    if (!bink || !bink->movie)
        return 1;
    BinkMovie& m = *bink->movie;
    if (!m.started)
    {
        m.started = true;
        m.start = std::chrono::steady_clock::now();
    }
    if (!m.soundStarted)
        StartSound(m);
    const U32 target = std::clamp<U32>(bink->FrameNum, 1, bink->Frames);
    // Asking again for the frame already in pixels decodes nothing.
    if (m.decoded == target)
        return 0;
    // The decoder only goes forward, so an earlier frame means starting over: with nextFromDecoder
    // at 11 and target 5, it rewinds and decodes frames 1 to 5. A jump ahead decodes every frame
    // between.
    if (target < m.nextFromDecoder && !Rewind(m))
        return 1;
    while (m.nextFromDecoder <= target)
    {
        if (!DecodeNext(m))
        {
            if (t_error.empty())
                t_error = "the movie ended early";
            return 1;
        }
    }
    return 0;
}

S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 destpitch, U32 destheight, U32 destx, U32 desty, U32 flags)
{
    if (!bink || !bink->movie || !dest || bink->movie->decoded == 0 || destpitch <= 0)
        return 1;
    // All three surface types take the same bytes, as pixels already holds B, G, R, A; the other
    // flag bits are ignored.
    const U32 surface = flags & BINKSURFACEMASK;
    if (surface != BINKSURFACE32 && surface != BINKSURFACE32A && surface != BINKSURFACE32R)
    {
        t_error = "unsupported surface type";
        return 1;
    }
    const BinkMovie& m = *bink->movie;
    const U32 pitch = static_cast<U32>(destpitch);
    // Widened to 64 bits so a large destx cannot wrap round; passing this test also keeps the
    // subtractions below above zero.
    if (static_cast<uint64_t>(destx) * 4 >= pitch || desty >= destheight)
        return 1;
    // Clips the picture to the destination: with a pitch of 2560 and destx 600, (2560 - 2400) / 4
    // leaves 40 columns.
    const U32 columns = std::min<U32>(bink->Width, (pitch - destx * 4) / 4);
    const U32 rows = std::min<U32>(bink->Height, destheight - desty);
    for (U32 y = 0; y < rows; ++y)
    {
        auto* to = static_cast<uint8_t*>(dest) + static_cast<size_t>(desty + y) * pitch + destx * 4;
        std::memcpy(to, m.pixels.data() + static_cast<size_t>(y) * bink->Width * 4, static_cast<size_t>(columns) * 4);
    }
    return 0;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink)
        return;
    // The number wraps to 1 while shown keeps rising, so a looping movie keeps its pace.
    bink->FrameNum = bink->FrameNum >= bink->Frames ? 1 : bink->FrameNum + 1;
    if (bink->movie)
        ++bink->movie->shown;
}

void BinkGoto(HBINK bink, U32 frame, S32)
{
    if (!bink || bink->Frames == 0)
        return;
    bink->FrameNum = std::clamp<U32>(frame, 1, bink->Frames);
}

S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param)
{
    // A refusal by open leaves the previous output in place.
    if (open && open(param) == 0)
        return 0;
    // Held here until replaced, so a movie never opens on a released device.
    LPDIRECTSOUND8 sound = open ? reinterpret_cast<LPDIRECTSOUND8>(param) : nullptr;
    // The new reference is taken before the old one is dropped, so setting the same device again
    // never lets its count reach zero in between.
    if (sound)
        sound->AddRef();
    if (g_sound)
        g_sound->Release();
    g_sound = sound;
    return 1;
}

S32 WINAPI BinkOpenDirectSound(uintptr_t param)
{
    return param != 0 ? 1 : 0;
}

void BinkSetSoundTrack(U32 total_tracks, U32* tracks)
{
    // Only the first index is used, as a movie plays a single track; an empty list means no sound.
    g_chosenTrack = total_tracks > 0 && tracks ? static_cast<int>(tracks[0]) : -1;
}

void BinkSetVolume(HBINK bink, U32, S32 volume)
{
    if (!bink || !bink->movie)
        return;
    bink->movie->volume = VolumeToHundredths(volume);
    if (bink->movie->buffer)
        bink->movie->buffer->SetVolume(bink->movie->volume);
}

const char* BinkGetError()
{
    // The pointer is good only until this thread's error text changes, so callers that keep it
    // should copy it.
    return t_error.c_str();
}
