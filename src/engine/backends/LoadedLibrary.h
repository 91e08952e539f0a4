#pragma once
// A shared library opened when first needed rather than linked, so that a session that never needs
// it never maps it (nor the libraries it brings). Kept until closed, or for the whole process.
#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <type_traits>

namespace engine::backends {

class LoadedLibrary {
public:
    // Opens the first of `names` that can be; `what` names the library in the error.
    LoadedLibrary(std::initializer_list<const char*> names, const std::string& what) {
        for (const char* name : names)
            if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) return;
        const char* why = dlerror();
        error_ = what + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
    }

    bool opened() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }  // why it did not open ("" when it did)

    // Points `function` at the library's `symbol`; a symbol it lacks leaves it empty and counts as missing.
    template <typename Function>
    void bind(Function& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<Function>>(dlsym(handle_, symbol));
        if (!function) missing_ = true;
    }
    bool missing() const { return missing_; }  // some bound symbol was not there

    // Unmaps the library (once nothing else in the process holds it): every function bound from it
    // is gone.
    void close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string error_;
    bool missing_ = false;
};

}  // namespace engine::backends
