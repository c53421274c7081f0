#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORStorage;

/// An object that keeps its data in a storage of the document file.
class QORIPersistStorage : public QORBaseUnknown {
    QOR_INTERFACE(QORIPersistStorage, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetClassID(IID& /*classId*/) { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT IsDirty() { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT InitNew(QORStorage* /*storage*/) { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT SaveCompleted(QORStorage* /*storage*/) { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT HandsOffStorage() { return E_NOTIMPL; }
    /// Reads from the storage. Given none, a container finds its own in the file of its document.
    [[nodiscard]] virtual HRESULT Load(QORStorage* storage) = 0;
    [[nodiscard]] virtual HRESULT Save(QORStorage* storage, bool sameAsLoad) = 0;
    /// S_OK when the data is in memory, S_FALSE when it is not.
    [[nodiscard]] virtual HRESULT IsLoaded() = 0;
};
QOR_HANDLE(QORIPersistStorage);
QOR_TIE(QORIPersistStorage, GetClassID, IsDirty, InitNew, SaveCompleted, HandsOffStorage, Load, Save, IsLoaded);
