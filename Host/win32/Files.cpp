// Files and folders over POSIX. Every name goes through host::path::ToLinux.
#include "Kernel.h"
#include "Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace host::kernel;

namespace
{
// An open file or folder. The object owns the descriptor, so it is closed when the last shared_ptr
// goes, whether the handle table or a call still running holds that one.
struct FileObject : Object
{
    FileObject(int f, std::string p, bool del) : Object(Kind::File), fd(f), path(std::move(p)), deleteOnClose(del) {}
    ~FileObject() override
    {
        // The descriptor goes first, then the name, and the name goes only when the file was
        // opened with FILE_FLAG_DELETE_ON_CLOSE.
        close(fd);
        if (deleteOnClose)
            unlink(path.c_str());
    }
    const int fd;
    // The mapped Linux path, kept for the unlink above and for turning a later errno into an error
    // code.
    const std::string path;
    const bool deleteOnClose;
};

// A search in progress. FindFirstFileA fills the whole list at once, so files created or removed
// later do not change what FindNextFileA returns.
struct FindObject : Object
{
    FindObject() : Object(Kind::Find) {}
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry the next FindNextFileA hands out. FindFirstFileA sets it to 1, because it
    // has already given out entry 0.
    size_t next = 0;
};

// Returns null with the error already set, so callers just return FALSE. The shared_ptr they hold
// keeps the descriptor open for the length of the call, even if the handle is removed meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h)
{
    auto f = LookupAs<FileObject>(h, Kind::File);
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// Lets a BOOL function set its error and return in one statement. An errno in the argument is read
// before SetLastError runs.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The common entry step for functions that take a name. On false the error is set and the caller
// must not use out. A null name gives ERROR_INVALID_PARAMETER, an empty one ERROR_PATH_NOT_FOUND.
bool MapOrFail(const char* windowsPath, std::string& out)
{
    if (windowsPath == nullptr || *windowsPath == '\0')
    {
        SetLastError(windowsPath == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!host::path::ToLinux(windowsPath, out))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Shifts the Unix epoch by the 11644473600 seconds between 1601 and 1970, then scales to 100 ns.
// Second 0 becomes 116444736000000000. Times before 1970 work as well: the unsigned cast of -1
// wraps, and the addition wraps it back to 11644473599.
FILETIME FileTimeOf(const timespec& t)
{
    // 100 ns units since 1601-01-01.
    const uint64_t v =
        (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100u;
    // FILETIME holds the low half first; the narrowing cast keeps just the lower 32 bits.
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

// Read-only means that the owner's write bit is missing, the same bit SetFileAttributesA sets and
// clears. Group and other bits play no part, nor does the question whether this process could
// write.
DWORD AttributesOf(const struct stat& st)
{
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0)
        a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

void FillFindData(const std::string& name, const struct stat& st, WIN32_FIND_DATAA& d)
{
    // Clearing the whole record also supplies the terminator of cFileName, since the copy below
    // writes none.
    std::memset(&d, 0, sizeof d);
    d.dwFileAttributes = AttributesOf(st);
    // struct stat has no creation time, so the inode change time takes its place, here and in
    // GetFileTime.
    d.ftCreationTime = FileTimeOf(st.st_ctim);
    d.ftLastAccessTime = FileTimeOf(st.st_atim);
    d.ftLastWriteTime = FileTimeOf(st.st_mtim);
    // Folders report size 0, as in GetFileSizeEx. A file of 5 GiB is 0x140000000 and splits into
    // high 1 and low 0x40000000.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.nFileSizeLow = static_cast<DWORD>(size);
    // Longer names are cut so that the last byte stays zero.
    const size_t n = std::min(name.size(), sizeof d.cFileName - 1);
    std::memcpy(d.cFileName, name.data(), n);
}

// Windows wildcards, without regard to case: '*' any run, '?' one character.
bool WildMatch(const char* pattern, const char* name)
{
    // The last '*' seen and the place in the name where its run currently ends. On a mismatch the
    // run grows by one character and matching restarts after the star. With "*.txt" and "a.b.txt",
    // the first '.' matches but 'b' is not 't', so the run grows until it covers "a.b".
    // Remembering one star is enough, because a later star can absorb whatever an earlier one
    // could have.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0')
    {
        // Tested before the comparison of characters, so a '*' in the pattern is a wildcard even
        // where the name holds a '*' itself.
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || host::path::FoldCase(static_cast<uint8_t>(*pattern)) ==
                                        host::path::FoldCase(static_cast<uint8_t>(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star != nullptr)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    // The name is used up, and the stars left over match an empty run. Anything else left in the
    // pattern means no match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// stat follows links; the lstat fallback describes the link itself when its target is gone, so a
// dangling link still shows up in a folder listing.
bool StatPath(const std::string& p, struct stat& st)
{
    return stat(p.c_str(), &st) == 0 || lstat(p.c_str(), &st) == 0;
}

// Copies until end of file and leaves both descriptors open for the caller. An interrupted read or
// write is tried again, and on a failed one errno is left for CopyTo to look at.
bool CopyData(int from, int to)
{
    char buf[65536];
    for (;;)
    {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // write may take fewer bytes than asked, so the rest of the block is offered again from
        // where it stopped.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

// Copies a file; the error is set on failure.
BOOL CopyTo(const std::string& from, const std::string& to, bool failIfExists)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(host::path::ErrorFromErrno(errno, from));
    struct stat st
    {
    };
    fstat(in, &st);
    // open with O_RDONLY succeeds on a folder, so folders have to be turned away here, before the
    // target is created or truncated.
    if (S_ISDIR(st.st_mode))
    {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The source's permission bits count only when the target is created, and the umask still
    // applies. O_EXCL makes the check for an existing target and its creation a single step.
    const int out =
        open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), st.st_mode & 0777);
    if (out < 0)
    {
        const int e = errno;
        close(in);
        return Fail(host::path::ErrorFromErrno(e, to));
    }
    const bool ok = CopyData(in, out);
    // Saved before the two closes, which may overwrite errno.
    const int e = errno;
    close(in);
    close(out);
    if (!ok)
        return Fail(e == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    return TRUE;
}

// A result below size means the text was written, otherwise nothing was. For "abc" a size of 4
// returns 3, and a size of 3 returns 4, the size to ask for. GetFullPathNameA relies on this
// difference.
DWORD CopyOut(const std::string& s, DWORD size, LPSTR buffer)
{
    // Fits: the length without the terminator; else the size needed with it.
    if (buffer == nullptr || s.size() + 1 > size)
        return static_cast<DWORD>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}
} // namespace

// Maps the name, turns access and disposition into open flags, looks at what is there already,
// then opens it and wraps the descriptor in a handle. Failure gives INVALID_HANDLE_VALUE, not
// null.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE)
{
    std::string path;
    if (!MapOrFail(lpFileName, path))
        return INVALID_HANDLE_VALUE;
    const bool wantRead = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
    const bool wantWrite = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    // GENERIC_ALL turns on both reading and writing. A request with neither, as for querying
    // attributes, still needs a descriptor and gets a read-only one.
    int flags = O_CLOEXEC | (wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (dwCreationDisposition)
    {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access, so this is refused before anything is opened.
        if (!wantWrite)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat before
    {
    };
    // Must come before the open: afterwards a file just created could not be told from one that
    // was there, and the last error below depends on that.
    const bool existed = stat(path.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode))
    {
        // A folder opens only for its attributes, and only when asked for.
        if ((dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 || wantWrite)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Replaces the flags built above, because creating or truncating makes no sense for a
        // folder. O_DIRECTORY makes the open fail if the path is no longer a folder by then.
        flags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;
    }
    // Used only if the open creates the file. A new read-only file can still be written through
    // this handle, since the mode governs later opens.
    const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    int fd = -1;
    do
        fd = open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        SetLastError(host::path::ErrorFromErrno(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    // From here on the FileObject owns fd, and nothing else may close it.
    HANDLE h = Insert(std::make_shared<FileObject>(fd, path, (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
    // Opening an existing file with a creating disposition says so.
    const bool says = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    // The last error is set on success too, because callers use it to learn whether the file was
    // already there.
    SetLastError(says ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Reads in a loop until the count is met or the file ends, so a short count with TRUE means end of
// file. All work is done before the return, also with an OVERLAPPED.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    // Cleared first, so that early failures report zero bytes.
    if (lpNumberOfBytesRead != nullptr)
        *lpNumberOfBytesRead = 0;
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    // The offset in the OVERLAPPED is made the file position before reading. The position
    // afterwards is that offset plus the bytes read, and a later call without OVERLAPPED goes on
    // from there.
    if (lpOverlapped != nullptr)
    {
        const off_t at =
            static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
        if (lseek(f->fd, at, SEEK_SET) < 0)
            return Fail(host::path::ErrorFromErrno(errno, f->path));
    }
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead)
    {
        const ssize_t n = read(f->fd, out + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            const int e = errno;
            if (lpNumberOfBytesRead != nullptr)
                *lpNumberOfBytesRead = done;
            // The object keeps the descriptor open, so EBADF here means it was opened without read
            // access. EISDIR comes from a folder handle.
            return Fail(e == EBADF ? ERROR_ACCESS_DENIED : e == EISDIR ? ERROR_INVALID_FUNCTION : ERROR_READ_FAULT);
        }
        if (n == 0)
            break; // end of file: success with fewer bytes
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead != nullptr)
        *lpNumberOfBytesRead = done;
    if (lpOverlapped != nullptr)
    {
        lpOverlapped->Internal = 0;
        lpOverlapped->InternalHigh = done;
        // Signalled last, when the buffer, the count and the OVERLAPPED fields are all filled in.
        if (lpOverlapped->hEvent != nullptr)
            SetEvent(lpOverlapped->hEvent);
    }
    return TRUE;
}

// The counterpart of ReadFile, with the same handling of offset, count and event. It loops until
// all bytes are written, so a short count comes only with FALSE.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = 0;
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    if (lpOverlapped != nullptr)
    {
        const off_t at =
            static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
        if (lseek(f->fd, at, SEEK_SET) < 0)
            return Fail(host::path::ErrorFromErrno(errno, f->path));
    }
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite)
    {
        const ssize_t n = write(f->fd, in + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of zero bytes sets no errno. It is treated as a full disk, since trying
            // again could loop forever.
            const int e = n < 0 ? errno : ENOSPC;
            if (lpNumberOfBytesWritten != nullptr)
                *lpNumberOfBytesWritten = done;
            return Fail(e == EBADF                     ? ERROR_ACCESS_DENIED
                        : (e == ENOSPC || e == EDQUOT) ? ERROR_DISK_FULL
                                                       : ERROR_WRITE_FAULT);
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = done;
    if (lpOverlapped != nullptr)
    {
        lpOverlapped->Internal = 0;
        lpOverlapped->InternalHigh = done;
        if (lpOverlapped->hEvent != nullptr)
            SetEvent(lpOverlapped->hEvent);
    }
    return TRUE;
}

// Works out an absolute target from the chosen base before moving there, so that a target before
// the start of the file gets its own error. With the position at 100, FILE_CURRENT and -30 give
// 70, while -130 gives ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    int whence = SEEK_SET;
    switch (dwMoveMethod)
    {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // A descriptor that cannot seek, such as a pipe, fails here for the current and end bases.
    const off_t base = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
    if (base < 0)
        return Fail(ERROR_INVALID_FUNCTION);
    const int64_t target = static_cast<int64_t>(base) + liDistanceToMove.QuadPart;
    if (target < 0)
        return Fail(ERROR_NEGATIVE_SEEK);
    if (lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (lpNewFilePointer != nullptr)
        lpNewFilePointer->QuadPart = target;
    // Needed by SetFilePointer, whose callers can tell a valid low half equal to
    // INVALID_SET_FILE_POINTER from a failure only by the last error.
    SetLastError(NO_ERROR);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER move;
    // With a high half given, the low half is taken as unsigned, or its sign would spread over the
    // high bits: high 1 and low -1 make 0x1FFFFFFFF. Without one, the low half is a signed
    // distance, and -10 moves back by ten.
    if (lpDistanceToMoveHigh != nullptr)
        move.QuadPart =
            static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                  static_cast<uint32_t>(lDistanceToMove));
    else
        move.QuadPart = lDistanceToMove;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(hFile, move, &now, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    // The high half is both input and output, and is changed only on success.
    if (lpDistanceToMoveHigh != nullptr)
        *lpDistanceToMoveHigh = now.HighPart;
    return now.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    struct stat st
    {
    };
    if (fstat(f->fd, &st) != 0)
        return Fail(ERROR_INVALID_FUNCTION);
    lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh != nullptr)
        *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
    // A file whose low half is 0xFFFFFFFF returns the same value as a failure; the cleared error
    // tells the two apart.
    SetLastError(NO_ERROR);
    return size.LowPart;
}

// Cuts or extends the file to the current position, so callers move the pointer first. An extended
// part reads as zeros.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    // ftruncate reports a descriptor without write access as EBADF or EINVAL, hence the access
    // error for both.
    if (at < 0 || ftruncate(f->fd, at) != 0)
        return Fail(errno == EBADF || errno == EINVAL ? ERROR_ACCESS_DENIED : ERROR_DISK_FULL);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    // fsync gives EINVAL for objects that cannot be synchronised, such as pipes. There is nothing
    // to flush then, so this counts as success.
    if (fsync(f->fd) != 0 && errno != EINVAL)
        return Fail(ERROR_WRITE_FAULT);
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto f = FileOf(hFile);
    if (!f)
        return FALSE;
    struct stat st
    {
    };
    if (fstat(f->fd, &st) != 0)
        return Fail(ERROR_INVALID_FUNCTION);
    // Each of the three outputs is optional.
    if (lpCreationTime != nullptr)
        *lpCreationTime = FileTimeOf(st.st_ctim);
    if (lpLastAccessTime != nullptr)
        *lpLastAccessTime = FileTimeOf(st.st_atim);
    if (lpLastWriteTime != nullptr)
        *lpLastWriteTime = FileTimeOf(st.st_mtim);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    std::string path;
    if (!MapOrFail(lpFileName, path))
        return FALSE;
    struct stat st
    {
    };
    // lstat looks at the name itself, so a link to a folder can be deleted here, while a real
    // folder is refused.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return Fail(host::path::ErrorFromErrno(errno, path));
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    std::string path;
    if (!MapOrFail(lpPathName, path))
        return FALSE;
    // The umask narrows 0777. Parent folders are not created; a missing one shows as ENOENT and
    // becomes ERROR_PATH_NOT_FOUND.
    if (mkdir(path.c_str(), 0777) != 0)
        return Fail(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : host::path::ErrorFromErrno(errno, path));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    std::string path;
    if (!MapOrFail(lpPathName, path))
        return FALSE;
    if (rmdir(path.c_str()) != 0)
        return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : host::path::ErrorFromErrno(errno, path));
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    std::string path;
    if (!MapOrFail(lpFileName, path))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st
    {
    };
    // Follows links, so a dangling link fails here although a search lists it.
    if (stat(path.c_str(), &st) != 0)
    {
        SetLastError(host::path::ErrorFromErrno(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path;
    if (!MapOrFail(lpFileName, path))
        return FALSE;
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0)
        return Fail(host::path::ErrorFromErrno(errno, path));
    mode_t mode = st.st_mode & 07777;
    // Setting read-only drops all three write bits, clearing it gives back the owner's alone: 0664
    // becomes 0444 and then 0644. The other attribute flags are ignored.
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? (mode & ~0222u) : (mode | S_IWUSR);
    if (chmod(path.c_str(), mode) != 0)
        return Fail(host::path::ErrorFromErrno(errno, path));
    return TRUE;
}

// Splits the name into folder and pattern, reads the folder once, sorts and stats the matches, and
// keeps them in a FindObject for FindNextFileA. The caller gets the first entry at once and ends
// the search with FindClose.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (lpFileName == nullptr || *lpFileName == '\0')
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string all(lpFileName);
    const size_t cut = all.find_last_of("\\/");
    // The separator stays with the folder: "C:\dir\*.txt" splits into "C:\dir\" and "*.txt". A
    // name ending in a separator leaves an empty pattern and finds nothing.
    std::string folderPart = cut == std::string::npos ? "" : all.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? all : all.substr(cut + 1);
    // A drive without a separator, such as "C:*.txt", splits after the colon.
    if (cut == std::string::npos && all.size() >= 2 && all[1] == ':')
    {
        folderPart = all.substr(0, 2);
        pattern = all.substr(2);
    }
    if (pattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // On Windows "*.*" also matches names without a dot, but WildMatch would insist on one.
    if (pattern == "*.*")
        pattern = "*";
    std::string folder;
    if (folderPart.empty())
        folder = ".";
    else if (!host::path::ToLinux(folderPart.c_str(), folder))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool wild = pattern.find_first_of("*?") != std::string::npos;
    const bool root = folder == "/";
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
    {
        const std::string name = e->d_name;
        // A drive's root has no "." and "..".
        if (root && (name == "." || name == ".."))
            continue;
        // A plain name is compared with each entry too, so the result carries the spelling found
        // on disk.
        if (wild ? WildMatch(pattern.c_str(), name.c_str()) : host::path::SameFolded(pattern.c_str(), name.c_str()))
            names.push_back(name);
    }
    closedir(d);
    if (!wild && names.size() > 1)
    {
        // The exact name wins over names that differ only in case.
        auto exact = std::find(names.begin(), names.end(), pattern);
        // With no exact match the smallest name in byte order is taken, so the choice does not
        // depend on the order readdir gives.
        std::string keep = exact != names.end() ? *exact : *std::min_element(names.begin(), names.end());
        names.assign(1, keep);
    }
    if (names.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The order of an NTFS folder: "." and ".." first, then without regard to case.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              {
                  const bool da = a == "." || a == "..";
                  const bool db = b == "." || b == "..";
                  if (da != db)
                      return da;
                  const int c = strcasecmp(a.c_str(), b.c_str());
                  // Names equal but for case are ordered by their bytes, so the order is the same
                  // on each run.
                  return c != 0 ? c < 0 : a < b;
              });
    auto find = std::make_shared<FindObject>();
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names)
    {
        struct stat st
        {
        };
        // An entry that can no longer be examined, for instance because it was just deleted, is
        // left out. The list may end up empty, hence the second check below.
        if (!StatPath(prefix + name, st))
            continue;
        find->entries.emplace_back();
        FillFindData(name, st, find->entries.back());
    }
    if (find->entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->entries[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return Insert(find);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    auto find = LookupAs<FindObject>(hFindFile, Kind::Find);
    if (!find)
        return Fail(ERROR_INVALID_HANDLE);
    // The end of the list is reported as a failure with ERROR_NO_MORE_FILES, which callers test
    // for to end their loop normally.
    if (find->next >= find->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The kind is checked first, so a file handle passed here by mistake is refused and stays
    // open.
    if (!LookupAs<FindObject>(hFindFile, Kind::Find))
        return Fail(ERROR_INVALID_HANDLE);
    Remove(hFindFile);
    return TRUE;
}

// Tries rename first and falls back to copy and delete only for a non-folder crossing file
// systems.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    std::string from, to;
    if (!MapOrFail(lpExistingFileName, from) || !MapOrFail(lpNewFileName, to))
        return FALSE;
    struct stat st
    {
    };
    if (lstat(from.c_str(), &st) != 0)
        return Fail(host::path::ErrorFromErrno(errno, from));
    struct stat target
    {
    };
    // When both names map to the same path the target is the source itself, so it does not count
    // as an existing target. rename then succeeds and changes nothing.
    if (lstat(to.c_str(), &target) == 0 && from != to)
    {
        if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        // An existing folder is never replaced, even with MOVEFILE_REPLACE_EXISTING.
        if (S_ISDIR(target.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
    }
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    if (errno == EXDEV && !S_ISDIR(st.st_mode))
    {
        // Another file system: a copy, then the old name goes.
        if (!CopyTo(from, to, false))
            return FALSE;
        unlink(from.c_str());
        return TRUE;
    }
    return Fail(host::path::ErrorFromErrno(errno, to));
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    // Without MOVEFILE_REPLACE_EXISTING, so an existing target makes the move fail.
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from, to;
    if (!MapOrFail(lpExistingFileName, from) || !MapOrFail(lpNewFileName, to))
        return FALSE;
    return CopyTo(from, to, bFailIfExists != FALSE);
}

// Only drive C: exists: the Linux root.
DWORD GetLogicalDrives()
{
    // Bit 0 stands for A:, so C: is bit 2 and the mask is 4.
    return 1u << 2;
}

UINT GetDriveTypeA(LPCSTR lpRootPathName)
{
    if (lpRootPathName == nullptr)
        return DRIVE_FIXED;
    const char* p = lpRootPathName;
    // Accepts "C:", "C:\" and "C:/" in either case and nothing longer, so "C:\dir" is no root. The
    // tests run left to right and stop at the terminator, so a short string is not read past its
    // end.
    if ((p[0] == 'c' || p[0] == 'C') && p[1] == ':' &&
        (p[2] == '\0' || ((p[2] == '\\' || p[2] == '/') && p[3] == '\0')))
        return DRIVE_FIXED;
    if ((p[0] == '\\' || p[0] == '/') && p[1] == '\0')
        return DRIVE_FIXED;
    return DRIVE_NO_ROOT_DIR;
}

namespace
{
// The module handle of the program itself: its load address, as on Windows.
HMODULE ProgramModule()
{
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}
} // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    // Null means the program itself; a name of any kind is reported as not found.
    if (lpModuleName == nullptr)
        return ProgramModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr && hModule != ProgramModule())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char exe[4096];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
    {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    exe[n] = '\0';
    const std::string s = host::path::ToWindows(exe);
    if (nSize == 0 || lpFilename == nullptr)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Unlike CopyOut, this gives the caller a cut text. With nSize 4, "C:\app" becomes "C:\" and 4
    // is returned; a complete text always returns less than nSize.
    if (s.size() + 1 > nSize)
    {
        // Cut to the buffer, terminated, and the buffer's size returned.
        std::memcpy(lpFilename, s.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, s.c_str(), s.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(s.size());
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
    {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    return CopyOut(host::path::ToWindows(cwd), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    std::string path;
    if (!MapOrFail(lpPathName, path))
        return FALSE;
    if (chdir(path.c_str()) != 0)
        return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : host::path::ErrorFromErrno(errno, path));
    return TRUE;
}

// Works on the text alone and does not check that the path exists. It builds an absolute path with
// backslashes, folds it part by part, and returns it through CopyOut.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (lpFileName == nullptr || *lpFileName == '\0')
    {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string in(lpFileName);
    for (char& c : in)
        if (c == '/')
            c = '\\';
    std::string full;
    if (in.size() >= 2 && in[1] == ':')
    {
        full = in.substr(0, 2);
        full[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
        // "C:name" is relative to a current folder. There is a single one for the process, so its
        // path replaces the drive prefix built above.
        if (in.size() == 2 || in[2] != '\\')
        {
            char cwd[4096];
            full = host::path::ToWindows(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/") + "\\" + in.substr(2);
        }
        else
            full += in.substr(2);
    }
    else if (in[0] == '\\')
        full = "C:" + in;
    else
    {
        char cwd[4096];
        full = host::path::ToWindows(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/") + "\\" + in;
    }
    // Fold "." and ".." and doubled separators; the drive stays.
    std::vector<std::string> parts;
    // Index 3 is just past the drive, colon and first separator. For "C:\a\..\b\.\c" the parts go
    // a, none, b, c, which gives "C:\b\c". A ".." at the root has nothing to remove and is
    // dropped.
    size_t i = 3;
    const std::string drive = full.substr(0, 2);
    while (i <= full.size())
    {
        size_t j = full.find('\\', i);
        if (j == std::string::npos)
            j = full.size();
        const std::string part = full.substr(i, j - i);
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        i = j + 1;
    }
    std::string out = drive + "\\";
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k == 0 ? "" : "\\") + parts[k];
    const bool endsInSeparator = in.back() == '\\';
    // A trailing separator is kept, but the root already ends in one and must not get a second.
    if (endsInSeparator && !parts.empty())
        out += '\\';
    const DWORD r = CopyOut(out, nBufferLength, lpBuffer);
    // The file part points into the caller's buffer, so it is set only if the text was written
    // there. For "C:\dir\a.txt" the last separator is at 6, and the pointer goes to 7, "a.txt". It
    // is null when the path ends in a separator or is the root.
    if (lpFilePart != nullptr && r < nBufferLength && lpBuffer != nullptr)
        *lpFilePart = endsInSeparator || parts.empty() ? nullptr : lpBuffer + out.rfind('\\') + 1;
    return r;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is unset, empty or relative gives way to /tmp. Either way t is not empty, as
    // t.back() requires.
    std::string t = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    // Callers append a file name straight to the result, so the path gets a closing separator
    // before it is converted.
    if (t.back() != '/')
        t += '/';
    return CopyOut(host::path::ToWindows(t), nBufferLength, lpBuffer);
}
