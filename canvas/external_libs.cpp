#include "canvas/external_libs.h"

#include <QFile>
#include <dlfcn.h>

#include "foundation/types.h"
#include "platform/paths.h"

namespace scrivo::ext {
namespace {

void *hookLibrary = nullptr;
using THookRun = void (*)(quint64);
using THookKill = void (*)();

// Only the program's own folder is searched, never the library path.
void *OpenBesideProgram(const char *fileName)
{
    const QString path = scrivo::paths::ProgramDir() + QString::fromLatin1(fileName);
    if (!QFile::exists(path))
        return nullptr;
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

bool LoadEncoderLibrary()
{
    if (EncoderLibrary)
        return true;
    EncoderLibrary = OpenBesideProgram("libFramepress.so");
    if (!EncoderLibrary)
        return false;
    StartEnc = reinterpret_cast<TStartEnc>(dlsym(EncoderLibrary, "StartEnc"));
    EndEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary, "EndEnc"));
    PauseEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary, "PauseEnc"));
    ResumeEnc = reinterpret_cast<TEncCall>(dlsym(EncoderLibrary, "ResumeEnc"));
    return true;
}

void UnloadEncoderLibrary()
{
    StartEnc = nullptr;
    EndEnc = PauseEnc = ResumeEnc = nullptr;
    if (EncoderLibrary) {
        dlclose(EncoderLibrary);
        EncoderLibrary = nullptr;
    }
}

bool KavoMouse_RunHook(HWND window)
{
    if (!hookLibrary)
        hookLibrary = OpenBesideProgram("libKavoControls.so");
    if (!hookLibrary)
        return false;
    if (auto run = reinterpret_cast<THookRun>(dlsym(hookLibrary, "KavoMouse_RunHook")))
        run(window);
    return true;
}

void KavoMouse_KillHook()
{
    if (!hookLibrary)
        return;
    if (auto kill = reinterpret_cast<THookKill>(dlsym(hookLibrary, "KavoMouse_KillHook")))
        kill();
    dlclose(hookLibrary);
    hookLibrary = nullptr;
}

} // namespace scrivo::ext
