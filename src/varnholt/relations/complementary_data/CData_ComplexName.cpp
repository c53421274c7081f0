#include "varnholt/relations/complementary_data/CData_ComplexName.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSplittedName.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

using Error = QORTyxLinkError;

bool FitsShort(std::size_t value)
{
    const bool fits = std::in_range<std::uint16_t>(value);
    if (!fits)
        QORQuvOnIntegerOverflow(0);
    return fits;
}

const char* NameOf(QORTyxVOUpdateFlavour::UpdateFlavour flavour)
{
    constexpr const char* kNames[] = {"ContextOnly", "TargetOnly", "TargetInContext", "NA", "Neutral"};
    return kNames[static_cast<int>(flavour)];
}

[[nodiscard]] HRESULT RefuseResizing(const char* why, const char* expected, const QORPLMID& first,
                                     const QORPLMID& second)
{
    Error::QORTyxBrokenContratLow(Error::Usage, why, expected, Error::Both(first, second));
    return E_FAIL;
}

[[nodiscard]] HRESULT FindComponent(const QORPLMID& element, QORComponentId& component)
{
    QORProxySpace space;
    HRESULT result = QORProxySpace::GetProxySpaceByPLMID(element, space);
    if (SUCCEEDED(result) && space) {
        result = space.Search_ByPhysicalIdentity(element, component, QORPLMQueryFilter::All);
        if (SUCCEEDED(result) && !component)
            result = E_UNEXPECTED;
    }
    if (FAILED(result)) {
        Error::QORTyxBrokenContratMustFix(
            Error::Internal, "Cannot retrieve ComponentId from PLMId (Vrimsing problem) !!!", "SUCCEEDED(RC)", element);
    }
    return SUCCEEDED(result) && component ? S_OK : E_FAIL;
}

/// The step that leads to one element of `path`.
[[nodiscard]] HRESULT MakeStep(const QORPLMID& path, const QORPLMID& element, QORRef<CData_LinkName>& step)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(FindComponent(element, component));
    if (!component.IsLoaded()) {
        return RefuseResizing("Resizing operation not possible - Pointed component should be accessible !!!",
                              "SUCCEEDED(RC) && IsLoaded", path, element);
    }
    QORBaseUnknown* object = component.GetObjectInSession();
    if (!object)
        return E_FAIL;

    const QORSymbolicLink* link = QORSymbolicLink::create(object);
    QOR_ASSERT_TEXT(link, "CSL");
    QORPLMID unused;
    return CData_LinkName::Analyse(*link, CData_LinkName::InitMode::ComplementaryWithPLMID, nullptr, unused, step);
}

[[nodiscard]] HRESULT CheckIsRepresentation(const QORPLMID& path, const QORPLMID& element)
{
    if (QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior(QORPLMTypeH(element), QORPLMCoreBehavior::RepReference)
        == S_OK)
        return S_OK;
    return RefuseResizing("Resizing operation not possible - Final path element is not a RepRef !!!", "IsARepRef", path,
                          element);
}

/// The key under which the session's table of path objects knows the step.
[[nodiscard]] HRESULT GetKeyOfStep(const CData_Entry& entry, QORDocumentProperty* table, const QORPLMID& path,
                                   _SEQUENCE_octet& key)
{
    if (std::cmp_greater(entry.level, path.Size())) {
        Error::QORTyxBrokenContratMustFix(
            Error::Internal, "Reconciliation failure - PLMId cardinality is not in accordance with Private Path !!!",
            "IDRank <= nbSimplePLMId", path);
        return E_FAIL;
    }
    QORRef<QORLinkSolver> solver;
    QOR_RETURN_IF_FAILED(entry.holder->CreateSolver(table, path.GetElementAt(static_cast<int>(entry.level)), solver));
    key = QORTPO::OfSession().GetSequence(*solver);
    return key.empty() ? E_FAIL : S_OK;
}

}  // namespace

CData_ComplexName::CData_ComplexName(const QORLinkName& name, std::vector<CData_Entry> entries)
    : CData(kVersion, name)
    , m_uuid(name.GetUUID())
    , m_additionalInfos(name.GetAdd())
    , m_entries(std::move(entries))
{
    // The caller's contract.
    QOR_ASSERT_TEXT(name.IsVOLocator(), "iLinkName.GetLocatorType() == QORLocatorDescriber::VOLocator");
    QORRnParser parser(name.GetRn());
    _SHAREDSEQUENCE_octet firstStep;
    parser.GoToFirst();
    parser.GetSliceSequence(firstStep);
    m_pathIdentifier = _SEQUENCE_octet(firstStep);
}

void CData_ComplexName::WriteFields(QORWQuvBinaryStream& stream) const
{
    QOR_ASSERT_TEXT(!m_entries.empty(), "nbCouples");
    const auto writeShort = [&](std::size_t value) {
        if (!FitsShort(value))
            stream.FailRead();
        stream.WriteUShort(static_cast<std::uint16_t>(value));
    };
    stream.WriteSequence(m_uuid).WriteSequence(m_additionalInfos).WriteSequence(m_pathIdentifier);
    writeShort(m_entries.size());
    for (const CData_Entry& entry : m_entries) {
        writeShort(entry.level);
        if (const HRESULT result = entry.holder->Write(stream); FAILED(result))
            return stream.FailRead(result);
    }
}

void CData_ComplexName::ReadFields(QORWQuvBinaryStream& stream, std::uint16_t, unsigned depth)
{
    std::uint16_t count = 0;
    stream.ReadSequence(m_uuid).ReadSequence(m_additionalInfos).ReadSequence(m_pathIdentifier).ReadUShort(count);
    m_uuid = theQORTyxKey._OSeq;
    if (count == 0 || depth >= kDeepestNesting)
        return stream.FailRead();

    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t level = 0;
        QORRef<CData_LinkName> holder;
        if (const HRESULT result = CData_LinkName::Read(stream.ReadUShort(level), holder, depth + 1); FAILED(result))
            return stream.FailRead(result);
        m_entries.push_back({level, std::move(holder)});
    }
}

std::optional<QORTyxVOUpdateFlavour> CData_ComplexName::StoredFlavour() const
{
    if (!QORTyxPODecoder::IsWellFormed(m_pathIdentifier))
        return std::nullopt;
    return QORTyxPODecoder(m_pathIdentifier).GetUpdateFlavour();
}

HRESULT CData_ComplexName::DumpFields(QORListValQORUnicodeString& lines) const
{
    const QORTyxVOUpdateFlavour flavour = StoredFlavour().value_or(QORTyxVOUpdateFlavour());
    lines.Append("<CDATA_COMPLEXNAME UUID=\"" + SequenceToUnicode(m_uuid) + "\" LevelSensitivity=\""
                 + std::to_string(flavour.GetLevelSensitivity()) + "\" UpdateFlavour=\""
                 + NameOf(flavour.GetUpdateFlavour()) + "\" >");
    HRESULT result = S_OK;
    for (const CData_Entry& entry : m_entries) {
        lines.Append("   <CData_Entry PLMID_Index=\"" + std::to_string(entry.level) + "\" >");
        QORListValQORUnicodeString step;
        result = entry.holder->Dump(step);
        for (const QORUnicodeString& line : step)
            lines.Append("      " + line);
        lines.Append("   </CData_Entry>");
    }
    lines.Append("</CDATA_COMPLEXNAME>");
    return result;
}

HRESULT CData_ComplexName::BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                         std::unique_ptr<QORLinkName>& name) const
{
    if (name)
        return E_INVALIDARG;
    const std::optional<QORTyxVOUpdateFlavour> flavour = StoredFlavour();
    if (m_entries.empty() || !flavour)
        return E_FAIL;

    _SEQUENCE_octet pathIdentifier;
    QORTyxPOEncoder encoder(pathIdentifier, static_cast<int>(m_entries.size()));
    encoder.SetUpdateFlavour(*flavour);
    for (const CData_Entry& entry : m_entries) {
        _SEQUENCE_octet key;
        QOR_RETURN_IF_FAILED(GetKeyOfStep(entry, table, target, key));
        encoder.AppendSequence(key);
    }

    _SEQUENCE_octet relativeName;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::ComputeNewRnFromFather({}, pathIdentifier, relativeName));
    std::unique_ptr<QORLinkSplittedName> made;
    const HRESULT result =
        QORLinkSplittedName::Create(made, m_uuid, relativeName, theQORTyxKey._VOLocatorSeq, _SHAREDSEQUENCE_octet(),
                                    m_additionalInfos, QORLinkSplittedName::Version{Format()});
    name = std::move(made);
    return result;
}

HRESULT CData_ComplexName::CheckResizable(const QORPLMID& current, const QORPLMID& next) const
{
    for (const CData_Entry& entry : m_entries) {
        if (entry.holder->GetType() == CData_LinkName::PLMUUID)
            continue;
        if (&entry != &m_entries.back()) {
            return RefuseResizing("Resizing operation not possible - Intermediate node is not supported !!!",
                                  "CData.GetType() == CData_LinkName::PLMUUID", current, next);
        }
        if (!entry.holder->IsOfPLMDocument())
            return RefuseResizing("Resizing operation not possible - Final node is not supported !!!", "0", current,
                                  next);
    }
    return S_OK;
}

HRESULT CData_ComplexName::CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next)
{
    if (!next)
        return E_UNEXPECTED;
    QOR_RETURN_IF_FAILED(CheckResizable(current, next));
    const bool endsInDocument = m_entries.back().holder->IsOfPLMDocument();

    std::vector<CData_Entry> entries;
    for (int level = 1; level <= next.Size(); ++level) {
        const QORPLMID element = next.GetElementAt(level);
        QORRef<CData_LinkName> step;
        if (level == next.Size() && endsInDocument) {
            QOR_RETURN_IF_FAILED(CheckIsRepresentation(next, element));
            step = m_entries.back().holder;
        } else {
            QOR_RETURN_IF_FAILED(MakeStep(next, element, step));
        }
        entries.push_back({static_cast<std::uint32_t>(level), std::move(step)});
    }

    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::CorrectLevelSensitivitySupport))
        QOR_RETURN_IF_FAILED(ReconcileLevelSensitivity(current, next));
    m_entries = std::move(entries);
    return S_OK;
}

HRESULT CData_ComplexName::ReconcileLevelSensitivity(const QORPLMID& current, const QORPLMID& next)
{
    const int growth = next.Size() - current.Size();
    if (growth == 0)
        return S_OK;
    std::optional<QORTyxVOUpdateFlavour> flavour = StoredFlavour();
    if (!flavour)
        return E_FAIL;

    const int level = growth > 0 ? growth : std::max(flavour->GetLevelSensitivity() + growth, 0);
    if (!FitsShort(static_cast<std::size_t>(level)))
        return E_FAIL;
    flavour->SetLevelSensitivity(static_cast<std::uint16_t>(level));
    QORTyxPOEncoder(m_pathIdentifier, next.Size()).SetUpdateFlavour(*flavour);
    return S_OK;
}

HRESULT CData_ComplexName::CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>& link) const
{
    link.Reset();
    if (m_entries.empty())
        return E_UNEXPECTED;

    QORListValQORPLMID path;
    for (const CData_Entry& entry : std::span(m_entries).first(m_entries.size() - 1)) {
        _SEQUENCE_octet unused;
        const QORPLMID id = entry.holder->GetPLMIDAndPrivatePart(unused);
        if (!id)
            return E_UNEXPECTED;
        path.Append(id);
    }

    static_cast<void>(m_entries.back().holder->ForwardToCData(link));  // no link made is answered below
    if (link && path.Size() > 0)
        link->PrefixPLMIDWithPath(path);
    return link ? S_OK : E_FAIL;
}

QORRef<QORTyxUniversalLinkImpl> CData_ComplexName::ExtractPrivatePartIntent() const
{
    const std::optional<QORTyxVOUpdateFlavour> flavour = StoredFlavour();
    if (m_entries.empty() || !flavour)
        return nullptr;
    QORRef<QORTyxUniversalLinkImpl> intent = m_entries.back().holder->ExtractPrivatePartIntent();
    if (intent)
        intent->SetVOLegacyFromFlavour(&*flavour);
    return intent;
}
