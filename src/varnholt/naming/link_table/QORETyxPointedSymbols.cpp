/*
 * Answers questions about what a document points to, and what points to it, by reading its link
 * table. A shared base class does the work and asks a virtual method for the table on each call;
 * the two derived extensions supply it, one from a document and one from the table itself. Without
 * a table, the methods that need one answer E_FAIL. Document identifiers are gathered from symbols
 * through their document entities, and only entities with a persistent count take part. The
 * document lists handed out by pointer live in the extension object.
 */
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/platform/object/Registration.h"

#include <unordered_set>

namespace {

// An entity without persistent links is treated as if there were none, so documents reached only
// in other ways do not show up among the identifiers.
QORDocumentEntity* PersistentEntityOf(const QORSymbolProperty& symbol)
{
    QORDocumentEntity* entity = symbol.GiveDocumentEntity();
    return entity && entity->GetCount(QORLinkCountKind::Persistent) != 0 ? entity : nullptr;
}

// A missing document passes for All and Missing, one that is there for All and NotMissing.
bool IsSelected(QORIPointedSymbols::Selection selection, bool isMissing)
{
    using enum QORIPointedSymbols::Selection;
    return selection == All || selection == (isMissing ? Missing : NotMissing);
}

}  // namespace

/// What the two extensions below share: all but the way to their link table.
class QORETyxPointedSymbols : public QORIPointedSymbols {
    QOR_CLASS(QORETyxPointedSymbols, QORIPointedSymbols);

public:
    [[nodiscard]] HRESULT GetSymbols(QORListValQORBaseUnknown_var& symbols) override
    {
        const QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        symbols.RemoveAll();
        for (QORISymbolProperty* symbol : table->GetSymbols())
            symbols.Append(symbol);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetSymbol(const _SEQUENCE_octet& name, QORISymbolProperty_var& symbol) override
    {
        QORDocumentProperty* table = GetDocumentProperty();
        int index = 0;
        _SEQUENCE_octet lightName;
        // Asking for a symbol can create it, since the lookup is allowed to add what it does not
        // find.
        if (!table || FAILED(table->GetIndexLightName(name, index, lightName, QORIndexResearch::FindOrCreate)))
            return E_FAIL;
        // A name of the document itself gets index 0, which has no symbol, so the answer is E_FAIL
        // although the lookup succeeded.
        symbol = table->GetSymbolFromIndex(index);
        return symbol ? S_OK : E_FAIL;
    }

    [[nodiscard]] HRESULT GetPointedFileNames(QORListValQORUnicodeString& fileNames) override
    {
        QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        table->GetDocIdTable().GetPointedFileNames(fileNames);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetPointedDocIds(QORListPtr<QORIDocId>& docIds, Selection selection) override
    {
        const QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        // The list owns a reference to each entry. It is emptied before the old ones are released,
        // so it never shows a released pointer.
        for (QORIDocId* former : std::exchange(docIds, {})) {
            if (former)
                former->Release();
        }

        bool isComplete = true;
        std::unordered_set<const QORDocumentEntity*> met;
        for (const QORSymbolProperty* symbol : table->GetSymbols()) {
            QORDocumentEntity* entity = PersistentEntityOf(*symbol);
            // Several symbols can share one document entity; the set lets each entity through
            // once, so no entity is asked twice.
            if (!entity || !met.insert(entity).second)
                continue;
            QORRef<QORIDocId> docId;
            const HRESULT result = entity->GetPointedDocId(&docId.Out());
            // One identifier that cannot be had does not stop the loop: the others are still
            // collected, and the return value tells that the list is incomplete. S_FALSE from the
            // entity is taken to mean a missing document.
            if (FAILED(result) || !docId)
                isComplete = false;
            else if (IsSelected(selection, result == S_FALSE))
                docIds.Append(docId.Detach());
        }
        return YesOrNo(isComplete);
    }

    [[nodiscard]] HRESULT GetPointedDocsIdAndEnv(QORListValQORUnicodeString& identifiers,
                                                 QORListValQORUnicodeString& environments) override
    {
        QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        table->GetDocIdTable().GetPointedDocsIdAndEnv(environments, identifiers);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetPointedDocId(int index, QORIDocId** docId) override
    {
        *docId = nullptr;
        const QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        // Index 0 is the document itself, which has no symbol or entity and so is answered by the
        // table.
        if (index == 0)
            return table->GetDocId(*docId);
        const QORSymbolProperty* symbol = table->GetSymbolFromIndex(index);
        QORDocumentEntity* entity = symbol ? PersistentEntityOf(*symbol) : nullptr;
        return entity ? entity->GetPointedDocId(docId) : E_FAIL;
    }

    [[nodiscard]] HRESULT ReplacePointedPath(const QORUnicodeString&, const QORUnicodeString&) override
    {
        return E_NOTIMPL;
    }

    [[nodiscard]] HRESULT GetPointedDocuments(QORListPtr<QORDocument>*& documents) override
    {
        return HandOut(&QORDocumentProperty::GetPointedDocuments, documents);
    }

    [[nodiscard]] HRESULT GetPointingDocuments(QORListPtr<QORDocument>*& documents) override
    {
        return HandOut(&QORDocumentProperty::GetPointingDocuments, documents);
    }

    [[nodiscard]] HRESULT GetPointedDocumentsToSave(QORListPtr<QORDocument>*& documents) override
    {
        return HandOut(&QORDocumentProperty::GetPointedDocumentsToSave, documents);
    }

private:
    virtual QORDocumentProperty* GetDocumentProperty() = 0;

    // Stores the list in the extension and gives the caller a pointer to it. The caller must not
    // delete it, and must copy what it needs before the next call of any of the three list
    // methods, which overwrites it.
    [[nodiscard]] HRESULT HandOut(QORListPtr<QORDocument> (QORDocumentProperty::*list)() const,
                                  QORListPtr<QORDocument>*& documents)
    {
        const QORDocumentProperty* table = GetDocumentProperty();
        if (!table)
            return E_FAIL;
        m_documents = (table->*list)();
        documents = &m_documents;
        return S_OK;
    }

    QORListPtr<QORDocument> m_documents;
};

class QORETyxDocumentPointedSymbols : public QORETyxPointedSymbols {
    QOR_CLASS(QORETyxDocumentPointedSymbols, QORETyxPointedSymbols);

    QORDocumentProperty* GetDocumentProperty() override
    {
        QORDocument* document = QORSysDynamicCast<QORDocument>(this);
        // The test for a null document comes first, as its table must not be asked for; the null
        // result becomes E_FAIL in the callers.
        return document && !document->IsNull() ? document->GetDocumentProperty(!document->IsUnderRemove()) : nullptr;
    }
};
QOR_DEFINE_EXTENSION(QORETyxDocumentPointedSymbols, "QORDocument", QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxDocumentPointedSymbols, QORIPointedSymbols);

// Extends the link table itself, so the cast reaches the table directly, without a document in
// between.
class QORETyxDocumentPropertyPointedSymbols : public QORETyxPointedSymbols {
    QOR_CLASS(QORETyxDocumentPropertyPointedSymbols, QORETyxPointedSymbols);

    QORDocumentProperty* GetDocumentProperty() override { return QORSysDynamicCast<QORDocumentProperty>(this); }
};
QOR_DEFINE_EXTENSION(QORETyxDocumentPropertyPointedSymbols, "QORDocumentProperty", QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxDocumentPropertyPointedSymbols, QORIPointedSymbols);
