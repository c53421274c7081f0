#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

QOR_HANDLE(QORIComponent);
QOR_HANDLE(QORITyxComponentObject);

/// Answered by what may lie in a PLM component: documents, and the objects of a modeler.
class QORITyxComponentObject : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxComponentObject, QORBaseUnknown);

public:
    /// S_FALSE, and an empty handle, when it lies in none.
    [[nodiscard]] virtual HRESULT GetComponent(QORIComponent_var& component) = 0;
    /// Loads all of the component's authoring data.
    [[nodiscard]] virtual HRESULT LoadGlobally() = 0;
};
