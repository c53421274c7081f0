#include "varnholt/relations/complementary_data/CDataRecords.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSplittedName.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

#include <utility>

using varnholt::LinkNameParts;

namespace {

using Version = QORLinkSplittedName::Version;

LinkNameParts PartsOf(const QORLinkName& name)
{
    return {_SEQUENCE_octet(name.GetUUID()), _SEQUENCE_octet(name.GetRn()), _SEQUENCE_octet(name.GetType()),
            _SEQUENCE_octet(name.GetAdd())};
}

LinkNameParts UnpackLightName(const _SEQUENCE_octet& lightName)
{
    const QORTyxStreamInfo record(lightName);
    return {record.Part(QORTyxStreamInfo::Uuid), record.Part(QORTyxStreamInfo::RelativeName),
            record.Part(QORTyxStreamInfo::LocatorKey), record.Part(QORTyxStreamInfo::AdditionalInfos)};
}

_SEQUENCE_octet PackLightName(const LinkNameParts& parts)
{
    // Each tag once into a new record, which takes any part of a name; an empty one is left out.
    QORTyxStreamInfo record;
    static_cast<void>(record.SetPart(parts.relativeName, QORTyxStreamInfo::RelativeName));
    static_cast<void>(record.SetPart(parts.uuid, QORTyxStreamInfo::Uuid));
    static_cast<void>(record.SetPart(parts.additionalInfos, QORTyxStreamInfo::AdditionalInfos));
    static_cast<void>(record.SetPart(parts.locatorKey, QORTyxStreamInfo::LocatorKey));
    return record.Pack();
}

void ReadPackedParts(QORWQuvBinaryStream& stream, _SEQUENCE_octet& packed)
{
    if (!stream.ReadSequence(packed).Failed() && !QORTyxStreamInfo(packed).IsWellFormed())
        stream.FailRead();
}

struct DocIdTerms {
    explicit DocIdTerms(_SHAREDSEQUENCE_octet docId)
    {
        _SHAREDSEQUENCE_octet format;
        if (FAILED(QORSplitDocIdSequence(docId, format, environment, type, identifier)))
            environment = type = identifier = {};
    }

    _SHAREDSEQUENCE_octet environment, type, identifier;
};

/// `document` is a document-identifier sequence, or an identifier object.
template <class Document>
[[nodiscard]] HRESULT MakeName(const LinkNameParts& parts, Document document, std::uint16_t format,
                               std::unique_ptr<QORLinkName>& name)
{
    std::unique_ptr<QORLinkSplittedName> made;
    const HRESULT result = QORLinkSplittedName::Create(made, parts.uuid, parts.relativeName, parts.locatorKey, document,
                                                       parts.additionalInfos, Version{format});
    name = std::move(made);
    return result;
}

/// The function call and the proxy among some packed parts; empty when there is neither.
_SEQUENCE_octet IntentRecordOf(const _SEQUENCE_octet& packed)
{
    using Tag = QORTyxStreamInfo::Tag;
    const QORTyxStreamInfo source(packed);
    QORTyxStreamInfo intent;
    bool hasId = false;
    for (const Tag tag : {Tag::FunctionCallId, Tag::ProxyId}) {
        if (std::uint32_t id = 0; source.GetUInt(tag, id) == S_OK)
            hasId = SUCCEEDED(intent.SetPart(id, tag));
    }
    if (!hasId)
        return {};
    for (const Tag tag : {Tag::Function, Tag::FunctionArgument, Tag::ProxySpecifications, Tag::ProxyValue})
        static_cast<void>(intent.SetPart(source.Part(tag), tag));  // a tag not yet set: an empty part is left out
    return intent.Pack();
}

QORRef<QORTyxUniversalLinkImpl> MakeIntent(const LinkNameParts& parts, std::uint16_t format,
                                           const _SEQUENCE_octet& lightName)
{
    std::unique_ptr<QORLinkName> name;
    if (FAILED(MakeName(parts, _SHAREDSEQUENCE_octet(), format, name)))
        return nullptr;
    _SEQUENCE_octet privatePart;
    // Cannot fail: a name made from stored parts fits again.
    static_cast<void>(name->GetPrivatePartPersistency(privatePart));
    return QORTyxUniversalLinkImpl::CreateStoredUniversalLink(0, std::move(privatePart), IntentRecordOf(lightName));
}

/// Null unless the component has a linkable object in session.
QORSymbolicLink* LinkOfLoadedComponent(const QORPLMID& id)
{
    QORProxySpace space;
    QORComponentId component;
    if (QORProxySpace::GetProxySpaceByPLMID(id, space) != S_OK
        || space.Search_ByPhysicalIdentity(id, component) != S_OK)
        return nullptr;
    const QORILinkableObject_var object = component.GetObjectInSession();
    return object ? QORSymbolicLink::create(*object) : nullptr;
}

QORDocIdTable* DocIdsOf(QORDocumentProperty* table)
{
    return table ? &table->GetDocIdTable() : nullptr;
}

}  // namespace

CData_PLMUUID::CData_PLMUUID(const QORLinkName& name)
    : CData(kVersion, name)
    , m_docId(name.GetDocId())
{
    // Cannot fail: the parts of a name fit its record.
    static_cast<void>(name.GetLightNameStreamFor_CDATA_PLMUUID(m_lightName));
}

void CData_PLMUUID::WriteFields(QORWQuvBinaryStream& stream) const
{
    stream.WriteSequence(m_docId).WriteSequence(m_lightName);
}

void CData_PLMUUID::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned)
{
    if (version == kVersion)
        return ReadPackedParts(stream.ReadSequence(m_docId), m_lightName);

    LinkNameParts parts;
    stream.ReadSequence(parts.additionalInfos).ReadSequence(m_docId);
    if (version == 2)
        stream.ReadSequence(parts.relativeName);
    m_lightName = PackLightName(parts);
}

HRESULT CData_PLMUUID::DumpFields(QORListValQORUnicodeString& lines) const
{
    const DocIdTerms terms(m_docId);
    lines.Append("<CDATA_PDMUUID Env=\"" + SequenceToUnicode(terms.environment) + "\" Type=\""
                 + SequenceToUnicode(terms.type) + "\" Identifier=\"" + SequenceToUnicode(terms.identifier) + "\" />");
    return S_OK;
}

LinkNameParts CData_PLMUUID::PartsWithUuid(const _SEQUENCE_octet& uuid) const
{
    LinkNameParts parts = UnpackLightName(m_lightName);
    parts.uuid = uuid;
    parts.locatorKey = theQORTyxKey._PLMIDLocatorSeq;
    return parts;
}

HRESULT CData_PLMUUID::BuildLinkName(QORDocumentProperty*, const QORPLMID& target,
                                     std::unique_ptr<QORLinkName>& name) const
{
    if (!target || name)
        return E_INVALIDARG;
    _SEQUENCE_octet uuid;
    if (FAILED(QORPLMPrivateToolBox::GetSequenceFromPLMID(target, uuid)))
        return E_FAIL;
    return MakeName(PartsWithUuid(uuid), _SHAREDSEQUENCE_octet(m_docId), Format(), name);
}

HRESULT CData_PLMUUID::CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                    QORRef<QORLinkSolver>& solver) const
{
    if (!target || solver)
        return E_INVALIDARG;
    _SEQUENCE_octet uuid;
    QOR_RETURN_IF_FAILED(QORPLMPrivateToolBox::GetSequenceFromPLMID(target, uuid));
    QORTyxStreamInfo record(m_lightName);
    const bool namesComponentAlone = m_docId.empty() && record.Pack() == QORTyxStreamInfo().Pack();
    QOR_RETURN_IF_FAILED(record.SetPart(uuid, QORTyxStreamInfo::Uuid));

    // No solver can be made of a name without document: it would be broken, and the same for every component.
    if (QORSymbolicLink* link = namesComponentAlone ? LinkOfLoadedComponent(target) : nullptr) {
        solver = QORLinkSolver::CreateBinder(*link, true, true);
        return S_OK;
    }
    solver = QORLinkSolver::CreateFromRecord(record.Pack(), true, true, Version{Format()}, m_docId, DocIdsOf(table),
                                             nullptr);
    return solver ? S_OK : E_FAIL;
}

QORRef<QORTyxUniversalLinkImpl> CData_PLMUUID::ExtractPrivatePartIntent() const
{
    return MakeIntent(PartsWithUuid(theQORTyxKey._UndefSeq), Format(), m_lightName);
}

CData_PLMDocId::CData_PLMDocId(std::uint16_t version, const QORLinkName& name)
    : CData(version, name)
    , m_documentType(DocIdTerms(name.GetDocId()).type)
{
}

HRESULT CData_PLMDocId::GetDocId(const QORPLMID& target, QORRef<QORIDocId>& docId) const
{
    if (!target)
        return E_INVALIDARG;
    const HRESULT result =
        QORPLMDocEnvToolBox::GetDocIdFromPLMId(target, SequenceToUnicode(m_documentType), &docId.Out());
    return SUCCEEDED(result) && docId ? result : E_FAIL;
}

HRESULT CData_PLMDocId::BuildLinkName(QORDocumentProperty*, const QORPLMID& target,
                                      std::unique_ptr<QORLinkName>& name) const
{
    QORRef<QORIDocId> docId;
    QOR_RETURN_IF_FAILED(name ? E_INVALIDARG : GetDocId(target, docId));
    return MakeName(Parts(), docId.Get(), Format(), name);
}

QORRef<QORTyxUniversalLinkImpl> CData_PLMDocId::ExtractPrivatePartIntent() const
{
    return MakeIntent(Parts(), Format(), m_lightName);
}

CData_PLMDocId_ZYREX::CData_PLMDocId_ZYREX(const QORLinkName& name)
    : CData_PLMDocId(kVersion, name)
{
    // Cannot fail: the parts of a name fit its record.
    static_cast<void>(name.GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(m_lightName));
}

void CData_PLMDocId_ZYREX::WriteFields(QORWQuvBinaryStream& stream) const
{
    stream.WriteSequence(m_documentType).WriteSequence(m_lightName);
}

void CData_PLMDocId_ZYREX::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned)
{
    stream.ReadSequence(m_documentType);
    if (version == kVersion)
        return ReadPackedParts(stream, m_lightName);
    if (version != 1)
        return stream.FailRead();

    LinkNameParts parts;
    stream.ReadSequence(parts.uuid).ReadSequence(parts.additionalInfos).ReadSequence(parts.relativeName);
    m_lightName = PackLightName(parts);
}

HRESULT CData_PLMDocId_ZYREX::DumpFields(QORListValQORUnicodeString& lines) const
{
    lines.Append("<CDATA_PLMDOCID_ZYREX />");
    return S_OK;
}

LinkNameParts CData_PLMDocId_ZYREX::Parts() const
{
    LinkNameParts parts = UnpackLightName(m_lightName);
    parts.locatorKey = theQORTyxKey._ProductSeq;
    return parts;
}

HRESULT CData_PLMDocId_ZYREX::CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                           QORRef<QORLinkSolver>& solver) const
{
    QORRef<QORIDocId> docId;
    QOR_RETURN_IF_FAILED(solver ? E_INVALIDARG : GetDocId(target, docId));
    solver = QORLinkSolver::CreateFromRecordWithDocId(m_lightName, true, true, Version{Format()}, docId.Get(),
                                                      DocIdsOf(table), nullptr);
    return solver ? S_OK : E_FAIL;
}

CData_PLMDocId_GenericLocate::CData_PLMDocId_GenericLocate(const QORLinkName& name)
    : CData_PLMDocId(kVersion, name)
    , m_parts(PartsOf(name))
{
}

void CData_PLMDocId_GenericLocate::WriteFields(QORWQuvBinaryStream& stream) const
{
    stream.WriteSequence(m_documentType).WriteSequence(m_parts.relativeName).WriteSequence(m_parts.additionalInfos);
    stream.WriteSequence(m_parts.uuid);
}

void CData_PLMDocId_GenericLocate::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned)
{
    stream.ReadSequence(m_documentType).ReadSequence(m_parts.relativeName).ReadSequence(m_parts.additionalInfos);
    if (version == kVersion)
        stream.ReadSequence(m_parts.uuid);
    else
        m_parts.uuid = theQORTyxKey._OSeq;
}

HRESULT CData_PLMDocId_GenericLocate::DumpFields(QORListValQORUnicodeString& lines) const
{
    lines.Append("<CDATA_PLMDOCID_GENERICLOCATE />");
    return S_OK;
}

LinkNameParts CData_PLMDocId_GenericLocate::Parts() const
{
    return {m_parts.uuid, m_parts.relativeName, theQORTyxKey._GenericLocateSeq, m_parts.additionalInfos};
}

CData_PLMDocId_Unknown::CData_PLMDocId_Unknown(const QORLinkName& name)
    : CData_PLMDocId(kVersion, name)
{
    // Cannot fail: the parts of a name fit its record.
    static_cast<void>(name.GetLightNameStreamFor_CDATA_PLMDocID_Unknown(m_lightName));
}

void CData_PLMDocId_Unknown::WriteFields(QORWQuvBinaryStream& stream) const
{
    stream.WriteSequence(m_lightName).WriteSequence(m_documentType);
}

void CData_PLMDocId_Unknown::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned)
{
    if (version == kVersion) {
        ReadPackedParts(stream, m_lightName);
    } else if (version == 1) {
        LinkNameParts parts;
        stream.ReadSequence(parts.uuid).ReadSequence(parts.locatorKey);
        stream.ReadSequence(parts.additionalInfos).ReadSequence(parts.relativeName);
        m_lightName = PackLightName(parts);
    } else {
        stream.FailRead();
    }
    stream.ReadSequence(m_documentType);
}

HRESULT CData_PLMDocId_Unknown::DumpFields(QORListValQORUnicodeString& lines) const
{
    lines.Append("<CDATA_PLMDOCID_UNKNOWN Locator=\"" + SequenceToUnicode(Parts().locatorKey) + "\"/>");
    return S_OK;
}

LinkNameParts CData_PLMDocId_Unknown::Parts() const
{
    return UnpackLightName(m_lightName);
}

HRESULT CData_PLMDocId_Unknown::CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                             QORRef<QORLinkSolver>& solver) const
{
    QORRef<QORIDocId> docId;
    QOR_RETURN_IF_FAILED(solver ? E_INVALIDARG : GetDocId(target, docId));
    solver = QORLinkSolver::CreateFromRecordWithLocator(m_lightName, true, true, Version{Format()}, docId.Get(),
                                                        DocIdsOf(table), nullptr);
    return solver ? S_OK : E_FAIL;
}

CData_CompleteName::CData_CompleteName(const QORLinkName& name)
    : CData(kVersion, name)
    , m_parts(PartsOf(name))
    , m_docId(name.GetDocId())
{
    // A name without complementary data gives an empty record.
    static_cast<void>(name.GetCompementaryDataStreamFor_CData_CompleteName(m_privatePart));
}

void CData_CompleteName::WriteFields(QORWQuvBinaryStream& stream) const
{
    stream.WriteSequence(m_parts.uuid).WriteSequence(m_parts.relativeName).WriteSequence(m_parts.locatorKey);
    stream.WriteSequence(m_docId).WriteSequence(m_parts.additionalInfos).WriteSequence({}).WriteSequence(m_privatePart);
}

void CData_CompleteName::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned)
{
    _SEQUENCE_octet unused;
    stream.ReadSequence(m_parts.uuid).ReadSequence(m_parts.relativeName).ReadSequence(m_parts.locatorKey);
    stream.ReadSequence(m_docId).ReadSequence(m_parts.additionalInfos).ReadSequence(unused);
    if (version == kVersion)
        ReadPackedParts(stream, m_privatePart);
}

HRESULT CData_CompleteName::DumpFields(QORListValQORUnicodeString& lines) const
{
    lines.Append("<CDATA_COMPLETENAME />");
    return S_OK;
}

HRESULT CData_CompleteName::BuildLinkName(QORDocumentProperty*, const QORPLMID&,
                                          std::unique_ptr<QORLinkName>& name) const
{
    return name ? E_INVALIDARG : MakeName(m_parts, _SHAREDSEQUENCE_octet(m_docId), Format(), name);
}

HRESULT CData_CompleteName::CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>& link) const
{
    _SEQUENCE_octet privatePart;
    const QORPLMID target = GetPLMIDAndPrivatePart(privatePart);
    link = QORTyxUniversalLinkImpl::CreateUniversalLinkWithPLMID(privatePart, IntentRecordOf(m_privatePart), target);
    return link ? S_OK : E_FAIL;
}

QORRef<QORTyxUniversalLinkImpl> CData_CompleteName::ExtractPrivatePartIntent() const
{
    return MakeIntent(m_parts, Format(), {});
}

QORPLMID CData_CompleteName::GetPLMIDAndPrivatePart(_SEQUENCE_octet& privatePart) const
{
    std::unique_ptr<QORLinkName> name;
    if (FAILED(BuildLinkName(nullptr, {}, name)))
        return {};
    const bool isWholeComponent = name->GetLocatorType() == QORLocatorType::PlmId && name->GetRn().empty();
    // Cannot fail: a name made from stored parts fits again.
    if (!isWholeComponent)
        static_cast<void>(name->GetPrivatePartPersistency(privatePart));
    return name->GetPLMID();
}
