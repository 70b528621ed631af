// FFmpeg's libraries load at the first movie, not at process start, and a
// missing one leaves movies failing with a clear text. Each case runs in a
// process of its own (a re-executed death test): the first load decides for
// the whole process.
#include "AvLibraries.h"
#include "Movie.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool Mapped(const char* name)
{
    struct Search
    {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

std::string g_notes;
int g_noteCount = 0;

void KeepNote(const char* line)
{
    g_notes += line;
    ++g_noteCount;
}

// Exit code of the checks below: 0 when every one held, else the first that failed.
int LoadOnDemand()
{
    host::movie::SetLibraryNote(KeepNote);
    if (Mapped("libavcodec.so") || Mapped("libavformat.so"))
        return 1;
    if (!host::movie::LoadLibraries() || !host::movie::LoadLibraries())
        return 2;
    if (!Mapped("libavcodec.so") || !Mapped("libavformat.so") || !g_av.avcodec_send_packet)
        return 3;
    if (g_noteCount != 1 || g_notes.find("Movie libraries loaded in ") != 0)
        return 4;
    return 0;
}

int MissingLibrary()
{
    host::movie::SetLibraryNote(KeepNote);
    const char* const sonames[] = {host::movie::g_avSonames[0], "libavcodec.so.0-missing",
                                   host::movie::g_avSonames[2], host::movie::g_avSonames[3],
                                   host::movie::g_avSonames[4]};
    if (host::movie::LoadAvLibraries(sonames) || host::movie::LoadLibraries())
        return 1;
    // A file that exists: the refusal comes from the libraries, not the file.
    if (BinkOpen("/proc/self/exe", 0) != nullptr)
        return 2;
    const std::string error = BinkGetError();
    if (error.find("movie libraries missing: cannot load libavcodec.so.0-missing") != 0)
        return 3;
    std::string why;
    if (host::movie::WriteMovie(::testing::TempDir() + "never.int", 2, 2, 1, {std::vector<uint8_t>(16)}, {}, &why) ||
        why != error)
        return 4;
    if (g_noteCount != 1 || g_notes.find("[Error] movie libraries missing: cannot load libavcodec.so.0-missing") != 0)
        return 5;
    return 0;
}
} // namespace

TEST(MovieLibraries, LoadAtTheFirstCallOnceAndTellTheLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(LoadOnDemand()), ::testing::ExitedWithCode(0), "");
}

TEST(MovieLibraries, AMissingLibraryRefusesEveryMovieWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(MissingLibrary()), ::testing::ExitedWithCode(0), "");
}

TEST(MovieLibraries, AMissingFunctionIsNamedAndNothingIsFilled)
{
    // libavutil has no decoder functions: every function must come from its own library.
    const char* const sonames[] = {host::movie::g_avSonames[0], host::movie::g_avSonames[0],
                                   host::movie::g_avSonames[0], host::movie::g_avSonames[0],
                                   host::movie::g_avSonames[0]};
    host::movie::AvFunctions table;
    std::string error;
    EXPECT_FALSE(host::movie::OpenAvLibraries(sonames, table, error));
    EXPECT_EQ(error.find("no av_packet_alloc in libavutil.so."), 0u) << error;
    EXPECT_EQ(table.av_frame_alloc, nullptr);
}
