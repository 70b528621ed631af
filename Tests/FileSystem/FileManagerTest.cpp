/*
 * Checks how FileManager turns virtual paths into a device and a path on it, and how it reports
 * mounts that are refused or absent. The fixture works on the shared manager from
 * FileManager::Get(): it mounts a fake device, lets the test add aliases and change the current
 * directory, then unmounts the test names and restores the directory. State left behind would
 * therefore leak into the next test. The fake opens no files, so tests about real folders and
 * drives go through the mounts made at start-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempFolder.h"
#include "base/Exception.h"
#include "base/file/FileManager.h"
#include "base/file/PathText.h"

namespace
{
// A device that only answers folder questions: paths ending with '/' are folders.
class FakeDevice : public FileDevice
{
public:
    explicit FakeDevice(bool* destroyed = nullptr) : m_pDestroyed(destroyed) {}
    // Reports its own end through the flag, so a test can tell when the last reference went. The
    // flag must outlive the device.
    ~FakeDevice() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }
    void QueueRequest(FileRequest*) override {}
    void CancelRequest(FileRequest*) override {}
    FileObject* Open(const ResolvedPath&, uint32_t) override { return nullptr; }
    void Delete(const ResolvedPath&) override {}
    bool Exists(const ResolvedPath&) override { return true; }
    bool IsDirectory(const ResolvedPath& path) override
    {
        // An empty device path is the mount's root, as "/fake/" resolves to "", and counts as a
        // folder. Testing n == 0 first also keeps n - 1 from wrapping around.
        const size_t n = std::strlen(path.m_sz_DevicePath);
        return n == 0 || path.m_sz_DevicePath[n - 1] == '/';
    }
    void CreateDirectory(const ResolvedPath&) override {}
    void RemoveDirectory(const ResolvedPath&) override {}
    bool IsSuspended(uint32_t) override { return false; }
    uint32_t GetKind() override { return 7; }

private:
    bool* m_pDestroyed;
};

// Mounts a fake device at "/fake/" and removes every test mount afterwards;
// restores the current directory.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pManager = FileManager::Get();
        ASSERT_NE(m_pManager, nullptr);
        m_Saved = m_pManager->GetCurrentDirectory();
        // The RefPtr handed to the mount owns the device. The raw pointer is kept for comparing
        // addresses and must not be used once "/fake/" is unmounted.
        m_pDevice = new FakeDevice;
        ASSERT_EQ(m_pManager->MountDevice("/fake/", RefPtr<FileDevice>(m_pDevice)), 0u);
    }
    void TearDown() override
    {
        // Tries each name whether or not the test mounted it; Unmount answers 3 for an absent
        // name, which is ignored here.
        for (const char* name : {"/fake/", "/al/", "/al2/", "/q/"})
            m_pManager->Unmount(name);
        ASSERT_EQ(m_pManager->SetCurrentDirectory(m_Saved.c_str()), 0u);
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. Callers that expect
    // a failure status ignore the returned text.
    std::string DevicePath(const char* path, uint32_t expectStatus = 0)
    {
        ResolvedPath resolved;
        EXPECT_EQ(m_pManager->ResolvePath(path, &resolved), expectStatus) << path;
        return resolved.m_sz_DevicePath;
    }

    FileManager* m_pManager = nullptr;
    FakeDevice* m_pDevice = nullptr;
    std::string m_Saved;
};

TEST_F(FileManagerTest, DeviceMountsAndAliasesResolve)
{
    ASSERT_EQ(m_pManager->MountAlias("/al/", "/fake/base/"), 0u);
    // An alias of an alias takes the other alias's device and prefix.
    ASSERT_EQ(m_pManager->MountAlias("/al2/", "/al/deeper/"), 0u);

    struct Case
    {
        const char* Path;
        const char* Device;
    };
    // Traced for "/al2/y/": "/al2/" stands for "/al/deeper/" and "/al/" for "/fake/base/", so the
    // fake device sees "base/deeper/y/".
    const Case cases[] = {
        {"/fake/a/b.txt", "a/b.txt"},
        {"\\fake\\a\\b.txt", "a/b.txt"},
        {"/al/x.big", "base/x.big"},
        {"/al2/y/", "base/deeper/y/"},
        {"/fake/", ""},
    };
    for (const Case& c : cases)
    {
        ResolvedPath resolved;
        ASSERT_EQ(m_pManager->ResolvePath(c.Path, &resolved), 0u) << c.Path;
        EXPECT_STREQ(resolved.m_sz_DevicePath, c.Device) << c.Path;
        EXPECT_EQ(resolved.m_pDevice.Get(), m_pDevice) << c.Path;
        // The virtual path is kept as given, with '/' separators.
        std::string given = c.Path;
        for (char& ch : given)
            if (ch == '\\')
                ch = '/';
        EXPECT_EQ(std::string(resolved.m_sz_VirtualPath), given);
    }
    ResolvedPath resolved;
    EXPECT_EQ(m_pManager->ResolvePath("/nothere/x", &resolved), 5u);
    EXPECT_EQ(resolved.m_pDevice.Get(), nullptr);
}

TEST_F(FileManagerTest, PathsNeverClimbOutOfTheirMount)
{
    ASSERT_EQ(m_pManager->MountAlias("/al/", "/fake/base/"), 0u);
    // The ".." removes "a", and the alias then puts "base/" in front of "x". In the next two paths
    // "." and empty parts vanish, and a final "." or ".." leaves a folder path ending in '/'.
    EXPECT_EQ(DevicePath("/al/a/../x"), "base/x");
    EXPECT_EQ(DevicePath("/al/./a//b/."), "base/a/b/");
    EXPECT_EQ(DevicePath("/al/a/.."), "base/");
    // The limit is the mount the path names, not its device: "/al/../x" would still lie on the
    // fake device, yet it is refused. In "/al/a/../../x" the first ".." uses up "a" and the second
    // has nothing left to remove. Backslashes separate parts here too.
    for (const char* outside : {"/al/../x", "/al/a/../../x", "/fake/..", "/al/..\\..\\etc/passwd", "/al/../fake/x"})
        DevicePath(outside, 5);
    // Longer than 255 characters: refused rather than cut into another name.
    DevicePath(("/fake/" + std::string(260, 'a')).c_str(), 5);
}

// The codes seen here: 0 for success, 2 for a name already taken, 3 for a name not mounted, 4 for
// an alias whose target no mount covers.
TEST_F(FileManagerTest, MountStatusCodes)
{
    bool destroyed = false;
    // Taken names, also a longer name that begins with a mounted one: 2, and
    // the refused device is released.
    EXPECT_EQ(m_pManager->MountDevice("/fake/", RefPtr<FileDevice>(new FakeDevice(&destroyed))), 2u);
    EXPECT_TRUE(destroyed);
    // Cleared again, or the second refusal would pass on the first device's flag.
    destroyed = false;
    EXPECT_EQ(m_pManager->MountDevice("/fake/sub/", RefPtr<FileDevice>(new FakeDevice(&destroyed))), 2u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(DevicePath("/fake/x"), "x");

    // The failed alias must leave its name free, since the next call mounts the same name.
    EXPECT_EQ(m_pManager->MountAlias("/al/", "/nothere/x/"), 4u);
    EXPECT_EQ(m_pManager->MountAlias("/al/", "/fake/x/"), 0u);
    EXPECT_EQ(m_pManager->MountAlias("/al/", "/fake/y/"), 2u);
    // Gives "x/z" and not "y/z": the refused second alias left the first target in place.
    EXPECT_EQ(DevicePath("/al/z"), "x/z");

    RefPtr<FileMount> mount;
    EXPECT_EQ(m_pManager->FindMount("/al/", &mount), 0u);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->m_ul_Kind, uint32_t(FileMount::Kind_Alias));
    EXPECT_EQ(mount->m_Target, "/fake/x/");
    // The pointer still holds the "/al/" mount from the lookup above, so this also shows that a
    // failed lookup clears it.
    EXPECT_EQ(m_pManager->FindMount("/zz/", &mount), 3u);
    EXPECT_FALSE(mount);

    EXPECT_EQ(m_pManager->Unmount("/al/"), 0u);
    EXPECT_EQ(m_pManager->Unmount("/al/"), 3u);
    DevicePath("/al/z", 5);
}

TEST_F(FileManagerTest, DevicesLiveAsLongAsAReference)
{
    bool destroyed = false;
    ASSERT_EQ(m_pManager->MountDevice("/q/", RefPtr<FileDevice>(new FakeDevice(&destroyed))), 0u);
    {
        // The resolved path holds its own reference. Unmounting drops the mount's, and the end of
        // this scope drops the last one.
        ResolvedPath resolved;
        ASSERT_EQ(m_pManager->ResolvePath("/q/x", &resolved), 0u);
        ASSERT_EQ(m_pManager->Unmount("/q/"), 0u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(FileManagerTest, RelativePathsUseTheCurrentDirectory)
{
    EXPECT_EQ(m_pManager->SetCurrentDirectory("/fake/games/"), 0u);
    EXPECT_STREQ(m_pManager->GetCurrentDirectory(), "/fake/games/");
    EXPECT_EQ(DevicePath("data/x.big"), "games/data/x.big");
    // Climbing from "/fake/games/" to "/fake/y" is allowed because it stays inside the mount.
    EXPECT_EQ(DevicePath("../y"), "y");
    // Not a folder, or not covered: refused and kept.
    EXPECT_EQ(m_pManager->SetCurrentDirectory("/fake/file"), 5u);
    EXPECT_EQ(m_pManager->SetCurrentDirectory("/nothere/"), 5u);
    EXPECT_STREQ(m_pManager->GetCurrentDirectory(), "/fake/games/");
}

TEST_F(FileManagerTest, RelativePathThroughTheDriveAlias)
{
    TempFolder folder;
    // The folder has to exist first, since SetCurrentDirectory refuses a path that is not a
    // folder.
    std::filesystem::create_directories(folder.Linux("games"));
    ASSERT_EQ(m_pManager->SetCurrentDirectory(folder.Virtual("games/").c_str()), 0u);

    ResolvedPath resolved;
    ASSERT_EQ(m_pManager->ResolvePath("data/x.big", &resolved), 0u);
    // The "/c/" alias targets "/disks/c:/", so the path left after "/disks/" begins with "c:".
    EXPECT_EQ(std::string(resolved.m_sz_DevicePath), "c:" + folder.Linux("games/data/x.big"));
    RefPtr<FileMount> disks;
    ASSERT_EQ(m_pManager->FindMount("/disks/", &disks), 0u);
    EXPECT_EQ(resolved.m_pDevice.Get(), disks->m_pDevice.Get());
}

TEST_F(FileManagerTest, StartUpMountsTheDrivesAndTheProgramFolder)
{
    RefPtr<FileMount> mount;
    EXPECT_EQ(m_pManager->FindMount("/cdroms/", &mount), 0u);
    EXPECT_EQ(m_pManager->FindMount("/c/", &mount), 0u);
    EXPECT_EQ(mount->m_Target, "/disks/c:/");

    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_TRUE(m_pManager->Exists(("/exedir/" + exe).c_str()));
    EXPECT_TRUE(m_pManager->IsDirectory("/exedir/"));

    // The process's folder, in virtual form with a trailing '/'.
    std::string cwd = "/c" + std::filesystem::current_path().string() + "/";
    for (char& ch : cwd)
        ch = nok::ToLower(ch);
    // Holds in any test order only because each TearDown puts the directory back.
    EXPECT_EQ(m_Saved, cwd);
}

TEST_F(FileManagerTest, DriveAliasesFollowTheDriveMask)
{
    const auto everyDriveFixed = [](const char*) -> uint32_t { return DRIVE_FIXED; };
    const auto noRoot = [](const char*) -> uint32_t { return DRIVE_NO_ROOT_DIR; };
    // Bit 0 is drive a, so q is bit 16 and c is bit 2.
    const uint32_t q = 1u << ('q' - 'a'), c = 1u << 2;

    m_pManager->MountDrives(c | q, everyDriveFixed);
    RefPtr<FileMount> mount;
    ASSERT_EQ(m_pManager->FindMount("/q/", &mount), 0u);
    EXPECT_EQ(mount->m_Target, "/disks/q:/");

    // The drive left the mask: its alias goes, the others stay.
    m_pManager->MountDrives(c, everyDriveFixed);
    EXPECT_EQ(m_pManager->FindMount("/q/", &mount), 3u);
    EXPECT_EQ(m_pManager->FindMount("/c/", &mount), 0u);

    // A drive without a root folder gets no alias.
    m_pManager->MountDrives(c | q, noRoot);
    EXPECT_EQ(m_pManager->FindMount("/q/", &mount), 3u);
    // The probe above denied drive c a root as well. TearDown returns to a folder under "/c/",
    // which needs that alias, so the drives are mounted again with the defaults.
    m_pManager->MountDrives();
}

TEST_F(FileManagerTest, UncoveredPathsRaiseVirtualPathNotFound)
{
    try
    {
        m_pManager->Open("/nothere/x", OpenFlag_Read);
        // FAIL returns from the test, so a missing exception cannot pass unnoticed.
        FAIL() << "no exception";
    }
    catch (const nok::FileNotFoundException& e)
    {
        EXPECT_STREQ(e.GetMessage(), "Virtual path not found - Virtual Path: /nothere/x");
        EXPECT_EQ(e.GetFileError(), 2u);
        EXPECT_EQ(e.GetSystemError(), 0u);
    }
    try
    {
        m_pManager->CreateDirectories("/nothere/a/b/", true);
        FAIL() << "no exception";
    }
    catch (const nok::FileNotFoundException& e)
    {
        EXPECT_EQ(e.GetFileError(), 3u);
        // The exception names the first folder that could not be resolved, not the whole path
        // asked for.
        EXPECT_STREQ(e.GetVirtualPath(), "/nothere/");
    }
    // Plain questions about an uncovered path answer false instead of throwing.
    EXPECT_FALSE(m_pManager->Exists("/nothere/x"));
    EXPECT_FALSE(m_pManager->IsDirectory("/nothere/"));
}

TEST(FileManagerNativeToVirtual, RewritesTheDriveForm)
{
    struct Case
    {
        const char* Native;
        const char* Virtual;
    };
    // Only a single letter before the colon becomes "/c/" or "/d/"; the last row has three
    // characters there and keeps its form.
    const Case cases[] = {
        {"C:\\GAMES\\X.BF", "/c/games/x.bf"},
        {"d:/Data/", "/d/data/"},
        {"relative\\Path", "relative/path"},
        {"\xC0\xD7\xDE:\\", "\xE0\xD7\xDE:/"},
    };
    for (const Case& c : cases)
    {
        char out[256];
        FileManager::NativeToVirtual(c.Native, out, sizeof(out));
        EXPECT_STREQ(out, c.Virtual) << c.Native;
    }
    // Room for five characters and the terminator, so "/c/games/x.bf" is cut to "/c/ga".
    char small[6];
    FileManager::NativeToVirtual("C:\\GAMES\\X.BF", small, sizeof(small));
    EXPECT_STREQ(small, "/c/ga");
}
} // namespace
