/*
 * Hands out the modeler's binder for catalogs, or a stand-by when none can be found. The lookup by
 * type name is repeated at each request until it succeeds; from then on the static handle serves
 * all callers.
 */
#include "varnholt/storage/services/QORTyxZerkBindingService.h"

#include "varnholt/platform/object/Instantiation.h"

namespace {

class StandByBinder : public QORITyxZerkBinder {
public:
    bool CanRemoveCatalog(QORDocument*) override { return true; }
    [[nodiscard]] HRESULT BindDocument(QORDocument*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT BeforeLinkIsolation(QORDocument*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT AfterContainerRemoval(QORDocument*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT CheckCatalogsCompliance(QORDocument*, std::vector<NonCompliantItem>&, bool&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT GetCatalogsComplianceReport(QORDocument*, QORUnicodeString&, bool&) override
    {
        return E_NOTIMPL;
    }
};

}  // namespace

QORITyxZerkBinder_var QORTyxZerkBindingService::GetBinder()
{
    static QORITyxZerkBinder_var binder;
    if (!binder)
        binder = QORQueryLateType("QORTyxZerkBinder", QORITyxZerkBinder::ClassId());
    // The stand-by is not kept: the modeler may still come.
    return binder ? binder : QORITyxZerkBinder_var::Adopt(new StandByBinder);
}
