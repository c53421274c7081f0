#include "varnholt/host/modeler/FeatureContainer.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/QORIObjectToContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/Registration.h"

#include <new>
#include <random>
#include <ranges>
#include <utility>

VARNHOLT_DEFINE_POOLED(varnholt::host::FeatureContainer);

namespace varnholt::host {
namespace {

constexpr std::uint32_t kNoParent = 0;
/// The first version of the stream that keeps the generation of each feature.
constexpr std::uint16_t kGenerationsVersion = 2;

/// Finds the features right inside a container, or right inside a feature.
class FeatureNamingContext : public QORINamingContextAdapter {
    QOR_CLASS(FeatureNamingContext, QORINamingContextAdapter);
    VARNHOLT_POOLED;

public:
    [[nodiscard]] HRESULT GetObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                      const char* interfaceName, QORBaseUnknown** object) override
    {
        *object = nullptr;
        const Feature* parent = QORSysDynamicCast<Feature>(this);
        FeatureContainer& container = parent ? parent->GetOwner() : *QORSysDynamicCast<FeatureContainer>(this);
        if (container.IsLoaded() != S_OK
            && ((parameters && parameters->IsLoadProhibited()) || FAILED(container.Load())))
            return HR_LINKSOLVE_ContainerNotLoaded;

        const std::optional<FeatureKey> key = ParseFeatureIdentifier(name);
        if (Feature* feature = key ? container.FindFeature(*key) : nullptr; feature && feature->GetParent() == parent)
            *object = feature->QueryInterface(interfaceName);
        return *object ? S_OK : HR_LINKSOLVE_ObjectDoesNotExist;
    }
};

VARNHOLT_DEFINE_POOLED(FeatureNamingContext);

class FeatureIdentification : public QORILinkableObjectV2 {
    QOR_CLASS(FeatureIdentification, QORILinkableObjectV2);

public:
    [[nodiscard]] HRESULT GetIdentifier(const QORQuvKeyValueBlock& description, GetIdentifier_Result& result) override
    {
        Feature& feature = *static_cast<Feature*>(GetImpl());  // registered on features alone
        const bool byNumberAlone = description.Get("FeatureIdentification").GetText() == "#ele";
        result.namingContext =
            byNumberAlone ? feature.GetContainer() : feature.GetNamingContext(QORINamingContext::ClassName());
        result.identifier = FeatureIdentifier(feature.GetKey());
        return S_OK;
    }
};

}  // namespace

Feature* FeaturesByNumber::Find(std::uint32_t number) const
{
    const QORRef<Feature>* const feature = m_slots.Find(number);
    return feature ? feature->Get() : nullptr;
}

bool FeaturesByNumber::Insert(Feature& feature)
{
    QORRef<Feature> held(&feature);
    return m_slots.Insert(feature.GetNumber(), held);
}

void FeaturesByNumber::Erase(std::uint32_t number)
{
    m_slots.Take(number);
}

template <class Visit>
void FeaturesByNumber::VisitInNumberOrder(Visit visit) const
{
    m_slots.VisitInOrder([&](const QORRef<Feature>& feature) { visit(*feature); });
}

template <class BeforeRelease>
void FeaturesByNumber::ReleaseAll(BeforeRelease beforeRelease)
{
    m_slots.ReleaseNewestFirst([&](QORRef<Feature>& feature) { beforeRelease(*feature); });
}

FeatureContainer* FeatureContainer::Of(QORDocument& document, const QORUnicodeString& userId)
{
    if (DataContainer* container = Open(document, userId))
        return dynamic_cast<FeatureContainer*>(container);
    // A container that the file holds and that could not be read may be the one asked for: a new one would take its
    // place, and the next save would write it over the one that the user has.
    const QORHandle<CompoundContainer> compound(document.GetCompoundContainer());
    if (compound && compound->HoldsUnreadable())
        return nullptr;
    return dynamic_cast<FeatureContainer*>(Create(document, kType, userId));
}

Feature* FeatureContainer::AddFeature(const QORUnicodeString& name, double value, Feature* parent)
{
    if ((GetLoadState() != QORContainerLoadState::Loaded && FAILED(Load()))
        || (parent && FindFeature(parent->GetNumber()) != parent))
        return nullptr;
    const std::uint32_t lastNumber = m_lastNumber;
    try {
        const auto feature = QORRef<Feature>::Adopt(new Feature(*this, ++m_lastNumber, parent));
        feature->m_generation = m_generation;
        feature->m_name = name;
        feature->m_value = value;
        feature->m_stamp = NewStamp();
        return SUCCEEDED(feature->ToggleLife()) ? feature.Get() : nullptr;
    } catch (const std::bad_alloc&) {
        // The feature that could not live is gone: its number is free again, and the container is as it was.
        m_lastNumber = lastNumber;
        try {
            QORTyxErrorContext().LogTyxError("ERR_FEATURE_AddOutOfMemory", "QORFeatures", QORErrorType::Error,
                                             {.message = {name}});
        } catch (const std::bad_alloc&) {
        }
        return nullptr;
    }
}

Feature* FeatureContainer::FindFeature(const QORUnicodeString& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second.oldest;
}

Feature* FeatureContainer::FindFeature(std::uint32_t number) const
{
    return m_features.Find(number);
}

Feature* FeatureContainer::FindFeature(FeatureKey key) const
{
    Feature* feature = FindFeature(key.number);
    return feature && (key.generation == 0 || feature->m_generation == key.generation) ? feature : nullptr;
}

std::uint32_t FeatureContainer::NewGeneration()
{
    static std::mt19937 generator{std::random_device{}()};
    std::uint32_t generation = 0;
    while (generation == 0)
        generation = generator();
    return generation;
}

std::vector<Feature*> FeatureContainer::GetFeatures(const Feature* parent) const
{
    std::vector<Feature*> features;
    m_features.VisitInNumberOrder([&](Feature& feature) {
        if (feature.GetParent() == parent)
            features.push_back(&feature);
    });
    return features;
}

QORMemberSequence FeatureContainer::ListMembers(const char* interfaceName)
{
    QORMemberSequence members = DataContainer::ListMembers(interfaceName);
    m_features.VisitInNumberOrder([&](Feature& feature) {
        if (QORBaseUnknown* member = feature.QueryInterface(interfaceName))
            members.push_back(QORBaseUnknown_var::Adopt(member));
    });
    return members;
}

void FeatureContainer::Init(bool /*isNew*/)
{
    m_features.VisitInNumberOrder([](const Feature& feature) {
        for (FeatureLink* link : feature.m_links)
            static_cast<void>(link->Attach());  // a link without its record stays detached
    });
}

void FeatureContainer::SetMember(Feature& feature, bool member)
{
    if (member) {
        m_features.Insert(feature);
        try {
            ChainByName(feature);
        } catch (...) {
            m_features.Erase(feature.GetNumber());
            throw;
        }
    } else {
        UnchainByName(feature);
        m_features.Erase(feature.GetNumber());
    }
}

void FeatureContainer::ExchangeName(Feature& feature, QORUnicodeString& name)
{
    const bool member = FindFeature(feature.GetNumber()) == &feature;
    if (member)
        UnchainByName(feature);
    std::swap(feature.m_name, name);
    if (member)
        ChainByName(feature);
}

void FeatureContainer::ChainByName(Feature& feature)
{
    if (!m_lastJoined || m_lastJoined->first != feature.m_name)
        m_lastJoined = &*m_byName.try_emplace(feature.m_name).first;
    NameChain& chain = m_lastJoined->second;
    // Mostly the newest of all, else often the oldest of its name again, as when deletions are undone.
    Feature* older = chain.newest;
    if (chain.oldest && feature.m_number < chain.oldest->m_number) {
        older = nullptr;
    } else {
        while (older && older->m_number > feature.m_number)
            older = older->m_olderOfName;
    }
    Feature* const newer = older ? older->m_newerOfName : chain.oldest;
    feature.m_olderOfName = older;
    feature.m_newerOfName = newer;
    (older ? older->m_newerOfName : chain.oldest) = &feature;
    (newer ? newer->m_olderOfName : chain.newest) = &feature;
}

void FeatureContainer::UnchainByName(Feature& feature)
{
    NameEntry* entry = m_lastJoined && m_lastJoined->first == feature.m_name ? m_lastJoined : nullptr;
    if (!entry) {
        const auto found = m_byName.find(feature.m_name);
        if (found == m_byName.end())
            return;
        entry = &*found;
    }
    NameChain& chain = entry->second;
    Feature* const older = std::exchange(feature.m_olderOfName, nullptr);
    Feature* const newer = std::exchange(feature.m_newerOfName, nullptr);
    (older ? older->m_newerOfName : chain.oldest) = newer;
    (newer ? newer->m_olderOfName : chain.newest) = older;
    if (!chain.oldest) {
        if (m_lastJoined == entry)
            m_lastJoined = nullptr;
        m_byName.erase(m_byName.find(entry->first));
    }
}

QORBaseUnknown* FeatureContainer::GetLinkableFace()
{
    if (!m_linkableFace)
        m_linkableFace = QORILinkableObject_var(this).Get();
    return m_linkableFace;
}

QORITyxComponentObject* FeatureContainer::GetDocumentInComponent()
{
    QORDocument* const document = GetDocument();
    if (document != m_faceDocument) {
        m_faceDocument = document;
        m_documentInComponent = QORITyxComponentObject_var(document).Get();
    }
    return m_documentInComponent;
}

void FeatureContainer::OnRemove()
{
    // As the last container of its document to go, nothing of the document runs after the features let go of their
    // links, which may then go with them.
    if (QORDocument* const document = IsLastToGo() ? GetDocument() : nullptr)
        QORTyxLink::EndLinksWithTheirSources(*document);
    DropFeatures();
}

void FeatureContainer::DropFeatures()
{
    m_byName.clear();
    m_lastJoined = nullptr;
    // One visit of each feature, which lets go of its links and then goes itself: a large container's features and
    // links are then each touched once, while they are in the cache. Newest first, so that no feature is the last to
    // hold a long chain of parents.
    m_features.ReleaseAll([](Feature& feature) {
        feature.m_links.clear();
        feature.m_alive = false;
    });
}

HRESULT FeatureContainer::Write(QORStreamDefinition& stream)
{
    stream.WriteUInt(m_lastNumber).WriteUInt(m_lastStamp).WriteSize(m_features.size());
    m_features.VisitInNumberOrder([&](const Feature& feature) {
        stream.WriteUInt(feature.GetNumber())
            .WriteUInt(feature.GetParent() ? feature.GetParent()->GetNumber() : kNoParent);
        stream.WriteUInt(feature.m_generation);
        feature.Write(stream);
    });
    return stream.GetResult();
}

HRESULT FeatureContainer::Read(QORStreamDefinition& stream)
{
    stream.ReadUInt(m_lastNumber).ReadUInt(m_lastStamp);
    const bool withGenerations = stream.GetStreamVersion() >= kGenerationsVersion;
    try {
        for (std::uint32_t left = stream.ReadCount().value_or(0); left > 0 && !stream.Failed(); --left)
            ReadFeature(stream, withGenerations);
    } catch (const std::bad_alloc&) {
        // The container stays unloaded and empty, so that a load with memory back reads every feature again: those
        // read already would stand in the way of themselves.
        DropFeatures();
        throw;
    }
    if (stream.GetBytesLeft() != 0)
        stream.FailRead();
    if (stream.Failed())
        DropFeatures();
    return stream.GetResult();
}

void FeatureContainer::ReadFeature(QORStreamDefinition& stream, bool withGeneration)
{
    std::uint32_t number = 0;
    std::uint32_t parentNumber = kNoParent;
    std::uint32_t generation = 0;
    stream.ReadUInt(number).ReadUInt(parentNumber);
    if (withGeneration)
        stream.ReadUInt(generation);
    Feature* parent = FindFeature(parentNumber);  // older than its children, so it has been read
    if (number == kNoParent || number > m_lastNumber || FindFeature(number) || (parentNumber != kNoParent && !parent))
        return stream.FailRead();

    const auto feature = QORRef<Feature>::Adopt(new Feature(*this, number, parent));
    feature->m_generation = generation;
    feature->SetAlive(true);
    feature->Read(stream);
}

void RegisterFeatures()
{
    DataContainer::DefineType<FeatureContainer>(FeatureContainer::kType);

    using Dictionary = QORFillDictionary;
    Dictionary::RegisterAnswers<Feature, QORIAlias, QORIObjectToContainer, QORITyxLinkSynchroStamp, QORITyxUpdate>();
    Dictionary::RegisterExtension<FeatureIdentification, QORILinkableObjectV2>(Feature::ClassName());
    Dictionary::RegisterMemberAnswer<Feature, QORITyxComponentObject, &Feature::m_inComponent>();
    Dictionary::RegisterExtension<FeatureNamingContext, QORINamingContext>(Feature::ClassName());
    FeatureNamingContext::MetaObject()->SetExtensionOf(FeatureContainer::ClassName());
}

}  // namespace varnholt::host
