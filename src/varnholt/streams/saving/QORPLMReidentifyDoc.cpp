/*
 * Moves a document to the identity of a component's stream. Documents of the kind that keeps its
 * identifier only get the environment of the component's repository; the others get a new document
 * identifier computed from component, format, name and document type. The new identifier is set
 * last, so a failure on the way to it leaves the old one in place.
 */
#include "varnholt/streams/saving/QORPLMReidentifyDoc.h"

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

HRESULT QORPLMReidentifyDoc(QORDocument* document, const QORComponentId& component,
                            const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& name)
{
    QOR_ASSERT_TEXT(document, "ioDoc");
    const QORPLMID identifier = component.GetPLMID();
    // Without an identifier on the component there is neither a repository nor a stream to name,
    // so the document is left untouched.
    if (!identifier)
        return E_FAIL;

    if (const QORIPLMDocument_var plmDocument = document;
        plmDocument && plmDocument->GetDocumentKind() == QORIPLMDocument::Kind::KeepsIdentifier) {
        QORRef<QORIDocEnvironment> environment;
        // Checked below.
        static_cast<void>(QORPLMDocEnvToolBox::GetDocEnvFromProvider(identifier.GetElementAt(1).GetRepositoryName(),
                                                                     &environment.Out()));
        if (environment)
            // A document saved with data-management containers keeps its environment, as meant.
            static_cast<void>(document->SetDocEnvironment(environment.Get()));
        // Success even when no environment was found or it was refused: for this kind, both are
        // acceptable.
        return S_OK;
    }

    QORRef<QORIDocId> id;
    QOR_RETURN_IF_FAILED(
        QORPLMDocEnvToolBox::GetDocIdFromComponentId(component, format, name, document->IsA(), &id.Out()));
    QOR_ASSERT_TEXT(id, "DocId");

    // Unless it is set, the display name follows the storage name.
    const QORUnicodeString displayName = document->displayName();
    // This must come before SetDocId: read afterwards, a name that was not set could already
    // follow the new identifier.
    document->displayName(displayName);
    if (QORIxoSessionTraceDumper* const dumper = QORIxoSessionTraceManager::GetDumper()) {
        QORUnicodeString text;
        static_cast<void>(id->GetIdentifier(text));  // a trace: an identifier that cannot be had stays empty
        dumper->Trace("ReidentifyDocument", component, displayName + " -> " + text);
    }
    return document->SetDocId(id.Get());
}
