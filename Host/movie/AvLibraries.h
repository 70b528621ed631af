// FFmpeg's libraries, opened when the first movie is opened or written
// rather than at process start: with their own dependencies they are about a
// hundred shared libraries, and most runs show the game long before a movie.
// Private to the movie library.
#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the movie library calls, with the library it is in.
#define HOST_MOVIE_AV_FUNCTIONS(X) \
    X(Codec, av_packet_alloc) \
    X(Codec, av_packet_free) \
    X(Codec, av_packet_rescale_ts) \
    X(Codec, av_packet_unref) \
    X(Codec, avcodec_alloc_context3) \
    X(Codec, avcodec_find_decoder) \
    X(Codec, avcodec_find_encoder) \
    X(Codec, avcodec_flush_buffers) \
    X(Codec, avcodec_free_context) \
    X(Codec, avcodec_open2) \
    X(Codec, avcodec_parameters_from_context) \
    X(Codec, avcodec_parameters_to_context) \
    X(Codec, avcodec_receive_frame) \
    X(Codec, avcodec_receive_packet) \
    X(Codec, avcodec_send_frame) \
    X(Codec, avcodec_send_packet) \
    X(Format, av_interleaved_write_frame) \
    X(Format, av_read_frame) \
    X(Format, av_seek_frame) \
    X(Format, av_write_trailer) \
    X(Format, avformat_alloc_context) \
    X(Format, avformat_alloc_output_context2) \
    X(Format, avformat_close_input) \
    X(Format, avformat_find_stream_info) \
    X(Format, avformat_free_context) \
    X(Format, avformat_new_stream) \
    X(Format, avformat_open_input) \
    X(Format, avformat_seek_file) \
    X(Format, avformat_write_header) \
    X(Format, avio_alloc_context) \
    X(Format, avio_closep) \
    X(Format, avio_context_free) \
    X(Format, avio_open) \
    X(Util, av_channel_layout_copy) \
    X(Util, av_channel_layout_default) \
    X(Util, av_frame_alloc) \
    X(Util, av_frame_free) \
    X(Util, av_frame_get_buffer) \
    X(Util, av_frame_unref) \
    X(Util, av_free) \
    X(Util, av_freep) \
    X(Util, av_log_set_level) \
    X(Util, av_malloc) \
    X(Util, av_strerror) \
    X(Resample, swr_alloc_set_opts2) \
    X(Resample, swr_convert) \
    X(Resample, swr_free) \
    X(Resample, swr_get_out_samples) \
    X(Resample, swr_init) \
    X(Scale, sws_freeContext) \
    X(Scale, sws_getCachedContext) \
    X(Scale, sws_getContext) \
    X(Scale, sws_scale)

namespace host::movie
{
enum class AvLibrary
{
    Util,
    Codec,
    Format,
    Scale,
    Resample,
    Count
};

struct AvFunctions
{
#define HOST_MOVIE_AV_POINTER(library, name) decltype(&::name) name = nullptr;
    HOST_MOVIE_AV_FUNCTIONS(HOST_MOVIE_AV_POINTER)
#undef HOST_MOVIE_AV_POINTER
};

// Filled by the first successful LoadLibraries; its calls are valid only after it.
extern AvFunctions g_av;

// The file names (sonames) of the libraries, in AvLibrary order, as the build found them.
extern const char* const g_avSonames[static_cast<int>(AvLibrary::Count)];

// Opens the libraries named and takes every function from them: false, with
// the library or function that failed in error, when one is missing. What it
// fills is written only when every function was found.
bool OpenAvLibraries(const char* const (&sonames)[static_cast<int>(AvLibrary::Count)], AvFunctions& out,
                     std::string& error);

// LoadLibraries over the libraries named: the first call of either decides
// for the whole process (tests name a missing library in a process of their own).
bool LoadAvLibraries(const char* const (&sonames)[static_cast<int>(AvLibrary::Count)]);
} // namespace host::movie

using host::movie::g_av;
