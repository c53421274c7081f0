#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/storage/properties/QORIProperty.h"

#include <cstdint>

QOR_HANDLE(QORIPointedSymbols);

/// What a storage of a document file holds. The values are stored.
enum class QORStorageType : std::uint8_t {
    File = 1,
    Document = 2,
    Container = 3,
    /// Like a document's storage it has a link table, but no root container.
    SubDocument = 4,
    Unset = 0xFF,
};

/// Describes one storage of a document file, and gives its property sets.
class QORIStorageProperty : public QORBaseUnknown {
    QOR_INTERFACE(QORIStorageProperty, QORBaseUnknown);

public:
    virtual QORStorageType GetStorageType() = 0;
    /// The late type of the stored object.
    virtual QORUnicodeString GetObjectType() = 0;
    virtual QORUnicodeString GetObjectUserId() = 0;
    virtual QORUuid GetObjectUuid() = 0;
    /// The identity of a document file. E_FAIL for any other storage than a document's.
    [[nodiscard]] virtual HRESULT GetRootContainerUuid(QORUuid& uuid) = 0;
    /// The link table; E_FAIL when there is none.
    [[nodiscard]] virtual HRESULT GetDocumentProperty(QORIPointedSymbols_var& linkTable) = 0;

    /// E_FAIL when the name is empty or taken.
    [[nodiscard]] virtual HRESULT CreatePropertySet(const QORUnicodeString& name, QORIProperty_var& set) = 0;
    /// Both give E_FAIL when there is no such set.
    [[nodiscard]] virtual HRESULT GetPropertySet(const QORUnicodeString& name, QORIProperty_var& set) = 0;
    [[nodiscard]] virtual HRESULT RemovePropertySet(const QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT ListPropertySets(QORListValQORUnicodeString& names,
                                                   QORListValQORBaseUnknown_var& sets) = 0;
};
QOR_HANDLE(QORIStorageProperty);
QOR_TIE(QORIStorageProperty, GetStorageType, GetObjectType, GetObjectUserId, GetObjectUuid, GetRootContainerUuid,
        GetDocumentProperty, CreatePropertySet, GetPropertySet, RemovePropertySet, ListPropertySets);
