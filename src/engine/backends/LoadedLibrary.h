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
    LoadedLibrary(std::initializer_list<const char*> names, const std::string& what) : what_(what) {
        for (const char* name : names)
            if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) return;
        const char* why = dlerror();
        error_ = what + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
    }

    bool opened() const { return handle_ != nullptr; }
    // Why it cannot be used: it did not open, or it lacks a function bound from it ("" when usable).
    std::string error() const {
        if (!opened()) return error_;
        return missing_ ? "the " + what_ + " found is too old (it lacks functions this game uses)" : "";
    }

    // Points `function` at the library's `symbol`; a symbol it lacks (or a library that did not
    // open) leaves it empty and counts as missing.
    template <typename Function>
    void bind(Function& function, const char* symbol) {
        function = handle_ ? reinterpret_cast<std::remove_reference_t<Function>>(dlsym(handle_, symbol)) : nullptr;
        if (!function) missing_ = true;
    }

    // Unmaps the library (once nothing else in the process holds it): every function bound from it
    // is gone.
    void close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

private:
    std::string what_;
    void* handle_ = nullptr;
    std::string error_;
    bool missing_ = false;
};

}  // namespace engine::backends
