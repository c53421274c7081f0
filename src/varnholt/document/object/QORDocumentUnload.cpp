#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"

#include <ranges>

namespace {

class QORDocumentUnload : public QORIUnload {
    QOR_CLASS(QORDocumentUnload, QORIUnload);

public:
    [[nodiscard]] HRESULT Unload() override;
    [[nodiscard]] HRESULT UntieDocument() override;
};

QOR_DEFINE_EXTENSION(QORDocumentUnload, "QORDocument", QORExtensionKind::Data);
QOR_ANSWERS(QORDocumentUnload, QORIUnload);

HRESULT QORDocumentUnload::Unload()
{
    auto* document = QORSysDynamicCast<QORDocument>(this);
    QOR_ASSERT_TEXT(document, "doc");
    if (document->IsNull())
        return S_FALSE;
    if (QORLifeCycleTransaction::Find())
        return E_UNEXPECTED;

    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::UNLOAD);
    const bool computed = SUCCEEDED(transaction->AddRootEntity(document))
                          && SUCCEEDED(transaction->Compute(QORLifeCycleComputationMode::VALIDATE));
    QOR_ASSERT_TEXT(computed, "SUCCEEDED(RC)");
    return transaction->AreAllAuthorized() ? transaction->Commit() : E_FAIL;
}

HRESULT QORDocumentUnload::UntieDocument()
{
    auto* document = QORSysDynamicCast<QORDocument>(this);
    if (!document)
        return E_UNEXPECTED;
    if (document->IsNull())
        return S_FALSE;

    const varnholt::DocumentLock lock(document);
    if (!document->GetDocumentProperty(false))
        return S_OK;
    const QORListPtrQORDocument pointing = *document->IsPointedBy();
    for (QORDocument* other : std::views::reverse(pointing))
        other->RemoveDocForUndo(document);
    QORSymbolicLink::OnInversesLinksOnDoc(document, QORTyxUntier(), true);
    const QORListPtrQORDocument* stillPointing = document->IsPointedBy();  // null once the link table has gone
    return stillPointing && !stillPointing->IsEmpty() ? E_FAIL : S_OK;
}

}  // namespace
