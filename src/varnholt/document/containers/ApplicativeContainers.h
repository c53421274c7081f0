#pragma once

// An application keeps its data in an applicative container: a member of the document's compound container, with a late
// type and a user identifier of its own. A `void**` output receives the interface asked for, with a reference.

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORDocument;
class QORStorage;
class QORStreamArea;

/// E_FAIL when the document has such a container already, or when the super type is neither empty nor "QORFeatCont".
[[nodiscard]] HRESULT QORCreateApplicativeContainer(void** container, QORDocument* document, const char* lateType,
                                                    const IID& iid, const char* superType,
                                                    const QORUnicodeString& userId);

/// Finds the container (S_FALSE) by its user identifier, or by its late type when that is empty, or else makes it.
[[nodiscard]] HRESULT QORCreateContainerForApplicativeData(void** container, QORDocument* document,
                                                           const char* lateType, const IID& iid, const char* superType,
                                                           const QORUnicodeString& userId);

/// Tells the undo engine that a new container is ready, so that its modifications are recorded from here on.
[[nodiscard]] HRESULT QORTyxPerformAfterContainerCreation(QORBaseUnknown* container);

[[nodiscard]] HRESULT QORGetApplicativeContainer(void** container, QORDocument* document, const IID& iid,
                                                 const QORUnicodeString& userId);

/// The output must be empty. E_FAIL when no container has the late type, E_UNEXPECTED when several have.
[[nodiscard]] HRESULT QORGetApplicativeContainerByType(QORRef<QORBaseUnknown>& container, QORDocument* document,
                                                       const QORUnicodeString& lateType, bool directOnly);

/// Each output is 1 or 0.
[[nodiscard]] HRESULT QORTyxCheckIfApplicativeContainerExistsAndIsLoaded(QORDocument* document,
                                                                         const QORUnicodeString& userId,
                                                                         unsigned char& exists, unsigned char& loaded);

enum class QORContainerStreamVersion { Older = 0, Current = 1 };

/// The name of the container's data stream within its storage.
QORUnicodeString GetStreamName(QORBaseUnknown* container, QORContainerStreamVersion version);

/// Reads the container's data stream from the file of its document. E_FAIL when it is missing or empty.
/// The caller deletes the area, and frees its buffer with `delete[]`.
[[nodiscard]] HRESULT GetStreamFromContainer(QORBaseUnknown* container, QORStreamArea*& area);

/// The same, from the container's open storage. An empty stream gives S_OK and no area.
[[nodiscard]] HRESULT QORTyxReadContainerStream(QORStorage* storage, QORBaseUnknown* container, QORStreamArea*& area);
