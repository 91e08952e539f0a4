#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vec.h"

namespace engine {

class GameObject;
class RefBase;

// A behaviour or a class lists its fields through one visitor: the state dump reads them and
// template copies use the reference entries to point internal references at the copies.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, std::uint8_t& v) = 0;
    virtual void field(const char* name, std::int64_t& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, std::vector<Vec2>& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    // A reference to a scene object or component. `index` >= 0 for list entries.
    virtual void ref(const char* name, RefBase& r, int index = -1) = 0;
    // Grids of the board ([x][y]); `cols` x `rows` entries stored column-major.
    virtual void grid(const char* name, int* cells, int cols, int rows) = 0;
    virtual void grid(const char* name, RefBase* cells, int cols, int rows) = 0;
    // Whether this visitor wants the reference lists only (template copies do).
    virtual bool refsOnly() const { return false; }

    template <class R>
    void refs(const char* name, std::vector<R>& list) {
        for (int i = 0; i < static_cast<int>(list.size()); ++i) ref(name, list[i], i);
    }
};

}  // namespace engine
