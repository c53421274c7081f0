// What the library asks of a repository by name or by late type.

#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/host/repository/Operations.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/loading/services/QORTyxPLMStreamDescriptorBridge.h"
#include "varnholt/naming/linkables/QORITyxPortNamingInterface.h"
#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORPLMInfra.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/QORMetaClass.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

namespace varnholt::host {
namespace {

// Both names are used twice, by RegisterRepositoryServices to define the late types and by
// CreateComponentObject to make objects of them, so the two places have to agree. The extensions
// below are attached to this first type; the second derives from it and so answers the same
// interfaces.
constexpr const char* kComponentType = "QORRepositoryComponent";
constexpr const char* kRepresentationType = "QORRepresentationReference";

/// A component lies in itself.
class ComponentObject : public QORITyxComponentObject {
    QOR_CLASS(ComponentObject, QORITyxComponentObject);

public:
    [[nodiscard]] HRESULT GetComponent(QORIComponent_var& component) override
    {
        component = this;
        return S_OK;
    }

    [[nodiscard]] HRESULT LoadGlobally() override
    {
        // A component with no mediator has no streams and so no links to load, which counts as
        // success and not as a failure.
        const bool hasStreams = QORIxoStreamDescriptorsMediator::Search(ComponentIdOf(this));
        return hasStreams ? QORTyxLinkProtectedServices::LoadGlobally(GetImpl()) : S_OK;
    }
};

/// Links name a component by its physical identity.
class ComponentLinkable : public QORLinkableObjectAdapter {
    QOR_CLASS(ComponentLinkable, QORLinkableObjectAdapter);

public:
    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    QORDocument* GetDocument() override { return nullptr; }
    _SEQUENCE_octet GetLocatorType() override { return {}; }
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override
    {
        // Alias and functional name play no part here, so renaming a component leaves the
        // identifier that links hold unchanged.
        identifier = _SEQUENCE_octet(std::span(ComponentIdOf(this).GetPLMID().GetPhysicalId().GetOctets()));
        hasUuid = true;
    }
};

/// Ports keep their function through the versions of their owner: a functional name of the product structure.
class PortNaming : public QORITyxPortNamingInterface {
    QOR_CLASS(PortNaming, QORITyxPortNamingInterface);

public:
    [[nodiscard]] HRESULT GetFunctionalName(QORUnicodeString& name) override
    {
        return ComponentIdOf(this).HasFunctionalName(name);
    }

    [[nodiscard]] HRESULT FindPortByName(const QORUnicodeString& name, QORBaseUnknown_var& port) override
    {
        QORListValQORComponentId ports;
        // Empty for none.
        static_cast<void>(ComponentIdOf(this).HasAggregatedComponents(ports, QORPLMAggregationKind::Ports));
        for (const QORComponentId& candidate : ports) {
            QORUnicodeString own;
            // Only S_OK counts as having a name. With a looser test, a port without a name could
            // leave `own` empty and match an empty `name`.
            if (candidate.HasFunctionalName(own) == S_OK && own == name) {
                port = candidate.GetObjectInSession();
                // The first port with the name decides. If it has no object in session the search
                // ends with E_FAIL and a null `port`, and later ports of the same name are not
                // tried.
                return port ? S_OK : E_FAIL;
            }
        }
        return E_FAIL;
    }
};

/// Without it, a link into a component would never notice that its target has changed.
class SnapshotFactory : public QORTyxVOSnapshotFactoryAdapter {
    QOR_CLASS(SnapshotFactory, QORTyxVOSnapshotFactoryAdapter);

public:
    [[nodiscard]] HRESULT GetVOSnapshot(PLMITyxVirtualObjectDescriptor* descriptor,
                                        QORILinkableObject*& snapshot) override
    {
        // Detach gives up the reference without releasing it, so the snapshot outlives the
        // temporary and the caller has to release it.
        snapshot = QORILinkableObject_var(QORMakeRef<QORTyxVOSnapshot>(descriptor)).Detach();
        return S_OK;
    }
};

/// Names the documents in streams. They are loaded through their components only, so they have no descriptors.
class StreamEnvironment : public QORIDocEnvironment {
    QOR_CLASS(StreamEnvironment, QORIDocEnvironment);

public:
    [[nodiscard]] HRESULT GetName(QORUnicodeString& name) override
    {
        // Two late types share this class, as registered below, so the name is read from the
        // object and is not a constant.
        name = LateTypeOf(*this);
        return S_OK;
    }
    [[nodiscard]] HRESULT GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name) override
    {
        QORComponentId component;
        QOR_RETURN_IF_FAILED(QORPLMDocEnvToolBox::GetComponentIdFromDocId(docId, component));
        // The alias is preferred, and the identifier of the document stands in when the component
        // has none. A docId that yields no component has already failed above, without this
        // fallback.
        return component.HasAlias(name) == S_OK ? S_OK : docId->GetIdentifier(name);
    }
    [[nodiscard]] HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type,
                                       QORIDocId** docId) override
    {
        *docId = new QORDocId(this, identifier, type);
        return S_OK;
    }
    // Success with the list left as it came means that there are no locators, while the two
    // methods below refuse the request outright.
    [[nodiscard]] HRESULT GetDocLocators(QORListValQORBaseUnknown_var&) override { return S_OK; }
    [[nodiscard]] HRESULT RecoverDocDescriptor(QORIDocId*, QORIDocDescriptor**) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT RegisterDoc(QORDocument*, QORIDocId*) override { return E_NOTIMPL; }
};

// No repository, no record and a record that cannot be read all give an empty result, so callers
// cannot tell these cases apart.
std::optional<Record> FindRecord(const QORPLMID_Any& physicalId)
{
    const Repository* const repository = Repository::Find();
    Record record;
    if (!repository || FAILED(repository->GetRecords().Read(physicalId, record)))
        return {};
    return record;
}

/// Tells the library which streams the records name at present.
class StreamBridge : public QORTyxPLMStreamDescriptorBridge {
public:
    // The one instance is made on the first call and belongs to this function, so callers must not
    // delete it. It holds no repository; each query looks up the present one.
    static QORTyxPLMStreamDescriptorBridge* Get()
    {
        static StreamBridge bridge;
        return &bridge;
    }

    // Identifiers without a usable record are left out, so the result can be shorter than the
    // input and has to be matched by `identifier`, not by position. For three identifiers of which
    // the second has no record, entry 1 of the result belongs to the third.
    std::vector<QORRef<QORTyxDBSDs>> QuerySDs(const std::vector<QORPLMID>& identifiers, ComponentKind) override
    {
        std::vector<QORRef<QORTyxDBSDs>> known;
        for (const QORPLMID& identifier : identifiers) {
            const auto streams = QORMakeRef<QORTyxDBSDs>();
            streams->identifier = identifier;
            if (SUCCEEDED(GetSDQualifiers(identifier, streams->descriptors)))
                known.push_back(streams);
        }
        return known;
    }

    [[nodiscard]] HRESULT GetSDQualifiers(const QORPLMID& key,
                                          QORQuvArray<QORTyxStreamDescriptorQualifiers>& descriptors) override
    {
        // Only the physical identity of the key is used. A record that names no streams still goes
        // to the mediator, whereas a missing record is E_FAIL, which is what makes QuerySDs skip
        // it.
        const std::optional<Record> record = FindRecord(key.GetPhysicalId());
        return record ? QORTyxStreamDescriptorsMediator::AddSDFromStreamDefinition(record->streams, descriptors)
                      : E_FAIL;
    }
};

// The keys are the question and the values the answer, written in place.
[[nodiscard]] HRESULT QueryByPhysicalId(std::unordered_map<QORPLMID_Any, QORPLMID>& identifiers)
{
    // A key without a record gets the identifier of a default Record, which replaces any value
    // that was there. With two keys of which one is recorded, the call still returns S_OK, so the
    // caller must look at the values to find the unknown one.
    for (auto& [physicalId, identifier] : identifiers)
        identifier = FindRecord(physicalId).value_or(Record()).identifier;
    return S_OK;
}

}  // namespace

QORBaseUnknown_var Repository::CreateComponentObject(const QORPLMTypeH& type)
{
    // Has to start at zero: the result of the call below is dropped, so a failure that leaves the
    // mask alone must read as no bit set.
    QORPLMCoreBehavior::Mask behavior = 0;
    // A type that is not valid has no behaviour, and makes a component.
    static_cast<void>(QORPLMTypeProtectedDescriptor::GetCoreBehavior(type, behavior));
    // The one bit decides, whatever other behaviours the type has. The object is made by late type
    // name, so RegisterRepositoryServices must have run before.
    return QORMakeRef<QORObject>(behavior & QORPLMCoreBehavior::RepReference ? kRepresentationType : kComponentType);
}

// Defines the late types first and then attaches the extensions to them. Nothing here needs a
// Repository to exist, since the registered functions ask Repository::Find when they are called.
void RegisterRepositoryServices()
{
    using Dictionary = QORFillDictionary;
    QORObject::DefType(kComponentType, ProductStructure::kComponentLateType);
    QORObject::DefType(kRepresentationType, kComponentType);
    // A representation names its streams to links, as the specialised entities of a full repository do.
    fct_FindMetaObject("QORTyxComponentNamingContextV2")->SetExtensionOf(kRepresentationType);
    Dictionary::RegisterExtension<ComponentObject, QORITyxComponentObject>(kComponentType);
    Dictionary::RegisterExtension<ComponentLinkable, QORILinkableObject>(kComponentType);
    Dictionary::RegisterExtension<SnapshotFactory, QORITyxVOSnapshotFactory>(kComponentType);
    Dictionary::RegisterExtension<PortNaming, QORITyxPortNamingInterface>(kComponentType);
    // Made in place: GCC 12 at -O2 takes the move of a temporary for a read out of its bounds.
    QORTyxSnapshotFactoryTypes::Get().specializedEntity.emplace_back(kComponentType);

    Dictionary::RegisterExtension<StreamEnvironment, QORIDocEnvironment>("DovrinDocEnv");
    // The same class serves a second environment, attached through its meta object, so a change to
    // StreamEnvironment affects both.
    StreamEnvironment::MetaObject()->SetExtensionOf("TstGubDocEnv");

    // These two functions are bound by library and function name, so a changed name here would
    // leave the library's request without an answer from this repository.
    QORSetFunction(StreamBridge::kLibrary, StreamBridge::kFunction, StreamBridge::Get);
    QORSetFunction(QORPLMInfraGetLibraryName(QORPLMInfraLibrary::Identification), "QORAdpQueryPLMIDByPhysicalId",
                   QueryByPhysicalId);
}

}  // namespace varnholt::host
