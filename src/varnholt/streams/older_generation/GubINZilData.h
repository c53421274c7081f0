#pragma once

#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

// Older-generation data that a rep-ref keeps in its SD (Authoring, "ZYREXGubINZil"). A predicate that speaks in result
// codes answers S_OK for yes and S_FALSE for no.

class QORBaseUnknown;
class QORDocument;
class QORFormat;

/// Whether that SD is the rep-ref's main one. E_INVALIDARG without rep-ref.
[[nodiscard]] HRESULT QORTyxIsGubINZilData(QORBaseUnknown* object);
/// Also gives the late type of the main SD, if there is one.
[[nodiscard]] HRESULT QORTyxIsGubINZilData(QORBaseUnknown* object, QORUnicodeString& lateType);
/// Describes the main authoring SD; S_FALSE when there is none, E_INVALIDARG without rep-ref.
[[nodiscard]] HRESULT QORTyxGetRepUsage(QORBaseUnknown* object, QORTyxStreamDescriptorFormat& format,
                                        QORUnicodeString& role, QORUnicodeString& lateType);

/// Whether an object that lives in the document of such an SD (`QORTyxIsInGubINZilStream`) also may not be modified
/// now. With `ask`, the session has the last word.
bool QORTyxIsInGubINZilReadOnlyStream(QORBaseUnknown* object, bool ask);
bool QORTyxIsGubInZilSaveForbidden(QORBaseUnknown* object);
/// Such an object may not be copied in the format of its own container.
[[nodiscard]] HRESULT IsFormatAuthorizedForCopyFromStream(QORFormat* format, QORBaseUnknown* object);

class QORTyxGubINZilDataVisitor {
public:
    virtual ~QORTyxGubINZilDataVisitor() = default;
    [[nodiscard]] virtual HRESULT Visit(QORBaseUnknown* repRef, QORDocument* document) = 0;
};

/// Loads the older-generation document for the visitor, whose result is dropped, and goes back to the former loading
/// mode, also when the visitor throws. `loadMode` must be "AuthoringFullEdit_Mode". Without full access to such data
/// the rep-ref must be in a visualisation mode (E_ACCESSDENIED).
[[nodiscard]] HRESULT QORTyxAccessGubINZilData(QORBaseUnknown* repRef, const QORUnicodeString& loadMode,
                                               QORTyxGubINZilDataVisitor* visitor);
