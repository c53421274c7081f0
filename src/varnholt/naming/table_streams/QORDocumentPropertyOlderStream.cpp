// The link table as one marshalled stream (Tova1).

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/table_streams/QORDocPropPhaseOneStreamData.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"

using namespace varnholt;

namespace {

/// Null for a name that this generation can store.
const char* ReasonToRefuse(const QORLinkName& name)
{
    if (name.GetLocatorType() == QORLocatorType::PlmId)
        return "Marshalling to Tova1 format not possible - PLMIDLocator is not supported !!!";
    if (name.IsVOLocator())
        return "Marshalling to Tova1 format not possible - VOLocator is not supported !!!";
    QORPLMID target;
    // A name without a PLM id leaves the target null.
    static_cast<void>(QORLinkNameCData().InitFromComponentAndLinkName(
        QORComponentId_Null, name, QORLinkNameCData::PLMIDOnly, nullptr, target, true));
    return target ? "Marshalling to Tova1 format not possible - docid with PLMId stream is forbidden !!!" : nullptr;
}

/// Reports every symbol that cannot be stored.
[[nodiscard]] HRESULT ValidateSymbols(const QORDocumentProperty& table)
{
    HRESULT result = S_OK;
    for (const QORSymbolProperty* symbol : table.GetSymbols()) {
        if (symbol->GetCount(QORLinkCountKind::Persistent) == 0)
            continue;
        if (const char* reason = ReasonToRefuse(*symbol->GetSolver())) {
            QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, reason, "0", *symbol);
            result = E_FAIL;
        }
    }
    return result;
}

}  // namespace

void QORDocumentProperty::UpdateBeforeSave()
{
    m_phaseOneData = std::make_unique<QORDocPropPhaseOneStreamData>(*this);
}

HRESULT QORDocumentProperty::Marshalling_Tova1(QORStorage& storage)
{
    QOR_RETURN_IF_FAILED(ValidateSymbols(*this));
    UpdateBeforeSave();
    QORStreamPtr stream;
    if (FAILED(storage.OpenStream(kDocumentPropertyStream, STGM_READWRITE, stream)))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(SaveInStream(stream.get()));

    // The streams of the newer form may not be there; a storage that cannot lose them could not take the table
    // either.
    static_cast<void>(storage.DestroyElement(QORLnkConstants().relationsStream));
    static_cast<void>(storage.DestroyElement(QORLnkConstants().complementaryDataStream));
    return S_OK;
}

HRESULT QORDocumentProperty::Unmarshalling_Tova1(QORStorage& storage)
{
    QORStreamPtr stream;
    if (FAILED(storage.OpenStream(kDocumentPropertyStream, STGM_READ, stream)))
        return kNoLinkTable;
    return LoadFromStream(stream.get());
}
