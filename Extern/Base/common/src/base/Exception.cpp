/*
 * Builds the library's file exceptions and picks the class to throw. A failed system call enters
 * through ThrowSystemFileException, which turns the system code into a file error and its text;
 * ThrowFileException then chooses the C++ type from that file error. The texts are copied into the
 * exception's own bounded buffers, so the caller's strings may go away during unwinding. Each copy
 * of the exception holds its own reference to the device.
 */
#include "Exception.h"

#include <cstring>

namespace
{
// Copies at most size - 1 characters and terminates.
void CopyBounded(char* destination, size_t size, const char* source)
{
    // size must be at least 1, because the terminator is written even for a null or empty source.
    // With size 256 the loop stops at n = 255 and the terminator takes the last byte.
    size_t n = 0;
    if (source)
    {
        while (n + 1 < size && source[n])
            ++n;
        std::memcpy(destination, source, n);
    }
    destination[n] = 0;
}

// Appends while the whole text stays within size - 1 characters.
void AppendBounded(char* destination, size_t size, const char* source)
{
    const size_t used = std::strlen(destination);
    // The terminator already in the buffer leaves at least one byte here. With 4090 of 4096 bytes
    // used, size - used is 6: five more characters fit and the rest is cut.
    CopyBounded(destination + used, size - used, source);
}
} // namespace

namespace nok
{
Exception::Exception(const char* message)
{
    CopyBounded(m_sz_Message, sizeof(m_sz_Message), message);
}

FileException::FileException(const char* message, const char* virtualPath, const char* devicePath, RefCounted* device,
                             uint32_t fileError, uint32_t systemError)
    : Exception(message), m_pDevice(device), m_ul_FileError(fileError), m_ul_SystemError(systemError)
{
    AppendBounded(m_sz_Message, sizeof(m_sz_Message), " - Virtual Path: ");
    AppendBounded(m_sz_Message, sizeof(m_sz_Message), virtualPath);
    // Cut to 255 characters, so a long path may read further in the message than in
    // GetVirtualPath.
    CopyBounded(m_sz_VirtualPath, sizeof(m_sz_VirtualPath), virtualPath);
    CopyBounded(m_sz_DevicePath, sizeof(m_sz_DevicePath), devicePath);
}

FileException::FileException(const FileException& other)
    : Exception(other), m_pDevice(other.m_pDevice), m_ul_FileError(other.m_ul_FileError),
      m_ul_SystemError(other.m_ul_SystemError)
{
    std::memcpy(m_sz_VirtualPath, other.m_sz_VirtualPath, sizeof(m_sz_VirtualPath));
    std::memcpy(m_sz_DevicePath, other.m_sz_DevicePath, sizeof(m_sz_DevicePath));
}

FileException& FileException::operator=(const FileException& other)
{
    // memcpy must not get overlapping buffers, hence the test for self-assignment.
    if (this != &other)
    {
        std::memcpy(m_sz_Message, other.m_sz_Message, sizeof(m_sz_Message));
        std::memcpy(m_sz_VirtualPath, other.m_sz_VirtualPath, sizeof(m_sz_VirtualPath));
        std::memcpy(m_sz_DevicePath, other.m_sz_DevicePath, sizeof(m_sz_DevicePath));
        m_pDevice = other.m_pDevice;
        m_ul_FileError = other.m_ul_FileError;
        m_ul_SystemError = other.m_ul_SystemError;
    }
    return *this;
}

FileException::~FileException() = default;

uint32_t FileException::FileErrorFromSystem(uint32_t systemError)
{
    // No system code gives FileError_VirtualPathNotFound; a caller has to pass that one itself.
    switch (systemError)
    {
    case 80:
    case 183:
        return FileError_AlreadyExists;
    case 2:
        return FileError_FileNotFound;
    case 3:
        return FileError_PathNotFound;
    case 4:
        return FileError_TooManyOpenFiles;
    case 5:
        return FileError_AccessDenied;
    case 39:
        return FileError_DiskFull;
    case 21:
        return FileError_DeviceNotReady;
    default:
        return FileError_Unknown;
    }
}

const char* FileException::FileErrorText(uint32_t fileError)
{
    switch (fileError)
    {
    case FileError_AlreadyExists:
        return "File already exists";
    case FileError_FileNotFound:
        return "File not found";
    case FileError_PathNotFound:
        return "Path not found";
    case FileError_VirtualPathNotFound:
        return "Virtual path not found";
    case FileError_TooManyOpenFiles:
        return "Too many open files";
    case FileError_AccessDenied:
        return "Access denied";
    case FileError_DiskFull:
        return "Disk is full";
    case FileError_DeviceNotReady:
        return "Device not ready";
    default:
        return "Unknown error";
    }
}

void ThrowFileException(const char* message, const char* virtualPath, const char* devicePath, RefCounted* device,
                        uint32_t fileError, uint32_t systemError)
{
    // A handler for FileException also takes both derived classes, so handlers for those must come
    // first. Three codes share FileNotFoundException; GetFileError tells them apart.
    switch (fileError)
    {
    case FileError_AlreadyExists:
        throw FileExistsException(message, virtualPath, devicePath, device, fileError, systemError);
    case FileError_FileNotFound:
    case FileError_PathNotFound:
    case FileError_VirtualPathNotFound:
        throw FileNotFoundException(message, virtualPath, devicePath, device, fileError, systemError);
    default:
        throw FileException(message, virtualPath, devicePath, device, fileError, systemError);
    }
}

void ThrowSystemFileException(uint32_t systemError, const char* virtualPath, const char* devicePath, RefCounted* device)
{
    // System code 3 becomes FileError_PathNotFound, so a FileNotFoundException is thrown whose
    // message starts with "Path not found - Virtual Path: ".
    const uint32_t fileError = FileException::FileErrorFromSystem(systemError);
    ThrowFileException(FileException::FileErrorText(fileError), virtualPath, devicePath, device, fileError,
                       systemError);
}
} // namespace nok
