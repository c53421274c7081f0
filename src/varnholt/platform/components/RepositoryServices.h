#pragma once

#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <optional>
#include <unordered_map>

class QORHovURLConnection;
class QORIComponent;
class QORIPLMRecordRead;
class QORIPLMSessionManagerListener;
class QORPLMSemanticRelation;

/// Makes and ends the objects of components.
class QORIVrimClientCoreServices {
public:
    virtual ~QORIVrimClientCoreServices() = default;

    /// Takes the component out of the session, with its streams and documents.
    [[nodiscard]] virtual HRESULT RemoveComponent(QORIComponent* component) = 0;
    /// The same for one whose creation has failed half way.
    [[nodiscard]] virtual HRESULT CleanComponentAfterFailure(QORIComponent* component) = 0;
    /// The object, with a reference, for a representation of that type that has no streams yet.
    [[nodiscard]] virtual HRESULT CreateLightRepReference(const QORPLMTypeH& type, QORBaseUnknown*& object) = 0;
    /// Loads the link container of a component. The connection and the listener may be null.
    [[nodiscard]] virtual HRESULT LoadComponent(const QORComponentId& component, QORHovURLConnection* connection,
                                                QORIPLMEngineListener* listener) = 0;
};

class QORIVrimPLMServices {
public:
    virtual ~QORIVrimPLMServices() = default;

    /// Appends relations that the caller deletes.
    [[nodiscard]] virtual HRESULT ReadSemanticRelations(const QORIPLMRecordRead& record,
                                                        QORListPtr<QORPLMSemanticRelation>& relations) = 0;
    /// The type whose constraints hold for `type` too; possibly the same.
    [[nodiscard]] virtual HRESULT GetAlternateType(const QORPLMTypeH& type, QORPLMTypeH& alternate) = 0;
};

/// Where the link container of a component without stream descriptors lies.
struct QORIxoExternalStreamDescriptor {
    QORHovUrl url;
    std::uint32_t watermarkStamp = 0;
    QORUnicodeString lateType{};
};

namespace varnholt {

/// All that this layer asks of a repository.
class RepositoryServices : public QORIVrimClientCoreServices, public QORIVrimPLMServices {
public:
    /// Null when none is registered.
    static RepositoryServices* Get();
    /// Not owned. Null takes the repository away.
    static void Register(RepositoryServices* services);

    /// The object in session for a component that is made or loaded without one; empty for a plain object.
    virtual QORBaseUnknown_var CreateComponentObject(const QORPLMTypeH&) { return nullptr; }
    virtual QORRef<QORIPLMCompleteGraphEngine> CreateCompleteGraphEngine() = 0;
    virtual QORRef<QORIPLMOpenEngine> CreateOpenEngine(const QORPLMSessionManagementBuilder& options) = 0;
    virtual QORRef<QORIPLMSaveEngine> CreateSaveEngine(const QORPLMSessionManagementBuilder& options) = 0;
    [[nodiscard]] virtual HRESULT Duplicate(const QORComponentId& original, QORPLMBag& bag, QORComponentId& duplicate,
                                            QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener) = 0;
    virtual std::optional<QORIxoExternalStreamDescriptor> FindLinkContainer(const QORComponentId& component) = 0;
    virtual QORIPLMSessionManagerListener* GetSessionManagerListener() { return nullptr; }
};

}  // namespace varnholt

/// `Get` may answer null. `Require` raises an error instead.
template <class Services>
class IxoHandler {
public:
    static Services* Get();
    static Services* Require();
};

using IxoHandlerQORIVrimClientCoreServicesProvider = IxoHandler<QORIVrimClientCoreServices>;
using IxoHandlerQORIVrimPLMServices = IxoHandler<QORIVrimPLMServices>;

class QORIxoExternalStreamDescriptorManager {
public:
    /// S_OK with or without a descriptor; S_FALSE when the component is not loaded.
    [[nodiscard]] static HRESULT Get(const QORComponentId& component,
                                     std::optional<QORIxoExternalStreamDescriptor>& descriptor);
};
