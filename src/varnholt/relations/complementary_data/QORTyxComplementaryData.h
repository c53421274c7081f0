#pragma once

#include "varnholt/platform/binary/QORFepStreamHelper.h"
#include "varnholt/relations/complementary_data/CData_Symbol.h"

#include <vector>

/// The symbols of a link table as the newer generation stores them. A view serves one save or one open.
class QORTyxComplementaryData {
public:
    bool IsEmpty() const { return m_records.empty(); }
    void Clear() { m_records.clear(); }
    const std::vector<CData_Symbol>& GetRecords() const { return m_records; }

    /// Adds a record for each symbol that is to be streamed, stopping at the first that breaks the rules of `pointing`.
    [[nodiscard]] HRESULT BuildFromDocumentProperty(QORDocumentProperty& table, const QORComponentId& pointing);
    /// Writes the "#*CD" stream, which must be at its start.
    [[nodiscard]] HRESULT Stream(QORTyxStreamHelper& stream) const;

    /// Replaces the records by those of the stream; a failure leaves none.
    [[nodiscard]] HRESULT Unstream(QORTyxStreamHelper& stream);
    /// Enters the records in the table, stopping at the first that fails.
    [[nodiscard]] HRESULT Inject(QORDocumentProperty& table, const QORComponentId& pointing) const;

    /// Appends the records inside a PRIVATE_DATA element.
    [[nodiscard]] HRESULT DumpPrivateData(QORListValQORUnicodeString& lines) const;

private:
    std::vector<CData_Symbol> m_records;
};
