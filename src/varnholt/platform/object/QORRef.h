#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>  // the lightest header that declares std::hash
#include <type_traits>
#include <utility>

/// A counted pointer to anything that has AddRef and Release. Unlike a QORHandle it never queries for an interface.
template <class T>
class QORRef {
public:
    QORRef() = default;
    QORRef(std::nullptr_t) {}

    /// Shares the object. To take over the reference that `new` or an out pointer gave, use Adopt.
    QORRef(T* object)
        : m_object(object)
    {
        if (m_object)
            Counted()->AddRef();
    }
    QORRef(const QORRef& other)
        : QORRef(other.m_object)
    {
    }
    QORRef(QORRef&& other) noexcept
        : m_object(other.Detach())
    {
    }
    template <class U>
    requires std::convertible_to<U*, T*> QORRef(QORRef<U> other)
        : m_object(other.Detach())
    {
    }
    ~QORRef()
    {
        if (m_object)
            Counted()->Release();
    }

    QORRef& operator=(QORRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    [[nodiscard]] static QORRef Adopt(T* object)
    {
        QORRef reference;
        reference.m_object = object;
        return reference;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void Reset() { *this = nullptr; }

    /// Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(m_object, nullptr); }

    /// Empties this pointer and lends it as the out parameter (`T*&`) of a call that gives a reference.
    /// For a `T**` parameter pass `&pointer.Out()`.
    T*& Out()
    {
        Reset();
        return m_object;
    }

    friend bool operator==(const QORRef& a, const QORRef& b) { return a.m_object == b.m_object; }
    friend bool operator==(const QORRef& a, const T* b) { return a.m_object == b; }
    friend bool operator==(const QORRef& a, std::nullptr_t) { return !a.m_object; }

private:
    std::remove_const_t<T>* Counted() const { return const_cast<std::remove_const_t<T>*>(m_object); }

    T* m_object = nullptr;
};

/// Makes an object whose count starts at 1 and holds that first reference.
template <class T, class... Arguments>
QORRef<T> QORMakeRef(Arguments&&... arguments)
{
    return QORRef<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

/// The object with one more reference, for an exported out pointer. Null stays null.
template <class T>
[[nodiscard]] T* QORAddRefed(T* object)
{
    return QORRef<T>(object).Detach();
}

template <class T>
struct std::hash<QORRef<T>> {
    std::size_t operator()(const QORRef<T>& reference) const noexcept
    {
        return reinterpret_cast<std::size_t>(reference.Get());
    }
};
