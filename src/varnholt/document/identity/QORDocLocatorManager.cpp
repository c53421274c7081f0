#include "varnholt/document/identity/QORDocLocatorManager.h"

#include "varnholt/document/identity/LocatorOrder.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

using varnholt::LocatorOrderEntry;
using varnholt::ParseLocatorOrder;

namespace {

using Controller = QORHandle<QORITyxDocLocatorsSettingAtt>;
using Descriptor = QORRef<QORIDocDescriptor>;
using Lookup = GubTyxCacheDataSession::Lookup;

constexpr const char* kDefaultOrder =
    "File_FeatCatalog:1;File_StorageName:1;File_CurrentDir:1;File_RelativeDir:1;File_SearchOrder:1;File_Startup:1;"
    "VELDRA5_locator:1;SkarnDocEnv_locator:1;QuillonXMLDocEnv_locator:1;PlivetDocEnv_locator:1;"
    "YelderDocEnv_locator:1;TrelmDocEnv_locator:1;WembDocEnv_locator:1;DovrinDocEnv_locator:1;OrrinDocEnv_locator:1;"
    "DriskDocEnv_locator:1;HarloDocEnv_locator:1;TstGubDocEnv_locator:1;QORSampleDocLoc:1;"
    "QORTyxSlavePointedLocator:1;QORTyxSlavePointingLocator:1;";
constexpr const char* kReconciliatorEnvironment = "PDM_Reconciliator";
constexpr const char* kMasterSlaveEnvironment = "TYX_MASTER_SLAVE_ENV";

QORDocLocatorManager* theManager = nullptr;

std::string_view NameOf(const QORBaseUnknown_var& object)
{
    return varnholt::LateTypeOf(*object);
}

[[nodiscard]] HRESULT MakeController(Controller& controller)
{
    return QORInstantiateComponent("QORTyxDocLocatorsSettingCtrl", controller);
}

QORSettingRepository* Repository()
{
    return QORSettingRepository::GetRepository(varnholt::kLinkSettings);
}

/// Removes the first entry of that name, and tells whether there was one.
bool Strike(std::vector<LocatorOrderEntry>& entries, const std::string& name)
{
    const auto found = std::ranges::find(entries, name, &LocatorOrderEntry::name);
    if (found == entries.end())
        return false;
    entries.erase(found);
    return true;
}

bool IsRefusedAsExternal(const QORIDocLocator_var& locator)
{
    const QORMetaClass* meta = locator->GetImpl(QORImplLevel::Answering)->GetMetaObject();
    return (!meta || meta->IsExternal()) && NameOf(locator) != "File_PravikDocumentLocator";
}

bool isCacheableLocator(const QORIDocLocator_var& locator)
{
    return NameOf(locator) == "File_SearchOrder";
}

/// Empty when the locator finds nothing. `cache` may be null.
Descriptor AskLocator(const QORIDocLocator_var& locator, QORIDocId* pointed, QORIDocId* pointing,
                      GubTyxCacheDataSession* cache)
{
    Descriptor descriptor;
    if (cache) {
        const Lookup known = cache->RetrieveInCache(pointed, &descriptor.Out());
        if (known == Lookup::Found || known == Lookup::KnownMissing)
            return descriptor;
    }

    const bool failed = FAILED(locator->RetrieveDocDescriptor(pointed, &descriptor.Out(), pointing));
    if (failed)
        descriptor.Reset();
    if (cache && (failed || descriptor))
        // A lookup that the cache cannot keep is made again next time.
        static_cast<void>(
            cache->RegisterInCache(pointed, failed ? Lookup::KnownMissing : Lookup::Found, descriptor.Get()));
    return descriptor;
}

}  // namespace

bool QORDocLocatorManager::LocatorList::HasEnvironment(QORIDocEnvironment& environment) const
{
    return std::ranges::find(environments, QORUnicodeString(varnholt::LateTypeOf(environment))) != environments.end();
}

int QORDocLocatorManager::LocatorList::Add(QORIDocEnvironment& environment, const QORString& order)
{
    if (HasEnvironment(environment))
        return 0;

    QORListValQORBaseUnknown_var listed;
    if (FAILED(environment.GetDocLocators(listed)))
        listed.RemoveAll();
    // The environment is taken with its locators added and sorted, or not at all when memory runs out: taken
    // unsorted, its locators would stay switched off, and one not taken is offered again at the next search.
    QORUnicodeString name(varnholt::LateTypeOf(environment));
    environments.reserve(environments.size() + 1);
    const auto before = static_cast<std::ptrdiff_t>(entries.size());
    try {
        for (const QORBaseUnknown_var& object : listed) {
            const QORIDocLocator_var locator = object;
            if (!locator)
                continue;
            if (IsRefusedAsExternal(locator))
                return 0;
            // A refused environment is offered again at every search that fails.
            if (std::ranges::find(entries, locator, &Entry::locator) == entries.end())
                entries.push_back({locator});
        }
        SortLocatorList(order);
    } catch (const std::bad_alloc&) {
        entries.erase(entries.begin() + before, entries.end());
        throw;
    }
    environments.push_back(std::move(name));
    return listed.Size();
}

void QORDocLocatorManager::LocatorList::SortLocatorList(const QORString& order)
{
    // What needs memory comes before the first entry moves: a sort that runs out of it leaves the list as it was.
    std::vector<std::pair<std::string, int>> wanted;
    for (LocatorOrderEntry& entry : ParseLocatorOrder(order))
        wanted.emplace_back(std::move(entry.name), entry.FlagValue());
    auto unsorted = entries.begin();
    for (const auto& [name, active] : wanted) {
        const auto found =
            std::find_if(unsorted, entries.end(), [&](const Entry& entry) { return NameOf(entry.locator) == name; });
        if (found == entries.end())
            continue;
        found->active = active;
        std::rotate(unsorted++, found, found + 1);
    }
}

std::optional<QORString> QORDocLocatorManager::LocatorList::FormatOrder(const QORRawCollint& order,
                                                                        const QORRawCollint& active) const
{
    const auto count = static_cast<int>(entries.size());
    if (order.Size() < count || active.Size() < count)
        return std::nullopt;

    QORString text;
    for (int i = 1; i <= count; ++i) {
        if (order[i] < 1 || order[i] > count)
            return std::nullopt;
        text.Append(NameOf(entries[order[i] - 1].locator)).Append(active[i] ? ":1" : ":0").Append(i < count ? ";" : "");
    }
    return text;
}

QORDocLocatorManager::QORDocLocatorManager()
    : m_setting(ReadSetting())
{
}

QORDocLocatorManager* QORDocLocatorManager::GetDocLocatorManager()
{
    if (!theManager)
        theManager = new QORDocLocatorManager;
    return theManager;
}

void QORDocLocatorManager::DeleteDocLocatorManager()
{
    delete std::exchange(theManager, nullptr);
}

const char* QORDocLocatorManager::GetDefaultLocator()
{
    return kDefaultOrder;
}

QORString QORDocLocatorManager::ReadSetting()
{
    QORString userText;
    Controller controller;
    if (SUCCEEDED(MakeController(controller)))
        // A setting that cannot be read gives no order of the user's, and the defaults stand.
        static_cast<void>(controller->GetDocLocators(userText));

    const std::vector<LocatorOrderEntry> userEntries = ParseLocatorOrder(userText);
    std::vector<LocatorOrderEntry> defaults = ParseLocatorOrder(kDefaultOrder);
    for (const LocatorOrderEntry& entry : userEntries)
        Strike(defaults, entry.name);

    QORString merged = FormatLocatorOrder(userEntries) + FormatLocatorOrder(defaults);
    if (controller)
        // A setting that cannot keep the merged order merges it again at the next read.
        static_cast<void>(controller->SetDocLocators(merged));
    return merged;
}

int QORDocLocatorManager::AddLocatorsForEnv(QORIDocEnvironment* environment)
{
    if (!environment)
        return 0;
    return (m_locators ? *m_locators : m_locators.emplace()).Add(*environment, m_setting);
}

int QORDocLocatorManager::AddLocatorsFor(QORIDocEnvironment* pointedEnvironment)
{
    int added = AddLocatorsForEnv(pointedEnvironment);
    for (const char* name : {kReconciliatorEnvironment, kMasterSlaveEnvironment})
        added += AddLocatorsForEnv(QORDocEnvManager::FindEnvironment(name).Get());

    if (static bool kestrupConsidered = false; !std::exchange(kestrupConsidered, true)) {
        const std::vector<LocatorOrderEntry> order = ParseLocatorOrder(m_setting);
        if (order.size() >= 2 && order[1].name == "QORKestrupDocLoc" && order[1].FlagValue() == 1)
            added += AddLocatorsForEnv(QORDocEnvManager::FindEnvironment("Kestrup").Get());
    }
    return added;
}

// A copy, since a locator may open a document and so bring further locators in.
std::vector<QORIDocLocator_var> QORDocLocatorManager::ActiveLocators() const
{
    std::vector<QORIDocLocator_var> active;
    if (m_locators) {
        for (const Entry& entry : m_locators->entries)
            if (entry.active)
                active.push_back(entry.locator);
    }
    return active;
}

HRESULT QORDocLocatorManager::Retrieve(QORIDocId* pointed, QORIDocDescriptor** descriptor, QORIDocId* pointing)
{
    if (descriptor)
        *descriptor = nullptr;
    if (!descriptor || !pointed)
        return E_FAIL;

    GubTyxSession* session = GubTyxSession::GetSession();
    const bool caching = session->isFeatureActive("TYX_RESOLUTION_LINK_CACHING");
    for (const QORIDocLocator_var& locator : ActiveLocators()) {
        GubTyxCacheDataSession* cache =
            caching && isCacheableLocator(locator) ? session->GetCacheDataSession() : nullptr;
        *descriptor = AskLocator(locator, pointed, pointing, cache).Detach();
        if (*descriptor)
            return S_OK;
    }

    QORRef<QORIDocEnvironment> environment;
    if (FAILED(pointed->GetDocEnvironment(&environment.Out())) || AddLocatorsFor(environment.Get()) == 0)
        return E_FAIL;
    for (const QORIDocLocator_var& locator : ActiveLocators()) {
        if (SUCCEEDED(locator->RetrieveDocDescriptor(pointed, descriptor, pointing)))
            return S_OK;
    }
    return E_FAIL;
}

QORDocLocatorManager::LocatorList QORDocLocatorManager::MakeResolutionList()
{
    if (!m_locators)
        AddLocatorsForEnv(QORDocEnvManager::FindEnvironment(kReconciliatorEnvironment).Get());

    LocatorList list = m_locators.value_or(LocatorList());
    std::erase_if(list.entries, [](const Entry& entry) {
        const std::string_view name = NameOf(entry.locator);
        return name == "QORTyxSlavePointedLocator" || name == "QORTyxSlavePointingLocator";
    });

    QORListValQORBaseUnknown_var* available = nullptr;
    // A failure leaves no list, which the next lines take as none.
    static_cast<void>(QORDocEnvManager::GetAvailableEnvironments(available));
    if (const std::unique_ptr<QORListValQORBaseUnknown_var> environments{available}) {
        for (const QORBaseUnknown_var& environment : *environments)
            if (NameOf(environment) != kMasterSlaveEnvironment)
                list.Add(*QORIDocEnvironment_var(environment), m_setting);
    }
    return list;
}

HRESULT QORDocLocatorManager::GetResolutionLocators(QORListValQORBaseUnknown_var& locators, QORRawCollint& active)
{
    if (!m_resolutionLocators)
        m_resolutionLocators = MakeResolutionList();
    for (const Entry& entry : m_resolutionLocators->entries) {
        locators.Append(entry.locator);
        active.Append(entry.active);
    }
    return S_OK;
}

int QORDocLocatorManager::IsConfigurable(int position) const
{
    return m_resolutionLocators && position >= 1 && position <= std::ssize(m_resolutionLocators->entries)
                   && QORIConfigureDocLocator_var(m_resolutionLocators->entries[position - 1].locator)
               ? 1
               : 0;
}

HRESULT QORDocLocatorManager::ChangeLocators(const QORRawCollint& order, const QORRawCollint& active)
{
    if (!m_locators)
        return S_OK;
    const std::optional<QORString> text = m_locators->FormatOrder(order, active);
    if (!text)
        return E_INVALIDARG;
    if (QORSettingRepository* repository = Repository())
        repository->WriteSetting(varnholt::kDocLocatorsSetting, *text);
    return S_OK;
}

HRESULT QORDocLocatorManager::SetUserSettingsValue(const QORRawCollint& order, const QORRawCollint& active)
{
    const std::optional<LocatorList>& list = m_resolutionLocators ? m_resolutionLocators : m_locators;
    QORSettingRepository* repository = Repository();
    if (!list || !repository)
        return E_FAIL;
    const std::optional<QORString> text = list->FormatOrder(order, active);
    if (!text)
        return E_INVALIDARG;
    return repository->WriteSetting(varnholt::kDocLocatorsSetting, *text) > 0 ? S_OK : E_FAIL;
}

HRESULT QORDocLocatorManager::CommitModification()
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    const HRESULT saved = repository->SaveRepository();
    repository->Commit();
    return saved;
}

HRESULT QORDocLocatorManager::CancelModification()
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    repository->Rollback();
    return S_OK;
}

HRESULT QORDocLocatorManager::ResetUserSettingsValue()
{
    static constexpr const char* kAttributes[] = {varnholt::kDocLocatorsSetting, varnholt::kPathsSetting,
                                                  varnholt::kOlderPathsSetting};

    const QORString before = ReadSetting();
    Controller controller;
    QOR_RETURN_IF_FAILED(MakeController(controller));
    if (SUCCEEDED(controller->ResetToAdminValues(kAttributes, std::size(kAttributes))))
        // Cannot fail: the reset found the repository, and nothing is saved to disk.
        static_cast<void>(controller->Commit(false));

    // The locators known before, in the administrator's order as far as that goes.
    std::vector<LocatorOrderEntry> others = ParseLocatorOrder(before);
    std::vector<LocatorOrderEntry> reordered;
    for (const LocatorOrderEntry& entry : ParseLocatorOrder(ReadSetting()))
        if (Strike(others, entry.name))
            reordered.push_back(entry);

    const QORString after = FormatLocatorOrder(reordered) + FormatLocatorOrder(others);
    if (SUCCEEDED(controller->SetDocLocators(after)))
        // Cannot fail: the controller found the repository, and nothing is saved to disk.
        static_cast<void>(controller->Commit(false));
    return after == before ? S_FALSE : S_OK;
}

HRESULT QORIsDocLocatorActive(const QORUnicodeString& name, unsigned char& active)
{
    const std::vector<LocatorOrderEntry> order = ParseLocatorOrder(QORDocLocatorManager::ReadSetting());
    const auto found = std::ranges::find(order, name.ToStdString(), &LocatorOrderEntry::name);
    active = found != order.end() && found->FlagValue() != 0 ? 1 : 0;
    return found != order.end() ? S_OK : E_FAIL;
}
