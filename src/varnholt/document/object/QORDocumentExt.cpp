/*
 * Lets a document be asked through four interfaces for its type, names, environment, identifier,
 * link table and synchronisation mark. The class adds no data of its own: its methods reach the
 * document through GetDocument and mostly pass the question on. The mark is a flag in the
 * document's private data, so it cannot be set or read once that data is gone.
 */
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIDocument.h"
#include "varnholt/document/object/QORIModifiedBySynchro.h"
#include "varnholt/document/object/QORINavigateObject.h"
#include "varnholt/naming/link_table/QORDocLinkManagerAdapter.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Paths.h"

namespace {

using Flag = QORDocumentPrivateData::Flag;

/// Answers for every document its link table, its names, its synchronisation mark and its place in a tree.
class QORDocumentExt : public QORDocLinkManagerAdapter {
    QOR_CLASS(QORDocumentExt, QORIDocLinkManager);

public:
    QORDocument* GetDocument() const { return static_cast<QORDocument*>(GetImpl()); }
    QORUnicodeString GetType() const { return GetDocument()->GetType(); }
    [[nodiscard]] HRESULT GetDocId(QORIDocId** id) const { return GetDocument()->GetDocId(id); }
    QORUnicodeString StorageName() const { return GetDocument()->StorageName(); }
    QORUnicodeString DisplayName() const { return GetDocument()->DisplayName(); }
    [[nodiscard]] HRESULT GetDocEnvironment(QORIDocEnvironment** found) const
    {
        return GetDocument()->GetDocEnvironment(found);
    }

    [[nodiscard]] HRESULT SetModifiedBySynchro() { return ChangeSynchroMark(true); }
    [[nodiscard]] HRESULT ResetModifiedBySynchro() { return ChangeSynchroMark(false); }

    [[nodiscard]] HRESULT IsModifiedBySynchro() const
    {
        const QORDocumentPrivateData* data = GetDocument()->GetPrivateData();
        // The answer is S_OK or E_FAIL, never S_FALSE. A catalog gives E_FAIL even after
        // SetModifiedBySynchro returned S_OK for it.
        return data && data->Has(Flag::ModifiedBySynchro) && !data->Has(Flag::Catalog) ? S_OK : E_FAIL;
    }

    // Gives a list of one name. In a "File" environment the folder is cut off, so
    // "/parts/wheel.doc" gives "wheel.doc"; a name that cannot be split, or one of another
    // environment, stays whole.
    std::unique_ptr<QORListValQORUnicodeString> GetIdentificators() const
    {
        QORUnicodeString name = StorageName();
        QORIDocEnvironment_var environment;
        static_cast<void>(GetDocEnvironment(environment.Out()));  // checked below
        if (environment && environment->GetImpl()->IsAKindOf("File")) {
            if (QORUnicodeString directory, fileName; SUCCEEDED(QORSplitPath(name, directory, fileName)))
                name = fileName;
        }
        return std::make_unique<QORListValQORUnicodeString>(std::vector{name});
    }

    std::unique_ptr<QORListValQORBaseUnknown_var> GetChildren() const { return nullptr; }

private:
    QORDocumentProperty* GetLinkTable() override
    {
        QORDocument* document = GetDocument();
        // Creation is asked for only while the document is alive and not under removal, because
        // GetDocumentProperty asserts otherwise. A table already held is still returned during a
        // removal.
        return document->GetDocumentProperty(!document->IsNull() && !document->IsUnderRemove());
    }

    [[nodiscard]] HRESULT ChangeSynchroMark(bool modified)
    {
        QORDocumentPrivateData* data = GetDocument()->GetPrivateData();
        if (!data)
            return E_FAIL;
        // Tells a change from a repeat: two calls of SetModifiedBySynchro in a row on an unmarked
        // document give S_OK, then S_FALSE.
        if (data->Has(Flag::ModifiedBySynchro) == modified)
            return S_FALSE;
        data->Set(Flag::ModifiedBySynchro, modified);
        return S_OK;
    }
};

// Ties the class to "QORDocument", on which the unchecked cast in GetDocument relies.
QOR_DEFINE_EXTENSION(QORDocumentExt, "QORDocument", QORExtensionKind::Data);
QOR_ANSWERS(QORDocumentExt, QORIDocLinkManager);
QOR_ANSWERS(QORDocumentExt, QORIDocument);
QOR_ANSWERS(QORDocumentExt, QORIModifiedBySynchro);
QOR_ANSWERS(QORDocumentExt, QORINavigateObject);

}  // namespace
