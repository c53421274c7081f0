#pragma once

#include "varnholt/relations/formats/QORTyxRelationalFormat.h"

class QORIPLMIntegRecordRead;

/// Reads the relations of a record whose targets are components of the session. The record must outlive it.
class QORTyxRelationalImportFormat_PLMRecord final : public QORTyxRelationalImportFormat {
public:
    explicit QORTyxRelationalImportFormat_PLMRecord(const QORIPLMIntegRecordRead& record)
        : m_record(record)
    {
    }

private:
    [[nodiscard]] HRESULT BuildSRList(const QORUnicodeString& typeName) override;

    const QORIPLMIntegRecordRead& m_record;
};
