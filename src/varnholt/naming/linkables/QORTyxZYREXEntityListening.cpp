#include "varnholt/naming/linkables/QORTyxZYREXEntityListening.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"

namespace {

[[nodiscard]] HRESULT FileRootLink(QORBaseUnknown& entity, QORDocument* document)
{
    if (QORSymbolicLink::Locate(&entity))
        return S_OK;

    const QORILinkableObject_var linkable = &entity;
    if (!linkable || (!document && FAILED(QORTyxInfraServices::RetrieveDocumentFromLinkable(linkable.Get(), document))))
        return E_UNEXPECTED;
    if (!document)
        return S_FALSE;

    auto link = QORMakeRef<QORDocumentRootSymbolicLink>(entity.GetImpl(), linkable.Get(), *document);
    QOR_RETURN_IF_FAILED(
        QORLinkResolutionSpace::GetLinkResolutionSpace(document)->GetSymbolicLinkTable().Insert(*link));
    static_cast<void>(link.Detach());  // the table's now
    return S_OK;
}

}  // namespace

HRESULT QORTyxZYREXEntityListening::OnEvent(const Event& event, const _SEQUENCE_octet&, QORBaseUnknown* entity,
                                            QORDocument* document)
{
    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PCS_ZYREXLocator_1))
        return E_NOTIMPL;
    if (!entity)
        return E_INVALIDARG;

    switch (event) {
    case Event::Created:
        return FileRootLink(*entity, document);
    case Event::Deleted:
        return QORSymbolicLink::RemoveAssociatedSymbol(entity);
    }
    QOR_FAIL("0");
}
