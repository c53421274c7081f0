/*
 * Answers questions about a loaded document by asking the document, its environment and its
 * containers. Naming goes through the environment first and falls back on the document's own
 * display name. The two listing services append to the caller's list, and the one for pointing
 * documents also removes duplicates from what the list held before. The end-open protection is a
 * plain value shared by the whole process, which nothing here acts on.
 */
#include "varnholt/document/services/QORTYXPrivateServices.h"

#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORISpecObject.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Stays 0 until a caller sets it.
int endOpenProtection = 0;

[[nodiscard]] HRESULT GetNameInEnvironment(QORDocument& document, QORUnicodeString& name)
{
    QORIDocId_var id;
    QOR_RETURN_IF_FAILED(document.GetDocId(id.Out()));
    QORIDocEnvironment_var environment;
    // A call that succeeds without giving an environment returns its success with the name
    // untouched, so the caller must also test the name for being empty.
    const HRESULT result = id ? id->GetDocEnvironment(environment.Out()) : E_FAIL;
    return environment ? environment->GetDocDisplayName(id.Get(), name) : result;
}

/// Keeps the first of each document in its place, in the list's own room: a few documents are compared with those
/// kept, many are looked up in a set.
void KeepFirstOfEach(std::vector<QORDocument*>& documents)
{
    // With 32 distinct documents the search makes 496 comparisons at most, and no set has to be
    // allocated.
    constexpr std::size_t kFew = 32;
    // The write position never passes the one being read, so no entry is overwritten before it was
    // looked at. A, B, A, C becomes A, B, C, and the leftover tail is erased at the end.
    auto kept = documents.begin();
    if (documents.size() <= kFew) {
        for (QORDocument* const document : documents) {
            if (std::find(documents.begin(), kept, document) == kept)
                *kept++ = document;
        }
    } else {
        std::unordered_set<QORDocument*> seen(documents.size());
        for (QORDocument* const document : documents) {
            if (seen.insert(document).second)
                *kept++ = document;
        }
    }
    documents.erase(kept, documents.end());
}

}  // namespace

HRESULT QORTYXPrivateServices::GetDocIdFromDoc(QORDocument& document, QORIDocId*& id)
{
    // Cleared first, so that the early return leaves the caller no stale pointer.
    id = nullptr;
    QORIDocEnvironment_var environment;
    if (FAILED(document.GetDocEnvironment(environment.Out())))
        return E_FAIL;

    // The identifier is recovered from the storage name and the type, not taken from the
    // document's GetDocId as the naming helper does.
    QORUnicodeString type = document.GetType();
    if (type == "Plurnmodel" && environment->GetImpl()->IsAKindOf("File"))
        type = "model";  // the type of the files that such documents are stored in
    // A success that yields no identifier is turned into E_FAIL, so S_OK guarantees a non-null
    // one.
    return SUCCEEDED(environment->RecoverDocId(document.StorageName(), type, &id)) && id ? S_OK : E_FAIL;
}

HRESULT QORTYXPrivateServices::GetDocName(QORDocument& document, QORUnicodeString& name)
{
    name.Clear();
    const HRESULT result = GetNameInEnvironment(document, name);
    // The empty name is tested as well as the result, because the environment may succeed without
    // giving a name. The result is returned unchanged after the fallback.
    if (FAILED(result) || name.IsEmpty())
        name = document.displayName();
    return result;
}

HRESULT QORTYXPrivateServices::GetPointingDocs(QORDocument& document, QORListPtrQORDocument& pointing)
{
    std::vector<QORDocument*>& documents = pointing.Items();
    // A caller may pass the document's own list. Inserting a vector's range into itself is not
    // allowed, so that list is only rid of its duplicates.
    if (const QORListPtrQORDocument* found = document.IsPointedBy(); found && found != &pointing)
        documents.insert(documents.end(), found->begin(), found->end());
    KeepFirstOfEach(documents);
    return S_OK;
}

HRESULT QORTYXPrivateServices::GetPointingEntity(QORDocument& document, QORListValQORBaseUnknown_var& entities,
                                                 bool all)
{
    const QORIContainer_var root = document.GetRootContainer(QORIContainer::ClassName());
    if (!root)
        return E_FAIL;

    // The list is allocated for the caller, and the unique_ptr frees it on every way out.
    const std::unique_ptr<QORListValQORBaseUnknown_var> containers(GetListContainers(root));
    for (const QORBaseUnknown_var& listed : *containers) {
        // The root and the compound container have nothing of their own to load.
        if (const QORIPersistStorage_var persistent = listed; !all && persistent && persistent->IsLoaded() != S_OK)
            continue;
        const QORIContainer_var container = listed;
        QOR_ASSERT_TEXT(container, "NULL_var != MyCont");
        // Members are appended without a search for duplicates, after whatever the caller's list
        // already holds.
        entities.AppendAll(container->ListMembers(QORISpecObject::ClassName()));
    }
    return S_OK;
}

void QORTYXPrivateServices::SetEndOpenProtection(int protection)
{
    endOpenProtection = protection;
}

int QORTYXPrivateServices::GetEndOpenProtection()
{
    return endOpenProtection;
}

QORUnicodeString QORTYXPrivateServices::FindInRTV(const QORUnicodeString& path, const QORUnicodeString& type, bool flag)
{
    return QORTyxPrivateDocPathServices::GetFileNameInRTV(path, type, flag);
}
