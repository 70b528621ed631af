// Exceptions of the Base library: conditions a caller can handle.
// They are thrown by value and carry their texts in fixed buffers.
#pragma once

#include <cstdint>

#include "RefCounted.h"

namespace nok
{
class Exception
{
public:
    enum : uint32_t
    {
        MessageSize = 4096,
    };

    // Copies at most 4095 characters of the message; null gives an empty text.
    explicit Exception(const char* message);

    const char* GetMessage() const { return m_sz_Message; }

protected:
    char m_sz_Message[MessageSize];
};

// Out of memory: always "There is not enough memory!".
class MemoryException : public Exception
{
public:
    explicit MemoryException(const char* message = "There is not enough memory!") : Exception(message) {}
};

// File error codes carried by a FileException.
enum FileError : uint32_t
{
    FileError_AlreadyExists = 0,
    FileError_FileNotFound = 1,
    FileError_PathNotFound = 2,        // also an opened path no mount covers
    FileError_VirtualPathNotFound = 3, // folders created under a path no mount covers
    FileError_TooManyOpenFiles = 4,
    FileError_AccessDenied = 5,
    FileError_DiskFull = 6,
    FileError_DeviceNotReady = 7,
    FileError_Unknown = 9,
};

class FileException : public Exception
{
public:
    enum : uint32_t
    {
        PathSize = 256,
    };

    // message + " - Virtual Path: " + virtual path, bounded to 4095 characters;
    // the paths are copied and the device is retained.
    FileException(const char* message, const char* virtualPath, const char* devicePath, RefCounted* device,
                  uint32_t fileError, uint32_t systemError);
    FileException(const FileException& other);
    FileException& operator=(const FileException& other);
    ~FileException();

    const char* GetVirtualPath() const { return m_sz_VirtualPath; }
    const char* GetDevicePath() const { return m_sz_DevicePath; }
    RefCounted* GetDevice() const { return m_pDevice.Get(); }
    uint32_t GetFileError() const { return m_ul_FileError; }
    uint32_t GetSystemError() const { return m_ul_SystemError; }

    // The file error of a system error code (80 and 183 exist, 2 file, 3 path,
    // 4 too many files, 5 access, 39 disk full, 21 not ready, else unknown).
    static uint32_t FileErrorFromSystem(uint32_t systemError);
    // The text of a file error code ("File not found", ...).
    static const char* FileErrorText(uint32_t fileError);

private:
    char m_sz_VirtualPath[PathSize];
    char m_sz_DevicePath[PathSize];
    RefPtr<RefCounted> m_pDevice;
    uint32_t m_ul_FileError;
    uint32_t m_ul_SystemError;
};

class FileNotFoundException : public FileException
{
public:
    using FileException::FileException;
};

class FileExistsException : public FileException
{
public:
    using FileException::FileException;
};

// Raises the exception class of a file error code (0 FileExistsException;
// 1, 2, 3 FileNotFoundException; any other FileException).
[[noreturn]] void ThrowFileException(const char* message, const char* virtualPath, const char* devicePath,
                                     RefCounted* device, uint32_t fileError, uint32_t systemError);

// Raises the exception of a failed system call: the file error and its text
// come from the system error code.
[[noreturn]] void ThrowSystemFileException(uint32_t systemError, const char* virtualPath, const char* devicePath,
                                           RefCounted* device);
} // namespace nok
