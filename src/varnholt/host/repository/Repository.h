#pragma once

#include "varnholt/host/repository/Record.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/platform/components/RepositoryServices.h"

class QORDocument;

namespace varnholt::host {

/// Keeps PLM components in a folder: a record for each in "records", and the content of their streams in "vault".
///
/// While it lives it is the repository of the process. Build and change products with `ProductStructure`.
class Repository final : public RepositoryServices {
public:
    using LoadingMode = QORTyxLoadingModeRuleSet::PredifinedLoadMode;

    /// The folder is made by the first save. There must be no other repository.
    explicit Repository(const std::string& folder);
    ~Repository() override;
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    /// Null when there is none.
    static Repository* Find();
    const RecordFolder& GetRecords() const { return m_records; }

    /// Gives a new representation its authoring stream: an empty document of that type, ready to be edited.
    [[nodiscard]] static HRESULT CreateAuthoringStream(const QORComponentId& representation,
                                                       const QORUnicodeString& documentType);
    /// The document of the authoring stream; null unless it is loaded.
    static QORDocument* GetAuthoringDocument(const QORComponentId& representation);

    /// Saves what is new, changed or deleted in a component and in all that lies in it or is instantiated there.
    /// After a failure the repository is as it was. A process that is killed leaves each record old or new.
    [[nodiscard]] HRESULT Save(const QORComponentId& root) const;
    /// Opens a component with its complete graph, and puts it into `bag`. A record that is missing or damaged fails
    /// the open, which then loads nothing.
    [[nodiscard]] HRESULT Open(const QORPLMID& identifier, QORPLMBag& bag, QORComponentId& root,
                               LoadingMode mode = LoadingMode::PLMMode) const;

    QORBaseUnknown_var CreateComponentObject(const QORPLMTypeH& type) override;
    QORRef<QORIPLMCompleteGraphEngine> CreateCompleteGraphEngine() override;
    QORRef<QORIPLMOpenEngine> CreateOpenEngine(const QORPLMSessionManagementBuilder& options) override;
    QORRef<QORIPLMSaveEngine> CreateSaveEngine(const QORPLMSessionManagementBuilder& options) override;
    [[nodiscard]] HRESULT Duplicate(const QORComponentId& original, QORPLMBag& bag, QORComponentId& duplicate,
                                    QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener) override;
    /// Links are kept in the streams: there is never a link container.
    std::optional<QORIxoExternalStreamDescriptor> FindLinkContainer(const QORComponentId&) override { return {}; }
    [[nodiscard]] HRESULT LoadComponent(const QORComponentId&, QORHovURLConnection*, QORIPLMEngineListener*) override
    {
        return S_OK;
    }
    [[nodiscard]] HRESULT RemoveComponent(QORIComponent* component) override;
    [[nodiscard]] HRESULT CleanComponentAfterFailure(QORIComponent* component) override
    {
        return RemoveComponent(component);
    }
    [[nodiscard]] HRESULT CreateLightRepReference(const QORPLMTypeH& type, QORBaseUnknown*& object) override;
    [[nodiscard]] HRESULT ReadSemanticRelations(const QORIPLMRecordRead& record,
                                                QORListPtr<QORPLMSemanticRelation>& relations) override;
    [[nodiscard]] HRESULT GetAlternateType(const QORPLMTypeH& type, QORPLMTypeH& alternate) override;

private:
    RecordFolder m_records;
    std::string m_formerVaultFolder;
};

}  // namespace varnholt::host
