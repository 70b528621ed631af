/*
 * Checks the Win32 file calls against a real Linux folder tree, where drive C: stands for the
 * Linux root and names match without regard to case. Each test gets a fresh temporary folder from
 * the Files fixture, with its mixed-case and UTF-8 names. Files are reached from both sides: Win
 * builds the Windows spelling passed to the call under test, while Touch and Slurp write and read
 * the same file by its Linux path. Failures are checked together with GetLastError, which has to
 * be read before another call can change it.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Puts C: in front of an absolute Linux path and turns its slashes round: /tmp/a becomes C:\tmp\a.
// The case is left as it is, so tests that want a mismatch spell the rest differently themselves.
std::string Win(const std::string& linuxPath)
{
    std::string s = "C:" + linuxPath;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// Creates the file or replaces what it held. The folder has to exist; if the open fails, the
// failure is recorded and the calling test goes on.
void Touch(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// Returns a marker for a file that cannot be opened, so that a deleted file and one truncated to
// nothing give different results.
std::string Slurp(const std::string& path)
{
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return "<missing>";
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// A folder of its own per test: <tmp>/Data/Sub/File.TXT and friends.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/varek_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        mkdir((m_root + "/Data").c_str(), 0777);
        mkdir((m_root + "/Data/Sub").c_str(), 0777);
        Touch(m_root + "/Data/Sub/File.TXT", "hello");
        // UTF-8 names: "Café" and "Œuvre" (a lead byte 0xC5 that folds too).
        mkdir((m_root + "/Caf\xC3\xA9").c_str(), 0777);
        Touch(m_root + "/Caf\xC3\xA9/\xC5\x92uvre.BIN", "utf");
    }
    // Removes the whole tree, so tests need not clean up the files they leave in it.
    void TearDown() override { std::system(("rm -rf " + m_root).c_str()); }
    std::string m_root;
};

TEST_F(Files, PathMapping)
{
    struct Case
    {
        std::string windows;
        std::string linuxPath;
    };
    // Repeated separators collapse, both slash kinds are accepted, and parts that exist take the
    // spelling they have on disk. In the lower-cased UTF-8 case, adding 0x20 to the lead bytes
    // turns 0xC3 into 0xE3 and 0xC5 into 0xE5, which is no longer valid UTF-8 but must still find
    // the entry.
    const Case cases[] = {
        {"C:\\tmp\\x", "/tmp/x"},
        {"c:/tmp//x", "/tmp/x"},
        {"C:", "/"},
        {"C:\\", "/"},
        {"\\tmp", "/tmp"},
        {"rel\\a/b", "rel/a/b"},
        {Win(m_root) + "\\DATA\\sub\\file.txt", m_root + "/Data/Sub/File.TXT"},
        {Win(m_root) + "\\data\\SUB\\", m_root + "/Data/Sub/"},
        // Past the first missing part, the rest stays as given.
        {Win(m_root) + "\\data\\New\\File.TXT", m_root + "/Data/New/File.TXT"},
        // UTF-8 names lower-cased byte by byte as Latin-1 text still find their entries.
        {Win(m_root) + "\\caf\xE3\xA9\\\xE5\x92uvre.bin", m_root + "/Caf\xC3\xA9/\xC5\x92uvre.BIN"},
        {Win(m_root) + "\\CAF\xC3\xA9\\\xC5\x92UVRE.BIN", m_root + "/Caf\xC3\xA9/\xC5\x92uvre.BIN"},
    };
    for (const Case& c : cases)
    {
        char out[512];
        ASSERT_TRUE(host::ToLinuxPath(c.windows.c_str(), out, sizeof out)) << c.windows;
        EXPECT_EQ(std::string(out), c.linuxPath) << c.windows;
    }
    char out[512];
    // Only drive C: has a place in the Linux tree; another drive or a network share is refused.
    EXPECT_FALSE(host::ToLinuxPath("D:\\x", out, sizeof out));
    EXPECT_FALSE(host::ToLinuxPath("\\\\server\\share", out, sizeof out));
    // The result /tmp/x needs 7 bytes with its terminator, so a buffer of 4 makes the call fail
    // and not shorten the path.
    EXPECT_FALSE(host::ToLinuxPath("C:\\tmp\\x", out, 4)); // does not fit
    ASSERT_TRUE(host::ToWindowsPath("/tmp/x", out, sizeof out));
    EXPECT_STREQ(out, "C:\\tmp\\x");
}

TEST_F(Files, MixedCaseBackslashPathOpensAndReads)
{
    const std::string path = Win(m_root) + "\\data\\SUB\\file.txt";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle's value must fit in 32 bits, even where pointers are wider.
    EXPECT_LE(reinterpret_cast<uintptr_t>(h), 0xFFFFFFFFu);
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    // Zero-filled, so the 5 bytes read are already terminated for the string comparison.
    char buf[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 5u);
    EXPECT_STREQ(buf, "hello");
    // At the end: success with nothing read.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // Not opened for writing.
    EXPECT_FALSE(WriteFile(h, "x", 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Files, CreationDispositions)
{
    const std::string file = Win(m_root) + "\\data\\d.bin";
    const std::string linuxFile = m_root + "/Data/d.bin";
    // Opens the same file with a chosen access and disposition, so that each step below differs
    // only in those two.
    auto open = [&](DWORD access, DWORD disposition)
    { return CreateFileA(file.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr); };
    // Missing file.
    EXPECT_EQ(open(GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(GENERIC_WRITE, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE h = open(GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A file newly made clears the last error; the steps below rely on that to tell "created" from
    // "was already there".
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    CloseHandle(h);

    EXPECT_EQ(open(GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    // CREATE_NEW fails with ERROR_FILE_EXISTS, while OPEN_ALWAYS and CREATE_ALWAYS succeed on an
    // existing file and report ERROR_ALREADY_EXISTS beside a valid handle.
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    h = open(GENERIC_READ, OPEN_ALWAYS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(Slurp(linuxFile), "abcdef");

    h = open(GENERIC_WRITE, CREATE_ALWAYS); // replaces
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    WriteFile(h, "xy", 2, &n, nullptr);
    CloseHandle(h);
    EXPECT_EQ(Slurp(linuxFile), "xy");

    h = open(GENERIC_WRITE, TRUNCATE_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Nothing is written here: opening with TRUNCATE_EXISTING is enough to empty the file.
    CloseHandle(h);
    EXPECT_EQ(Slurp(linuxFile), "");

    // A missing folder is a missing path: the caller then creates folders.
    const std::string deep = Win(m_root) + "\\Data\\No\\Such\\f.bin";
    EXPECT_EQ(CreateFileA(deep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A folder opens only with the backup flag.
    const std::string folder = Win(m_root) + "\\Data";
    EXPECT_EQ(CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // 99 is none of the creation dispositions.
    EXPECT_EQ(open(GENERIC_READ, 99), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Files, PointerSizeAndEndOfFile)
{
    const std::string file = Win(m_root) + "\\p.bin";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "0123456789", 10, &n, nullptr);
    // The pointer goes to 4, reading '4' moves it to 5, and -2 from there gives 3. One before the
    // end of 10 bytes is 9, and 20 back from 9 would be negative, which fails.
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    char c = 0;
    ReadFile(h, &c, 1, &n, nullptr);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 3u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // 64-bit forms.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(h, 6, &high, FILE_BEGIN), 6u);
    EXPECT_EQ(high, 0);
    // Cuts the file at the pointer, now 6, so "0123456789" keeps its first six bytes.
    EXPECT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 6);
    // Starts at 7 so that the 0 checked below proves the call wrote the high half.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 6u);
    EXPECT_EQ(sizeHigh, 0u);
    LARGE_INTEGER far;
    // Just past what 32 bits can hold. Moving the pointer there does not lengthen the file, which
    // still has six bytes when read back.
    far.QuadPart = (LONGLONG(1) << 32) + 2;
    LARGE_INTEGER now;
    ASSERT_TRUE(SetFilePointerEx(h, far, &now, FILE_BEGIN));
    EXPECT_EQ(now.QuadPart, far.QuadPart);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(Slurp(m_root + "/p.bin"), "012345");
    // The handle was closed above, so using it again fails with an error of its own.
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, FindFirstNextAndAttributes)
{
    Touch(m_root + "/Data/b.BF", "1");
    Touch(m_root + "/Data/A.bf", "22");
    Touch(m_root + "/Data/c.txt", "333");
    WIN32_FIND_DATAA fd;
    const std::string pattern = Win(m_root) + "\\DATA\\*";
    HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // FindFirstFile already delivers the first entry, so it has to be stored before the loop asks
    // for the next.
    std::vector<std::string> names{fd.cFileName};
    while (FindNextFileA(f, &fd))
        names.push_back(fd.cFileName);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(f));
    // The dot entries lead and the rest are sorted without regard to case; plain byte order would
    // put "Sub" before "b.BF".
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.bf", "b.BF", "c.txt", "Sub"}));

    // Wildcards and names match without regard to case.
    f = FindFirstFileA((Win(m_root) + "\\data\\*.bf").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "A.bf");
    // A.bf was written with the two bytes "22".
    EXPECT_EQ(fd.nFileSizeLow, 2u);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(FindNextFileA(f, &fd));
    EXPECT_STREQ(fd.cFileName, "b.BF");
    EXPECT_FALSE(FindNextFileA(f, &fd));
    FindClose(f);

    // An exact name: the existence test of the file device; a folder without
    // its trailing separator: its folder test.
    f = FindFirstFileA((m_root + "/data/sub/FILE.txt").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // The result carries the name as spelled on disk, not as it was asked for; the pattern here is
    // a Linux-style path without a drive.
    EXPECT_STREQ(fd.cFileName, "File.TXT");
    FindClose(f);
    f = FindFirstFileA((Win(m_root) + "\\data\\sub").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_NE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(f);

    EXPECT_EQ(FindFirstFileA((Win(m_root) + "\\Data\\nothing*").c_str(), &fd), INVALID_HANDLE_VALUE);
    // A folder that exists but holds no match is a missing file; a folder that does not exist is a
    // missing path.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((Win(m_root) + "\\Nope\\*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A path ending in a separator names nothing to look for, so it fails even though the folder
    // exists.
    EXPECT_EQ(FindFirstFileA((Win(m_root) + "\\Data\\").c_str(), &fd), INVALID_HANDLE_VALUE);

    EXPECT_EQ(GetFileAttributesA((Win(m_root) + "\\data").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA((Win(m_root) + "\\data\\c.TXT").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The failure value has every bit set, the directory bit included, so it must be compared
    // whole before testing single attributes.
    EXPECT_EQ(GetFileAttributesA((Win(m_root) + "\\none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, FoldersDeleteMoveAndCopy)
{
    const std::string base = Win(m_root);
    EXPECT_TRUE(CreateDirectoryA((base + "\\New").c_str(), nullptr));
    // Differs from the folder just made only in case, so it counts as the same one.
    EXPECT_FALSE(CreateDirectoryA((base + "\\new").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Missing parents are not created along the way; a caller has to make each level in turn.
    EXPECT_FALSE(CreateDirectoryA((base + "\\a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectoryA((base + "\\data").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectoryA((base + "\\NEW").c_str()));

    EXPECT_FALSE(DeleteFileA((base + "\\data").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA((base + "\\gone.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    const std::string file = base + "\\data\\sub\\file.txt";
    // The last argument, TRUE, means fail if the target exists, which the second copy runs into
    // through a name differing only in case.
    EXPECT_TRUE(CopyFileA(file.c_str(), (base + "\\copy.txt").c_str(), TRUE));
    EXPECT_FALSE(CopyFileA(file.c_str(), (base + "\\COPY.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Slurp(m_root + "/copy.txt"), "hello");

    EXPECT_FALSE(MoveFileA((base + "\\copy.txt").c_str(), file.c_str()));
    // A move onto an existing file reports ERROR_ALREADY_EXISTS where the copy reports
    // ERROR_FILE_EXISTS. The source survives the failure, as the next move shows.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA((base + "\\copy.txt").c_str(), (base + "\\moved.txt").c_str()));
    EXPECT_EQ(Slurp(m_root + "/moved.txt"), "hello");
    EXPECT_EQ(Slurp(m_root + "/copy.txt"), "<missing>");
    Touch(m_root + "/other.txt", "other");
    EXPECT_TRUE(MoveFileExA((base + "\\other.txt").c_str(), (base + "\\moved.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Slurp(m_root + "/moved.txt"), "other");
    EXPECT_TRUE(DeleteFileA((base + "\\MOVED.TXT").c_str()));
    EXPECT_EQ(Slurp(m_root + "/moved.txt"), "<missing>");
}

TEST_F(Files, DrivesModuleAndCurrentFolder)
{
    // One bit per drive letter from A at bit 0, so bit 2 alone means C: is the only drive.
    EXPECT_EQ(GetLogicalDrives(), 1u << 2);
    EXPECT_EQ(GetDriveTypeA("c:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("C:/"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(LoadLibraryA("SNDdbgV.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);

    char module[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(std::string(module, 3), "C:\\");
    // Tied to the name of the test program; renaming that target breaks this line.
    EXPECT_EQ(std::string(module).substr(std::string(module).rfind('\\') + 1), "test_Host");
    EXPECT_EQ(std::strlen(module), n);
    char tiny[5];
    // When the path does not fit, the call returns the buffer's size and stores what fits: four
    // characters and a terminator in five bytes.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(tiny), std::string(module, 4));
    // The module path maps back to the program.
    char back[512];
    ASSERT_TRUE(host::ToLinuxPath(module, back, sizeof back));
    EXPECT_EQ(access(back, X_OK), 0);

    // The current folder belongs to the whole process, so it is put back by chdir before the
    // fixture deletes the tree it points into.
    char saved[1024];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA((Win(m_root) + "\\DATA").c_str()));
    char cwd[MAX_PATH];
    const DWORD len = GetCurrentDirectoryA(sizeof cwd, cwd);
    // Asked for as DATA, the folder is reported with its spelling on disk.
    EXPECT_EQ(std::string(cwd), Win(m_root) + "\\Data");
    EXPECT_EQ(len, std::strlen(cwd));
    // A successful call returns the length without the terminator; one with too small a buffer
    // returns the size needed, which counts it.
    EXPECT_EQ(GetCurrentDirectoryA(3, cwd), len + 1); // too small: the size needed
    // Relative names are taken from the current folder.
    HANDLE h = CreateFileA("sub\\FILE.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    char full[MAX_PATH];
    LPSTR part = nullptr;
    // The path is worked out from its text, for no folder x exists: "sub\.." cancels out and "."
    // drops away. The last argument receives a pointer into full where the file name starts, and
    // may be null.
    GetFullPathNameA("sub\\..\\x\\.\\y.txt", sizeof full, full, &part);
    EXPECT_EQ(std::string(full), Win(m_root) + "\\Data\\x\\y.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "y.txt");
    GetFullPathNameA("c:/a/b/../c", sizeof full, full, nullptr);
    EXPECT_STREQ(full, "C:\\a\\c");
    EXPECT_FALSE(SetCurrentDirectoryA((Win(m_root) + "\\none").c_str()));
    ASSERT_EQ(chdir(saved), 0);

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    GetCurrentDirectoryA(sizeof cwd, cwd);
    // The root keeps its trailing backslash, which other folders are reported without.
    EXPECT_STREQ(cwd, "C:\\");
    ASSERT_EQ(chdir(saved), 0);
}
} // namespace
