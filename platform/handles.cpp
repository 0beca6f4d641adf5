/*
 * Supplies the closing calls for the handle owners, plus folder reading and pipe creation on top
 * of them.
 */
#include "platform/handles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <type_traits>

// The header stores iconv_t as void *, which needs equal sizes.
static_assert(sizeof(iconv_t) == sizeof(void *));

namespace scrivo {
namespace handles {

void FdTraits::Close(Handle h) { ::close(h); }
void DirTraits::Close(Handle h) { ::closedir(static_cast<DIR *>(h)); }
void IconvTraits::Close(Handle h) { ::iconv_close(static_cast<iconv_t>(h)); }
void LibraryTraits::Close(Handle h) { ::dlclose(h); }

}  // namespace handles

TDirStream::TDirStream(TFd fd) : dir_(::fdopendir(fd.Get()))
{
    // On success the stream owns the descriptor; otherwise fd still holds it and closes it on
    // return.
    if (dir_)
        fd.Release();
}

int TDirStream::Fd() const { return ::dirfd(static_cast<DIR *>(dir_.Get())); }

bool TDirStream::Next(std::string &name)
{
    const dirent *e = ::readdir(static_cast<DIR *>(dir_.Get()));
    // readdir returns null at the end and on an error alike, so false covers both.
    if (!e)
        return false;
    name = e->d_name;
    return true;
}

TPipe MakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    return {TFd(fds[0]), TFd(fds[1])};
}

}  // namespace scrivo
