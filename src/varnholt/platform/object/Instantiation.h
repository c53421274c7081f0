#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <string_view>

/// The factory of a class: an extension of that class's name that makes its objects.
class QORICreateInstance : public QORBaseUnknown {
    QOR_INTERFACE(QORICreateInstance, QORBaseUnknown);

public:
    /// Gives a new component (a QORBaseUnknown) with its first reference.
    [[nodiscard]] virtual HRESULT CreateInstance(void** instance) = 0;
};
QOR_HANDLE(QORICreateInstance);
QOR_TIE(QORICreateInstance, CreateInstance);

/// The result of QORCreateClassInstance for a name that has neither a creation function nor a factory.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154);

/// Makes an object by name and gives its interface, with the only reference. E_NOINTERFACE when the object does not
/// answer it, REGDB_E_CLASSNOTREG for an unknown name.
[[nodiscard]] HRESULT QORCreateClassInstance(std::string_view className, const IID& interfaceId, void** instance);

/// The same, but an unknown name is E_NOINTERFACE too.
[[nodiscard]] HRESULT QORInstantiateComponent(std::string_view className, const IID& interfaceId, void** instance);

template <class Interface>
[[nodiscard]] HRESULT QORInstantiateComponent(std::string_view className, QORHandle<Interface>& instance)
{
    return QORInstantiateComponent(className, Interface::ClassId(), instance.Out());
}

/// What the extensions of a class or late type answer when there is no object of it: a factory, a reader, a locator.
/// Empty when the name is unknown or has no such extension. An unknown name leaves no trace, so it may come from a
/// file.
QORBaseUnknown_var QORQueryLateType(std::string_view lateType, const IID& interfaceId);
