/*
 * Hands coroutines to the current engine and derives a behaviour's class name from its runtime
 * type.
 */
#include "Behaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Engine.h"

namespace engine {

void Behaviour::StartCoroutine(Routine routine) { Engine::current().adoptRoutine(this, std::move(routine)); }

std::string Behaviour::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // "game::Door" becomes "Door".
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

}  // namespace engine
