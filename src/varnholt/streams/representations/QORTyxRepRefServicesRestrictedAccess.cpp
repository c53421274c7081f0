/*
 * Walks the loaded documents of a rep-ref and calls FinalizeImport on those that answer
 * QORITyxDocFinalizeImport; the others are skipped, and a document that fails does not stop the
 * walk.
 */
#include "varnholt/streams/representations/QORTyxRepRefServicesRestrictedAccess.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

QOR_DEFINE_CLASS(QORITyxDocFinalizeImport);

HRESULT QORTyxRepRefServicesRestrictedAccess::FinalizeImport(QORBaseUnknown* repRef)
{
    for (QORDocument* document : QORTyxComponentStreamsAccess(repRef).GetLoadedDocumentsIterator()) {
        if (const QORITyxDocFinalizeImport_var imported = document)
            static_cast<void>(imported->FinalizeImport());  // each document finishes its own import
    }
    return S_OK;
}
