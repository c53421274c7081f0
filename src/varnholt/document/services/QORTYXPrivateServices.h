#pragma once

#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/collections/QORCommonLists.h"

class QORIDocId;

/// Services on a loaded document for the other libraries of the suite.
class QORTYXPrivateServices {
public:
    /// The identifier under which links name the document, with a reference.
    [[nodiscard]] static HRESULT GetDocIdFromDoc(QORDocument& document, QORIDocId*& id);
    /// The name is filled even when the result is a failure: with the document's own, when its environment has none.
    [[nodiscard]] static HRESULT GetDocName(QORDocument& document, QORUnicodeString& name);

    /// Appends the documents that point at this one, and leaves each in the list once.
    [[nodiscard]] static HRESULT GetPointingDocs(QORDocument& document, QORListPtrQORDocument& pointing);
    /// Appends the QORISpecObject members of the document's loaded containers, or of all of them.
    [[nodiscard]] static HRESULT GetPointingEntity(QORDocument& document, QORListValQORBaseUnknown_var& entities,
                                                   bool all);

    static void SetEndOpenProtection(int protection);
    static int GetEndOpenProtection();

    /// The path of a file in the installation's run-time view.
    static QORUnicodeString FindInRTV(const QORUnicodeString& path, const QORUnicodeString& type, bool flag);
};
