#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORComponentId;

namespace varnholt {

/// The names under which the declarations for a component are looked up.
struct ExchangeComponentTypes {
    QORUnicodeString typeName;  ///< The modeler's type.
    QORUnicodeString coreType;
    QORUnicodeString dataType;           ///< That of its main authoring stream; empty without one.
    QORUnicodeString qualifiedDataType;  ///< The same, followed for "QORData" by the secondary format.
};

/// A failure is logged.
[[nodiscard]] HRESULT GetComponentTypes(const QORComponentId& component, ExchangeComponentTypes& types);

/// The modeler's type alone. Logs nothing.
[[nodiscard]] HRESULT GetModelerTypeName(const QORComponentId& component, QORUnicodeString& typeName);

}  // namespace varnholt
