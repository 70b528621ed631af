// A working folder for tests that read and write the PC layer's files. One
// folder serves the whole process (the program reads its working folder
// once), emptied before each test; the log is open there.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PCApp.h"
#include "PCLog.h"

class WorkFolderTest : public ::testing::Test
{
protected:
    static const std::filesystem::path& Folder()
    {
        // Memory-backed where possible: the write tests flush thousands of files.
        static const std::filesystem::path folder = []
        {
            const std::filesystem::path shm = "/dev/shm";
            const std::filesystem::path base =
                std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
            return base / ("varek-pc-" + std::to_string(::getpid()));
        }();
        return folder;
    }
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        std::filesystem::current_path(Folder());
        PCLog_Open();
        PCApp_ErrorCode = 0;
    }
    void TearDown() override
    {
        PCLog_Close();
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(Folder());
        PCApp_ErrorCode = 0;
    }
    static void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        std::vector<uint8_t> bytes(error ? 0 : size);
        std::ifstream(path, std::ios::binary)
            .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    static std::string Log()
    {
        std::ifstream f(Folder() / "KVT.LOG");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::filesystem::path m_old;
};

// A file size limit makes every write past it fail, as a full disk would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// Runs `write` in a child process that dies of the file size signal as soon
// as a write passes `bytes`, as a kill at that byte would leave the files.
// True when the child was killed that way, false when it finished.
template <typename Write> bool KilledAtByte(rlim_t bytes, Write write)
{
    const pid_t child = fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        write();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)) << status;
    return WIFSIGNALED(status);
}
