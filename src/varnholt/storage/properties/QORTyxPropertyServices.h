#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/storage/properties/QORIProperty.h"

class QORDocument;
class QORIContainer;
class QORIDocId;

/// The property sets of documents and containers. Each operation gives E_FAIL for an object that can have none.
class QORTyxPropertyServices {
public:
    /// The level of the running software, in the form that every save records.
    [[nodiscard]] static HRESULT ComputesLastSaveVersionPropertyValue(QORUnicodeString& text);

    /// E_FAIL when the set exists.
    [[nodiscard]] static HRESULT CreatePropertySet(QORDocument* document, const QORUnicodeString& name,
                                                   QORIProperty_var& set);
    [[nodiscard]] static HRESULT CreatePropertySet(QORIContainer* container, const QORUnicodeString& name,
                                                   QORIProperty_var& set);
    /// E_FAIL when the set does not exist.
    [[nodiscard]] static HRESULT GetPropertySet(QORDocument* document, const QORUnicodeString& name,
                                                QORIProperty_var& set);
    [[nodiscard]] static HRESULT GetPropertySet(QORIContainer* container, const QORUnicodeString& name,
                                                QORIProperty_var& set);
    [[nodiscard]] static HRESULT ListPropertySets(QORDocument* document, QORListValQORUnicodeString& names,
                                                  QORListValQORIProperty_var& sets);

    /// The summary set, which is made when missing unless `readOnly`.
    static QORIProperty_var RetrieveQORSummaryInformation(QORDocument* document, bool readOnly);
};

/// The texts that users attach to a document by name.
class QORTyxDocPropertyServices {
public:
    /// Reads from the document's file when it is not in session. E_FAIL when there is no such text.
    [[nodiscard]] static HRESULT GetValue(QORIDocId* id, const QORUnicodeString& name, QORUnicodeString& value);
    [[nodiscard]] static HRESULT SetValue(QORDocument* document, const QORUnicodeString& name,
                                          const QORUnicodeString& value);
};

/// The states that a document keeps in its summary set: 0 when unset or out of range, -1 without a summary set.
int QORTyxGetDerivedFromCollaborativeDocumentState(QORDocument* document);
int QORTyxGetGubINZilDocumentState(QORDocument* document);
