#include "varnholt/lifecycle/nodes/QORClipServices.h"

#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIxoClipServices.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

HRESULT QORClipServices::AttachToVRIMClipCellIfNecessary(QORDocument& clipboardDocument, QORDocument& source)
{
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(&source);
    const QORProxySpace space = descriptor ? descriptor->GetComponentId().GetProxySpace() : QORProxySpace();
    if (!space)
        return S_FALSE;

    QORComponentId cell;
    HRESULT result = QORIxoClipServices::CreateVRIMClipCell(space, cell);
    if (result == S_OK) {
        result = QORTyxComponentStreamsAccess(cell).AttachClipboardDocument(QORTyxLoadableDataUniqueKey::Authoring(),
                                                                            clipboardDocument);
        if (SUCCEEDED(result))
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
