/*
 * Converts a link table to a list of records and back, and moves that list to and from a binary
 * stream. On save, each symbol to be streamed is split into name data and a relation id, kept as a
 * record, and written behind a header. On open, the stream replaces the records, which are then
 * entered in the table in stored order. The list is the state shared by these steps, so building
 * comes before streaming, and reading before injecting.
 */
#include "varnholt/relations/complementary_data/QORTyxComplementaryData.h"

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include <array>
#include <unordered_map>
#include <utility>

namespace {

using Error = QORTyxLinkError;
using LinkCounts = std::unordered_map<const QORSymbolProperty*, int>;

// Four separate characters without a terminating zero, so exactly four bytes are written and
// compared.
constexpr std::array<char, 4> kMagic = {'#', '*', 'C', 'D'};
// The reader accepts this number alone, so raising it makes streams already written unreadable
// here.
constexpr std::uint16_t kVersion = 1;

/// Gives `result` back, after reporting it in the development stage when it is a failure.
[[nodiscard]] HRESULT Reported(HRESULT result, const char* reason, const char* expected,
                               Error::Place place = Error::Place::current())
{
    // Success codes other than S_OK, such as S_FALSE, also pass through without a report.
    if (FAILED(result) && Error::CheckEnabled())
        Error::QORTyxBrokenContratMustFix(Error::Internal, reason, expected, {}, Error::Check::Development, place);
    return result;
}

LinkCounts CountLinkObjects(QORDocumentProperty& table)
{
    // Without a factory the map stays empty, and each symbol then counts as having no link object.
    // Three valid links on one symbol give it the count 3.
    LinkCounts counts;
    if (const QORTyxLinkFactory* factory = table.GetLinkFactory(false)) {
        for (const QORTyxLinkInterface* link : factory->GetIterator(QORTyxLinkFilters::State::Valid))
            ++counts[link->GetSymbol()];
    }
    return counts;
}

/// Analyses the symbol's name and finds its relation.
[[nodiscard]] HRESULT SplitSymbol(QORSymbolProperty& symbol, const QORComponentId& pointing,
                                  const QORTyxComponentRelationTable* relations, QORLinkNameCData& nameData,
                                  std::uint32_t& relationId)
{
    // A symbol with a persistent count above 0 has its name split around the PLM identifier; an
    // unused one is analysed as Complete, which also spares the checker's global analysis.
    const bool isUsed = symbol.GetCount(QORLinkCountKind::Persistent) > 0;
    QORTyxSymbolPLMChecker checker(pointing, &symbol, QORLinkNamePLMChecker::CheckPhase::Marshalling);
    QORPLMID target;
    // The analysis has to run before the relation is looked up, because it fills the target that
    // the lookup takes.
    QOR_RETURN_IF_FAILED(nameData.InitFromComponentAndLinkName(
        pointing, *symbol.GetSolver(), isUsed ? QORLinkNameCData::ComplementaryWithPLMID : QORLinkNameCData::Complete,
        &checker, target, true));
    QORTyxDebugLink::TraceMarshalling(pointing, symbol);

    // With the check on, its result is the answer, so a failing symbol ends the build.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::CheckRelOnSymbol))
        return checker.SimpleCheckAndRetrieveRelationalId(pointing, target, relations, relationId);
    // With that check switched off, the symbol is written with the relation that is found, or with none.
    static_cast<void>(checker.CheckAndRetrieveRelationalId(pointing, target, relations, relationId));
    return S_OK;
}

[[nodiscard]] HRESULT AppendRecords(QORDocumentProperty& table, const QORComponentId& pointing,
                                    std::vector<CData_Symbol>& records)
{
    // Counted once before the loop, so that the links are not walked again for each symbol.
    LinkCounts linkObjects = CountLinkObjects(table);
    const QORTyxComponentRelationTable* relations = QORTyxComponentRelationTable::GetRelationTable(pointing, true);
    for (QORSymbolProperty* symbol : table.GetSymbols()) {
        if (!symbol->ToBeStreamed())
            continue;
        QORLinkNameCData nameData;
        std::uint32_t relationId = 0;
        // A failure ends the loop, but the records of earlier symbols stay in the list.
        if (const HRESULT result = SplitSymbol(*symbol, pointing, relations, nameData, relationId); FAILED(result)) {
            Error::QORTyxBrokenContratLow(Error::Internal, "Split operation failed on current symbol !!!",
                                          "SUCCEEDED(RC)", *symbol);
            return result;
        }
        // For a symbol with a relation, the persistent count should equal the number of its valid
        // link objects: 2 against 1 is reported. A symbol missing from the map is counted as 0.
        // The mismatch does not stop the save, and the record is still added.
        if (relationId != 0 && symbol->GetCount(QORLinkCountKind::Persistent) != linkObjects[symbol])
            QORQuvError(__FILE__, __LINE__, "PLMSpecsLink", "Forbiden use of SpecsLinks for PLM");
        records.emplace_back().InitFromSymbol(*symbol, nameData, relationId);
    }
    return S_OK;
}

/// When files have moved together, the pointed ones are found from where the pointing one was saved.
void AppendDocumentName(const QORDocumentProperty& table, std::vector<CData_Symbol>& records)
{
    // A table without a document falls back on its last name.
    const _SEQUENCE_octet name =
        table.GetDocument() ? GetDocumentLinkableName(table.GetDocument()) : table.GetLastName();
    QORLinkNameCData nameData;
    QORPLMID target;
    // An empty name or a failed analysis merely leaves the record out; the function has no result
    // through which the build could fail.
    if (!name.empty()
        && SUCCEEDED(nameData.InitFromLinkName(QORLinkSequenceName(name), QORLinkNameCData::Complete, nullptr, target)))
        records.emplace_back().InitFromDocumentName(nameData);
}

[[nodiscard]] HRESULT WriteStream(QORTyxStreamHelper& stream, const std::vector<CData_Symbol>& records)
{
    // The reader takes these fields in the same order: endian flag, magic, version, count. The
    // flag comes first because the numbers behind it depend on the byte order. Nothing checks the
    // chained writes here, so with no records the final GetResult is the one check on the header.
    stream.WriteEndian().WriteBytes(kMagic.data(), kMagic.size()).WriteUShort(kVersion).WriteSize(records.size());
    for (const CData_Symbol& record : records)
        QOR_RETURN_IF_FAILED(record.Write(stream));
    return stream.GetResult();
}

[[nodiscard]] HRESULT ReadHeader(QORTyxStreamHelper& stream)
{
    QOR_RETURN_IF_FAILED(Reported(stream.ReadEndian().GetResult(),
                                  "'Complementary Data' stream access failure : Endian flag cannot be extracted !!!",
                                  "SUCCEEDED(RC)"));
    std::array<char, kMagic.size()> magic{};
    QOR_RETURN_IF_FAILED(stream.ReadBytes(magic.data(), magic.size()).GetResult());
    if (magic != kMagic)
        return Reported(E_FAIL, "'Complementary Data' stream access failure : Stream format not supported !!!", "0");

    // The version is read only after the magic has matched, so a foreign stream is reported as an
    // unsupported format and not as a changed version.
    std::uint16_t version = 0;
    QOR_RETURN_IF_FAILED(stream.ReadUShort(version).GetResult());
    return Reported(version == kVersion ? S_OK : E_FAIL,
                    "'Complementary Data' stream access failure : \r\t STREAM VERSION HAS CHANGED. THE CURRENT DATA IS "
                    "NO MORE READABLE.",
                    "StreamVersion == 1");
}

[[nodiscard]] HRESULT ReadStream(QORTyxStreamHelper& stream, std::vector<CData_Symbol>& records)
{
    QOR_RETURN_IF_FAILED(ReadHeader(stream));
    std::uint32_t count = 0;
    QOR_RETURN_IF_FAILED(stream.ReadUInt(count).GetResult());
    // The size of the list is the loop counter, so the list must be empty on entry, which Unstream
    // sees to. With a count of 3, reading ends when the third record is in. A record is added
    // before it is read, so a failure leaves a partly read one for Unstream to clear.
    while (records.size() < count)
        QOR_RETURN_IF_FAILED(records.emplace_back().Read(stream));
    return S_OK;
}

[[nodiscard]] HRESULT InjectRecords(const std::vector<CData_Symbol>& records, QORDocumentProperty& table,
                                    const QORComponentId& pointing)
{
    QORTyxComponentRelationTable* relations = QORTyxComponentRelationTable::GetRelationTable(pointing, true);
    // This scoped object spans the whole loop, and its destructor also runs when a failing record
    // causes an early return.
    const varnholt::OpeningLinkTable opening(table);
    // Records entered before a failing one are not taken out again here.
    for (const CData_Symbol& record : records)
        QOR_RETURN_IF_FAILED(record.Inject(relations, table));
    return S_OK;
}

}  // namespace

HRESULT QORTyxComplementaryData::BuildFromDocumentProperty(QORDocumentProperty& table, const QORComponentId& pointing)
{
    const HRESULT result = table.GetSymbols().empty() ? S_OK : AppendRecords(table, pointing, m_records);
    // The document's name is added only without a pointing component, and only beside other
    // records: a table with nothing to stream gives an empty view, which Inject then skips.
    if (!pointing && !m_records.empty())
        AppendDocumentName(table, m_records);
    // The trace also runs after a failed build and shows the records gathered so far.
    QORTyxDebugLink::TraceMarshalling(pointing, *this);
    return result;
}

HRESULT QORTyxComplementaryData::Stream(QORTyxStreamHelper& stream) const
{
    if (!stream.GetStream())
        return E_UNEXPECTED;
    QOR_ASSERT_TEXT(stream.GetCurrentPosition() == 0, "0 == GetCurrentPosition()");
    return Reported(WriteStream(stream, m_records),
                    "'Complementary Data' view export failure - Current export format is QORStream.", "SUCCEEDED(RC)");
}

HRESULT QORTyxComplementaryData::Unstream(QORTyxStreamHelper& stream)
{
    Clear();
    // The result is kept across the clearing, so that both reports and the caller see the first
    // failure.
    const HRESULT result = ReadStream(stream, m_records);
    if (FAILED(result))
        Clear();
    // Only reported: the next report answers.
    static_cast<void>(
        Reported(result, "'Complementary Data' import failure - Current import format is QORStream.", "0"));
    return Reported(result, "'Complementary Data' view cannot be read !!!", "SUCCEEDED(RC)");
}

HRESULT QORTyxComplementaryData::Inject(QORDocumentProperty& table, const QORComponentId& pointing) const
{
    QORTyxDebugLink::TraceUnmarshalling(pointing, *this);
    if (IsEmpty())
        return S_OK;
    const HRESULT result = InjectRecords(m_records, table, pointing);
    QORTyxDebugLink::TraceUnmarshalling(pointing, table);
    return result;
}

HRESULT QORTyxComplementaryData::DumpPrivateData(QORListValQORUnicodeString& lines) const
{
    HRESULT result = S_OK;
    QORListValQORUnicodeString records;
    // The loop stops at the first record that fails, but the lines gathered until then are still
    // written between both tags, so the element is closed even when a failure is returned.
    for (auto record = m_records.begin(); record != m_records.end() && SUCCEEDED(result); ++record)
        result = record->Dump(records);

    lines.Append("<PRIVATE_DATA>");
    for (const QORUnicodeString& line : records)
        lines.Append("   " + line);
    lines.Append("</PRIVATE_DATA>");
    return result;
}
