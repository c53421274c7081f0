#pragma once

// What the files of the repository share.

#include "varnholt/host/repository/Record.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORPLMEngines.h"

#include <optional>

namespace varnholt::host {

/// Registers the objects of components, the document environments and what the library looks up by name.
void RegisterRepositoryServices();

/// Tells the session which PLM operation runs, for the length of a scope.
class ScopedPersistContext {
public:
    enum class Operation : std::uint32_t { Open = 1, Save = 2 };

    ScopedPersistContext(Operation operation, const std::vector<QORComponentId>& components);
    ~ScopedPersistContext();
    ScopedPersistContext(const ScopedPersistContext&) = delete;
    ScopedPersistContext& operator=(const ScopedPersistContext&) = delete;

private:
    QORListValQORComponentId m_components;
};

/// Records an incident of the catalog "QORRepository", tells the listener if there is one, and returns `failure`.
[[nodiscard]] HRESULT ReportFailure(HRESULT failure, const char* key, const QORUnicodeString& subject,
                                    QORIPLMEngineListener* listener, const QORComponentId& component = {});

/// A loaded component as it is in session, without streams and aggregated components.
[[nodiscard]] HRESULT Describe(const QORComponentId& component, Record& record);
/// Brings the content of a stream into the cache, and gives its file there.
[[nodiscard]] HRESULT FetchStream(const QORPLMStreamDefinition& stream, QORHovUrl& cached);
/// Copies the content of a stream, and makes the definition name the copy.
[[nodiscard]] HRESULT CopyStream(QORPLMStreamDefinition& stream, const QORHovUrl& destination);

/// Adds to `identifiers` the owners, references and aggregated components, at any depth.
[[nodiscard]] HRESULT CompleteGraph(const RecordFolder& records, QORListVal<QORPLMID>& identifiers);
/// The rules and the listener may be null.
[[nodiscard]] HRESULT OpenComponents(const RecordFolder& records, const QORListVal<QORPLMID>& identifiers,
                                     QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener);
[[nodiscard]] HRESULT DuplicateComponent(const QORComponentId& original, QORComponentId& duplicate,
                                         QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener);
[[nodiscard]] HRESULT SaveComponents(const RecordFolder& records, const QORPLMSaveScope& scope,
                                     QORIPLMEngineListener* listener);
/// Takes a component out of the session, with its documents.
[[nodiscard]] HRESULT UnloadComponent(const QORComponentId& component);

}  // namespace varnholt::host
