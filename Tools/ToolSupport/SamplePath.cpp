/*
 * Turns a host path into the drive C: form the engine opens, and explains in words why a path will
 * not do. The checks share one convention: an empty string means no problem, other text is a
 * message for the caller to show. BigfileProblem chains them and stops at the first failure:
 * backslash, kind of file, then length of the converted name.
 */
#include "SamplePath.h"

#include "base/file/PathText.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tools
{
namespace
{
std::string Reason(int error)
{
    return std::strerror(error);
}

// What kind of thing stands at a path that exists but is not a regular file.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a directory, not a file";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    return "is not a regular file";
}
} // namespace

std::string WindowsPath(const std::filesystem::path& path)
{
    // Made absolute first, so that "C:" stands before the root slash: /data/./Varek.BF gives
    // C:\data\Varek.BF.
    std::string out = "C:" + std::filesystem::absolute(path).lexically_normal().string();
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string PathProblem(const std::filesystem::path& path)
{
    // The absolute form is searched, so a backslash in the current folder's name counts even for a
    // relative path.
    if (std::filesystem::absolute(path).string().find('\\') != std::string::npos)
        return "the path holds a backslash, which the engine reads as a folder separator: rename that folder";
    return {};
}

std::string NotAFile(const std::filesystem::path& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? std::string() : KindOf(st.st_mode);
    // Kept at once, since later calls may overwrite errno.
    const int error = errno;
    if (error == ENOENT)
        return "not found (run MakeSampleData first)";
    if (error == ENOTDIR)
    {
        // Some folder on the way is a file.
        const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
        // Only the direct parent is tried; a file higher up makes this stat fail too, and the
        // general message below answers.
        if (::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return folder.string() + " is a file, not a folder";
    }
    return "cannot be examined: " + Reason(error);
}

std::string BigfileProblem(const std::filesystem::path& path, std::string* windows)
{
    std::string problem = PathProblem(path);
    if (problem.empty())
        problem = NotAFile(path);
    if (!problem.empty())
        return problem;
    // The file system names files by paths of at most 255 characters.
    *windows = WindowsPath(path);
    // The added "C:" counts: a 253-character absolute path just fits. *windows is already set when
    // this refuses.
    if (windows->size() > nok::PathSize - 1)
        return "the path is " + std::to_string(windows->size()) +
               " characters long; the file system takes paths of at most " + std::to_string(nok::PathSize - 1);
    return {};
}
} // namespace tools
