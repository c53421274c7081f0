// What one link can give of itself, apart from its record in the "Link Handles" stream.

#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

namespace {

// Written as the first byte of a complete stream, and also the lowest version the reader accepts.
constexpr std::uint8_t kCompleteStreamVersion = 'n';

// Gives one list element for each octet, in the same order.
QORQuvAny AnyOf(const _SEQUENCE_octet& octets)
{
    QORQuvAny list;
    for (const std::uint8_t octet : octets)
        list.Append(QORQuvAny::FromOctet(octet));
    return list;
}

// Only S_OK counts as found. Any other result, even a successful one, gives an empty value, which
// keeps a missing number apart from a stored 0.
QORQuvAny NumberOf(const QORTyxStreamInfo& parts, QORTyxStreamInfo::Tag tag)
{
    std::uint32_t number = 0;
    return parts.GetUInt(tag, number) == S_OK ? QORQuvAny(number) : QORQuvAny();
}

}  // namespace

// Only a link with a solver and no relation has a complete name.
HRESULT QORTyxLinkImpl::GetCompleteName(_SEQUENCE_octet& name) const
{
    return m_solver && !m_relation ? m_solver->GetCompleteName(name) : E_NOTIMPL;
}

// With a symbol, the name is relative to the root that the index gives. Without one, the index is
// 0 and the name holds the solver's private part, or stays empty when there is no static target.
HRESULT QORTyxLinkImpl::GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const
{
    name.clear();
    index = m_symbol ? static_cast<unsigned>(m_symbol->GetIndex()) : 0;
    if (!m_symbol)
        return HasNoStaticTarget() ? S_OK : m_solver->GetPrivatePartPersistency(name);
    static_cast<void>(m_solver->GetLigthName(name));  // the index alone still names the root
    return S_OK;
}

HRESULT QORTyxLinkImpl::GetComplementaryULRData(_SEQUENCE_octet& data) const
{
    data.clear();
    // S_FALSE is a success code, so a link without a solver passes the callers' failure checks
    // with empty data.
    return m_solver ? m_solver->GetComplementaryULRData(data) : S_FALSE;
}

// Writes version, name, complementary data and target identifier, in the order in which
// ReadUniversalLinkFromCompleteStream reads them. The version byte goes out before the steps that
// can fail, so after an error the stream holds an incomplete record that the caller must not keep.
HRESULT QORTyxLinkImpl::StreamComplete(QORWQuvBinaryStream& stream) const
{
    stream.WriteByte(kCompleteStreamVersion);

    unsigned index = 0;
    _SEQUENCE_octet name;
    _SEQUENCE_octet complementaryData;
    // The symbol's index is not part of this stream, so a link with a symbol has to give its
    // complete name instead of one relative to the root.
    QOR_RETURN_IF_FAILED(m_symbol ? m_solver->GetCompleteName(name) : GetPersistentName(index, name));
    QOR_RETURN_IF_FAILED(GetComplementaryULRData(complementaryData));
    stream.WriteSequence(name).WriteSequence(complementaryData);

    const QORPLMID target = GetPointedComponentId().GetPLMID();
    // For a link with a relation the target identifier is required. Other links may go without,
    // and an empty one is then streamed.
    if (m_relation && !target)
        return E_UNEXPECTED;
    QORBinary identifier;
    QOR_RETURN_IF_FAILED(QORPLMID_STREAM_BINARY::Stream(target, identifier));
    return stream.WriteBinary(identifier).GetResult();
}

// Returns null for a version that is too low, a failed read or an identifier that cannot be
// decoded. No link is created before all the parts have been read.
QORTyxUniversalLinkImpl::Ref QORTyxUniversalLinkImpl::ReadUniversalLinkFromCompleteStream(QORWQuvBinaryStream& stream)
{
    std::uint8_t version = 0;
    // The version starts at 0, so a read that leaves it untouched is refused as well.
    if (stream.ReadByte(version); version < kCompleteStreamVersion)
        return nullptr;

    _SEQUENCE_octet name;
    _SEQUENCE_octet complementaryData;
    QORBinary identifier;
    QORPLMID target;
    if (stream.ReadSequence(name).ReadSequence(complementaryData).ReadBinary(identifier).Failed()
        || FAILED(QORPLMID_STREAM_BINARY::Unstream(identifier, target)))
        return nullptr;
    return CreateUniversalLinkWithPLMID(name, complementaryData, target);
}

// Everything that can fail comes before the first assignment, so the description is left as it was
// on an error.
HRESULT QORTyxLinkImpl::GetLightDescription(QORQuvKeyValueBlock& description) const
{
    // These are the values described when no stamp can be computed: the latest stamp version with
    // an empty value.
    QORTyxSynchroStamp current{QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_lastest), {}};
    static_cast<void>(ComputeSynchroStamp(current));  // a link without a stamp is described with none
    unsigned index = 0;
    _SEQUENCE_octet name;
    _SEQUENCE_octet complementaryData;
    QOR_RETURN_IF_FAILED(GetPersistentName(index, name));
    QOR_RETURN_IF_FAILED(GetComplementaryULRData(complementaryData));
    // The function and proxy entries below are all cut out of this one sequence.
    const QORTyxStreamInfo parts(complementaryData);

    description["RelationId"] = GetRelationId();
    description["Id"] = m_id;
    description["synchroStampVersion"] = current.version;
    description["synchroStamp"] = current.value;
    description["index"] = index;
    description["StaticTarget"] = AnyOf(name);
    description["FunctionCallId"] = NumberOf(parts, QORTyxStreamInfo::FunctionCallId);
    description["FunctionCallFunction"] = AnyOf(parts.Part(QORTyxStreamInfo::Function));
    description["FunctionCallArg"] = AnyOf(parts.Part(QORTyxStreamInfo::FunctionArgument));
    description["ProxyId"] = NumberOf(parts, QORTyxStreamInfo::ProxyId);
    description["ProxySpecs"] = AnyOf(parts.Part(QORTyxStreamInfo::ProxySpecifications));
    description["ProxyValue"] = AnyOf(parts.Part(QORTyxStreamInfo::ProxyValue));
    description["voLegacy"] = static_cast<int>(m_voLegacy);
    return S_OK;
}

HRESULT QORTyxLinkImpl::GetRawPersistency(const QORQuvKeyValueBlock& description, _SEQUENCE_octet& lightName,
                                          int& index)
{
    QOR_ASSERT_TEXT(!m_relation, "!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2) || !_Relation");
    QORRef<QORILinkableObject> target;
    // The target must already be loaded: a failure here ends the call before index is set.
    QOR_RETURN_IF_FAILED(GetLoadedLinkableTarget(target.Out()));
    index = m_symbol ? m_symbol->GetIndex() : 0;
    // The flag tells whether the link has a symbol with a non-zero index.
    return QORLinkPrivateServices::GetLightName(description, target.Get(), index != 0, lightName);
}
