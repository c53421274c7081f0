#pragma once

#include "varnholt/platform/object/QORHandle.h"
#include "varnholt/platform/object/QORMetaClass.h"
#include "varnholt/platform/object/Result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

enum class QORComponentState { Live = 0, Dying = 1, Dead = 2 };

/// Which object GetImpl leads to from an interface pointer.
enum class QORImplLevel {
    Base = 0,      ///< The component itself: the same address from each of its ties and extensions.
    Answering = 1  ///< The object whose code answers the interface: the component or one of its extensions.
};

/// The root of every component and interface: a counted object that is asked for its interfaces.
///
/// A component answers the classes and interfaces that it derives from, and those that the dictionary holds for its
/// class or late type (see Registration.h). Extensions and ties are made at the first query, share the component's
/// count and are destroyed after its own destructor has run, so an extension's destructor must not use the component.
class QORBaseUnknown {
public:
    /// The count starts at 1. A copy is a new component: it has its own count and no extensions.
    QORBaseUnknown();
    QORBaseUnknown(const QORBaseUnknown&);
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): the count and the extensions stay those of this object
    QORBaseUnknown& operator=(const QORBaseUnknown&) { return *this; }
    virtual ~QORBaseUnknown();

    /// Gives the interface with a reference for the caller, or E_NOINTERFACE and null.
    [[nodiscard]] virtual HRESULT QueryInterface(const IID& interfaceId, void** answer);
    virtual QORBaseUnknown* QueryInterface(const char* interfaceName);

    /// Both return the new count.
    virtual std::uint32_t AddRef();
    virtual std::uint32_t Release();

    /// Scripted access by name. No component of the library offers it; these answer E_NOTIMPL.
    [[nodiscard]] virtual HRESULT GetTypeInfoCount(unsigned* count);
    [[nodiscard]] virtual HRESULT GetTypeInfo(unsigned index, QORBaseUnknown** typeInfo);
    [[nodiscard]] virtual HRESULT GetIDsOfNames(const char* const* names, unsigned count, std::int32_t* memberIds);
    [[nodiscard]] virtual HRESULT Invoke(std::int32_t memberId, void* arguments, void* result);

    /// The object's late type when it has one, else its class.
    virtual const QORMetaClass* GetMetaObject() const;
    virtual const char* IsA() const;
    virtual bool IsAKindOf(std::string_view name) const;

    /// Adds no reference.
    virtual QORBaseUnknown* GetImpl(QORImplLevel level = QORImplLevel::Base) const;
    /// Makes this object an extension or tie of `implementation`, whose count it then shares.
    virtual void SetImpl(QORBaseUnknown* implementation);

    /// Whether the component is dead: removed, though references keep its memory.
    virtual bool IsNull() const;
    virtual bool IsEqual(const QORBaseUnknown* other) const;

    /// Tells of a step in the component's life. The default does nothing.
    virtual void ChangeComponentState(QORComponentState from, QORComponentState to, const void* context);
    /// Calls ChangeComponentState on the component, then on each extension made so far.
    void InvokeChangeComponentState(QORComponentState from, QORComponentState to, const void* context = nullptr);

    /// The nearest C++ class that has a description. QOR_CLASS and QOR_INTERFACE override it.
    virtual const QORMetaClass* GetCompiledClass() const;

    static QORMetaClass* MetaObject();
    static const IID& ClassId();
    static const char* ClassName() { return "QORBaseUnknown"; }

private:
    friend class QORBaseUnknown_WR;
    friend QORBaseUnknown* ToCreateBOA(QORBaseUnknown&, const QORMetaClass*, const struct QORPartMaker&);
    friend QORBaseUnknown* QORFindBOA(const QORBaseUnknown&, const QORMetaClass*);

    struct Attachments;
    Attachments& GetAttachments();
    /// The last release: deletes the object, and answers the count, 0.
    [[gnu::noinline]] std::uint32_t Die();

    QORBaseUnknown* m_implementation = nullptr;
    std::unique_ptr<Attachments> m_attachments;
    std::atomic<std::uint32_t> m_count = 1;
};

/// How an extension or a tie is made: in the place given, which has its size and alignment, or else on the heap.
struct QORPartMaker {
    std::size_t size;
    std::size_t alignment;
    QORBaseUnknown* (*make)(void* place);
};

/// The extension or tie that `object` keeps under `key`; `maker` makes it the first time. Adds no reference. An object
/// keeps at most 65,535: for one more, nothing is made and the answer is null.
QORBaseUnknown* ToCreateBOA(QORBaseUnknown& object, const QORMetaClass* key, const QORPartMaker& maker);
/// The extension or tie that the component `object` keeps under `key` if one was made, else null: for asking what an
/// extension holds without making it. Adds no reference.
QORBaseUnknown* QORFindBOA(const QORBaseUnknown& object, const QORMetaClass* key);

/// Whether two pointers lead to the same component. Two nulls do.
bool QORComCmp(const QORBaseUnknown* a, const QORBaseUnknown* b);

/// The component behind an interface pointer, or null for null: the address to key a table on. Adds no reference.
QORBaseUnknown* QORImplOf(const QORBaseUnknown* object);

/// The object, the extension behind it or its component, whichever is a T first; else null. Adds no reference.
template <class T>
T* QORSysDynamicCast(const QORBaseUnknown* object)
{
    if (!object)
        return nullptr;
    for (QORBaseUnknown* candidate :
         {const_cast<QORBaseUnknown*>(object), object->GetImpl(QORImplLevel::Answering), object->GetImpl()}) {
        if (T* found = dynamic_cast<T*>(candidate))
            return found;
    }
    return nullptr;
}

/// A reference that does not keep its object alive.
class QORBaseUnknown_WR {
public:
    QORBaseUnknown_WR(QORBaseUnknown* object = nullptr);

    /// The object, or an empty handle once it is gone.
    QORBaseUnknown_var Lock() const;

private:
    std::weak_ptr<QORBaseUnknown> m_object;
};

#define QOR_DESCRIBE_(Name, Base, kind, id)                                                                            \
public:                                                                                                                \
    static const IID& ClassId()                                                                                        \
    {                                                                                                                  \
        static constexpr IID kId = id;                                                                                 \
        return kId;                                                                                                    \
    }                                                                                                                  \
    static const char* ClassName()                                                                                     \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static QORMetaClass* MetaObject()                                                                                  \
    {                                                                                                                  \
        QORMetaClass* const known = DescriptionSlot_().load(std::memory_order_acquire);                                \
        return known ? known : DescribeClass_();                                                                       \
    }                                                                                                                  \
    const QORMetaClass* GetCompiledClass() const override                                                              \
    {                                                                                                                  \
        return MetaObject();                                                                                           \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    /* Constant-initialised, so that asking for the description once it is made takes no guard. Two threads that */    \
    /* describe the class at once are given the same description. */                                                   \
    static std::atomic<QORMetaClass*>& DescriptionSlot_()                                                              \
    {                                                                                                                  \
        static constinit std::atomic<QORMetaClass*> slot = nullptr;                                                    \
        return slot;                                                                                                   \
    }                                                                                                                  \
    [[gnu::cold, gnu::noinline]] static QORMetaClass* DescribeClass_()                                                 \
    {                                                                                                                  \
        static_assert(std::is_base_of_v<Base, Name>);                                                                  \
        QORMetaClass* const meta = fct_RetrieveMetaObject(#Name, ClassId(), kind, Base::MetaObject());                 \
        DescriptionSlot_().store(meta, std::memory_order_release);                                                     \
        return meta;                                                                                                   \
    }

#define QOR_DESCRIBE_INTERFACE_(Name, Base, id)                                                                        \
    QOR_DESCRIBE_(Name, Base, QORClassKind::Interface, id)                                                             \
    [[maybe_unused]] static inline const QORMetaClass* const kEnteredAtLoad = MetaObject()

/// First in the body of a class or an extension: gives it ClassId, ClassName and MetaObject.
#define QOR_CLASS(Name, Base)                                                                                          \
    QOR_DESCRIBE_(Name, Base, QORClassKind::Implementation, IID::FromName(#Name)) static_assert(true)

/// The same for an interface, which is also entered in the dictionary when its library is loaded.
#define QOR_INTERFACE(Name, Base) QOR_DESCRIBE_INTERFACE_(Name, Base, IID::FromName(#Name))
#define QOR_INTERFACE_WITH_ID(Name, Base, text) QOR_DESCRIBE_INTERFACE_(Name, Base, IID::FromText(text))
