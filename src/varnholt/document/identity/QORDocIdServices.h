#pragma once

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORHovUrl;

/// Compares, hashes and makes document identifiers. Those of files are compared without regard to case.
class QORDocIdServices {
public:
    /// 0 for the same document, else 1 or -1. Only identifiers of one environment other than "File" are ordered.
    static int Compare(QORIDocId& first, QORIDocId& second);
    static unsigned char AreEqual(QORIDocId& first, QORIDocId& second);
    /// Equal identifiers have equal keys.
    static unsigned ComputeHashKey(QORIDocId& docId);

    /// The callbacks of a QORSysSimpleHashTable of QORIDocId pointers.
    static unsigned HTComputeHashKey(void* docId);
    static int SimpHTCompare(void* first, void* second);

    /// Empty without an environment or for an unset address.
    static QORIDocId_var CreateDocIdFromUrl(QORIDocEnvironment* environment, const QORHovUrl& url,
                                            const QORUnicodeString& type);
};

class QORTyxDocIdFinder {
public:
    /// A new identifier of the named environment; E_FAIL when there is no such environment.
    [[nodiscard]] static HRESULT RecoverDocId(const QORUnicodeString& environmentName,
                                              const QORUnicodeString& identifier, const QORUnicodeString& type,
                                              QORIDocId** docId);
};

namespace varnholt {

/// The parts of an identifier as values; empty when the identifier does not give them.
QORRef<QORIDocEnvironment> EnvironmentOf(QORIDocId& docId);
QORUnicodeString IdentifierOf(QORIDocId& docId);
QORUnicodeString TypeOf(QORIDocId& docId);

/// The late type of the object behind an interface: for an environment or a locator, the name that identifies it.
const char* LateTypeOf(QORBaseUnknown& object);

/// True when the identifier is not null and its environment is of kind "File".
bool IsFileDocId(QORIDocId* docId);

}  // namespace varnholt
