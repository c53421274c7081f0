/*
 * Binds objects through the link table of a document in two steps: a complete name is exchanged
 * for an index and a light name, then the manager binds that pair. One path starts from a linkable
 * object and works out the name of its child first. The other takes the name and the document, and
 * also notes whether the exchange added a root to the table, so that such an entry can be marked
 * after the bind.
 */
#include "varnholt/naming/locating/QORTyxBindServices.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/errors/QORError.h"

namespace {

/// Empty when there is no such name.
_SEQUENCE_octet NameOfChild(const _SEQUENCE_octet& father, _SHAREDSEQUENCE_octet step)
{
    if (step.empty())
        return father;

    _SHAREDSEQUENCE_octet uuid, fatherSteps, locatorKey, hint;
    _SEQUENCE_octet steps;
    // A father's name that does not split and a step that cannot be added both end as the empty
    // name.
    if (!QORSplitName_B(father, uuid, fatherSteps, locatorKey, hint)
        || FAILED(QORLinkPrivateServices::ComputeNewRnFromFather(fatherSteps, step, steps)))
        return {};
    // Only the steps differ from the father's name; uuid, locator key and hint carry over.
    return QORAssembleName_B(uuid, steps, locatorKey, hint);
}

}  // namespace

HRESULT QORTyxBindServices::BindFromContext(QORBaseUnknown* context, _SHAREDSEQUENCE_octet step,
                                            QORBaseUnknown** object)
{
    *object = nullptr;
    try {
        const QORILinkableObject_var linkable = context;
        QOR_ASSERT_TEXT(linkable, "container_as_linkable != NULL_var");
        const QORIDocLinkManager_var manager = linkable->GetDocument();
        QOR_ASSERT_TEXT(manager, "linkman != NULL_var");

        int index = 0;
        _SEQUENCE_octet lightName;
        // An empty name from NameOfChild is not tested here: GetIndexLightName receives it, and
        // its result decides.
        QOR_RETURN_IF_FAILED(manager->GetIndexLightName(NameOfChild(linkable->GetName_B(QORNameKind::Complete), step),
                                                        index, lightName));
        QORILinkableObject_var target;
        const HRESULT result = manager->Bind(index, lightName, target);
        *object = target.Detach();
        return result;
    } catch (const QORError&) {
        return E_UNEXPECTED;
    }
}

HRESULT QORTyxBindServices::BindFullSequenceInContext(QORDocument* document, const _SEQUENCE_octet& name,
                                                      QORILinkableObject_var& object)
{
    const QORIDocLinkManager_var manager = document;
    if (!manager)
        return E_FAIL;

    // The table is made now when the document has none, so that the entry that the bind makes is known as new.
    QORDocumentProperty* linkTable = document->GetDocumentProperty(false);
    // The table stays null for a null document or one under removal; the bind then goes on, but
    // isNew is false and no count is touched.
    if (!linkTable && !document->IsNull() && !document->IsUnderRemove())
        linkTable = document->GetDocumentProperty(true);
    const int entriesBefore = linkTable ? linkTable->GetNbRoot() : 0;
    int index = 0;
    _SEQUENCE_octet lightName;
    if (FAILED(manager->GetIndexLightName(name, index, lightName)))
        return E_FAIL;
    QOR_ASSERT(index >= 0);
    // With 5 roots before and 6 now the entry is new; a name already in the table leaves 5. This
    // is read before Bind, so roots added during the bind play no part.
    const bool isNew = linkTable && linkTable->GetNbRoot() > entriesBefore;

    const HRESULT result = manager->Bind(index, lightName, object, QORBindParams().Get());
    // Setting the count that it has already marks the entry as one that no stored link needs.
    // Cannot fail: the symbol of that index was just bound.
    if (isNew && GetPersistIndexCount(manager.Get(), index) == 0)
        static_cast<void>(SetPersistIndexCount(manager.Get(), index, 0));
    return result;
}
