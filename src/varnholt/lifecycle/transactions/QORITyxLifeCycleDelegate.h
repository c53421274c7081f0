#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Answered by an object that lives and dies with another, such as its document.
class QORITyxLifeCycleDelegate : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxLifeCycleDelegate, QORBaseUnknown, "F4078D0B-22FC-4DB4-8B60-5D7C76CED7EB");

public:
    /// That other object, with a reference.
    [[nodiscard]] virtual HRESULT GetEntity(QORBaseUnknown*& entity) = 0;
};
QOR_HANDLE(QORITyxLifeCycleDelegate);
