#include "varnholt/lifecycle/nodes/QORClipServices.h"

#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIxoClipServices.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Assertions.h"

HRESULT QORClipServices::AttachToVRIMClipCellIfNecessary(QORDocument& /*clipboardDocument*/, QORDocument& source)
{
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(&source);
    const QORProxySpace space = descriptor ? descriptor->GetComponentId().GetProxySpace() : QORProxySpace();
    if (!space)
        return S_FALSE;

    QORComponentId cell;
    HRESULT result = QORIxoClipServices::CreateVRIMClipCell(space, cell);
    if (result == S_OK) {
        // TODO(streams): first QORTyxComponentStreamsAccess(cell).AttachClipboardDocument(clipboardDocument, the key of
        // format "1" with empty role and persistency name); its failure goes to the assertion below.
        result = QORIxoClipServices::SetClipboardCell(cell);
    }
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    return result;
}

HRESULT QORClipServices::DetachFromVRIMClipCellIfAny(const QORDocument& clipboardDocument)
{
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(&clipboardDocument);
    // By value: ending the cell ends the descriptor.
    return descriptor ? QORIxoClipServices::RemoveClipboardCell(QORComponentId(descriptor->GetComponentId())) : S_FALSE;
}
