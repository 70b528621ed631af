/*
 * Checks the Win32 private profile calls, which read and change INI files, against a real file in
 * a temporary folder. The fixture keeps two spellings of one path: the host form for plain file
 * access and the Windows form for the calls under test. Write and Read bypass those calls and move
 * raw bytes, so the tests control and compare exact contents, line ends included.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{
class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/varek_ini_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_folder = tmpl;
        m_file = m_folder + "/Hardware.INI";
        // Both paths must name the same file: /tmp/d/Hardware.INI becomes C:\tmp\d\Hardware.INI.
        m_win = "C:" + m_file;
        for (char& c : m_win)
            if (c == '/')
                c = '\\';
    }
    void TearDown() override { std::system(("rm -rf " + m_folder).c_str()); }

    void Write(const std::string& content)
    {
        FILE* f = std::fopen(m_file.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::string Read()
    {
        std::string s;
        FILE* f = std::fopen(m_file.c_str(), "rb");
        if (f == nullptr)
            return "<missing>";
        char buf[512];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
        return s;
    }
    // The '#' fill makes a missing terminator visible at buf[n]. The result is built from the
    // returned length, so zeros inside a list of names survive. A size above 256 would let the
    // call write past buf.
    std::string Get(const char* section, const char* key, const char* def = "", DWORD size = 256)
    {
        char buf[256];
        std::memset(buf, '#', sizeof buf);
        const DWORD n = GetPrivateProfileStringA(section, key, def, buf, size, m_win.c_str());
        return std::string(buf, n) + (buf[n] == '\0' ? "" : "<unterminated>");
    }

    std::string m_folder, m_file, m_win;
};

TEST_F(Profile, ReadsValuesWithWindowsRules)
{
    Write("; settings\r\n"
          "[VIDEO]\r\n"
          "Resolutions = 800,600,32, 1024,768,16  \r\n"
          "AdapterFormats=D3DFMT_X8R8G8B8\r\n"
          "Quoted=\"  spaced  \"\r\n"
          "Empty=\r\n"
          "[caps]\r\n"
          "Glow=1\r\n"
          "Neg=-3\r\n"
          "Hex=0x1F\r\n"
          "Junk=abc\r\n"
          "[Video]\r\n"
          "Resolutions=second section is not read\r\n");
    // Names match without regard to case, blanks around the value go while the one after "32,"
    // stays, and the first of the two video sections wins.
    EXPECT_EQ(Get("video", "RESOLUTIONS"), "800,600,32, 1024,768,16");
    EXPECT_EQ(Get("VIDEO", "Quoted"), "  spaced  ");
    EXPECT_EQ(Get("VIDEO", "Empty", "def"), "");
    EXPECT_EQ(Get("VIDEO", "Missing", "None"), "None");
    EXPECT_EQ(Get("VIDEO", "Missing", "trail   "), "trail");
    EXPECT_EQ(Get("VIDEO", "Missing", nullptr), "");
    EXPECT_EQ(Get("Nowhere", "Resolutions", "d"), "d");
    // Cut to the buffer, terminated.
    EXPECT_EQ(Get("VIDEO", "AdapterFormats", "", 6), "D3DFM");

    EXPECT_EQ(GetPrivateProfileIntA("CAPS", "Glow", 7, m_win.c_str()), 1u);
    // The call returns an unsigned number, so -3 arrives as 4294967293 and needs the cast back.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("CAPS", "Neg", 7, m_win.c_str())), -3);
    EXPECT_EQ(GetPrivateProfileIntA("CAPS", "Hex", 7, m_win.c_str()), 31u);
    // The key exists but its text is no number, so the result is 0 and not the default 7.
    EXPECT_EQ(GetPrivateProfileIntA("CAPS", "Junk", 7, m_win.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("CAPS", "Missing", 7, m_win.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("CAPS", "Glow", 7, (m_win + ".none").c_str()), 7u);
}

TEST_F(Profile, EnumeratesSectionsAndKeys)
{
    Write("[A]\nk1=1\nk2=2\n[Bb]\n[C]\nx=y\n");
    // A null section lists the section names, each with its own zero. The length 7 is given
    // because the string would otherwise stop after "A".
    EXPECT_EQ(Get(nullptr, nullptr), std::string("A\0Bb\0C\0", 7));
    EXPECT_EQ(Get("a", nullptr), std::string("k1\0k2\0", 6));
    EXPECT_EQ(Get("bb", nullptr), "");
    // Cut lists end in two zeros and give size - 2.
    char buf[6];
    // The whole list needs 8 bytes. With 6, four are left for "A", its zero and "Bb", followed by
    // the two closing zeros.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, m_win.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 6), std::string("A\0Bb\0\0", 6));
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 5, m_win.c_str()), 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
    char section[64];
    const DWORD n = GetPrivateProfileSectionA("A", section, sizeof section, m_win.c_str());
    EXPECT_EQ(std::string(section, n + 1), std::string("k1=1\0k2=2\0\0", n + 1));
}

TEST_F(Profile, WriteRoundTripKeepsTheRest)
{
    EXPECT_TRUE(WritePrivateProfileStringA("Sound", "Volume", "80", m_win.c_str()));
    EXPECT_EQ(Read(), "[Sound]\r\nVolume=80\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("SOUND", "Driver", "dsound", m_win.c_str()));
    // An existing key is changed where it stands and keeps its old spelling, so Volume stays ahead
    // of Driver.
    EXPECT_TRUE(WritePrivateProfileStringA("sound", "VOLUME", "75", m_win.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Other", "Key", "v", m_win.c_str()));
    EXPECT_EQ(Read(), "[Sound]\r\nVolume=75\r\nDriver=dsound\r\n[Other]\r\nKey=v\r\n");
    EXPECT_EQ(Get("sound", "volume"), "75");

    // Deleting a key, then a section.
    EXPECT_TRUE(WritePrivateProfileStringA("Sound", "Driver", nullptr, m_win.c_str()));
    // A null key removes the section with its header, whereas a null value removes just the one
    // key.
    EXPECT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, m_win.c_str()));
    EXPECT_EQ(Read(), "[Sound]\r\nVolume=75\r\n");

    // Comments and foreign line ends survive a change.
    Write("; keep me\n[S]\na=1\n\n[T]\nb=2\n");
    // The new key goes after a=1 and before the blank line, and takes the bare \n that the file
    // already uses.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "c", "3", m_win.c_str()));
    EXPECT_EQ(Read(), "; keep me\n[S]\na=1\nc=3\n\n[T]\nb=2\n");

    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (m_win + "\\no\\x.ini").c_str()));
}
} // namespace
