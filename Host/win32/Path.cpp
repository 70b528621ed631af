// The one place where Windows paths become Linux paths.
#include "Path.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace host::path
{
namespace
{
// lstat does not follow links, so a link whose target is missing still counts as an existing name.
bool Exists(const std::string& p)
{
    struct stat st
    {
    };
    return lstat(p.c_str(), &st) == 0;
}

// The entry of the folder whose name equals the wanted one without regard
// to case; the smallest such name when several do, so the choice is stable.
bool MatchInFolder(const std::string& folder, const std::string& wanted, std::string& found)
{
    // An empty folder stands for the current one, as happens with the first part of a relative
    // path.
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr)
        return false;
    bool any = false;
    while (dirent* e = readdir(d))
    {
        // readdir returns entries in no fixed order, so all are looked at. With both "Readme" and
        // "README" present, "README" wins by byte order.
        if (SameFolded(e->d_name, wanted.c_str()) && (!any || found.compare(e->d_name) > 0))
        {
            found = e->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}
} // namespace

// Treats bytes as single-byte Western characters: A-Z and the accented capitals from 0xC0 move up
// by 0x20, so 0xC4 becomes 0xE4. It does not depend on the locale.
uint8_t FoldCase(uint8_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD && c != 0xD0 && c != 0xD7))
        return static_cast<uint8_t>(c + 0x20);
    return c;
}

// The terminators are compared too, so a string that is only the beginning of the other is
// unequal, and neither is read past its end.
bool SameFolded(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (FoldCase(static_cast<uint8_t>(*a)) != FoldCase(static_cast<uint8_t>(*b)))
            return false;
        if (*a == 0)
            return true;
    }
}

// Tries the path as spelled first, then corrects the case part by part from the left. Returns
// false only for network paths and drives other than C; a file that does not exist still gives a
// path. With /data/save.txt on disk, "C:\Data\Save.TXT" turns into /data, then /data/save.txt.
bool ToLinux(const char* windowsPath, std::string& out)
{
    std::string s(windowsPath != nullptr ? windowsPath : "");
    for (char& c : s)
        if (c == '\\')
            c = '/';
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/')
        return false; // network paths: nothing here
    bool absolute = !s.empty() && s[0] == '/';
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0])))
    {
        if (std::tolower(static_cast<unsigned char>(s[0])) != 'c')
            return false;
        s.erase(0, 2);
        // "C:" alone is the root; "C:x" is relative to the current folder.
        absolute = s.empty() || s[0] == '/';
    }
    // Split into components, dropping empty ones (doubled separators).
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < s.size())
    {
        size_t j = s.find('/', i);
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            parts.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    // Splitting loses a final separator, so it is remembered here. The root has no parts and is
    // left out, or its slash would be doubled.
    const bool trailing = !s.empty() && s.back() == '/' && !parts.empty();

    std::string plain = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k)
    {
        if (k != 0)
            plain += '/';
        plain.append(parts[k]);
    }
    if (plain.empty())
        plain.assign(1, '.');
    // An exact match takes precedence over names that differ in case, and spares reading any
    // folder.
    if (Exists(plain))
    {
        out = plain;
        if (trailing)
            out.push_back('/');
        return true;
    }

    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k)
    {
        if (!result.empty() && result.back() != '/')
            result += '/';
        std::string next = result + parts[k];
        // Each part is looked up inside the already corrected prefix. The two dot names are passed
        // on unchanged for the system to resolve.
        if (parts[k] != "." && parts[k] != ".." && !Exists(next))
        {
            std::string found;
            if (MatchInFolder(result, parts[k], found))
                next = result + found;
            else
            {
                // Nothing matches: the rest stays as given (for creation, or
                // for the error the system then reports).
                for (size_t m = k + 1; m < parts.size(); ++m)
                {
                    next.push_back('/');
                    next.append(parts[m]);
                }
                result = next;
                break;
            }
        }
        result = next;
    }
    if (result.empty())
        result.assign(1, '.');
    if (trailing && result.back() != '/')
        result += '/';
    out = result;
    return true;
}

// Absolute paths get the C: drive, the only one ToLinux accepts; relative ones only have their
// slashes turned.
std::string ToWindows(const std::string& linuxPath)
{
    std::string out = !linuxPath.empty() && linuxPath[0] == '/' ? "C:" : "";
    out += linuxPath;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

DWORD ErrorFromErrno(int error, const std::string& linuxPath)
{
    switch (error)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    {
        // A missing parent folder is a missing path; a missing last part a missing file.
        std::string parent = linuxPath;
        // Without this, the parent of "/a/b/" would come out as "/a/b" instead of "/a".
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        const size_t slash = parent.rfind('/');
        // A bare name lies in the current folder, so only the file can be missing.
        if (slash == std::string::npos)
            return ERROR_FILE_NOT_FOUND;
        // For "/x" the slash is at 0, and one character is kept so that the parent is "/" and not
        // empty.
        parent.resize(slash == 0 ? 1 : slash);
        struct stat st
        {
        };
        return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return 6009u; // ERROR_FILE_READ_ONLY: the medium takes no writes
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EXDEV:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}
} // namespace host::path

namespace host
{
bool ToLinuxPath(const char* windowsPath, char* out, size_t outSize)
{
    std::string s;
    // The extra 1 is for the terminator. When the result does not fit, nothing is written to out.
    if (!path::ToLinux(windowsPath, s) || s.size() + 1 > outSize)
        return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

bool ToWindowsPath(const char* linuxPath, char* out, size_t outSize)
{
    // A null path is treated as empty and gives an empty string.
    const std::string s = path::ToWindows(linuxPath != nullptr ? linuxPath : "");
    if (s.size() + 1 > outSize)
        return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}
} // namespace host
