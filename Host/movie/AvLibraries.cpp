// Opening FFmpeg's libraries by their sonames at the first movie.
#include "AvLibraries.h"
#include "MovieInternal.h"

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace
{
// Held while the libraries load and while the note is sent, so the note function must not call
// SetLibraryNote or LoadAvLibraries itself: the mutex is not recursive.
std::mutex g_avLoadLock;
bool g_avTried = false;
bool g_avLoaded = false;
std::string g_avLoadError;
host::movie::LibraryNote g_avNote = nullptr;

void TellAvNote(const std::string& line)
{
    if (g_avNote)
        g_avNote(line.c_str());
}
} // namespace

namespace host::movie
{
AvFunctions g_av;

const char* const g_avSonames[static_cast<int>(AvLibrary::Count)] = {
    HOST_MOVIE_AVUTIL_SONAME, HOST_MOVIE_AVCODEC_SONAME, HOST_MOVIE_AVFORMAT_SONAME, HOST_MOVIE_SWSCALE_SONAME,
    HOST_MOVIE_SWRESAMPLE_SONAME};

bool OpenAvLibraries(const char* const (&sonames)[static_cast<int>(AvLibrary::Count)], AvFunctions& out,
                     std::string& error)
{
    void* handles[static_cast<int>(AvLibrary::Count)] = {};
    for (int i = 0; i < static_cast<int>(AvLibrary::Count); ++i)
    {
        // Kept open for the rest of the process: decoders hold their code.
        handles[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
        {
            // dlerror clears its message once read, so it is called a single time and the pointer
            // kept.
            const char* why = dlerror();
            error = std::string("cannot load ") + sonames[i] + (why ? std::string(" (") + why + ")" : std::string());
            return false;
        }
    }
    // Collected in a local first, so one missing function leaves out as it was instead of half
    // filled.
    AvFunctions found;
#define HOST_MOVIE_AV_FIND(library, name)                                                                          \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handles[static_cast<int>(AvLibrary::library)], #name)); \
    if (!found.name)                                                                                               \
    {                                                                                                              \
        error = std::string("no ") + #name + " in " + sonames[static_cast<int>(AvLibrary::library)];               \
        return false;                                                                                              \
    }
    // Each list entry becomes one lookup: X(Util, av_malloc) calls dlsym(handles[0], "av_malloc")
    // and stores the result in found.av_malloc, typed from FFmpeg's own header. The first name not
    // found returns from this function.
    HOST_MOVIE_AV_FUNCTIONS(HOST_MOVIE_AV_FIND)
#undef HOST_MOVIE_AV_FIND
    out = found;
    return true;
}

void SetLibraryNote(LibraryNote note)
{
    std::lock_guard<std::mutex> lock(g_avLoadLock);
    g_avNote = note;
}

bool LoadLibraries()
{
    return LoadAvLibraries(g_avSonames);
}

bool LoadAvLibraries(const char* const (&sonames)[static_cast<int>(AvLibrary::Count)])
{
    std::lock_guard<std::mutex> lock(g_avLoadLock);
    if (!g_avTried)
    {
        // Set before the attempt, so a failure is remembered as well: later calls skip the dlopen
        // work and return the first result, whatever sonames they pass.
        g_avTried = true;
        const auto start = std::chrono::steady_clock::now();
        g_avLoaded = OpenAvLibraries(sonames, g_av, g_avLoadError);
        if (g_avLoaded)
        {
            // Failures reach the caller through BinkGetError, not the console.
            g_av.av_log_set_level(AV_LOG_QUIET);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char line[160];
            std::snprintf(line, sizeof line, "Movie libraries loaded in %.3f s (%s and its dependencies)\n", seconds,
                          sonames[static_cast<int>(AvLibrary::Format)]);
            TellAvNote(line);
        }
        else
        {
            // Prefixed once and kept, because later calls report this same text.
            g_avLoadError = "movie libraries missing: " + g_avLoadError;
            TellAvNote("[Error] " + g_avLoadError + "; movies will not play\n");
        }
    }
    // Outside the block above on purpose: the error text is per thread, so each failing call must
    // set it again for its own thread, even when another thread made the attempt.
    if (!g_avLoaded)
        SetError(g_avLoadError);
    return g_avLoaded;
}
} // namespace host::movie
