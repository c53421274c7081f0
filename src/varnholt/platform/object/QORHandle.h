#pragma once

#include "varnholt/platform/object/Guid.h"
#include "varnholt/platform/object/QORRef.h"

#include <type_traits>

class QORBaseUnknown;

/// A counted handle on a component. A call through an empty handle throws a QORError.
class QORBaseUnknown_var {
public:
    QORBaseUnknown_var() = default;
    QORBaseUnknown_var(std::nullptr_t) {}
    QORBaseUnknown_var(const QORBaseUnknown* object);
    QORBaseUnknown_var(const QORBaseUnknown_var& other);
    QORBaseUnknown_var(QORBaseUnknown_var&& other) noexcept
        : m_object(other.Detach())
    {
    }
    template <class T>
    requires std::is_base_of_v<QORBaseUnknown, T> QORBaseUnknown_var(const QORRef<T>& object)
        : QORBaseUnknown_var(object.Get())
    {
    }
    ~QORBaseUnknown_var();

    QORBaseUnknown_var& operator=(QORBaseUnknown_var other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// Takes over the reference that `new` or an out pointer gave.
    [[nodiscard]] static QORBaseUnknown_var Adopt(QORBaseUnknown* object);

    QORBaseUnknown* Get() const { return m_object; }
    QORBaseUnknown* operator->() const { return m_object ? m_object : (ThrowErrorNullVar(), nullptr); }
    QORBaseUnknown& operator*() const { return *operator->(); }
    explicit operator bool() const { return m_object != nullptr; }

    /// Neither empty nor holding a dead object.
    bool IsAlive() const;

    void Reset() { *this = nullptr; }

    /// Hands the reference to the caller.
    [[nodiscard]] QORBaseUnknown* Detach() { return std::exchange(m_object, nullptr); }

    /// Empties this handle and lends it as the out parameter of a call that gives a reference.
    QORBaseUnknown*& Out()
    {
        Reset();
        return m_object;
    }

    /// Handles are equal when they hold the same component, through whichever of its interfaces.
    friend bool operator==(const QORBaseUnknown_var& a, const QORBaseUnknown_var& b);
    friend bool operator==(const QORBaseUnknown_var& a, std::nullptr_t) { return !a; }

    [[noreturn]] static void ThrowErrorNullVar();

protected:
    /// Fills an empty handle with what `object` answers for the interface, if anything.
    void CastTo(const QORBaseUnknown* object, const IID& interfaceId);

    QORBaseUnknown* m_object = nullptr;
};

/// The handle of an interface, or of a class declared with QOR_CLASS. Whatever is assigned to it is asked for that
/// interface; the handle is empty when the object does not answer. Holding and copying one needs no definition of T.
template <class T>
class QORHandle : public QORBaseUnknown_var {
public:
    /// What Out() lends: it converts to `T*&`, `T**` and `void**`, and fills the handle at the end of the full
    /// expression, so test the handle in the next statement.
    class OutParameter {
    public:
        explicit OutParameter(QORHandle& handle)
            : m_handle(handle)
        {
        }
        OutParameter(const OutParameter&) = delete;
        ~OutParameter() { m_handle = Adopt(m_untyped ? static_cast<T*>(m_untyped) : m_typed); }

        operator T*&() { return m_typed; }
        operator T**() { return &m_typed; }
        operator void**() { return &m_untyped; }

    private:
        QORHandle& m_handle;
        T* m_typed = nullptr;
        void* m_untyped = nullptr;
    };

    QORHandle() = default;
    QORHandle(std::nullptr_t) {}
    QORHandle(const QORBaseUnknown* object) { CastTo(object, T::ClassId()); }
    QORHandle(const QORBaseUnknown_var& other)
        : QORHandle(other.Get())
    {
    }
    template <class U>
    requires std::is_base_of_v<QORBaseUnknown, U> QORHandle(const QORRef<U>& object)
        : QORHandle(object.Get())
    {
    }

    /// Shares a pointer that already is the interface, without a query.
    template <class U>
    requires std::is_convertible_v<U*, T*> QORHandle(U* object)
        : QORBaseUnknown_var(static_cast<T*>(object))
    {
    }

    /// Takes over the reference that `new` or an out pointer gave.
    [[nodiscard]] static QORHandle Adopt(T* object)
    {
        QORHandle handle;
        handle.m_object = object;
        return handle;
    }

    T* Get() const { return static_cast<T*>(m_object); }
    T* operator->() const { return static_cast<T*>(QORBaseUnknown_var::operator->()); }
    T& operator*() const { return *operator->(); }
    [[nodiscard]] T* Detach() { return static_cast<T*>(QORBaseUnknown_var::Detach()); }
    OutParameter Out() { return OutParameter(*this); }
};

/// Declares a class and its handle, `Name_var`. It may be repeated, like any forward declaration.
#define QOR_HANDLE(Name)                                                                                               \
    class Name;                                                                                                        \
    using Name##_var = QORHandle<Name>

template <>
struct std::hash<QORBaseUnknown_var> {
    std::size_t operator()(const QORBaseUnknown_var& handle) const noexcept;
};

template <class T>
struct std::hash<QORHandle<T>> : std::hash<QORBaseUnknown_var> {
};
