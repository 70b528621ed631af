/*
 * Checks the exception types: how messages and paths are cut to fixed buffers, how a file
 * exception shares ownership of its device, and which type and file error a system error code
 * turns into. The texts are stored inside the exception objects, so the limits tested here are
 * those of the buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Exception.h"

TEST(Exception, MessageIsCutTo4095Characters)
{
    const std::string longText(5000, 'e');
    nok::Exception e(longText.c_str());
    EXPECT_EQ(std::string(e.GetMessage()), longText.substr(0, 4095));
    EXPECT_STREQ(nok::Exception(nullptr).GetMessage(), "");
    EXPECT_STREQ(nok::MemoryException().GetMessage(), "There is not enough memory!");
    // 4095 characters and the terminating zero fill the object exactly, so it has no room for
    // another field or a virtual table pointer.
    static_assert(sizeof(nok::Exception) == 4096);
}

namespace
{
struct Device : RefCounted
{
};
} // namespace

TEST(Exception, FileExceptionCarriesPathsAndHoldsTheDevice)
{
    Device* device = new Device;
    // This reference keeps the device alive after the exceptions have gone, so that its count can
    // still be read.
    RefPtr<Device> keep(device);
    {
        nok::FileException e("File not found", "/disks/x.big", "C:\\data\\x.big", device, 1, 2);
        EXPECT_STREQ(e.GetMessage(), "File not found - Virtual Path: /disks/x.big");
        EXPECT_STREQ(e.GetVirtualPath(), "/disks/x.big");
        EXPECT_STREQ(e.GetDevicePath(), "C:\\data\\x.big");
        EXPECT_EQ(e.GetFileError(), 1u);
        EXPECT_EQ(e.GetSystemError(), 2u);
        // One reference belongs to keep and one to the exception. A copy takes its own, which
        // matters because exceptions may be copied when thrown, and the count falls back to 1 when
        // both end.
        EXPECT_EQ(device->GetRefCount(), 2);
        nok::FileException copy(e);
        EXPECT_EQ(device->GetRefCount(), 3);
        EXPECT_STREQ(copy.GetMessage(), e.GetMessage());
    }
    EXPECT_EQ(device->GetRefCount(), 1);

    // Long paths are cut, and the whole message stays within 4095 characters.
    const std::string longPath(5000, 'p');
    // After 4090 letters only five characters of the appended path text fit. The two stored paths
    // have their own limit of 255, and a null device is accepted.
    nok::FileException e(std::string(4090, 'm').c_str(), longPath.c_str(), longPath.c_str(), nullptr, 9, 0);
    EXPECT_EQ(std::strlen(e.GetMessage()), 4095u);
    EXPECT_EQ(std::strlen(e.GetVirtualPath()), 255u);
    EXPECT_EQ(std::strlen(e.GetDevicePath()), 255u);
}

TEST(Exception, SystemErrorsRaiseTheirKinds)
{
    enum Kind
    {
        Exists,
        NotFound,
        Other
    };
    struct Case
    {
        uint32_t system;
        uint32_t fileError;
        const char* text;
        Kind kind;
    };
    // Several system codes can share a kind: 80 and 183 both mean an existing file, 2 and 3 both a
    // missing one but with different file errors. A code with no entry of its own, such as 1234,
    // gets file error 9.
    const Case cases[] = {
        {80, 0, "File already exists", Exists}, {183, 0, "File already exists", Exists},
        {2, 1, "File not found", NotFound},     {3, 2, "Path not found", NotFound},
        {4, 4, "Too many open files", Other},   {5, 5, "Access denied", Other},
        {39, 6, "Disk is full", Other},         {21, 7, "Device not ready", Other},
        {1234, 9, "Unknown error", Other},
    };
    for (const Case& c : cases)
    {
        Kind caught = Other;
        // The specific kinds are listed before FileException, because handlers are tried in order
        // and a general one placed first could take their exceptions.
        try
        {
            nok::ThrowSystemFileException(c.system, "/v", "d", nullptr);
        }
        catch (const nok::FileExistsException& e)
        {
            caught = Exists;
            EXPECT_EQ(e.GetFileError(), c.fileError);
        }
        catch (const nok::FileNotFoundException& e)
        {
            caught = NotFound;
            EXPECT_EQ(e.GetFileError(), c.fileError);
        }
        catch (const nok::FileException& e)
        {
            EXPECT_EQ(e.GetFileError(), c.fileError);
            EXPECT_EQ(e.GetSystemError(), c.system);
            EXPECT_EQ(std::string(e.GetMessage()), std::string(c.text) + " - Virtual Path: /v");
        }
        EXPECT_EQ(caught, c.kind) << c.system;
    }
    // A path no mount covers.
    EXPECT_THROW(nok::ThrowFileException("Virtual path not found", "/x", "", nullptr, 3, 0),
                 nok::FileNotFoundException);
}
