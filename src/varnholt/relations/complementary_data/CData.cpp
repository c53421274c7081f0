#include "varnholt/relations/complementary_data/CData.h"

#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

#include <string>

namespace {

constexpr std::uint16_t kOldFormat = 0;
constexpr std::uint16_t kNewFormat = 1;

}  // namespace

CData::CData(std::uint16_t version, const QORLinkName& name)
    : m_version(version)
    , m_format(name.IsANewSequence() ? kNewFormat : kOldFormat)
{
}

HRESULT CData::Write(QORWQuvBinaryStream& stream) const
{
    QOR_ASSERT_TEXT(m_version, "_version");
    // A record that was read in an older version is written in the current one, which is the only layout written.
    WriteFields(stream.WriteUShort(WrittenVersion()).WriteUShort(m_format));
    return stream.GetResult();
}

HRESULT CData::Read(QORWQuvBinaryStream& stream, unsigned depth)
{
    QOR_RETURN_IF_FAILED(stream.ReadUShort(m_version).ReadUShort(m_format).GetResult());
    if (m_version == 0 || m_version > WrittenVersion())
        return E_FAIL;
    ReadFields(stream, m_version, depth);
    return stream.GetResult();
}

HRESULT CData::Dump(QORListValQORUnicodeString& lines) const
{
    const std::string format = m_format == kOldFormat ? "Old" : m_format == kNewFormat ? "New" : "NA";
    lines.Append("<CData Format=\"" + format + "\" Version=\"" + std::to_string(m_version) + "\" />");
    return DumpFields(lines);
}

HRESULT CData::CreateSolver(QORDocumentProperty* table, const QORPLMID& target, QORRef<QORLinkSolver>& solver) const
{
    if (solver)
        return E_FAIL;
    std::unique_ptr<QORLinkName> name;
    QOR_RETURN_IF_FAILED(BuildLinkName(table, target, name));
    solver = QORLinkSolver::Create(*name, true, true, table ? &table->GetDocIdTable() : nullptr);
    return solver ? S_OK : E_FAIL;
}

HRESULT CData::CheckAndAdjustBeforeReroute(const QORPLMID&, const QORPLMID& next)
{
    if (!next)
        return E_UNEXPECTED;
    return next.IsComplex() ? E_FAIL : S_FALSE;
}

HRESULT CData::CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>&) const
{
    return E_NOTIMPL;
}

QORPLMID CData::GetPLMIDAndPrivatePart(_SEQUENCE_octet&) const
{
    return {};
}
