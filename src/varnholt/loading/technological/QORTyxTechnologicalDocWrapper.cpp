/*
 * Keeps the records of a technological representation in property sets on its document: an
 * identity set with the role, the comment and a counter, and one set of properties for each
 * technological set, named by a prefix and the set's identifier. A container is tied to its record
 * only by its user id, which equals that identifier. CreateSet and NewSetId need the counter,
 * which InitAfterLoad writes. The objects that GetSet gives are made from the document and the
 * identifier alone; the container is searched for when it is asked for.
 */
#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/containers/QORIFactoryOfContainers.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/loading/technological/QORTyxTechnologicalSetExt.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kCounter = "SetIdCounter";
constexpr const char* kRole = "Role";
constexpr const char* kComment = "Comment";
constexpr const char* kType = "Type";
constexpr const char* kSetId = "SetId";

constexpr int kLongestRole = 80;
// The counter is stored as a 16-bit integer, so it stops at 32767.
constexpr std::int16_t kLastCount = std::numeric_limits<std::int16_t>::max();

const char* IdentityName()
{
    return varnholt::IsDefined<"TechnoRepInViewer">() ? QORTyxTechnologicalDocWrapper::kClusterIdentity
                                                      : "QORTechnologicalIdentity";
}

const char* SetPrefix()
{
    // Depends on the same switch as IdentityName, so the identity and the sets change names
    // together. Records written under one setting are not found under the other.
    return varnholt::IsDefined<"TechnoRepInViewer">() ? "QORClusterSet." : "QORTechnologicalSet.";
}

bool UseNewGubPlonContainer()
{
    return varnholt::IsDefined<"RuzUseNewGubPlonContainer">();
}

/// Empty when there is no such text, or no such set.
QORUnicodeString TextOf(const QORIProperty_var& properties, const QORUnicodeString& key)
{
    const CORBAAny value = properties ? properties->get_property_value(key) : CORBAAny();
    const auto* text = value.Get<QORUnicodeString>();
    return text ? *text : QORUnicodeString();
}

QORMemberSequence ContainersOf(QORDocument& document)
{
    return QORTyxBaseListMembers(document.GetCompoundContainer().Get(), QORIContainer::ClassName());
}

// Asserts rather than fails, because a container without a user id could not be matched with its
// record.
QORIUserId_var UserIdOf(const QORBaseUnknown_var& container)
{
    QOR_ASSERT_TEXT(container, "spCont != NULL_var");
    QORIUserId_var userId = container;
    QOR_ASSERT_TEXT(userId, "spUserIdOnCont != NULL_var");
    return userId;
}

}  // namespace

bool QORTyxTechnologicalDocWrapper::IsValid() const
{
    return m_TechnologicalDoc && !m_TechnologicalDoc->IsNull() && m_TechnologicalDoc->IsAKindOf(tyx_cst().QORData);
}

QORDocument& QORTyxTechnologicalDocWrapper::Document() const
{
    QOR_ASSERT(m_TechnologicalDoc);
    return *m_TechnologicalDoc;
}

// Gives null both when the set is absent and when it cannot be read, so callers cannot tell the
// two apart.
QORIProperty_var QORTyxTechnologicalDocWrapper::FindProperties(const QORUnicodeString& name) const
{
    QORIProperty_var properties;
    return SUCCEEDED(QORTyxPropertyServices::GetPropertySet(&Document(), name, properties)) ? properties : nullptr;
}

// Updates the record if there is one and makes it otherwise. A null `type` leaves the type
// unwritten, whereas the role is written even when it is empty.
QORIProperty_var QORTyxTechnologicalDocWrapper::RecordSet(const QORUnicodeString& setId, const QORUnicodeString& role,
                                                          const QORUnicodeString* type)
{
    QORIProperty_var properties = FindProperties(SetPrefix() + setId);
    if (!properties && FAILED(QORTyxPropertyServices::CreatePropertySet(&Document(), SetPrefix() + setId, properties)))
        return nullptr;

    properties->define_property(kRole, CORBAAny(role));
    if (type)
        properties->define_property(kType, CORBAAny(*type));
    properties->define_property(kSetId, CORBAAny(setId));
    return properties;
}

std::optional<std::int16_t> QORTyxTechnologicalDocWrapper::ReadCounter() const
{
    const QORIProperty_var identity = FindProperties(IdentityName());
    const CORBAAny value = identity ? identity->get_property_value(kCounter) : CORBAAny();
    const auto* counter = value.Get<std::int16_t>();
    return counter ? std::optional(*counter) : std::nullopt;
}

void QORTyxTechnologicalDocWrapper::WriteCounter(std::int64_t value)
{
    // ReadCounter asks for exactly this type, so the value is narrowed before it is stored. The
    // cap comes first: 40000 is stored as 32767 and does not wrap to a negative number.
    const auto counter = static_cast<std::int16_t>(std::min<std::int64_t>(value, kLastCount));
    FindProperties(IdentityName())->define_property(kCounter, CORBAAny(counter));
}

HRESULT QORTyxTechnologicalDocWrapper::InitAfterLoad(bool keepDirtyState)
{
    // Has to be determined before the identity set is made, since its absence is the sign of a
    // document that has no records yet.
    const bool firstTime = !FindProperties(IdentityName());
    if (firstTime) {
        QORIProperty_var identity;
        if (FAILED(QORTyxPropertyServices::CreatePropertySet(&Document(), IdentityName(), identity)))
            return E_FAIL;
        static_cast<void>(SetIdentityProperty(kRole, {}, keepDirtyState));     // the set was made above
        static_cast<void>(SetIdentityProperty(kComment, {}, keepDirtyState));  // the set was made above
    }

    const QORMemberSequence containers = ContainersOf(Document());
    for (const QORBaseUnknown_var& container : containers) {
        const QORUnicodeString userId = UserIdOf(container)->GetUserId();
        // On the first time the user id serves as identifier, role and type at once, as nothing
        // else is known of the container.
        if (firstTime) {
            // It fails when the file holds a set of that name that cannot be read.
            if (!QOR_CHECK_TEXT(RecordSet(userId, userId, &userId), "spPty != NULL_var"))
                return E_FAIL;
        } else if (varnholt::IsDefined<"ConvertUserIdAsRoleInTechnoRep">()) {
            RenameAfterRole(container);
        }
    }

    // Comes after the properties are written, because SetIdentityProperty marks the document dirty
    // when `keepDirtyState` is false. That mark is taken back here.
    if (!keepDirtyState)
        Document().SetDirty(false);
    // The count is only a starting point for new identifiers. With three containers NewSetId tries
    // "Set3" first, and moves on if that is taken.
    WriteCounter(std::ssize(containers));
    return S_OK;
}

void QORTyxTechnologicalDocWrapper::RenameAfterRole(const QORBaseUnknown_var& container)
{
    const QORIUserId_var name = UserIdOf(container);
    const QORUnicodeString userId = name->GetUserId();
    const QORUnicodeString role = TextOf(FindProperties(SetPrefix() + userId), kRole);
    // An empty role, which is also what a missing record gives, would leave the container without
    // a usable name, so the user id stays.
    if (role.IsEmpty() || role == userId)
        return;
    FindProperties(IdentityName())->delete_property(SetPrefix() + userId);
    name->SetUserId(role);
}

// An empty text counts as absent. After a first InitAfterLoad, which writes an empty role, GetRole
// therefore gives E_FAIL until a role is set.
HRESULT QORTyxTechnologicalDocWrapper::GetIdentityProperty(const QORUnicodeString& key, QORUnicodeString& text) const
{
    text = TextOf(FindProperties(IdentityName()), key);
    return text.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::SetIdentityProperty(const QORUnicodeString& key, const QORUnicodeString& text,
                                                           bool keepDirtyState)
{
    const QORIProperty_var identity = FindProperties(IdentityName());
    if (!identity)
        return E_FAIL;
    identity->define_property(key, CORBAAny(text));
    if (!keepDirtyState)
        Document().SetDirty(true);
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::GetRole(QORUnicodeString& role) const
{
    return GetIdentityProperty(kRole, role);
}

HRESULT QORTyxTechnologicalDocWrapper::SetRole(const QORUnicodeString& role, bool keepDirtyState)
{
    // A role of 80 characters is accepted and one of 81 is refused, with nothing written.
    return role.GetLengthInChar() > kLongestRole ? E_FAIL : SetIdentityProperty(kRole, role, keepDirtyState);
}

// Looks for the record and not for the container, so a set that was declared without a container
// exists too.
HRESULT QORTyxTechnologicalDocWrapper::ExistsSetId(const QORUnicodeString& setId) const
{
    return YesOrNo(FindProperties(SetPrefix() + setId) != nullptr);
}

// Tries numbers from the counter upwards and leaves the counter one past the number it takes. With
// the counter at 3 and "Set3" in use, it gives "Set4" and stores 5. A missing counter is read as
// the last count, so the loop does not run and the null identifier is the answer; the highest
// number given is 32766.
QORUnicodeString QORTyxTechnologicalDocWrapper::NewSetId()
{
    for (int number = ReadCounter().value_or(kLastCount); number < kLastCount; ++number) {
        QORUnicodeString setId = "Set" + QORUnicodeString::FromNumber(number);
        if (ExistsSetId(setId) != S_OK) {
            WriteCounter(number + 1);
            return setId;
        }
    }
    return QORTyxNullSetId;
}

HRESULT QORTyxTechnologicalDocWrapper::CreateSet(const QORUnicodeString& role, const QORUnicodeString& iContainerType,
                                                 const QORUnicodeString& containerIdentifier,
                                                 QORITyxTechnologicalSet*& oSet)
{
    QOR_ASSERT_TEXT(!oSet, "oSet == NULL");          // an empty output: the caller's contract
    QOR_ASSERT(iContainerType != QORTyxNullString);  // the caller's contract

    // Read before NewSetId, which moves the counter on: this is the value that is put back if the
    // container cannot be made.
    const std::optional<std::int16_t> counter = ReadCounter();
    const QORUnicodeString setId = role.IsEmpty() ? NewSetId() : role;
    // A given role becomes the identifier, so this test also keeps two sets from being created
    // with the same role.
    if (!counter || setId == QORTyxNullSetId || ExistsSetId(setId) == S_OK)
        return E_FAIL;
    // For an empty role NewSetId has already done this. With the counter at 5, a set with the role
    // "Shape" gets the identifier "Shape" and the counter becomes 6.
    if (!role.IsEmpty())
        WriteCounter(*counter + 1);

    if (!CreateSetContainer(setId, iContainerType, containerIdentifier)) {
        WriteCounter(*counter);
        return E_FAIL;
    }
    // The record has to be there before GetSet below, which gives E_FAIL for an identifier without
    // one. The role is stored as it was given, so it stays empty for a set with a generated
    // identifier.
    if (!RecordSet(setId, role, &iContainerType))
        return E_FAIL;
    Document().SetDirty(true);

    const HRESULT hr = GetSet(setId, oSet);
    QOR_ASSERT(SUCCEEDED(hr) && oSet);
    return S_OK;
}

QORIContainer_var QORTyxTechnologicalDocWrapper::CreateSetContainer(const QORUnicodeString& setId,
                                                                    const QORUnicodeString& type,
                                                                    const QORUnicodeString& identifier)
{
    const QORIFactoryOfContainers_var factory = Document().GetCompoundContainer();
    if (!factory)
        return nullptr;
    QORIContainer_var container =
        factory->CreateContainer(type.ConvertToChar(), QORIContainer::ClassName(), identifier.ConvertToChar());
    if (!container)
        return nullptr;

    // The user id is set before the calls that follow, so they meet the container under its final
    // identifier. FindSetContainer relies on it from then on.
    UserIdOf(container)->SetUserId(setId);
    // The history's refusal is warned of, and the container stays.
    static_cast<void>(QORTyxPerformAfterContainerCreation(container.Get()));
    // Containers that do not answer QORInit are left as the factory made them.
    if (const QORInit_var init = container)
        init->Init(true);
    return container;
}

// Records a set without making a container, with the identifier as its role and no type. Unlike
// CreateSet, it goes on when there is no counter.
HRESULT QORTyxTechnologicalDocWrapper::DeclareSet(const QORUnicodeString& setId)
{
    if (ExistsSetId(setId) == S_OK || !RecordSet(setId, setId, nullptr))
        return E_FAIL;
    if (const std::optional<std::int16_t> counter = ReadCounter())
        WriteCounter(*counter + 1);
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::GetSet(const QORUnicodeString& iSetId,
                                              QORITyxTechnologicalSet*& opTechnologicalSet) const
{
    QOR_ASSERT(iSetId != QORTyxNullSetId);                               // the caller's contract
    QOR_ASSERT_TEXT(!opTechnologicalSet, "opTechnologicalSet == NULL");  // an empty output: the caller's contract
    if (ExistsSetId(iSetId) != S_OK)
        return E_FAIL;
    opTechnologicalSet = new QORTyxTechnologicalSetExt(Document(), iSetId);
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::FindSetContainer(const QORUnicodeString& setId, QORIContainer*& container) const
{
    container = nullptr;
    for (const QORBaseUnknown_var& member : ContainersOf(Document())) {
        if (UserIdOf(member)->GetUserId() == setId) {
            // Detach hands the reference to the caller; otherwise the temporary would release it
            // at the end of the statement.
            container = QORIContainer_var(member).Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

// Gives S_FALSE and a null container when the container is there but not loaded and `load` is
// false. S_FALSE passes a SUCCEEDED test, so a caller that does not ask for loading has to check
// the pointer or the exact code.
HRESULT QORTyxTechnologicalDocWrapper::GetSetContainer(const QORUnicodeString& setId, QORIContainer*& container,
                                                       bool load) const
{
    container = nullptr;
    QORRef<QORIContainer> found;
    QOR_RETURN_IF_FAILED(FindSetContainer(setId, found.Out()));

    const QORIPersistStorage_var persistent = found;
    // A container that has no persistent storage interface has no loading state to ask for, and is
    // given as it stands. The assertion expects this only under the switch.
    if (!persistent) {
        QOR_ASSERT(UseNewGubPlonContainer());
    } else if (persistent->IsLoaded() != S_OK) {
        if (!load)
            return S_FALSE;
        if (FAILED(persistent->Load(nullptr)))
            return E_FAIL;
    }
    container = found.Detach();
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::GetSetContainerType(const QORUnicodeString& setId,
                                                           QORUnicodeString& lateType) const
{
    QORRef<QORIContainer> container;
    QOR_RETURN_IF_FAILED(FindSetContainer(setId, container.Out()));
    // The type comes from the container object and not from the recorded property, and the
    // container is not loaded for it.
    lateType = container->GetImpl()->IsA();
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::ListSetIds(QORListValQORUnicodeString& setIds, const QORUnicodeString& role,
                                                  const QORUnicodeString& type) const
{
    QORListValQORUnicodeString names;
    QORListValQORIProperty_var sets;
    if (FAILED(QORTyxPropertyServices::ListPropertySets(&Document(), names, sets)))
        return E_FAIL;

    // The two lists run in parallel: the name and the properties at one position belong together.
    for (int position = 1; position <= names.Size(); ++position) {
        if (!names[position].Contains(SetPrefix()))
            continue;
        // Without a filter this gives the empty filter back, so the comparison below holds for
        // every set and the property is not read.
        const auto filtered = [&](const char* key, const QORUnicodeString& filter) {
            return filter.IsEmpty() ? filter : TextOf(sets[position], key);
        };
        const QORUnicodeString setId = TextOf(sets[position], kSetId);
        const QORUnicodeString setRole = filtered(kRole, role);
        const QORUnicodeString setType = filtered(kType, type);
        // With the role "Body" and no type as filters, a set without a role ends the whole listing
        // with E_FAIL, while a missing type does not matter. Identifiers found before that stay in
        // `setIds`.
        if (setId.IsEmpty() || setRole.IsEmpty() != role.IsEmpty() || setType.IsEmpty() != type.IsEmpty())
            return E_FAIL;
        if (setRole == role && setType == type)
            setIds.Append(setId);
    }
    return S_OK;
}

HRESULT QORTyxTechnologicalDocWrapper::ListSets(QORListPtrQORITyxTechnologicalSet& sets, const QORUnicodeString& role,
                                                const QORUnicodeString& type) const
{
    QORListValQORUnicodeString setIds;
    QOR_RETURN_IF_FAILED(ListSetIds(setIds, role, type));

    // The sets are gathered here first, so that a failure halfway leaves the caller's list
    // untouched and releases those already made. Detach then passes each reference on to the list.
    std::vector<QORRef<QORITyxTechnologicalSet>> found;
    for (const QORUnicodeString& setId : setIds)
        QOR_RETURN_IF_FAILED(GetSet(setId, found.emplace_back().Out()));
    for (QORRef<QORITyxTechnologicalSet>& set : found)
        sets.Append(set.Detach());
    return S_OK;
}
