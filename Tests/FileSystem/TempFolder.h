// A scratch folder under /tmp, reached by the file manager as /c/tmp/...
// (drive C: is the Linux root). Removed with everything in it at the end.
// A death test's child ends without running destructors: its folders are
// named after the parent, which removes them with its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class TempFolder
{
public:
    TempFolder()
    {
        static uint32_t s_counter = 0;
        const std::string number = std::to_string(s_counter++);
        // A test may choose the "threadsafe" style only after its fixture
        // exists: the re-run child is known by its flag.
        if (::testing::internal::InDeathTestChild() || !GTEST_FLAG_GET(internal_run_death_test).empty())
            m_Linux = ChildPrefix(getppid()) + number;
        else
            m_Linux = "/tmp/vfs-test-" + std::to_string(getpid()) + "-" + number;
        std::filesystem::remove_all(m_Linux);
        std::filesystem::create_directories(m_Linux);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Linux, error);
        // Folders of death-test children this process started.
        const std::string prefix = ChildPrefix(getpid());
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", error))
            if (entry.path().string().compare(0, prefix.size(), prefix) == 0)
                std::filesystem::remove_all(entry.path(), error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // "/c/tmp/vfs-test-.../" followed by the relative path.
    std::string Virtual(const std::string& relative = "") const { return "/c" + m_Linux + "/" + relative; }
    std::string Linux(const std::string& relative = "") const { return m_Linux + "/" + relative; }

    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Linux(relative)).parent_path());
        std::ofstream out(Linux(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> Read(const std::string& relative) const
    {
        std::ifstream in(Linux(relative), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static std::string ChildPrefix(pid_t parent) { return "/tmp/vfs-test-" + std::to_string(parent) + "-child-"; }

    std::string m_Linux;
};

// Bytes whose value depends on their position, so a misplaced block shows.
inline std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}
