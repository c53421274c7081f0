/*
 * Turns a stream into a holder of one record of complementary data and back, and passes the other
 * operations on to that record. Reading takes a letter, derives the kind from it, makes an empty
 * record of the matching class and lets it read its own fields; writing puts the letter out before
 * the record. Both directions compute the letter from the number of the kind, so renumbering a
 * kind would change the meaning of streams already stored.
 */
#include "varnholt/relations/complementary_data/CData_LinkName.h"

#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/complementary_data/CDataRecords.h"
#include "varnholt/relations/complementary_data/CData_ComplexName.h"

#include <utility>

namespace {

/// The letter of a kind is this one plus its number.
constexpr std::uint8_t kLetterBeforeFirst = 'a' - 1;

// A number without a class of its own, `None` included, gives null, which ReadFrom turns into a
// failure.
std::unique_ptr<CData> CreateFromKind(CData_LinkName::Kind kind)
{
    switch (kind) {
    case CData_LinkName::PLMUUID:
        return std::make_unique<CData_PLMUUID>();
    case CData_LinkName::PLMDocId_ZYREX:
        return std::make_unique<CData_PLMDocId_ZYREX>();
    case CData_LinkName::PLMDocId_GenericLocate:
        return std::make_unique<CData_PLMDocId_GenericLocate>();
    case CData_LinkName::PLMDocId_Unknown:
        return std::make_unique<CData_PLMDocId_Unknown>();
    case CData_LinkName::CompleteName:
        return std::make_unique<CData_CompleteName>();
    case CData_LinkName::ComplexName:
        return std::make_unique<CData_ComplexName>();
    default:
        return nullptr;
    }
}

}  // namespace

CData_LinkName::CData_LinkName(Kind kind, std::unique_ptr<CData> record)
    : m_kind(kind)
    , m_record(std::move(record))
{
}

HRESULT CData_LinkName::ReadFrom(Kind lowestKind, QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder,
                                 unsigned depth)
{
    if (holder)
        return E_INVALIDARG;
    std::uint8_t letter = 0;
    QOR_RETURN_IF_FAILED(stream.ReadByte(letter).GetResult());
    // The letter 'a' gives 1, PLMUUID, and 'f' gives 6, ComplexName. A letter below 'a' gives 0 or
    // wraps to a huge number, and neither has a record.
    const auto kind = static_cast<Kind>(letter - kLetterBeforeFirst);
    // With CompleteName as the lowest kind, as Unstream passes it, the letters 'a' to 'd' are
    // refused before a record is made.
    std::unique_ptr<CData> record = kind >= lowestKind ? CreateFromKind(kind) : nullptr;
    if (!record)
        return E_FAIL;

    // The record reads its fields before the holder is set, so that a failure here leaves the
    // caller's holder empty.
    QOR_RETURN_IF_FAILED(record->Read(stream, depth));
    holder = QORMakeRef<CData_LinkName>(kind, std::move(record));
    return S_OK;
}

HRESULT CData_LinkName::Read(QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder, unsigned depth)
{
    return ReadFrom(PLMUUID, stream, holder, depth);
}

HRESULT CData_LinkName::Unstream(QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder)
{
    return ReadFrom(CompleteName, stream, holder, 0);
}

HRESULT CData_LinkName::Write(QORWQuvBinaryStream& stream) const
{
    if (m_kind < PLMUUID || m_kind > ComplexName)
        return E_UNEXPECTED;
    QOR_RETURN_IF_FAILED(stream.WriteByte(static_cast<std::uint8_t>(kLetterBeforeFirst + m_kind)).GetResult());
    return m_record ? m_record->Write(stream) : E_FAIL;
}

HRESULT CData_LinkName::WriteUnchecked(QORWQuvBinaryStream& stream) const
{
    if (m_kind != CompleteName && m_kind != ComplexName)
        return E_UNEXPECTED;
    static_cast<void>(Write(stream));  // a failed write is left in the stream's state
    return m_record ? S_OK : E_FAIL;
}

HRESULT CData_LinkName::BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                      std::unique_ptr<QORLinkName>& name) const
{
    return m_record ? m_record->BuildLinkName(table, target, name) : E_UNEXPECTED;
}

HRESULT CData_LinkName::CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                     QORRef<QORLinkSolver>& solver) const
{
    return m_record ? m_record->CreateSolver(table, target, solver) : E_UNEXPECTED;
}

// Equality in either comparison mode is enough, and it is tested before the record, so a holder
// without one also answers S_FALSE. That is a success code: a caller who must know whether
// anything was adjusted has to compare with it.
HRESULT CData_LinkName::CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next)
{
    if (next.IsEqual(current, QORPLMID::ComparisonMode::Strict)
        || next.IsEqual(current, QORPLMID::ComparisonMode::Physical))
        return S_FALSE;
    return m_record && m_kind != None ? m_record->CheckAndAdjustBeforeReroute(current, next) : E_UNEXPECTED;
}

HRESULT CData_LinkName::Dump(QORListValQORUnicodeString& lines) const
{
    return m_record ? m_record->Dump(lines) : E_FAIL;
}

// Holders analysed with `PLMIDOnly` have a kind but no record, so they must not reach the
// operations that go through here.
const CData& CData_LinkName::Record() const
{
    QOR_ASSERT_TEXT(m_record, "_CData");
    return *m_record;
}

QORRef<QORTyxUniversalLinkImpl> CData_LinkName::ExtractPrivatePartIntent() const
{
    return Record().ExtractPrivatePartIntent();
}

QORPLMID CData_LinkName::GetPLMIDAndPrivatePart(_SEQUENCE_octet& privatePart) const
{
    return Record().GetPLMIDAndPrivatePart(privatePart);
}

HRESULT CData_LinkName::ForwardToCData(QORRef<QORTyxUniversalLinkImpl>& link) const
{
    return Record().CreateUniversalLink(link);
}
