/*
 * Copies the semantic relations of a record into the format's own list, turning each pointed
 * component into its persistent identifier.
 */
#include "varnholt/loading/services/QORTyxRelationalImportFormat_PLMRecord.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/platform/components/QORIPLMRecord.h"

HRESULT QORTyxRelationalImportFormat_PLMRecord::BuildSRList(const QORUnicodeString&)
{
    int count = 0;
    const HRESULT counted = m_record.GetSemanticRelationCount(count);
    QOR_RETURN_IF_FAILED(counted);

    // The record counts from 1: with a count of 3 the indexes are 1, 2 and 3.
    for (int index = 1; index <= count; ++index) {
        QORComponentId pointed;
        QORPLMSemanticRelationData data;
        const HRESULT RC = m_record.GetSemanticRelation(index, pointed, data);
        QOR_ASSERT(SUCCEEDED(RC));
        if (!pointed) {
            QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal,
                                                        "QORIPLMIntegRecordRead::GetSemanticRelation without PLMID !!!",
                                                        "!!PointedCID");
            // Relations appended at earlier indexes stay in the list when a later one fails.
            return E_FAIL;
        }

        QORPLMID target;
        if (FAILED(pointed.GetPLMID(target)))
            return E_FAIL;
        OwnList().Append(new QORPLMSemanticRelation(std::move(target), std::move(data)));
    }
    // Passes on the success code of the count call, which need not be S_OK.
    return counted;
}
