#include "varnholt/document/identity/QORDocEnvManager.h"

#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Environment.h"

#include <algorithm>
#include <memory>

QOR_LATE_TYPE("QORDocEnvironment", "QORObject");

namespace {

using Environment = QORRef<QORIDocEnvironment>;

constinit QORQuvMlkTracker tracker("QORDocEnvironment");

/// The object that an environment extends.
class EnvironmentObject final : public QORObject {
public:
    explicit EnvironmentObject(std::string_view name)
        : QORObject(name, "QORDocEnvironment")
    {
        tracker.ReportConstruction(this);
    }
    ~EnvironmentObject() override { tracker.ReportDestruction(this); }

    std::uint32_t AddRef() override { return varnholt::TrackedAddRef(tracker, *this); }
    std::uint32_t Release() override { return varnholt::TrackedRelease(tracker, *this); }
};

struct Cache {
    std::vector<Environment> environments;  // the one asked for last comes first
    Environment file;
    bool allMade = false;
};

Cache& TheCache()
{
    static auto* cache =
        varnholt::NeverFreed<Cache>();  // emptied with the session, not in the order of static destructors
    return *cache;
}

std::vector<std::string> DeclaredNames()
{
    return QORMetaClass::ListOfSupportedClass(QORIDocEnvironment::ClassName());
}

Environment MakeEnvironment(std::string_view name)
{
    // Names come from stored links: one that nobody declared must not leave a late type behind.
    const std::vector<std::string> declared = DeclaredNames();
    if (!QORObjectMetaType::find(name) && std::ranges::find(declared, name) == declared.end())
        return nullptr;
    return QORIDocEnvironment_var(QORMakeRef<EnvironmentObject>(name)).Get();
}

/// The library that brings this environment registers it only when asked, and is asked once. An attempt that ran out
/// of memory on the way does not count: the next request tries again rather than take the environment for missing.
Environment RegisterAndMakeKestrup()
{
    static bool attempted = false;
    if (attempted)
        return nullptr;

    if (auto* registration = QORGetFunction<void()>("QORKestrupDocEnv", "QORTyxDynamicallyRegisterKestrupDocEnv"))
        registration();
    attempted = true;
    Environment environment = MakeEnvironment("Kestrup");
    if (!environment)
        QORSysLogAbend("QORTyxDynamicallyRegisterKestrupDocEnv failed");
    return environment;
}

}  // namespace

QORRef<QORIDocEnvironment> QORDocEnvManager::HandOut(QORIDocEnvironment* environment)
{
    static const bool queryAnew = QORGetEnv("TYX_FORCE_DOCENV_LEAKS");
    return environment && queryAnew ? Environment(QORIDocEnvironment_var(environment->GetImpl()).Get()) : environment;
}

QORRef<QORIDocEnvironment> QORDocEnvManager::FindEnvironment(const QORUnicodeString& name)
{
    std::vector<Environment>& cached = TheCache().environments;
    const auto found =
        std::ranges::find_if(cached, [&](const Environment& known) { return known->GetImpl()->IsAKindOf(name); });
    if (found != cached.end()) {
        std::iter_swap(found, cached.begin());
        return HandOut(cached.front().Get());
    }

    Environment environment = MakeEnvironment(name);
    if (!environment && name == "Kestrup")
        environment = RegisterAndMakeKestrup();
    if (!environment)
        return nullptr;

    const QORBaseUnknown* implementation = environment->GetImpl(QORImplLevel::Answering);
    const QORMetaClass* meta = implementation->GetMetaObject();
    QOR_ASSERT(meta);
    if (meta->IsExternal())
        return nullptr;
    if (const bool isTie = implementation != environment.Get(); !isTie)
        cached.push_back(environment);
    return HandOut(environment.Get());
}

QORIDocEnvironment* QORDocEnvManager::GetEnvironment(const QORUnicodeString& name)
{
    return FindEnvironment(name).Detach();
}

HRESULT QORDocEnvManager::GetAvailableEnvironments(QORListValQORBaseUnknown_var*& environments)
{
    // Running out of memory on the way leaves the environments to be made, and hands out no list.
    Cache& cache = TheCache();
    if (!cache.allMade) {
        for (const std::string& name : DeclaredNames())
            FindEnvironment(name);
        cache.allMade = true;
    }

    std::unique_ptr<QORListValQORBaseUnknown_var> list;
    if (!cache.environments.empty())
        list = std::make_unique<QORListValQORBaseUnknown_var>();
    for (const Environment& environment : cache.environments)
        list->Append(HandOut(environment.Get()));
    environments = list.release();
    return S_OK;
}

HRESULT QORDocEnvManager::GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name)
{
    if (!docId)
        return E_FAIL;
    Environment environment;
    QOR_RETURN_IF_FAILED(docId->GetDocEnvironment(&environment.Out()));
    return environment ? environment->GetDocDisplayName(docId, name) : E_FAIL;
}

HRESULT QORDocEnvManager::GetTimeStamp(QORIDocId* docId, QORTime** time)
{
    if (time)
        *time = nullptr;
    if (!docId || !time)
        return E_FAIL;

    Environment environment;
    QOR_RETURN_IF_FAILED(docId->GetDocEnvironment(&environment.Out()));
    QORRef<QORIDocDescriptor> descriptor;
    QOR_RETURN_IF_FAILED(environment ? environment->RecoverDocDescriptor(docId, &descriptor.Out()) : E_FAIL);
    return descriptor ? descriptor->GetTimeStamp(time) : E_FAIL;
}

void QORDocEnvManager::DeleteDocEnvManager()
{
    for (const Environment& environment : std::vector(TheCache().environments)) {
        if (const LifeCycleObject_var lifeCycle = environment)
            lifeCycle->remove();
    }
    TheCache() = {};
}

QORIDocEnvironment* QORDocEnvManager::QORTyxGetFileDocEnvironment()
{
    Environment& file = TheCache().file;
    if (!file)
        file = FindEnvironment("File");
    return file.Get();
}
