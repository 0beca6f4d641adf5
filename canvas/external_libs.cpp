/*
 * Binds optional shared libraries at run time with dlopen and dlsym, so the program can start
 * without them. The encoder's handle and four function pointers are globals, bound together or not
 * at all. The mouse hook keeps its handle here and looks up its entry point at each call.
 */
#include "canvas/external_libs.h"

#include <QFile>
#include <dlfcn.h>

#include "foundation/types.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace scrivo::ext {
namespace {

scrivo::TLibrary hookLibrary;
using THookRun = void (*)(quint64);
using THookKill = void (*)();

// Only the program's own library folder is searched, never the library path.
scrivo::TLibrary OpenProgramLibrary(const char *fileName)
{
    const QString path = scrivo::paths::LibraryDir() + QString::fromLatin1(fileName);
    if (!QFile::exists(path))
        return {};
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols out of the lookup of other libraries.
    return scrivo::TLibrary(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL));
}

}  // namespace

bool LoadEncoderLibrary()
{
    if (EncoderLibrary)
        return true;
    EncoderLibrary = OpenProgramLibrary("libFramepress.so");
    if (!EncoderLibrary)
        return false;
    StartEnc = reinterpret_cast<TStartEnc>(dlsym(EncoderLibrary.Get(), "StartEnc"));
    EndEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary.Get(), "EndEnc"));
    PauseEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary.Get(), "PauseEnc"));
    ResumeEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary.Get(), "ResumeEnc"));
    if (StartEnc && EndEnc && PauseEnc && ResumeEnc)
        return true;
    UnloadEncoderLibrary();  // a library lacking an entry point is not used at all
    return false;
}

void UnloadEncoderLibrary()
{
    // The pointers go first, since they lead into code that the reset unloads.
    StartEnc = nullptr;
    EndEnc = PauseEnc = ResumeEnc = nullptr;
    EncoderLibrary.Reset();
}

bool KavoMouse_RunHook(HWND window)
{
    if (!hookLibrary)
        hookLibrary = OpenProgramLibrary("libKavoControls.so");
    if (!hookLibrary)
        return false;
    if (auto run = reinterpret_cast<THookRun>(dlsym(hookLibrary.Get(), "KavoMouse_RunHook")))
        run(window);
    return true;
}

void KavoMouse_KillHook()
{
    if (!hookLibrary)
        return;
    if (auto kill = reinterpret_cast<THookKill>(dlsym(hookLibrary.Get(), "KavoMouse_KillHook")))
        kill();
    // Comes after the kill call, which needs the library's code still mapped.
    hookLibrary.Reset();
}

}  // namespace scrivo::ext
