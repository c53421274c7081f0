/*
 * Implements the tree of containers inside a document: adoption, lookup, undo registration and
 * removal. A parent holds references to its children and passes them the tree's document, while
 * remove takes a subtree apart from the leaves up. CompoundContainer creates data containers and
 * remembers the storages of those that were removed. RegisterContainerTypes declares the types,
 * interfaces and extensions on which the interface queries here depend.
 */
#include "varnholt/host/modeler/Container.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/QORIAscendant.h"
#include "varnholt/document/containers/QORICompoundContainer.h"
#include "varnholt/document/containers/QORIContPersistStorage.h"
#include "varnholt/document/containers/QORIFactoryOfContainers.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORIProjectFlag.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <algorithm>

VARNHOLT_DEFINE_POOLED(varnholt::host::Container);
VARNHOLT_DEFINE_POOLED(varnholt::host::CompoundContainer);

namespace varnholt::host {
namespace {

/// Links name a container by its uuid alone, and find it with the locator "ZYREX".
class ContainerLinkable : public QORLinkableObjectAdapter {
    QOR_CLASS(ContainerLinkable, QORLinkableObjectAdapter);
    VARNHOLT_POOLED;

public:
    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    QORDocument* GetDocument() override { return Self().GetDocument(); }
    _SEQUENCE_octet GetLocatorType() override { return theQORTyxKey._ProductSeq; }
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override
    {
        identifier = ContainerIdentifier(*Self().GetUuid());
        hasUuid = true;
    }

private:
    // The cast result is dereferenced at once, so this extension may be bound only to types whose
    // objects are Containers. RegisterContainerTypes makes those bindings.
    Container& Self() const { return *QORSysDynamicCast<Container>(this); }
};

VARNHOLT_DEFINE_POOLED(ContainerLinkable);

class ContainerProjectFlag : public QORIProjectFlag {
    QOR_CLASS(ContainerProjectFlag, QORIProjectFlag);
};

}  // namespace

// The late type also serves as the first user id.
Container::Container(std::string_view lateType)
    : QORITyxPlug(lateType)
    , m_userId(lateType)
{
}

// Gives the child its parent and then hands the tree's document to its whole subtree, so a branch
// built beforehand can be adopted in one call.
void Container::Adopt(QORRef<Container> child)
{
    child->m_parent = this;
    child->TakeTreeDocument(m_treeDocument);
    m_children.push_back(std::move(child));
}

// Records a container before its children. GetDocument() is dereferenced, so the container must
// already belong to a document; CreateContainer therefore adopts first.
void Container::RegisterForUndo()
{
    // The engine's refusal leaves it unrecorded, as meant.
    static_cast<void>(QORTyxUndoRedoLifeCycleManager::RegisterContainerInUndoRedoEngine(*GetDocument(), *this));
    for (const QORRef<Container>& child : m_children)
        child->RegisterForUndo();
}

QORMemberSequence Container::ListMembers(const char* interfaceName)
{
    QORMemberSequence members;
    for (const QORRef<Container>& child : m_children) {
        // QueryInterface hands back a reference that is already counted, so it is adopted rather
        // than counted again. Children that lack the interface are skipped, and grandchildren are
        // not visited.
        if (QORBaseUnknown* member = child->QueryInterface(interfaceName))
            members.push_back(QORBaseUnknown_var::Adopt(member));
    }
    return members;
}

int Container::ListMembersHere(const char* interfaceName, QORMemberSequence& members)
{
    members = ListMembers(interfaceName);
    return static_cast<int>(members.size());
}

void Container::SetDocument(QORDocument* document)
{
    m_document = document;
    // Only a root spreads its document through the tree. A container with a parent just stores the
    // value, which takes effect as its tree document once remove has detached it.
    if (!m_parent)
        TakeTreeDocument(document);
}

void Container::TakeTreeDocument(QORDocument* document)
{
    m_treeDocument = document;
    for (const QORRef<Container>& child : m_children)
        child->TakeTreeDocument(document);
}

void Container::remove(int mode)
{
    // A second call, for instance one made from a callback during the removal, returns at once.
    // The flag is not reset here, so a container is removed only once.
    if (std::exchange(m_removing, true))
        return;
    // The parent may hold the last reference, and that one is dropped further down; self keeps the
    // object alive until the method ends.
    const QORRef<Container> self = this;
    // Fetched before the detachment, which changes the tree document; the steps below still need
    // the document the container was in.
    QORDocument* document = GetDocument();

    // Each child leaves m_children as it goes, so they are removed from a copy; most containers have one child at
    // most, which is held without an allocation.
    if (m_children.size() == 1) {
        const QORRef<Container> only = m_children.front();
        only->remove(mode);
    } else {
        for (const QORRef<Container>& child : std::vector(m_children))
            child->remove(mode);
    }
    // The container goes whatever the engine kept of it.
    static_cast<void>(QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutContainerRemoval(document, *this));
    OnRemove();
    // A document that goes takes all its symbolic links along, and the compound container has none.
    if (document && !document->IsUnderRemove() && QORILinkableObject_var(this))
        RemoveSymbolicLink(*this);

    m_removed = true;
    if (m_parent) {
        // The parent is told while the child is still in its list and m_removed is already set.
        m_parent->OnChildRemoved(*this);
        // The parent pointer is cleared as the child is erased from the list. The subtree then
        // falls back to the container's own m_document, since the old tree's document no longer
        // applies.
        std::erase(std::exchange(m_parent, nullptr)->m_children, self);
        TakeTreeDocument(m_document);
    }
    // Comes last, when the container is marked as removed and detached, and uses the document
    // saved at the start.
    QORTyxManageUndoRedoOnRemovedObject(document, this);
}

// True when the container is the last child of its parent, and so on up to the root, with no
// applicative ancestor on the way. If the root holds A and B, and B holds C and D, then D is last
// to go, but C is not, and nothing below A is. A root itself gives true. This matches the
// front-to-back order in which remove visits children.
bool Container::IsLastToGo() const
{
    for (const Container* container = this; container->m_parent; container = container->m_parent) {
        const Container& parent = *container->m_parent;
        if (parent.m_children.back().Get() != container || parent.IsApplicative())
            return false;
    }
    return true;
}

CompoundContainer::CompoundContainer()
    : Container(kType)
{
}

QORBaseUnknown_var CompoundContainer::GetContainerByUserId(const QORUnicodeString& userId)
{
    // Looks at direct children only; if two share a user id, the earlier one is returned.
    for (const QORRef<Container>& child : Children()) {
        if (child->GetUserId() == userId)
            return child;
    }
    return nullptr;
}

QORBaseUnknown_var CompoundContainer::CreateContainer(const char* lateType, const char* interfaceName,
                                                      const char* superType)
{
    const QORRef<DataContainer> container = DataContainer::Make(ViewOf(lateType), ViewOf(superType));
    auto answer = QORBaseUnknown_var::Adopt(container ? container->QueryInterface(interfaceName) : nullptr);
    // A container that could not be made, or that does not answer the interface, never enters the
    // tree: the answer is null and the local reference lets it go.
    if (answer) {
        Adopt(container);
        container->RegisterForUndo();
    }
    return answer;
}

bool CompoundContainer::HoldsOnlyLoaded() const
{
    // A compound container without children gives true.
    return std::ranges::all_of(Children(), [](const QORRef<Container>& child) {
        return !child->IsNull() && child->GetLoadState() == QORContainerLoadState::Loaded;
    });
}

void CompoundContainer::OnChildRemoved(Container& child)
{
    // A document that leaves the session is never saved again, so the storages of its containers are left alone.
    QORDocument* const document = GetDocument();
    if (document && document->IsUnderRemove())
        return;
    // Done even without a document; only the stamp below needs one. The uuid is taken as text now,
    // because the child is about to leave the tree.
    m_removedStorages.push_back(QORStorageManager::GetContainerUUIDInString(&child));
    if (document)
        // A document whose stamps are off is left as it is.
        static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(document));
}

Container* FindContainer(QORDocument& document, const QORUuid& uuid)
{
    // The search covers the root container itself as well as its descendants, and null means that
    // none has this uuid.
    const auto all =
        QORWTyxContainer().BindToRootContainer(&document).GetSubContainers(QORSubContainers::SelfAndDescendants);
    for (const QORWTyxContainer& candidate : all) {
        if (candidate.GetUuid() == uuid)
            return QORSysDynamicCast<Container>(candidate.GetImpl());
    }
    return nullptr;
}

void RegisterContainerTypes()
{
    // The common type is defined before the three types that name it as their parent.
    QORObject::DefType("QORContainer", QORObject::ClassName());
    for (const char* type : {Container::kRootType, CompoundContainer::kType, DataContainer::kType})
        QORObject::DefType(type, "QORContainer");

    using Dictionary = QORFillDictionary;
    Dictionary::RegisterAnswers<Container, QORIContainer, QORIUuid, QORIUserId, QORIAscendant, LifeCycleObject>();
    // The two derived classes list only the interfaces they add to those of Container.
    Dictionary::RegisterAnswers<CompoundContainer, QORICompoundContainer, QORIFactoryOfContainers>();
    Dictionary::RegisterAnswers<DataContainer, QORInit, QORIContPersistStorage, QORIPersistStorage>();

    Dictionary::RegisterExtension<ContainerLinkable, QORILinkableObject>(DataContainer::kType);
    // The linkable thus serves data containers and the root type, but not the compound type, which
    // is why remove finds no linkable interface there.
    ContainerLinkable::MetaObject()->SetExtensionOf(Container::kRootType);
    Dictionary::RegisterExtension<ContainerProjectFlag, QORIProjectFlag>(DataContainer::kType);
}

}  // namespace varnholt::host
