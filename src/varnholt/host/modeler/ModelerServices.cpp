// What the library asks of a modeler by name or by late type.

#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/host/modeler/Container.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"
#include "varnholt/storage/services/QORTyxZerkBindingService.h"

namespace varnholt::host {
namespace {

/// Finds the container at the root of a link name, opening its document when that is allowed.
class ContainerLocator : public QORILocate {
    QOR_CLASS(ContainerLocator, QORILocate);

public:
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet identifier, _SHAREDSEQUENCE_octet /*locatorKey*/,
                               _SHAREDSEQUENCE_octet hint, QORDocument* document, QORIBindParameters* parameters,
                               const char* interfaceName, QORBaseUnknown** object) override
    {
        *object = nullptr;
        // The document given is the pointing one. A hint names the pointed document, which may be another; without a
        // hint the name points inside the document given, as the names of a container table do.
        if (!hint.empty()) {
            document = nullptr;
            QOR_RETURN_IF_FAILED(SeekDocument(document, hint, parameters));
        }
        const std::optional<QORUuid> uuid = ParseContainerIdentifier(identifier);
        if (Container* container = document && uuid ? FindContainer(*document, *uuid) : nullptr)
            *object = container->QueryInterface(interfaceName);
        return *object ? S_OK : HR_LINKSOLVE_NoSuchUuid;
    }
};

/// The host's catalogs declare no constraints, so every document complies with them and any catalog may go.
class CatalogBinder : public QORITyxZerkBinder {
    QOR_CLASS(CatalogBinder, QORITyxZerkBinder);

public:
    bool CanRemoveCatalog(QORDocument*) override { return true; }
    [[nodiscard]] HRESULT BindDocument(QORDocument*) override { return S_OK; }
    [[nodiscard]] HRESULT BeforeLinkIsolation(QORDocument*) override { return S_OK; }
    [[nodiscard]] HRESULT AfterContainerRemoval(QORDocument*) override { return S_OK; }

    [[nodiscard]] HRESULT CheckCatalogsCompliance(QORDocument*, std::vector<NonCompliantItem>& items,
                                                  bool& compliant) override
    {
        items.clear();
        compliant = true;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetCatalogsComplianceReport(QORDocument*, QORUnicodeString& report, bool& compliant) override
    {
        report.Clear();
        compliant = true;
        return S_OK;
    }
};

/// Save-back, which is off until a downgrade switches it on.
class SaveBack : public QORTyxDefaultDwcProperty {
    QOR_CLASS(SaveBack, QORTyxDefaultDwcProperty);

public:
    [[nodiscard]] HRESULT NeedsOlderRecord(const QORUnicodeString&) override
    {
        const bool olderGeneration =
            m_target.IsEmpty() || m_target.StartsWith("ZYREXV5") || m_target.StartsWith("ZYREXGub");
        return YesOrNo(m_active && olderGeneration);
    }

    [[nodiscard]] HRESULT IsActive(bool& active) override
    {
        active = m_active;
        return S_OK;
    }

    QORUnicodeString GetTargetRelease() override { return m_active ? m_target : QORUnicodeString(); }
    void SetActive(bool active) override { m_active = active; }

    [[nodiscard]] HRESULT SetTargetRelease(const QORUnicodeString& release) override
    {
        m_target = release;
        return S_OK;
    }

private:
    bool m_active = false;
    QORUnicodeString m_target;
};

/// The library runs link session transactions only when somebody listens.
class QuietLinkListener : public QORITyxLinkSessionListener {
public:
    [[nodiscard]] HRESULT OnEvent(const QORTyxLinkEventsDescriber&) override { return S_OK; }
};

[[nodiscard]] HRESULT GetContainerByUuid(QORDocument* document, const QORUuid& uuid, QORBaseUnknown_var& container)
{
    container = document ? FindContainer(*document, uuid) : nullptr;
    return container ? S_OK : E_FAIL;
}

/// The host has no elements apart from containers, and finding one loads nothing.
[[nodiscard]] HRESULT GetElementByUuid(QORDocument* document, const QORUuid& uuid, QORBaseUnknown_var& element,
                                       bool /*load*/)
{
    return GetContainerByUuid(document, uuid, element);
}

QORUnicodeString FindInInstallation(const QORUnicodeString& fileName)
{
    for (const QORUnicodeString& directory : QORQuvConcatenationWalker::GetDirectories("QORInstallPath")) {
        if (QORUnicodeString path = directory + "/" + fileName; QORFileAccess(path, QORFileAccessMode::Exists) == 0)
            return path;
    }
    return {};
}

}  // namespace

void RegisterModelerServices()
{
    QORFillDictionary::RegisterExtension<ContainerLocator, QORILocate>(theQORTyxKey._ProductName);
    QORFillDictionary::RegisterExtension<CatalogBinder, QORITyxZerkBinder>("QORTyxZerkBinder");
    QORFillDictionary::RegisterFunctionCreation("QORDwcProperty", QORFillDictionary::Construct<SaveBack>);

    QORSetFunction("QORDravelZYREX", "QORPlonGetContainerByUuidInDocument", GetContainerByUuid);
    QORSetFunction("QORDravelZYREX", "QORPlonGetElementByUuidInDocument", GetElementByUuid);
    QORSetFunction("QORSpekhold", "QORZerkFindInRTV", FindInInstallation);

    static auto* const listener = varnholt::NeverFreed<QuietLinkListener>();
    static_cast<void>(QORTyxLinkSessionListenerProvider::Add(listener));  // once registered, it stays
}

}  // namespace varnholt::host
