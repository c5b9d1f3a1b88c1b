// Entry points of the window backend. The backend itself (sdl/) is a module
// of its own, libpyx_vcl_sdl.so, loaded beside this library when a program
// first starts it; builds without SDL2 have no module and report that no
// window can be opened.
#include "vcl/WindowBackend.h"

#ifdef PYX_HAVE_SDL2
#include <dlfcn.h>
#endif

namespace vcl {

namespace {

std::string lastError;
bool active = false;

#ifdef PYX_HAVE_SDL2
using TStart = bool (*)(const TWindowBackendOptions&, std::string&);
using TStop = void (*)();
TStart startFn = nullptr;
TStop stopFn = nullptr;

// Loads the module from the folder of this library (the build tree or the
// installed one), else by name through the usual search path.
bool LoadModule()
{
    if (startFn && stopFn) return true;
    const char* name = "libpyx_vcl_sdl.so";
    void* module = nullptr;
    Dl_info self;
    if (::dladdr(reinterpret_cast<void*>(&LoadModule), &self) != 0 && self.dli_fname) {
        std::string path = self.dli_fname;
        const auto slash = path.rfind('/');
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) module = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        lastError = std::string("The window backend cannot be loaded: ") + (why ? why : name);
        return false;
    }
    startFn = reinterpret_cast<TStart>(::dlsym(module, "PyxWindowBackendStart"));
    stopFn = reinterpret_cast<TStop>(::dlsym(module, "PyxWindowBackendStop"));
    if (!startFn || !stopFn) {
        lastError = "The window backend module has no entry points";
        startFn = nullptr;
        stopFn = nullptr;
        return false;
    }
    return true;
}
#endif

} // namespace

#ifdef PYX_HAVE_SDL2
bool WindowBackendBuiltIn() noexcept { return true; }

bool StartWindowBackend(const TWindowBackendOptions& Options)
{
    if (active) return true;
    if (!LoadModule()) return false;
    active = startFn(Options, lastError);
    return active;
}

void StopWindowBackend()
{
    if (!active) return;
    stopFn();
    active = false;
}
#else
bool WindowBackendBuiltIn() noexcept { return false; }

bool StartWindowBackend(const TWindowBackendOptions&)
{
    lastError = "The window backend is not part of this build";
    return false;
}

void StopWindowBackend() {}
#endif

bool WindowBackendActive() noexcept { return active; }

const std::string& WindowBackendError() noexcept
{
#ifndef PYX_HAVE_SDL2
    if (lastError.empty()) lastError = "The window backend is not part of this build";
#endif
    return lastError;
}

} // namespace vcl
