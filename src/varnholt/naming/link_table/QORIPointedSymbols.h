#pragma once

#include "varnholt/naming/link_table/QORISymbolProperty.h"
#include "varnholt/platform/collections/QORCommonLists.h"

class QORDocument;

QOR_HANDLE(QORIPointedSymbols);

/// What a document, or a link table, points at and is pointed by. Without link table every operation answers E_FAIL.
class QORIPointedSymbols : public QORBaseUnknown {
    QOR_INTERFACE(QORIPointedSymbols, QORBaseUnknown);

public:
    enum class Selection { All = 0, NotMissing = 1, Missing = 2 };

    /// Every `QORISymbolProperty`, in index order.
    [[nodiscard]] virtual HRESULT GetSymbols(QORListValQORBaseUnknown_var& symbols) = 0;
    /// A name that is absent is entered.
    [[nodiscard]] virtual HRESULT GetSymbol(const _SEQUENCE_octet& name, QORISymbolProperty_var& symbol) = 0;

    /// The identifiers of the documents that persistent links point at.
    [[nodiscard]] virtual HRESULT GetPointedFileNames(QORListValQORUnicodeString& fileNames) = 0;
    /// The same documents, each with a reference for the caller; what the list held is released. S_FALSE when some
    /// document gave no identifier.
    [[nodiscard]] virtual HRESULT GetPointedDocIds(QORListPtr<QORIDocId>& docIds,
                                                   Selection selection = Selection::All) = 0;
    /// The documents that session links point at.
    [[nodiscard]] virtual HRESULT GetPointedDocsIdAndEnv(QORListValQORUnicodeString& identifiers,
                                                         QORListValQORUnicodeString& environments) = 0;
    /// With a reference for the caller. Index 0 is the pointing document. S_FALSE for a missing document.
    [[nodiscard]] virtual HRESULT GetPointedDocId(int index, QORIDocId** docId) = 0;
    /// Withdrawn: E_NOTIMPL.
    [[nodiscard]] virtual HRESULT ReplacePointedPath(const QORUnicodeString& oldPath,
                                                     const QORUnicodeString& newPath) = 0;

    /// The three hand out one list, which the next of these calls refills.
    [[nodiscard]] virtual HRESULT GetPointedDocuments(QORListPtr<QORDocument>*& documents) = 0;
    [[nodiscard]] virtual HRESULT GetPointingDocuments(QORListPtr<QORDocument>*& documents) = 0;
    [[nodiscard]] virtual HRESULT GetPointedDocumentsToSave(QORListPtr<QORDocument>*& documents) = 0;
};
