/*
 * Answers questions about the stream descriptors of one component: which exist, which is the main
 * one, which belong to a family and which are in synchro. An access starts from a component
 * identifier, an object or both, and a missing identifier is resolved from the object when it is
 * needed. The identifier leads to the mediator that holds the descriptors. After `InitNoVRIMMode`
 * there is no component, and a mediator of the access's own takes that place. Descriptor lookups
 * find nothing without a mediator, while the flags at the end require one.
 */
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingManagementExt.h"

#include <algorithm>

struct QORTyxNoVRIMModeData {
    QORTyxNoVRIMModeData(const QORPLMID& componentIdentifier, QORPLMCompletionLevel completionLevel)
        : identifier(componentIdentifier)
        , level(completionLevel)
    {
    }

    QORTyxStreamDescriptorsMediator mediator{QORComponentId_Null};
    QORPLMID identifier;
    QORPLMCompletionLevel level;
};

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;

template <class Predicate>
SD* FindIn(const QORTyxSDList& descriptors, Predicate matches)
{
    const auto found = std::ranges::find_if(descriptors, [&](const QORRef<SD>& sd) { return matches(*sd); });
    return found == descriptors.end() ? nullptr : found->Get();
}

SD* FindLike(const Access& access, const Key& key)
{
    return access.GetSDByFormatAndRole(key.GetFormat(), key.GetRole());
}

// A key can belong to several families: authoring format with the EXTENDED role is in Authoring
// and in ExtendedAuthoring. `onlyDerived` narrows just Authoring and AuthoringVisu to the derived
// role, so that key then leaves Authoring but stays in ExtendedAuthoring.
bool BelongsTo(QORTyxSD::Family family, const Key& key, bool onlyDerived)
{
    const QORTyxConstants& names = tyx_cst();
    const bool isAuthoring = key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring;
    const bool isVisu = key.GetFormat() == QORTyxStreamDescriptorFormat_AuthoringVisu;
    const bool isVisible = !onlyDerived || key.GetRole() == names.DerivedFromCollaborative;
    switch (family) {
    case QORTyxSD::Family::All:
        return true;
    case QORTyxSD::Family::Authoring:
        return isAuthoring && isVisible;
    case QORTyxSD::Family::AuthoringVisu:
        return isVisu && isVisible;
    case QORTyxSD::Family::ExtendedVisu:
        return isVisu && key.GetRole() == names.EXTENDED;
    case QORTyxSD::Family::ExtendedAuthoring:
        return isAuthoring && key.GetRole() == names.EXTENDED;
    case QORTyxSD::Family::AlternativeVisu:
        return isVisu && key.GetRole() == names.ALTERNATIVE;
    case QORTyxSD::Family::Archive:
        return key.GetRole() == names.Archive;
    }
    return false;
}

// The invalid collaborative descriptor stands in only when there is no valid one.
SD* FindCollaborative(const Access& access)
{
    SD* const valid = FindLike(access, Key::AuthoringCollaborative());
    return valid ? valid : FindLike(access, Key::AuthoringInvalidCollaborative());
}

/// The stream with which `descriptor` ought to be in synchro.
const SD* ReferenceOf(const Access& access, const SD& descriptor)
{
    // The references form a chain: a derived visu stream refers to the derived authoring stream,
    // and that one to the collaborative stream. An archive is its own reference, and other roles
    // refer to the global master. The result may be null.
    const Key& key = descriptor.GetKey();
    if (key.GetRole() == tyx_cst().Archive)
        return &descriptor;
    if (key.GetRole() != tyx_cst().DerivedFromCollaborative)
        return access.GetGlobalMasterSD();
    return key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring
               ? FindCollaborative(access)
               : FindLike(access, Key::AuthoringDerivedFromCollaborative());
}

[[nodiscard]] HRESULT ComputeSyncStatus(const Access& access, QORTyxSDSyncStatus& record)
{
    using enum QORTyxSDSyncStatus::Status;
    const SD* const descriptor = access.GetSDByKey(record.key);
    if (!descriptor) {
        record.status = NoSuchSD;
        return S_OK;
    }

    // In synchro means that some descriptor, possibly this one itself, has the session stamp that
    // this one holds as its synchro stamp. Otherwise the record names the stream it ought to
    // match: a derived visu descriptor whose stamp is not found gets NotInSynchro and the key of
    // the derived authoring descriptor.
    const SD* reference = FindIn(
        access.GetSDs(), [&](const SD& other) { return other.GetSessionStamp() == descriptor->GetSynchroStamp(); });
    record.status = reference ? InSynchro : NotInSynchro;
    if (!reference)
        reference = ReferenceOf(access, *descriptor);
    if (!reference)
        return E_FAIL;
    record.referenceKey = reference->GetKey();
    return S_OK;
}

}  // namespace

Access::QORTyxComponentStreamsAccess(const QORComponentId& component)
    : m_CID(component)
{
}

Access::QORTyxComponentStreamsAccess(const QORComponentId& component, const QORBaseUnknown* object)
    : m_CID(component)
    , m_input(object)
{
    // The object's identifier goes to a local, so a null `component` stays null here and is
    // resolved later by `GetComponentId`.
    QORComponentId CID2;
    static_cast<void>(QORComponentId::Get(object, CID2));  // null for none
    QOR_ASSERT_TEXT(!m_CID || !CID2 || CID2 == m_CID, "!CID2 || CID2 == m_CID");
}

Access::QORTyxComponentStreamsAccess(const QORBaseUnknown* object)
    : m_input(object)
{
    static_cast<void>(QORComponentId::Get(object, m_CID));  // null for none
}

Access::QORTyxComponentStreamsAccess(const QORIxoStreamDescriptorsMediator* mediator)
    : m_CID(mediator ? mediator->GetOwner() : QORComponentId_Null)
{
    QOR_ASSERT_TEXT(m_CID || !mediator, "!!m_CID || !iMediator");
}

// Meant for an access without component and object, and for one call. From then on identifier,
// completion level and mediator come from this data.
HRESULT Access::InitNoVRIMMode(const QORPLMID& identifier, QORPLMCompletionLevel level)
{
    QOR_ASSERT(!m_CID && !m_input);
    QOR_ASSERT(!m_noVRIMModeData);
    m_noVRIMModeData = std::make_shared<QORTyxNoVRIMModeData>(identifier, level);
    return S_OK;
}

const QORComponentId& Access::GetComponentId() const
{
    // Tried again on each call until an identifier is found. The object itself is asked first,
    // then the one that `GetRepRefObject` gives for it, unless that is the same object.
    if (!m_CID && m_input && FAILED(QORComponentId::Get(m_input.Get(), m_CID))) {
        const QORBaseUnknown_var owner = QORTyxSERepRefLoadingManagementExt::GetRepRefObject(m_input.Get());
        if (owner && owner != m_input)
            static_cast<void>(QORComponentId::Get(owner.Get(), m_CID));  // null for none
    }
    return m_CID;
}

HRESULT Access::GetPLMID(QORPLMID& identifier) const
{
    if (!m_noVRIMModeData)
        return GetComponentId().GetPLMID(identifier);
    identifier = m_noVRIMModeData->identifier;
    return S_OK;
}

QORPLMCompletionLevel Access::GetCompletionLevel() const
{
    return m_noVRIMModeData ? m_noVRIMModeData->level : GetComponentId().GetCompletionLevel();
}

QORBaseUnknown* Access::GetRepRef() const
{
    // Only a found object is kept, so after a null answer the next call searches again. The object
    // in session comes first; the exposed one counts only if it has the QORITyxRepRefLoadingStatus
    // interface.
    if (!m_repRef)
        m_repRef = GetComponentId().GetObjectInSession();
    if (!m_repRef) {
        const QORBaseUnknown_var exposed = QORTyxSERepRefLoadingManagementExt::GetExposedRepRefObject(m_input.Get());
        if (QORITyxRepRefLoadingStatus_var(exposed))
            m_repRef = exposed;
    }
    return m_repRef.Get();
}

bool Access::IsRepRefNull() const
{
    const QORBaseUnknown* const repRef = QORImplOf(GetRepRef());
    return !repRef || repRef->IsNull();
}

bool Access::IsFoskRepRef(const QORBaseUnknown* object)
{
    return object && QORImplOf(object)->IsAKindOf("FoskRepReference");
}

bool Access::IsOlvixLateType(const QORUnicodeString& lateType)
{
    return QORObjectMetaType::IsAKindOf(lateType, tyx_cst().QOROlvixDocument);
}

bool Access::IsOlvixRepRef() const
{
    const SD* const master = GetGlobalMasterSD();
    return master && IsOlvixLateType(master->GetDefinitionQualifiers().GetLateType());
}

bool Access::IsArchiveRepRef() const
{
    // Either the master has the Archive role, or it matches the authoring key and its late type is
    // that of the archive document. Without a master the answer is false.
    const SD* const master = GetGlobalMasterSD();
    return master
           && (master->GetKey().GetRole() == tyx_cst().Archive
               || (master->GetKey().MatchFormatAndRole(Key::Authoring())
                   && master->GetLateType() == tyx_cst().QORGubArchiveDocument));
}

// Null when the search finds no mediator for the component, and also when the one found is of
// another class, because of the `dynamic_cast`.
QORTyxStreamDescriptorsMediator* Access::FindMediator() const
{
    if (m_noVRIMModeData)
        return &m_noVRIMModeData->mediator;
    return dynamic_cast<QORTyxStreamDescriptorsMediator*>(QORIxoStreamDescriptorsMediator::Search(GetComponentId()));
}

QORTyxStreamDescriptorsMediator* Access::GetMediator() const
{
    QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    QOR_ASSERT(mediator);
    return mediator;
}

QORTyxStreamDescriptorsMediator* Access::FindOrCreateMediator() const
{
    if (!IsUsable())
        static_cast<void>(CreateMediator());  // one that cannot be made is none below
    return FindMediator();
}

HRESULT Access::CreateMediator() const
{
    QOR_ASSERT_TEXT(!FindMediator(), "!GetMediator()");
    const QORComponentId& CID = GetComponentId();
    if (!QOR_CHECK(!!CID))
        return E_INVALIDARG;
    if (QORTyxAreDevelopmentChecksActive()) {
        const QORBaseUnknown* const repRef = GetRepRef();
        QOR_ASSERT_TEXT(!repRef || QORITyxRepRefLoadingStatus_var(repRef),
                        "!repRef || NULL != QORQuvQIPtr<QORITyxRepRefLoadingStatus>(repRef)");
    }

    // The pointer is not kept here: the assertion expects that construction alone lets
    // `FindMediator` find the new mediator.
    const auto* const mediator = new QORTyxStreamDescriptorsMediator(CID);  // its component owns it
    QOR_ASSERT(mediator == GetMediator());
    return S_OK;
}

const QORTyxSDList& Access::GetSDs() const
{
    // Gives the returned reference something to refer to when there is no mediator, so callers can
    // loop without a check.
    static const QORTyxSDList none;
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    return mediator ? mediator->GetSDs() : none;
}

Access::SDIterator Access::GetSDIterator() const
{
    return GetSDFamily(QORTyxSD::Family::All);
}

QORQuvIter<QORDocument*> Access::GetLoadedDocumentsIterator() const
{
    std::vector<QORDocument*> documents;
    for (const QORRef<SD>& descriptor : GetSDs()) {
        if (descriptor->GetDocument())
            documents.push_back(descriptor->GetDocument());
    }
    return documents;
}

SD* Access::GetSDByKey(const Key& key) const
{
    return FindIn(GetSDs(), [&](const SD& descriptor) { return descriptor.MatchKey(key); });
}

// Searches the list of descriptors under deletion instead of the one that `GetSDByKey` searches.
// Without a mediator or its data the answer is null.
SD* Access::FindRemovedSD(const Key& key) const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    if (!mediator || !mediator->FindData())
        return nullptr;
    return FindIn(mediator->FindData()->sdsUnderDeletion, [&](const SD& removed) { return removed.MatchKey(key); });
}

SD* Access::GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role) const
{
    return FindIn(GetSDs(), [&](const SD& descriptor) { return descriptor.MatchFormatAndRole(format, role); });
}

QORDocument* Access::GetDocumentByKey(const Key& key) const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    // Under CollaborativeAccess a key of a format other than authoring is looked up with the role
    // DerivedFromCollaborative, its format and persistency name kept. An authoring key, or any key
    // under CollaborativeAccessWrite, is looked up as it stands.
    const bool isSubstituted = key.GetFormat() != QORTyxStreamDescriptorFormat_Authoring && mediator
                               && mediator->GetStreamsAccess() == RepRefDataAccess::CollaborativeAccess;
    const SD* const descriptor =
        isSubstituted ? GetSDByKey({key.GetFormat(), tyx_cst().DerivedFromCollaborative, key.GetPersistencyName()})
                      : GetSDByKey(key);
    return descriptor ? descriptor->GetDocument() : nullptr;
}

SD* Access::GetGlobalMasterSD() const
{
    return FindIn(GetSDs(), [](const SD& descriptor) { return descriptor.IsGlobalMaster(); });
}

// Collaborative access, also for writing, gives the derived stream or null and does not fall back
// to the master. Otherwise an Olvix document gives its AuthoringZYREXGubINZil stream if it has
// one, whatever `acceptZYREXGub` says. After that the global master counts, but with the Archive
// role the answer is null, and with the ZYREXGub role it is null unless accepted.
SD* Access::GetMainAuthoringSD(bool acceptZYREXGub) const
{
    if (IsInCollaborativeAccess()) {
        QOR_ASSERT(QORTyxVariables::CollaborativeAccess());
        return GetDerivedFromCollaborativeSD();
    }

    if (SD* const linkable = IsOlvixRepRef() ? GetSDByKey(Key::AuthoringZYREXGubINZil()) : nullptr)
        return linkable;
    SD* const master = GetGlobalMasterSD();
    if (!master)
        return nullptr;
    const QORUnicodeString& role = master->GetKey().GetRole();
    return role == tyx_cst().Archive || (!acceptZYREXGub && role == tyx_cst().ZYREXGub) ? nullptr : master;
}

HRESULT Access::GetMainSDLateType(QORUnicodeString& lateType) const
{
    // Accepts a master with the ZYREXGub role, so that its late type can be told as well.
    const SD* const main = GetMainAuthoringSD(true);
    if (!main)
        return E_FAIL;
    lateType = main->GetLateType();
    return S_OK;
}

SD* Access::GetCollaborativeSD() const
{
    return QORTyxVariables::CollaborativeAccess() ? FindCollaborative(*this) : nullptr;
}

SD* Access::GetDerivedFromCollaborativeSD() const
{
    return QORTyxVariables::CollaborativeAccess() ? FindLike(*this, Key::AuthoringDerivedFromCollaborative()) : nullptr;
}

Access::SDIterator Access::GetCollaborativeSDs() const
{
    if (!QORTyxVariables::CollaborativeAccess())
        return {};
    std::vector<SD*> descriptors{GetCollaborativeSD(), GetDerivedFromCollaborativeSD(),
                                 FindLike(*this, Key::AuthoringVisuDerivedFromCollaborative()),
                                 FindLike(*this, Key::AuthoringVisu2DerivedFromCollaborative())};
    std::erase(descriptors, nullptr);
    return descriptors;
}

bool Access::HasCollaborativeSDs() const
{
    // With the collaborative setting off the first call gives null, so the second, which does not
    // look at the setting, is not reached.
    return GetDerivedFromCollaborativeSD() && FindLike(*this, Key::AuthoringVisuDerivedFromCollaborative());
}

bool Access::IsInCollaborativeAccess() const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    return mediator
           && (mediator->GetStreamsAccess() == RepRefDataAccess::CollaborativeAccess
               || mediator->GetStreamsAccess() == RepRefDataAccess::CollaborativeAccessWrite);
}

// Narrower than `IsInCollaborativeAccess`: write access does not count, and the setting has to be
// on. `GetSDFamily` uses it to leave out streams that are not derived.
bool Access::IsInCollaborativeReadAccess() const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    return mediator && mediator->GetStreamsAccess() == RepRefDataAccess::CollaborativeAccess
           && QORTyxVariables::CollaborativeAccess();
}

Access::SDIterator Access::GetSDFamily(QORTyxSD::Family family) const
{
    QOR_ASSERT_TEXT(family >= QORTyxSD::Family::All && family <= QORTyxSD::Family::Archive, "0");
    const bool onlyDerived = IsInCollaborativeReadAccess();
    std::vector<SD*> members;
    for (const QORRef<SD>& descriptor : GetSDs()) {
        if (BelongsTo(family, descriptor->GetKey(), onlyDerived))
            members.push_back(descriptor.Get());
    }
    return members;
}

HRESULT Access::GetSDsSyncStatus(QORQuvArray<QORTyxSDSyncStatus>& records) const
{
    // Reset before anything can fail, so that just the keys of an earlier call survive.
    for (QORTyxSDSyncStatus& record : records)
        record = QORTyxSDSyncStatus(record.key);
    if (!IsUsable())
        return E_FAIL;

    // An empty array asks for all descriptors. With keys given, an unknown one gets NoSuchSD and
    // is no error, while a descriptor without any reference ends the loop below and leaves the
    // later records as they were reset above.
    if (records.IsEmpty()) {
        for (const QORRef<SD>& descriptor : GetSDs())
            records.Append(QORTyxSDSyncStatus(descriptor->GetKey()));
    }
    for (QORTyxSDSyncStatus& record : records)
        QOR_RETURN_IF_FAILED(ComputeSyncStatus(*this, record));
    return S_OK;
}

bool Access::IsGubInZilSaveAllowed() const
{
    // No data reads as not allowed, but the mediator itself has to exist, as `GetMediator`
    // asserts.
    const QORTyxStreamDescriptorsMediatorData* const data = GetMediator()->FindData();
    return data && data->gubInZilSaveAllowed;
}

void Access::SetGubInZilSaveAllowed(bool allowed) const
{
    GetMediator()->GetData().gubInZilSaveAllowed = allowed;
}

QORTyxGubINZilCertification Access::GetGubINZilCertificationStatus() const
{
    const QORTyxStreamDescriptorsMediatorData* const data = GetMediator()->FindData();
    return data ? data->gubInZilCertification : QORTyxGubINZilCertification::NoVerdict;
}

void Access::SetGubINZilCertificationStatus(QORTyxGubINZilCertification status) const
{
    // A status past Accepted in the order of the enumeration is ignored, and the stored one stays.
    if (status <= QORTyxGubINZilCertification::Accepted)
        GetMediator()->GetData().gubInZilCertification = status;
}
