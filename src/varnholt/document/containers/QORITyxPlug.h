#pragma once

#include "varnholt/platform/object/QORObject.h"

#include <vector>

class QORDocument;
QOR_HANDLE(QORITyxPlug);

enum class QORContainerLoadState { NotLoaded = 0, Loaded = 1, Denied = 2, Failed = 3 };

/// Plugs a container into the tree of its document: the root "QOR_Model", under it the compound container
/// "QORCompoundCont", under that the applicative containers. A container derives from this class.
class QORITyxPlug : public QORObject {
    QOR_INTERFACE(QORITyxPlug, QORObject);

public:
    using QORObject::QORObject;

    /// The document is not counted. The library sets it on the root only.
    virtual void SetDocument(QORDocument* document) = 0;
    QORDocument* GetDocument() override = 0;

    /// Empty for the root.
    virtual QORITyxPlug_var GetParent() = 0;
    /// The direct sub-containers, in their order.
    virtual std::vector<QORITyxPlug_var> GetSubContainers() = 0;

    virtual QORContainerLoadState GetLoadState() = 0;
    virtual bool IsFlaggedToBeRemoved() = 0;

    [[nodiscard]] virtual HRESULT OnSaveStart() = 0;
    /// `rollback` is true when the save failed. S_FALSE when nothing was rolled back.
    [[nodiscard]] virtual HRESULT OnSaveEnd(bool rollback) = 0;
};
