#include "varnholt/host/modeler/Feature.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

VARNHOLT_DEFINE_POOLED(varnholt::host::Feature);

namespace varnholt::host {

FeatureInComponent::FeatureInComponent(Feature& feature)
    : m_feature(feature)
{
    SetImpl(&feature);
}

HRESULT FeatureInComponent::GetComponent(QORIComponent_var& component)
{
    component = nullptr;
    QORITyxComponentObject* const document = DocumentInComponent();
    return document ? document->GetComponent(component) : S_FALSE;
}

HRESULT FeatureInComponent::LoadGlobally()
{
    QORITyxComponentObject* const document = DocumentInComponent();
    return document ? document->LoadGlobally() : E_FAIL;
}

QORITyxComponentObject* FeatureInComponent::DocumentInComponent() const
{
    return m_feature.GetOwner().GetDocumentInComponent();
}

FeatureLinks::FeatureLinks(FeatureLinks&& other) noexcept
    : m_only(std::exchange(other.m_only, {0, nullptr}))
    , m_many(std::move(other.m_many))
{
}

// In line in Find and Exchange: mostly the first key read decides.
[[gnu::always_inline]] inline std::size_t FeatureLinks::PlaceOf(const QORUnicodeString& attribute,
                                                                std::uint64_t key) const
{
    // Links mostly come in the order of their attributes, or near it, as numbered names do, so the last few keys are
    // read first. Most names differ in their first octets, whose keys are compared without reading the link.
    constexpr std::size_t kNear = 8;
    const Entry* const first = m_many.data();
    const Entry* place = first + m_many.size();
    const Entry* const nearest = m_many.size() > kNear ? place - kNear : first;
    while (place != nearest && place[-1].key > key)
        --place;
    if (place == first || place[-1].key < key)
        return static_cast<std::size_t>(place - first);
    return SearchBefore(attribute, key, static_cast<std::size_t>(place - first));
}

std::size_t FeatureLinks::SearchBefore(const QORUnicodeString& attribute, std::uint64_t key, std::size_t end) const
{
    return std::partition_point(m_many.begin(), m_many.begin() + static_cast<std::ptrdiff_t>(end),
                                [&](const Entry& entry) {
                                    return entry.key != key ? entry.key < key : entry.link->Attribute() < attribute;
                                })
           - m_many.begin();
}

FeatureLink* FeatureLinks::Find(const QORUnicodeString& attribute) const
{
    if (m_many.empty())
        return m_only.link && m_only.link->Attribute() == attribute ? m_only.link : nullptr;
    const std::size_t place = PlaceOf(attribute, FeatureLink::KeyOf(attribute));
    return place < m_many.size() && m_many[place].link->Attribute() == attribute ? m_many[place].link : nullptr;
}

void FeatureLinks::Exchange(const QORUnicodeString& attribute, Owner& other)
{
    if (m_many.empty()) {
        if (!m_only.link || m_only.link->Attribute() == attribute) {
            FeatureLink* const present = std::exchange(m_only.link, other.release());
            if (m_only.link)
                m_only.key = m_only.link->AttributeKey();
            other.reset(present);
            return;
        }
        if (!other)
            return;
        m_many.reserve(2);
        m_many.push_back(std::exchange(m_only, {0, nullptr}));
    }
    // The links of one attribute take the same place; a new link knows the key of its attribute already.
    const std::uint64_t key = other ? other->AttributeKey() : FeatureLink::KeyOf(attribute);
    const std::size_t place = PlaceOf(attribute, key);
    if (place < m_many.size() && m_many[place].link->Attribute() == attribute) {
        FeatureLink* const present = std::exchange(m_many[place].link, other.release());
        if (!m_many[place].link)
            m_many.erase(m_many.begin() + static_cast<std::ptrdiff_t>(place));
        other.reset(present);
    } else if (other) {
        m_many.insert(m_many.begin() + static_cast<std::ptrdiff_t>(place), {key, other.get()});
        static_cast<void>(other.release());  // held here once the insertion, which may run out of memory, is done
    }
}

void FeatureLinks::LetGoOfAll()
{
    // Taken out first: a link that goes finds the feature without links. While m_many has links, m_only has none.
    if (m_many.empty()) {
        Owner(std::exchange(m_only.link, nullptr)).reset();
        return;
    }
    const std::vector<Entry> many = std::move(m_many);
    for (const Entry& entry : many)
        Owner(entry.link).reset();
}

Feature::Feature(FeatureContainer& owner, std::uint32_t number, Feature* parent)
    : m_owner(&owner)
    , m_parent(parent)
    , m_number(number)
{
}

Feature::~Feature() = default;

std::uint32_t Feature::Release()
{
    const std::uint32_t count = QORLinkableObjectImplementation::Release();
    // Mostly the feature lives, or more than its links hold it: the cheapest tests come first. One that keeps no links
    // has nothing to unload: the last release of an unloading, which leaves the links that callers hold, ends here.
    if (count == 0 || m_alive || count != m_heldByLinks || m_links.size() == 0)
        return count;
    return UnloadLinks();
}

std::uint32_t Feature::UnloadLinks()
{
    // Each link holds its feature, so that loop is broken here: the links are unloaded in the order of their
    // attributes, their garbaged tickets removed from the table, as the container's own removal does. The reference
    // taken meanwhile keeps the count above that of the links while they go, and is the last one to go.
    AddRef();
    FeatureLinks links = std::move(m_links);
    m_links.clear();
    links.clear();
    return Release();
}

void Feature::SetAlias(const QORUnicodeString& name)
{
    // The alias interface answers nothing: a feature that cannot change keeps its name.
    static_cast<void>(Change("Name", [self = ExchangedObject(*this), other = name]() mutable {
        self->m_owner->ExchangeName(*self, other);
    }));
}

HRESULT Feature::SetValue(double value)
{
    return Change("Value", [self = ExchangedObject(*this), value, stamp = m_owner->NewStamp()]() mutable {
        std::swap(self->m_value, value);
        std::swap(self->m_stamp, stamp);
    });
}

namespace {

/// The document of a feature or of another linkable object; null for anything else.
QORDocument* DocumentOf(QORBaseUnknown* target)
{
    if (target && target->GetCompiledClass() == Feature::MetaObject())
        return static_cast<Feature*>(target)->GetDocument();
    QORDocument* document = nullptr;
    if (const QORILinkableObject_var linkable = target)
        static_cast<void>(QORTyxInfraServices::RetrieveDocumentFromLinkable(linkable.Get(), document));  // null if not
    return document;
}

/// Answers a change or a follow of a link that ran out of memory, which left the link as it was, with a sentence that
/// names the link, when memory allows one.
HRESULT AnswerOutOfMemory(const QORUnicodeString& feature, const QORUnicodeString& attribute)
{
    try {
        QORTyxErrorContext().LogTyxError("ERR_LINK_OutOfMemory", "QORTyxLinkErrors", QORErrorType::Error,
                                         {.message = {feature + "." + attribute}});
    } catch (const std::bad_alloc&) {
    }
    return E_OUTOFMEMORY;
}

}  // namespace

HRESULT Feature::SetLink(const QORUnicodeString& attribute, QORBaseUnknown* target, const QORTyxLinkMetaData* metaData)
{
    if (!m_alive)
        return E_FAIL;
    try {
        // A change that is refused whatever it is makes no link: a link into a document of the same file name and
        // identity as the target of another link of this document takes that link along to its target.
        QOR_RETURN_IF_FAILED(m_owner->RefusalOfChanges());
        // A refused change leaves nothing changed: the link that it made and drops is no last link whose going takes
        // along a target document that nothing else holds, new or changed as it may be.
        const QORRef<QORDocument> targetDocument = DocumentOf(target);
        if (targetDocument)
            targetDocument->AddRefForLock();
        const ScopeExit unlock([&] {
            if (targetDocument)
                targetDocument->ReleaseForLock(false);
        });
        FeatureLink::Owner link = FeatureLink::Make(*this, attribute, metaData);
        QOR_RETURN_IF_FAILED(link->PointAt(target));
        return ReplaceLink(attribute, std::move(link));
    } catch (const std::bad_alloc&) {
        return AnswerOutOfMemory(GetAlias(), attribute);
    }
}

HRESULT Feature::RemoveLink(const QORUnicodeString& attribute)
{
    if (!m_links.Find(attribute))
        return S_FALSE;
    try {
        return ReplaceLink(attribute, nullptr);
    } catch (const std::bad_alloc&) {
        return AnswerOutOfMemory(GetAlias(), attribute);
    }
}

HRESULT Feature::ReplaceLink(const QORUnicodeString& attribute, FeatureLink::Owner replacement)
{
    // Should memory run out, both links change places again.
    struct Exchange : DataContainer::AllOrNothing {
        ExchangedObject<Feature> feature;
        ExchangedValue<QORUnicodeString> attribute;
        FeatureLink::Owner other;
        void operator()() { feature->ExchangeLink(*attribute, other); }
    } exchange{{}, ExchangedObject(*this), ExchangedValue(attribute), std::move(replacement)};
    const HRESULT result = Change("Link", exchange);
    if (FAILED(result) && exchange.other)
        exchange.other->SetInUse(false);
    return result;
}

void Feature::ExchangeLink(const QORUnicodeString& attribute, FeatureLink::Owner& other)
{
    FeatureLink* const coming = other.get();
    if (!coming) {
        // A link that only goes is garbaged while it keeps its place: taking it out then needs no memory, and should
        // memory run out before, the attribute keeps it, in use.
        if (FeatureLink* const going = m_links.Find(attribute))
            going->SetInUse(false);
        m_links.Exchange(attribute, other);
        return;
    }
    m_links.Exchange(attribute, other);  // as it was, should memory run out
    FeatureLink* const going = other.get();
    bool gone = false;
    try {
        if (going)
            going->SetInUse(false);
        gone = true;
        coming->SetInUse(true);
    } catch (...) {
        // The two change places again, in place, and the link that went comes back in use.
        m_links.Exchange(attribute, other);
        if (gone && going)
            going->SetInUse(true);
        throw;
    }
}

QORTyxLink* Feature::GetLink(const QORUnicodeString& attribute) const
{
    const FeatureLink* const link = m_links.Find(attribute);
    return link ? link->GetLink() : nullptr;
}

HRESULT Feature::FollowLink(const QORUnicodeString& attribute, QORBaseUnknown_var& target) const
{
    target = nullptr;
    QORTyxLink* link = GetLink(attribute);
    // The links of a removed feature are garbaged: they keep their targets for an undo, but bind to nothing.
    if (!link || link->GetLifeCycleState() != QORTyxLink::LifeCycleState::Valid)
        return HR_LINKSOLVE_InvalidLink;
    try {
        QORRef<QORILinkableObject> found;
        const HRESULT result = link->Bind(found.Out());
        target = QORImplOf(found.Get());
        return result;
    } catch (const std::bad_alloc&) {
        return AnswerOutOfMemory(m_name, attribute);
    }
}

HRESULT Feature::Delete()
{
    if (!m_alive)
        return E_FAIL;
    try {
        if (m_childCount == 0)
            return ToggleLife();
        // A removal may take the document along, when the last link that kept it loses its target, and with it the
        // container's references: the features are held here, and those that went with the document are dead already.
        const QORRef<Feature> self(this);
        std::vector<QORRef<Feature>> children;
        for (Feature* child : m_owner->GetFeatures(this))
            children.emplace_back(child);
        for (const QORRef<Feature>& child : children) {
            if (child->m_alive)
                QOR_RETURN_IF_FAILED(child->Delete());
        }
        return m_alive ? ToggleLife() : S_OK;
    } catch (const std::bad_alloc&) {
        try {
            QORTyxErrorContext().LogTyxError("ERR_FEATURE_DeleteOutOfMemory", "QORFeatures", QORErrorType::Error,
                                             {.message = {GetAlias()}});
        } catch (const std::bad_alloc&) {
        }
        return E_OUTOFMEMORY;
    }
}

HRESULT Feature::ToggleLife()
{
    // Should memory run out, the feature is alive or dead as it was, with its links and in its container.
    struct Exchange : DataContainer::AllOrNothing {
        ExchangedObject<Feature> self;
        void operator()() { self->SetAlive(!self->m_alive); }
    };
    return m_owner->Change("Life", Exchange{{}, ExchangedObject(*this)});
}

void Feature::SetAlive(bool alive)
{
    // Whole or not at all: should memory run out, the steps made are taken back, so that a deletion, its undo or its
    // redo can be made again.
    if (!alive) {
        // Outside a command the container is the last owner but for the links, and the links that lose their target
        // here may take the document along, and with it that owner: the feature goes as the last thing here.
        const QORRef<Feature> self(this);
        try {
            KeepBoundLinks();
        } catch (...) {
            m_boundAtDeath.clear();
            throw;
        }
        RemoveSymbolicLink(*this);
        m_alive = false;
        try {
            SetLinksInUse(false);
        } catch (...) {
            m_alive = true;
            m_boundAtDeath.clear();
            throw;
        }
        if (m_parent)
            --m_parent->m_childCount;
        m_owner->SetMember(*this, false);
        return;
    }
    m_owner->SetMember(*this, true);
    m_alive = true;
    try {
        SetLinksInUse(true);
    } catch (...) {
        m_alive = false;
        m_owner->SetMember(*this, false);
        throw;
    }
    if (m_parent)
        ++m_parent->m_childCount;
    try {
        BindKeptLinks();
    } catch (const std::bad_alloc&) {
        // The feature is back whole; a link that was not bound again here binds when it is next followed.
        m_boundAtDeath.clear();
    }
}

void Feature::SetLinksInUse(bool inUse)
{
    auto link = m_links.begin();
    try {
        for (; link != m_links.end(); ++link)
            (*link)->SetInUse(inUse);
    } catch (...) {
        for (auto done = m_links.begin(); done != link; ++done)
            (*done)->SetInUse(!inUse);
        throw;
    }
}

void Feature::KeepBoundLinks()
{
    m_boundAtDeath.clear();
    QORSymbolicLink* const symbol = QORSymbolicLink::Locate(this);
    if (!symbol)
        return;
    symbol->VisitInverLinks(
        [&](QORTyxLinkInterface& link) {
            const auto* const source = dynamic_cast<const FeatureLink*>(link.GetSource());
            if (source && source->GetPointingDocument() != GetDocument())
                m_boundAtDeath.emplace_back(QORSysDynamicCast<Feature>(source->GetPointingObject().Get()),
                                            source->Attribute());
        },
        false);
}

void Feature::BindKeptLinks()
{
    if (m_boundAtDeath.empty())
        return;
    // A link that points elsewhere by now opens no document for it; a feature that died since, or whose document
    // left, binds nothing.
    const bool loadingWasAllowed = QORBindParameters::GetDefaultParams(QORParameterKind::LoadProhibited) != 1;
    if (loadingWasAllowed)
        QORBindParameters::ProhibitLoad();
    const ScopeExit restore([&] {
        if (loadingWasAllowed)
            QORBindParameters::ResetDefault();
    });
    for (const auto& [pointing, attribute] : std::exchange(m_boundAtDeath, {})) {
        QORBaseUnknown_var target;
        if (pointing && !pointing->IsNull() && pointing->GetDocument() && !pointing->GetDocument()->IsNull())
            static_cast<void>(pointing->FollowLink(attribute, target));  // a link that cannot be followed stays unbound
    }
}

HRESULT Feature::Update()
{
    if (IsUpToDate())
        return S_FALSE;
    for (FeatureLink* link : m_links)
        QOR_RETURN_IF_FAILED(link->Synchronize());
    return S_OK;
}

bool Feature::IsUpToDate()
{
    for (const FeatureLink* link : m_links) {
        if (link->IsOutOfDate())
            return false;
    }
    return true;
}

HRESULT Feature::GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp)
{
    const QORQuvAny integerVersion = QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility);
    if (version != integerVersion && version.GetOctet() != QORITyxLinkSynchroStamp::SynchroStampVersion_lastest)
        return E_INVALIDARG;
    version = integerVersion;
    stamp = m_stamp;
    return S_OK;
}

HRESULT Feature::ComputeIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    // Filled in place: a symbolic link reads it into the room of its whole name.
    identifier.clear();
    AppendFeatureIdentifier(identifier, GetKey());
    hasUuid = false;
    return S_OK;
}

std::size_t Feature::WriteIdentifier(std::span<std::uint8_t> room)
{
    return WriteFeatureIdentifier(room, GetKey());
}

QORBaseUnknown_var Feature::GetNamingContext(const char* interfaceName)
{
    // The linkable face of the container of a feature at the top is kept: it takes no query.
    if (!m_parent && interfaceName && std::string_view(interfaceName) == QORILinkableObject::ClassName())
        return m_owner->GetLinkableFace();
    const QORBaseUnknown_var context = m_parent ? QORBaseUnknown_var(m_parent) : GetContainer();
    return QORBaseUnknown_var::Adopt(context->QueryInterface(interfaceName));
}

bool Feature::LendLinkableContext(QORBaseUnknown*& context)
{
    // What each symbolic link of a feature at the top asks: the container keeps its face while the feature holds it.
    context = m_parent ? nullptr : m_owner->GetLinkableFace();
    return !m_parent;
}

QORBaseUnknown_var Feature::GetContainer()
{
    return m_owner;
}

QORDocument* Feature::GetDocument()
{
    return m_owner->GetDocument();
}

void Feature::Write(QORStreamDefinition& stream) const
{
    const auto value = std::bit_cast<std::array<std::uint32_t, 2>>(m_value);
    stream.WriteString(m_name).WriteUInt(value[0]).WriteUInt(value[1]).WriteInt(m_stamp);
    stream.WriteByte(m_bundled).WriteUInt(m_bundleId).WriteSize(m_links.size());
    for (FeatureLink* link : m_links)
        link->Write(stream);
}

void Feature::Read(QORStreamDefinition& stream)
{
    std::array<std::uint32_t, 2> value{};
    std::uint8_t bundled = 0;
    QORUnicodeString name;
    stream.ReadString(name);
    m_owner->ExchangeName(*this, name);
    stream.ReadUInt(value[0]).ReadUInt(value[1]).ReadInt(m_stamp);
    stream.ReadByte(bundled).ReadUInt(m_bundleId);
    m_value = std::bit_cast<double>(value);
    m_bundled = bundled != 0;

    for (std::uint32_t left = stream.ReadCount().value_or(0); left > 0 && !stream.Failed(); --left) {
        FeatureLink::Owner link = FeatureLink::Read(*this, stream);
        const QORUnicodeString attribute = link->Attribute();
        m_links.Exchange(attribute, link);  // a later link of the same attribute replaces the former
    }
}

}  // namespace varnholt::host
