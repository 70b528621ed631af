// A scratch folder under /tmp, reached by the file manager as /c/tmp/...
// (drive C: is the Linux root). Removed with everything in it at the end.
#pragma once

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
        m_Linux = "/tmp/vfs-test-" + std::to_string(getpid()) + "-" + std::to_string(s_counter++);
        std::filesystem::remove_all(m_Linux);
        std::filesystem::create_directories(m_Linux);
    }
    ~TempFolder() { std::filesystem::remove_all(m_Linux); }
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
