#include "platform/lame/lame_module.h"

#include <dlfcn.h>

namespace {

template <typename F> bool Resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

std::unique_ptr<LameModule> LameModule::Load(const std::string& folder) {
    // Only a full path: with a bare or relative name dlopen would search the library path or the
    // working folder and might pick up some other module.
    if (folder.empty() || folder.front() != '/') {
        return nullptr;
    }
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + FileName;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<LameModule> module(new LameModule(handle));
    if (!Resolve(handle, "beInitStream", module->m_initStream) ||
        !Resolve(handle, "beEncodeChunk", module->m_encodeChunk) ||
        !Resolve(handle, "beDeinitStream", module->m_deinitStream) ||
        !Resolve(handle, "beCloseStream", module->m_closeStream)) {
        return nullptr; // the module is released with its owner
    }
    return module;
}

LameModule::~LameModule() {
    dlclose(m_handle);
}
