#pragma once
// Move-only owners of C handles: a file descriptor, an open folder stream, an
// iconv conversion and a loaded shared library. Each releases its handle once,
// at destruction or Reset; Release hands it over without closing.
#include <string>
#include <utility>

namespace scrivo {

// Owns one handle value; Traits gives the invalid value and the closing call.
template <class Traits>
class TUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    TUniqueHandle() = default;
    explicit TUniqueHandle(Handle h) : h_(h) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle &&o) noexcept : h_(o.Release()) {}
    TUniqueHandle &operator=(TUniqueHandle &&o) noexcept
    {
        if (this != &o)
            Reset(o.Release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle &) = delete;
    TUniqueHandle &operator=(const TUniqueHandle &) = delete;

    Handle Get() const { return h_; }
    bool Valid() const { return h_ != Traits::Invalid(); }
    explicit operator bool() const { return Valid(); }
    // Closes the held handle (if any) and takes h.
    void Reset(Handle h = Traits::Invalid())
    {
        if (Valid())
            Traits::Close(h_);
        h_ = h;
    }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(h_, Traits::Invalid()); }

private:
    Handle h_ = Traits::Invalid();
};

namespace handles {
struct FdTraits {
    using Handle = int;
    static Handle Invalid() { return -1; }
    static void Close(Handle h);
};
struct DirTraits {
    using Handle = void *;  // DIR *
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h);
};
struct IconvTraits {
    using Handle = void *;  // iconv_t
    static Handle Invalid() { return reinterpret_cast<void *>(-1); }
    static void Close(Handle h);
};
struct LibraryTraits {
    using Handle = void *;  // from dlopen
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h);
};
}  // namespace handles

using TFd = TUniqueHandle<handles::FdTraits>;

// An open folder read entry by entry.
class TDirStream {
public:
    TDirStream() = default;
    // Reads the folder open as fd; the stream takes fd over (closed on failure too).
    explicit TDirStream(TFd fd);
    bool Valid() const { return dir_.Valid(); }
    explicit operator bool() const { return Valid(); }
    // The folder's descriptor, for the *at calls; stays the stream's.
    int Fd() const;
    // The next entry's name ("." and ".." included); false at the end.
    bool Next(std::string &name);

private:
    TUniqueHandle<handles::DirTraits> dir_;
};

using TIconv = TUniqueHandle<handles::IconvTraits>;
using TLibrary = TUniqueHandle<handles::LibraryTraits>;

// A pipe's two ends; both invalid when the pipe could not be made.
struct TPipe {
    TFd Read;
    TFd Write;
};
// Makes a close-on-exec pipe.
TPipe MakePipe();

}  // namespace scrivo
