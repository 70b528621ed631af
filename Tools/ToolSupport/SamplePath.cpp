#include "SamplePath.h"

#include "base/file/PathText.h"

namespace tools
{
std::string WindowsPath(const std::filesystem::path& path)
{
    std::string out = "C:" + std::filesystem::absolute(path).lexically_normal().string();
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

const char* NotAFile(const std::filesystem::path& path)
{
    std::error_code error;
    switch (std::filesystem::status(path, error).type())
    {
    case std::filesystem::file_type::regular:
        return nullptr;
    case std::filesystem::file_type::not_found:
        return "not found (run MakeSampleData first)";
    case std::filesystem::file_type::directory:
        return "is a directory, not a file";
    case std::filesystem::file_type::fifo:
        return "is a FIFO, not a file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return "is a device, not a file";
    case std::filesystem::file_type::socket:
        return "is a socket, not a file";
    default:
        return error ? "cannot be examined" : "is not a regular file";
    }
}
std::string BigfileProblem(const std::filesystem::path& path, std::string* windows)
{
    if (const char* what = NotAFile(path))
        return what;
    // The file system names files by paths of at most 255 characters.
    *windows = WindowsPath(path);
    if (windows->size() > nok::PathSize - 1)
        return "the path is " + std::to_string(windows->size()) +
               " characters long; the file system takes paths of at most " + std::to_string(nok::PathSize - 1);
    return {};
}
} // namespace tools
