#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

// From what a link knows of its document to a path, a descriptor, the document or an object in it.
// Documents are lent; descriptors and identifiers come with a reference for the caller.

class QORDocument;
class QORIBindParameters;
class QORIDocDescriptor;
class QORIDocId;
QOR_HANDLE(QORILinkableObject);

/// Where a pointed file is sought.
enum class SeekParameters { PathThenFolders = 0, FoldersThenPath = 1, PathOnly = 2, FoldersOnly = 3 };

/// The file that a link with that path leads to; a catalog is only sought in the installation.
/// Null parameters are the default ones.
[[nodiscard]] bool FindDocumentPath(const QORUnicodeString& path, QORUnicodeString& found,
                                    QORIBindParameters* parameters = nullptr);

/// The document of a hint of the current form: S_FALSE when it was in session, S_OK when it was opened, else a link
/// resolution code.
[[nodiscard]] HRESULT SeekDocument(QORDocument*& document, _SHAREDSEQUENCE_octet hint, QORIBindParameters* parameters);
/// The same with E_FAIL for every failure. The mode changes nothing.
[[nodiscard]] HRESULT SeekDocument(QORDocument*& document, _SHAREDSEQUENCE_octet hint, SeekParameters mode, bool load);
QORDocument* SeekDocument(_SHAREDSEQUENCE_octet hint, SeekParameters mode, bool load);

/// Where the document locators find the document of a binary link name. The pointing side may be null.
[[nodiscard]] HRESULT QORFindDocDescriptor(_SHAREDSEQUENCE_octet name, QORIDocDescriptor** descriptor,
                                           QORIDocId* pointing);
[[nodiscard]] HRESULT QORFindDocDescriptor(_SHAREDSEQUENCE_octet name, QORIDocDescriptor** descriptor,
                                           QORDocument* pointing = nullptr);
[[nodiscard]] HRESULT QORFindDocId(_SHAREDSEQUENCE_octet name, QORIDocId** docId, QORDocument* pointing = nullptr);
/// S_FALSE, and what the name itself says, when the document is not found.
[[nodiscard]] HRESULT QORFindDocId(_SHAREDSEQUENCE_octet name, QORUnicodeString& environment,
                                   QORUnicodeString& identifier, QORDocument* pointing = nullptr);

/// The object that has the same name in another document; empty when there is none.
QORILinkableObject_var QORBindInDocument(_SHAREDSEQUENCE_octet name, QORIDocId* docId, QORIBindParameters* parameters);
QORILinkableObject_var QORBindInDocument(const QORILinkableObject_var& object, QORIDocId* docId,
                                         QORIBindParameters* parameters);

/// S_FALSE for a document that was in session. A storage name that holds "ISTO:" is never opened.
[[nodiscard]] HRESULT FindThroughStorageName(QORDocument*& document, const QORUnicodeString& type,
                                             const QORUnicodeString& storageName, bool load);
QORDocument* FindThroughStorageName(const QORUnicodeString& type, const QORUnicodeString& storageName, bool load);

/// The binary link name of a whole document; empty when it has no identifier.
_SEQUENCE_octet GetDocumentLinkableName(QORDocument* document);
_SEQUENCE_octet GetDocumentLinkableName(const QORUnicodeString& storageName, const QORUnicodeString& type);
[[nodiscard]] HRESULT GetDocumentLinkableName(QORIDocId* docId, _SEQUENCE_octet& name);
