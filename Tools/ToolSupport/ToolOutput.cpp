/*
 * Replaces files whole, turns the engine's log into an error count, and checks that standard
 * output was really written. OpenEngineLog has to run before ReportEngineLogErrors, since the flag
 * it sets decides whether the log is read at all.
 */
#include "ToolOutput.h"

#include "PCLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace tools
{
namespace
{
// Whether this run opened the engine's log: a log left by another run is not read.
bool s_b_LogOpened = false;

std::string Reason(int error)
{
    return std::strerror(error);
}
} // namespace

bool WriteWhole(const std::filesystem::path& path, const void* data, size_t size, std::string* why)
{
    // The same folder keeps the rename within one file system, and the process id keeps two
    // running tools off each other's temporary file.
    const std::filesystem::path temporary = path.string() + "." + std::to_string(getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        *why = "cannot create " + temporary.string() + ": " + Reason(errno);
        return false;
    }
    const char* at = static_cast<const char*>(data);
    size_t left = size;
    int error = 0;
    while (left && !error)
    {
        // A write may take only part: with 10 bytes left and 4 taken, the next pass writes the
        // other 6. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            at += n, left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // Close runs even after an error, but the first error stays the one reported.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
    {
        ::unlink(temporary.c_str());
        *why = "cannot write: " + Reason(error) + " (the file that was there is kept)";
        return false;
    }
    return true;
}

void OpenEngineLog()
{
    PCLog_Open();
    s_b_LogOpened = PCLog_IsOpen();
}

int ReportEngineLogErrors(const char* tool, const std::filesystem::path& bigfile, const char* expected)
{
    if (!s_b_LogOpened)
        return 0;
    // The engine's close may have closed it already.
    PCLog_Close();
    // A second call returns 0 until the log is opened again.
    s_b_LogOpened = false;
    std::ifstream log("KVT.LOG");
    int errors = 0;
    std::string line;
    std::fflush(stdout);
    while (std::getline(log, line))
    {
        // Searching back from position 0 matches only at the start of the line.
        if (line.rfind("[Error]", 0) != 0 && line.rfind("[Fatal]", 0) != 0)
            continue;
        if (expected && line.find(expected) != std::string::npos)
            continue;
        std::fprintf(stderr, "%s: %s: the engine's log: %s\n", tool, bigfile.string().c_str(), line.c_str());
        ++errors;
    }
    return errors;
}

bool FinishOutput(const char* tool)
{
    // Cleared so that an old error is not given as the reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    if (flushed && !std::ferror(stdout))
        return true;
    // A write that failed earlier left no reason: one more byte finds it.
    if (!error && ::write(STDOUT_FILENO, "\n", 1) < 0)
        error = errno;
    std::fprintf(stderr, "%s: cannot write the report to standard output%s%s\n", tool, error ? ": " : "",
                 error ? Reason(error).c_str() : "");
    return false;
}
} // namespace tools
