#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

#include <utility>

/// The base of a tie: the small object through which a class answers an interface that it does not derive from.
/// A tie forwards each operation to the member of the same name and shares the count of its object.
template <class Interface, class Implementation>
class QORTie : public Interface {
public:
    const QORMetaClass* GetMetaObject() const override { return m_target->GetMetaObject(); }
    const char* IsA() const override { return m_target->IsA(); }
    bool IsAKindOf(std::string_view name) const override { return m_target->IsAKindOf(name); }

    QORBaseUnknown* GetImpl(QORImplLevel level = QORImplLevel::Base) const override { return m_target->GetImpl(level); }
    void SetImpl(QORBaseUnknown* implementation) override
    {
        QORBaseUnknown::SetImpl(implementation);
        m_target = implementation;
    }

protected:
    Implementation& Target() const { return static_cast<Implementation&>(*m_target); }

private:
    QORBaseUnknown* m_target = nullptr;
};

namespace varnholt {

/// `Root` with each of the layers derived from it in turn.
template <class Root, template <class> class... Layers>
struct Layered {
    using Type = Root;
};

template <class Root, template <class> class First, template <class> class... Rest>
struct Layered<Root, First, Rest...> : Layered<First<Root>, Rest...> {
};

}  // namespace varnholt

/// After an interface: defines its tie, given the names of all its operations, inherited ones included.
#define QOR_TIE(Interface, ...)                                                                                        \
    struct TIE##Interface {                                                                                            \
        using Tied = Interface;                                                                                        \
        QOR_FOR_EACH_(QOR_FORWARDER_, __VA_ARGS__)                                                                     \
        template <class Implementation>                                                                                \
        using For = typename varnholt::Layered<QORTie<Interface, Implementation> QOR_FOR_EACH_(QOR_FORWARDER_NAME_,    \
                                                                                               __VA_ARGS__)>::Type;    \
    };                                                                                                                 \
    QOR_TIE_LOOKUP_(Interface)

/// For an interface with overloaded operations, whose tie is written out as a template that derives from QORTie.
#define QOR_TIE_CLASS(Interface, Template)                                                                             \
    struct TIE##Interface {                                                                                            \
        template <class Implementation>                                                                                \
        using For = Template<Implementation>;                                                                          \
    };                                                                                                                 \
    QOR_TIE_LOOKUP_(Interface)

#define QOR_TIE_LOOKUP_(Interface)                                                                                     \
    [[maybe_unused]] inline TIE##Interface TieOf(std::type_identity<Interface>)                                        \
    {                                                                                                                  \
        return {};                                                                                                     \
    }                                                                                                                  \
    static_assert(true)

// A layer that overrides one operation. It takes the signature from the interface, so nobody writes it twice.
#define QOR_FORWARDER_(Operation)                                                                                      \
    template <class Base, class Signature>                                                                             \
    struct Forward##Operation;                                                                                         \
    QOR_FORWARDER_CASE_(Operation, )                                                                                   \
    QOR_FORWARDER_CASE_(Operation, const)                                                                              \
    template <class Base>                                                                                              \
    using With##Operation = Forward##Operation<Base, decltype(&Tied::Operation)>;

#define QOR_FORWARDER_CASE_(Operation, qualifier)                                                                      \
    template <class Base, class Result, class Owner, class... Arguments>                                               \
    struct Forward##Operation<Base, Result (Owner::*)(Arguments...) qualifier> : Base {                                \
        Result Operation(Arguments... arguments) qualifier override                                                    \
        {                                                                                                              \
            return this->Target().Operation(std::forward<Arguments>(arguments)...);                                    \
        }                                                                                                              \
    };

#define QOR_FORWARDER_NAME_(Operation) , With##Operation

// Applies a macro to each of up to 42 arguments. Each rescan lets the recursion go one argument further.
#define QOR_FOR_EACH_(macro, ...) __VA_OPT__(QOR_RESCAN_32_(QOR_FOR_FIRST_(macro, __VA_ARGS__)))
#define QOR_FOR_FIRST_(macro, first, ...) macro(first) __VA_OPT__(QOR_FOR_REST_ QOR_PARENTHESES_(macro, __VA_ARGS__))
#define QOR_FOR_REST_() QOR_FOR_FIRST_
#define QOR_PARENTHESES_ ()
#define QOR_RESCAN_32_(...) QOR_RESCAN_16_(QOR_RESCAN_16_(__VA_ARGS__))
#define QOR_RESCAN_16_(...) QOR_RESCAN_4_(QOR_RESCAN_4_(QOR_RESCAN_4_(QOR_RESCAN_4_(__VA_ARGS__))))
#define QOR_RESCAN_4_(...) QOR_RESCAN_(QOR_RESCAN_(QOR_RESCAN_(QOR_RESCAN_(__VA_ARGS__))))
#define QOR_RESCAN_(...) __VA_ARGS__
