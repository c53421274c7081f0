/*
 * Keeps one entry of a document's link table, with its counts, its relation and the complementary
 * data of its name, in a versioned stream, and puts it back into a table later. A record is filled
 * from a symbol or a document name and written, or read into an object that has no name data yet.
 * Inject finds the pointed component through the relation and then adds an intent, a symbol or a
 * ghost, sets the table's last name, or only marks the link table for recovery. Symbols have to be
 * injected in the order of their indexes, since the index is checked against the last symbol in
 * the table.
 */
#include "varnholt/relations/complementary_data/CData_Symbol.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include <cstdio>
#include <string>

namespace {

// The versions differ in two fields: 1 has a byte for the type of the record, 3 has the relation
// type, and 2 has neither. The other fields follow in the same order in all three.
constexpr std::uint16_t kVersionWithType = 1;
constexpr std::uint16_t kVersionWithoutRelationType = 2;
constexpr std::uint16_t kCurrentVersion = 3;
constexpr int kFirstReleaseOfCurrentVersion = 418;

std::uint16_t VersionToWrite()
{
    const QORUnicodeString target = QORTyxGetDwcProperty()->GetTargetRelease();
    int version = 0;
    int release = 0;
    // The release alone decides: "ZYREXV5R417" gives version 2 and "ZYREXV5R418" version 3, as
    // does a text that does not match the pattern. The width of 9 digits keeps both numbers within
    // an int.
    const bool namesRelease = std::sscanf(target.ConvertToChar(), "ZYREXV%9dR%9d", &version, &release) == 2;
    return namesRelease && release < kFirstReleaseOfCurrentVersion ? kVersionWithoutRelationType : kCurrentVersion;
}

/// Once a switch of loading modes has been seen recovering, this holds for the life of the process.
bool IsRecoveryAllowed()
{
    static bool allowed = false;
    const QORIxoTransaction* transaction = QORIxoTransaction::Search(QorPLMTransactionSwitch);
    allowed = allowed || (transaction && transaction->GetState() == QORIxoTransaction::State::Recovering);
    return allowed;
}

/// Whether the name leads to the document of another component than `target`, one that the session cannot even reserve.
bool NamesAnotherComponent(const QORLinkName& name, const QORComponentId& pointing, const QORPLMID& target)
{
    constexpr HRESULT kComponentNotInSession = MakeResult(0x80040A72);
    QORPLMID named;
    // A name that resolves in the session gives false even when it leads elsewhere. The first
    // comparison must stay first, because it fills `named` for the two after it.
    return name.GetDocumentPLMID(pointing, named) == kComponentNotInSession && named.Compare(target) != 0
           && !named.IsValidForSpaceRegistration();
}

}  // namespace

// Filled as far as FindTarget gets: without a relation table everything stays empty, and with an
// unknown relation only `pointing` is set.
struct CData_Symbol::Target {
    QORComponentId pointing;
    QORPLMID id;
    /// That of the record's relation; null when it has none.
    const QORTyxRelationMetaData* metaData = nullptr;
};

void CData_Symbol::InitFromSymbol(const QORSymbolProperty& symbol, const QORLinkNameCData& nameData,
                                  std::uint32_t relationId)
{
    QOR_ASSERT_TEXT(nameData, "!!iLinkNameCData");           // the caller's contract
    QOR_ASSERT_TEXT(!symbol.IsNull(), "!iSymbol.IsNull()");  // the caller's contract
    // The version is the latest one for symbols, not one asked of this symbol.
    m_linkVersion = static_cast<std::uint16_t>(QORSymbolProperty::GetLastVersion());
    m_index = static_cast<std::uint32_t>(symbol.GetIndex());
    m_pointedToSave = symbol.GetPointedToSave();
    m_refPersist = symbol.GetCount(QORLinkCountKind::Persistent);
    m_refPersistForSave = symbol.GetSaveCount(QORLinkCountKind::Persistent);
    m_nameData = nameData;
    m_relationId = relationId;
    m_relationType = symbol.GetRelationMetaData()->GetType();
    symbol.GetRelationMetaData()->GetRoleAndCategory(m_role, m_category);
}

// Index, counts and relation are left as they are, because InjectSymbol uses only the name of such
// a record.
void CData_Symbol::InitFromDocumentName(const QORLinkNameCData& nameData)
{
    m_type = Type::DocumentName;
    m_linkVersion = static_cast<std::uint16_t>(QORSymbolProperty::GetLastVersion());
    m_nameData = nameData;
}

HRESULT CData_Symbol::Write(QORWQuvBinaryStream& stream) const
{
    QOR_ASSERT_TEXT(m_nameData, "!!_LinkNameCData");
    // Anything but a symbol needs the type byte, so it goes out in version 1 whatever the target
    // release is.
    const std::uint16_t version = m_type == Type::Symbol ? VersionToWrite() : kVersionWithType;
    stream.WriteUShort(version).WriteUShort(m_linkVersion);
    if (version == kVersionWithType)
        stream.WriteByte(static_cast<std::uint8_t>(m_type));
    stream.WriteUInt(m_index).WriteByte(m_pointedToSave ? 'Y' : 'N');
    stream.WriteInt(m_refPersist).WriteShort(m_refPersistForSave);
    QOR_RETURN_IF_FAILED(m_nameData.Marshalling(stream));
    stream.WriteUInt(m_relationId);
    if (version == kCurrentVersion)
        stream.WriteString(m_relationType);
    // This result also answers for the unchecked writes before it, as a failure stays in the
    // stream's state.
    return stream.WriteString(m_role).WriteString(m_category).GetResult();
}

HRESULT CData_Symbol::Read(QORWQuvBinaryStream& stream)
{
    QOR_ASSERT_TEXT(!m_nameData, "!_LinkNameCData");
    std::uint16_t version = 0;
    QOR_RETURN_IF_FAILED(stream.ReadUShort(version).GetResult());
    if (version < kVersionWithType || version > kCurrentVersion) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal,
            "'Symbol Complementary Data' stream access failure : Stream version no more supported !!!",
            "StreamVersion == 1 || StreamVersion == 2 || StreamVersion == 3");
        return E_FAIL;
    }

    // Versions 2 and 3 store no type, and this preset then stands.
    auto type = static_cast<std::uint8_t>(Type::Symbol);
    std::uint8_t toSave = 0;
    stream.ReadUShort(m_linkVersion);
    if (version == kVersionWithType)
        stream.ReadByte(type);
    // The result covers the link version and the type byte read above as well, so none of these
    // values is judged before all have arrived.
    QOR_RETURN_IF_FAILED(
        stream.ReadUInt(m_index).ReadByte(toSave).ReadInt(m_refPersist).ReadShort(m_refPersistForSave).GetResult());
    if ((toSave != 'Y' && toSave != 'N') || m_refPersist < 0 || m_refPersistForSave < 0)
        return E_FAIL;
    m_type = Type{type};
    m_pointedToSave = toSave == 'Y';

    QOR_RETURN_IF_FAILED(m_nameData.Unmarshalling(stream));
    // Versions 1 and 2 leave the relation type untouched; GetRelationMetaData still passes it on
    // with the role and the category.
    stream.ReadUInt(m_relationId);
    if (version == kCurrentVersion)
        stream.ReadString(m_relationType);
    return stream.ReadString(m_role).ReadString(m_category).GetResult();
}

HRESULT CData_Symbol::Dump(QORListValQORUnicodeString& lines) const
{
    using std::to_string;
    lines.Append("<CDATA_SYMBOL Index=\"" + to_string(m_index) + "\" Type=\"" + static_cast<char>(m_type)
                 + "\" Version=\"" + to_string(m_linkVersion) + "\" PointedToSave=\"" + (m_pointedToSave ? "Yes" : "No")
                 + "\" RefPersist=\"" + to_string(m_refPersist) + "\" RefPersistForSave=\""
                 + to_string(m_refPersistForSave) + "\" >");
    lines.Append("   <Relation IDRel=\"" + to_string(m_relationId) + "\" Type=\"" + m_relationType + "\" Role=\""
                 + m_role + "\" Category=\"" + m_category + "\" >");
    // The name is dumped into a list of its own, so that its lines can be indented under the
    // symbol.
    QORListValQORUnicodeString name;
    static_cast<void>(m_nameData.GetUnicodeDump(name));  // a dump shows what it can
    for (const QORUnicodeString& line : name)
        lines.Append("   " + line);
    lines.Append("</CDATA_SYMBOL>");
    return S_OK;
}

// The failure shows only as a null pointer, which CheckSymbolFits reports and turns into E_FAIL.
const QORTyxRelationMetaData* CData_Symbol::GetRelationMetaData() const
{
    const QORTyxRelationMetaData* metaData = nullptr;
    // An unknown kind has none.
    static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData({m_relationType, m_role, m_category}, metaData));
    return metaData;
}

CData_Symbol::Target CData_Symbol::FindTarget(QORTyxComponentRelationTable* relations) const
{
    Target target;
    if (!relations)
        return target;
    target.pointing = relations->ComponentId();

    QORComponentId pointed;
    // Relation 0 means a link inside the pointing component. It gets a target only while the
    // setting allows such links; otherwise the identifier stays empty, which Inject accepts for
    // relation 0 alone.
    if (m_relationId == 0) {
        if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::AllowIntraComponentLink))
            pointed = target.pointing;
    } else if (const QORTyxRelationInterface* relation = relations->GetRelationById(m_relationId)) {
        pointed = relation->GetDynamicPointedComponentResolvedInSession();
        // Set even when the pointed component is not resolved, so that a ghost can still take the
        // meta data of its relation.
        target.metaData = &relation->GetRelationMetaData();
    }
    // An empty component is a normal outcome that Inject handles, whereas one that cannot give its
    // identifier is treated as fatal.
    if (pointed && FAILED(pointed.GetPLMID(target.id)))
        QORSysLogAbend("***ERROR*** Error when retrieving PLMId from CID !!!");
    return target;
}

HRESULT CData_Symbol::Inject(QORTyxComponentRelationTable* relations, QORDocumentProperty& table) const
{
    const Target target = FindTarget(relations);
    // Asked on every injection, also where the answer is not needed, because the call itself
    // remembers a recovering switch for later ones.
    const bool mayRecover = IsRecoveryAllowed();
    if (m_relationId != 0 && !target.id) {
        if (!mayRecover)
            return InjectWithoutTarget(target, table);
        // During recovery nothing enters the document's table and the answer is still S_OK; the
        // component's link table, if there is one, is told that its view is incomplete.
        if (QORTyxComponentLinkTable* links = QORTyxComponentLinkTable::GetLinkTable(target.pointing, false))
            links->RecoveryEngaged(QORIxoRelationalRecovery::ViewIncomplete);
        return S_OK;
    }

    const CData_LinkName::Kind kind = m_nameData.GetHolder()->GetType();
    // A record with relation 7 and a target becomes an intent whatever its kind. With relation 0
    // the kind decides: a PLMUUID or ComplexName becomes an intent, a CompleteName goes on to
    // InjectSymbol. Without a relation table only relation 0 gets this far, and it goes on too.
    if (relations && (m_relationId != 0 || kind == CData_LinkName::PLMUUID || kind == CData_LinkName::ComplexName))
        return InjectIntent(table);

    std::unique_ptr<QORLinkName> name;
    if (FAILED(m_nameData.RebuildLinkName(&table, target.id, name)) || !name)
        return E_FAIL;
    return InjectSymbol(*name, target, table);
}

HRESULT CData_Symbol::InjectWithoutTarget(const Target& target, QORDocumentProperty& table) const
{
    // Outside the check mode the table stays unchanged and the verdict on the pointing component
    // is the result. In that mode a ghost takes the place of the link, with its index and counts.
    if (!QORTyxLinkProtectedServices::IsCheckRepMode())
        return QORTyxLinkPLMChecker::CheckPointingComponent(target.pointing, m_relationId);

    const QORTyxRelationMetaData* metaData = nullptr;
    QOR_RETURN_IF_FAILED(CheckSymbolFits(target, table, metaData));
    QORSymbolProperty* ghost = table.InjectGhostSymbolProperty(*metaData, m_pointedToSave);
    QOR_ASSERT_TEXT(ghost, "pSymb");
    RestoreState(*ghost);
    ghost->SetGhostSymbolStatus(true);
    return S_OK;
}

HRESULT CData_Symbol::InjectIntent(QORDocumentProperty& table) const
{
    const QORRef<QORTyxUniversalLinkImpl> intent = m_nameData.ExtractPrivatePartIntent();
    // The table files the intent under the index, and 0 is not accepted as one.
    if (!intent || m_index == 0)
        return E_UNEXPECTED;
    // The table is given only the index and the intent, so the relation has to travel inside the
    // intent.
    intent->SetRegistrationValue(m_relationId);
    table.AddPrivatePartIntentFromPLOTimes(m_index, *intent);
    return S_OK;
}

HRESULT CData_Symbol::InjectSymbol(const QORLinkName& name, const Target& target, QORDocumentProperty& table) const
{
    // A document name adds no symbol, so it returns before the index and the meta data are
    // checked.
    if (m_type == Type::DocumentName) {
        _SEQUENCE_octet completeName;
        QOR_RETURN_IF_FAILED(name.GetCompleteName(completeName));
        table.SetLastName(completeName);
        return S_OK;
    }
    // Read takes the type byte as it comes; a value that is neither type is refused here.
    if (m_type != Type::Symbol)
        return E_FAIL;

    const QORTyxRelationMetaData* metaData = nullptr;
    QOR_RETURN_IF_FAILED(CheckSymbolFits(target, table, metaData));
    const bool mismatch =
        QORTyxLinkProtectedServices::IsCheckRepMode() && NamesAnotherComponent(name, target.pointing, target.id);
    // The symbol goes in without an index and RestoreState then gives it the stored one, so that
    // it keeps its number from the stream.
    QORSymbolProperty* symbol = table.InjectSymbolProperty(name, *metaData, m_pointedToSave,
                                                           QORDocumentProperty::InsertMode::InsertWithoutIndex);
    if (!symbol)
        return E_FAIL;
    RestoreState(*symbol);
    symbol->SetStreamToPLMStatus(mismatch);
    return S_OK;
}

// Both callers ask this before they touch the table, so a record that does not fit leaves no
// symbol behind. `metaData` may be used only after S_OK.
HRESULT CData_Symbol::CheckSymbolFits(const Target& target, const QORDocumentProperty& table,
                                      const QORTyxRelationMetaData*& metaData) const
{
    // An empty table counts as ending at index 0. Otherwise the symbol at the back is taken for
    // the one with the highest index, which holds as long as symbols are added in order.
    const int lastIndex = table.GetSymbols().empty() ? 0 : table.GetSymbols().back()->GetIndex();
    if (!varnholt::IsIndexAfter(m_index, lastIndex))
        return E_FAIL;

    // Skipping the record, or giving it other meta data, would change the document's links at its next save.
    metaData = target.metaData ? target.metaData : GetRelationMetaData();
    if (!metaData) {
        QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Usage,
                                                "The role or the category of a stored link is not declared", "MetaData",
                                                m_role + ", " + m_category);
    }
    return metaData ? S_OK : E_FAIL;
}

// Symbols and ghosts share this, so a ghost has the same version, counts and index as the symbol
// it stands for.
void CData_Symbol::RestoreState(QORSymbolProperty& symbol) const
{
    symbol.SetVersion(m_linkVersion);
    varnholt::RestoreCounts(symbol, m_refPersist, m_refPersistForSave);
    symbol.SetIndex(static_cast<int>(m_index));
}
