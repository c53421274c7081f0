#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

#include <array>
#include <cstddef>
#include <typeinfo>

namespace varnholt {

/// The most derived types, each with the place of the QORBaseUnknown inside it, for which a dynamic_cast to one class
/// has failed. A failing cast walks the whole hierarchy of the type, while the casts that fail are mostly asked again
/// and again of a few types. Nothing else decides the cast, so a type once refused is refused at once.
class RefusedCasts {
public:
    bool Refuses(const QORBaseUnknown& object) const noexcept
    {
        const Key key = KeyOf(object);
        for (const Key& refused : m_keys) {
            if (refused.type == key.type && refused.offset == key.offset)
                return true;
        }
        return false;
    }

    void Refuse(const QORBaseUnknown& object) noexcept
    {
        m_keys[m_next] = KeyOf(object);
        m_next = (m_next + 1) % m_keys.size();
    }

private:
    struct Key {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };

    static Key KeyOf(const QORBaseUnknown& object) noexcept
    {
        const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(&object));
        return {&typeid(object), reinterpret_cast<const char*>(&object) - whole};
    }

    std::array<Key, 8> m_keys{};
    std::size_t m_next = 0;
};

/// dynamic_cast<T*>(object) for a cast that mostly fails: it remembers the types that it failed for.
template <class T>
T* DynamicCast(QORBaseUnknown* object)
{
    thread_local RefusedCasts refused;
    if (!object || refused.Refuses(*object))
        return nullptr;
    T* const found = dynamic_cast<T*>(object);
    if (!found)
        refused.Refuse(*object);
    return found;
}

/// QORSysDynamicCast for a cast that mostly fails: each of the three objects is tried once, through DynamicCast.
template <class T>
T* SysDynamicCast(const QORBaseUnknown* object)
{
    if (!object)
        return nullptr;
    const QORBaseUnknown* tried = nullptr;
    for (QORBaseUnknown* candidate :
         {const_cast<QORBaseUnknown*>(object), object->GetImpl(QORImplLevel::Answering), object->GetImpl()}) {
        if (candidate == tried)
            continue;
        tried = candidate;
        if (T* found = DynamicCast<T>(candidate))
            return found;
    }
    return nullptr;
}

}  // namespace varnholt
