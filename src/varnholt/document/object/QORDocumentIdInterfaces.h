#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORRef.h"

class QORDocument;
class QORIDocId;
class QORUnicodeString;

/// Hears when the name or the environment of a pointed document changes.
class QORDocEntityListener : public QORTyxUnknown {
public:
    /// Called twice for each change: first with true, then with false.
    virtual void OnDocIdChange(bool before) = 0;
};

/// A document as the links that point at it see it, whether it is loaded or not.
class QORDocumentIdInterfaces : public QORTyxUnknown {
public:
    [[nodiscard]] virtual HRESULT SetDocId(QORIDocId* id) = 0;
    /// The text by which links compare documents.
    virtual const QORUnicodeString& GetIdentifierKey() = 0;
    /// The document identifier in the form that link names hold.
    virtual const _SEQUENCE_octet& GetDocIdSequence() = 0;
    [[nodiscard]] virtual HRESULT GetDocId(QORIDocId** id) = 0;
    [[nodiscard]] virtual HRESULT GetIdentifier(QORUnicodeString& identifier) = 0;
    [[nodiscard]] virtual HRESULT GetType(QORUnicodeString& type) = 0;
    /// Null while the document is not loaded.
    virtual QORDocument* GetDocument() = 0;
    /// Listeners are not counted.
    virtual void SetListener(QORDocEntityListener* listener) = 0;
    virtual void RemoveListener(QORDocEntityListener* listener) = 0;
};

using QORDocumentIdInterfaces_var = QORRef<QORDocumentIdInterfaces>;
