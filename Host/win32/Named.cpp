// Named events, mutexes and semaphores, seen by every process of the user.
//
// Each name is a small file in one folder, mapped by every process that holds
// a handle: it carries a process-shared robust mutex and the object's state.
// Every holder keeps a shared flock on the file, so the object exists exactly
// as long as some process holds a handle: a crashed process loses its lock
// with its life and leaves no stale object behind. Creating, opening and
// closing are serialised across processes by an exclusive flock on a guard
// file, which makes "does anyone hold it?" and the first initialisation one
// step.
#include "Kernel.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::kernel
{
namespace
{
constexpr uint32_t kMagic = 0x4E4B5657; // "WVKN"

struct SharedState
{
    uint32_t magic;
    uint32_t kind;
    pthread_mutex_t lock;
    int32_t manualReset; // event
    int32_t signaled;    // event
    int32_t ownerPid;    // mutex: 0 when free
    uint32_t ownerTid;
    int32_t count;     // mutex: recursion; semaphore: count
    int32_t maximum;   // semaphore
    int32_t abandoned; // mutex: its owner ended without releasing it
};

const std::string& Folder()
{
    // Kept past the static destructors: objects may be closed by them.
    static const std::string& s_folder = *new std::string(
        []
        {
            std::string f;
            if (const char* env = std::getenv("VAREK_WIN32_OBJECTS"); env != nullptr && *env != '\0')
                f = env;
            else
            {
                struct stat st
                {
                };
                const char* base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
                f = std::string(base) + "/varek-win32-" + std::to_string(getuid());
            }
            mkdir(f.c_str(), 0700);
            return f;
        }());
    return s_folder;
}

// Names are case-sensitive; the session prefixes all mean this session.
std::string FileFor(const char* name)
{
    if (std::strncmp(name, "Global\\", 7) == 0)
        name += 7;
    else if (std::strncmp(name, "Local\\", 6) == 0)
        name += 6;
    std::string file = Folder() + "/o_";
    for (const char* p = name; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            file += static_cast<char>(c);
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            file += hex;
        }
    }
    // Long names would pass the file system's limit: cut, with a hash of the whole.
    if (file.size() - Folder().size() > 200)
    {
        uint32_t hash = 2166136261u;
        for (const char* p = name; *p != '\0'; ++p)
            hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08X", hash);
        file.resize(Folder().size() + 180);
        file += tail;
    }
    return file;
}

struct Guard
{
    Guard()
    {
        fd = open((Folder() + "/guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~Guard()
    {
        if (fd >= 0)
            close(fd);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int fd = -1;
};

// Files of objects nobody holds any more (their last holder ended without
// closing): taken away once per process, under the guard.
void Sweep()
{
    static bool s_swept = false;
    if (s_swept)
        return;
    s_swept = true;
    DIR* d = opendir(Folder().c_str());
    if (d == nullptr)
        return;
    while (dirent* e = readdir(d))
    {
        if (std::strncmp(e->d_name, "o_", 2) != 0)
            continue;
        const std::string path = Folder() + "/" + e->d_name;
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(d);
}

void LockState(SharedState* s)
{
    if (pthread_mutex_lock(&s->lock) == EOWNERDEAD)
        pthread_mutex_consistent(&s->lock);
}

bool OwnerGone(const SharedState* s)
{
    if (s->ownerPid == 0)
        return false;
    if (s->ownerPid != getpid())
        return kill(s->ownerPid, 0) != 0 && errno == ESRCH;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u", s->ownerTid);
    return access(path, F_OK) != 0;
}

struct NamedObject : Waitable
{
    NamedObject(Kind k, int f, SharedState* s, std::string p) : Waitable(k), fd(f), state(s), path(std::move(p)) {}

    ~NamedObject() override
    {
        Guard guard;
        munmap(state, sizeof(SharedState));
        close(fd);
        // The last holder anywhere takes the file away.
        const int probe = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (probe >= 0)
        {
            if (flock(probe, LOCK_EX | LOCK_NB) == 0)
                unlink(path.c_str());
            close(probe);
        }
    }

    bool Shared() const override { return true; }
    void Lock() override { LockState(state); }
    void Unlock() override { pthread_mutex_unlock(&state->lock); }

    bool IsSignaled(DWORD thread) override
    {
        switch (kind)
        {
        case Kind::Event:
            return state->signaled != 0;
        case Kind::Semaphore:
            return state->count > 0;
        default:
            return state->count == 0 || (state->ownerPid == getpid() && state->ownerTid == thread) || OwnerGone(state);
        }
    }

    bool Acquire(DWORD thread) override
    {
        if (kind == Kind::Event)
        {
            if (state->manualReset == 0)
                state->signaled = 0;
            return false;
        }
        if (kind == Kind::Semaphore)
        {
            --state->count;
            return false;
        }
        if (state->count > 0 && OwnerGone(state))
        {
            state->count = 0;
            state->abandoned = 1;
        }
        state->ownerPid = getpid();
        state->ownerTid = thread;
        ++state->count;
        const bool wasAbandoned = state->abandoned != 0;
        state->abandoned = 0;
        return wasAbandoned;
    }

    template <class F> DWORD Change(F f)
    {
        LockState(state);
        const DWORD error = f();
        pthread_mutex_unlock(&state->lock);
        // Waiters in this process hear it at once; the others look every 2 ms.
        std::lock_guard<std::mutex> guard(WaitLock());
        WakeWaiters();
        return error;
    }

    DWORD SetEvent() override
    {
        return Change(
            [&]() -> DWORD
            {
                state->signaled = 1;
                return 0;
            });
    }
    DWORD ResetEvent() override
    {
        return Change(
            [&]() -> DWORD
            {
                state->signaled = 0;
                return 0;
            });
    }
    DWORD ReleaseMutex(DWORD thread) override
    {
        return Change(
            [&]() -> DWORD
            {
                if (state->count == 0 || state->ownerPid != getpid() || state->ownerTid != thread)
                    return ERROR_NOT_OWNER;
                if (--state->count == 0)
                {
                    state->ownerPid = 0;
                    state->ownerTid = 0;
                }
                return 0;
            });
    }
    DWORD ReleaseSemaphore(LONG release, LONG* previous) override
    {
        return Change(
            [&]() -> DWORD
            {
                if (release <= 0)
                    return ERROR_INVALID_PARAMETER;
                if (release > state->maximum - state->count)
                    return ERROR_TOO_MANY_POSTS;
                if (previous != nullptr)
                    *previous = state->count;
                state->count += release;
                return 0;
            });
    }

    const int fd;
    SharedState* const state;
    const std::string path;
};

void InitState(SharedState* s, Kind kind, bool manualReset, LONG initial, LONG maximum)
{
    std::memset(s, 0, sizeof *s);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    s->kind = static_cast<uint32_t>(kind);
    switch (kind)
    {
    case Kind::Event:
        s->manualReset = manualReset ? 1 : 0;
        s->signaled = initial != 0 ? 1 : 0;
        break;
    case Kind::Semaphore:
        s->count = initial;
        s->maximum = maximum;
        break;
    default:
        if (initial != 0)
        {
            s->ownerPid = getpid();
            s->ownerTid = GetCurrentThreadId();
            s->count = 1;
        }
        break;
    }
    __atomic_store_n(&s->magic, kMagic, __ATOMIC_RELEASE);
}
} // namespace

HANDLE CreateNamed(Kind kind, const char* name, bool openOnly, bool manualReset, LONG initial, LONG maximum)
{
    if (*name == '\0' || std::strlen(name) > MAX_PATH)
    {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    const std::string path = FileFor(name);
    Guard guard;
    if (guard.fd < 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Sweep();
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (openOnly ? 0 : O_CREAT), 0600);
    if (fd < 0)
    {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Nobody holds it when an exclusive lock is granted at once.
    const bool fresh = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fresh && openOnly)
    {
        unlink(path.c_str());
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (fresh && ftruncate(fd, sizeof(SharedState)) != 0)
    {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* map = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
    {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* state = static_cast<SharedState*>(map);
    if (fresh)
        InitState(state, kind, manualReset, initial, maximum);
    flock(fd, LOCK_SH);
    if (!fresh && (state->magic != kMagic || state->kind != static_cast<uint32_t>(kind)))
    {
        // The name belongs to an object of another kind.
        munmap(map, sizeof(SharedState));
        close(fd);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE h = Insert(std::make_shared<NamedObject>(kind, fd, state, path));
    SetLastError(fresh || openOnly ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return h;
}
} // namespace host::kernel
