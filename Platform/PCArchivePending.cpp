// The data archive is built with the PC layer's settings and profiles. Until
// then no archive exists, so no file is ever read from one; weak, so the
// archive's own definitions replace these.
#include "PCDataArchive.h"

[[gnu::weak]] PCDataArchive* PCDataArchive::GetInstance()
{
    return nullptr;
}
[[gnu::weak]] PCArchiveFile* PCDataArchive::OpenFile(const char*)
{
    return nullptr;
}
[[gnu::weak]] bool PCArchiveFile::Read(uint32_t, void*)
{
    return false;
}
[[gnu::weak]] void PCArchiveFile::Release(PCArchiveFile* file)
{
    delete file;
}
