// The records of a link table and of its symbols in a marshalling archive.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/table_streams/QORDocPropPhaseOneStreamData.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/binary/Marshalling.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/properties/QOROctetArray.h"

#include <algorithm>
#include <string>

using namespace varnholt;

namespace {

// The first is compared with the table's version, the other two with the version each symbol
// record carries, so the two equal values are independent. A symbol record of version 1 has the
// embedded flag but no counts.
constexpr std::int32_t kFirstVersionWithIndexes = 1;
constexpr std::int32_t kFirstVersionWithEmbeddedFlag = 1;
constexpr std::int32_t kFirstVersionWithCounts = 2;

/// Null for a null reference or a damaged one, and for any other class, whose marshaller is not even run.
template <class Class>
QORRef<Class> ReadReference(int archive)
{
    std::string className;
    if (QORUnmarshalGetClassName(archive, className) != 0) {
        QORSysMshLogUnmarshalError("reference", QORSymbolProperty::ClassName(), archive);
        return nullptr;
    }
    // The class name is compared before the marshaller runs, so a record of another class stays
    // unread in the archive. Callers must give up on null, since what follows is not at the
    // position they expect.
    if (className != Class::ClassName())
        return nullptr;
    return QORSysDynamicCast<Class>(QORUnmarshalCallAg(*FindMarshaller(className), archive).Get());
}

// Both writers go through here: the table must have its phase-one data before it or one of its
// symbols is marshalled.
QORDocPropPhaseOneStreamData& PhaseOneDataOf(const QORDocumentProperty* table)
{
    QOR_ASSERT_TEXT(table && table->GetPhaseOneStreamData(), "DPOSD");
    return *table->GetPhaseOneStreamData();
}

// The initial values stand for what an older record lacks: one of version 1 leaves both counts at
// 1.
struct SymbolRecord {
    std::int32_t version = 0;
    QORRef<QOROctetArray> name;
    std::int32_t pointedToSave = 0;
    std::int32_t count = 1;
    std::int16_t saveCount = 1;

    // The fields come in the order in which QORSymbPropertyExt::Marshal writes them, so the two
    // must change together, with a new version for any added field.
    bool Read(int archive)
    {
        QORMarshal stream(QORMarshalMode::Read, archive);
        stream >> version;
        name = ReadReference<QOROctetArray>(archive);
        if (!name)
            return false;

        std::int32_t embedded = 0;
        std::int16_t reserved = 0;
        stream >> pointedToSave;
        if (version >= kFirstVersionWithEmbeddedFlag)
            stream >> embedded;
        if (version >= kFirstVersionWithCounts)
            stream >> count >> saveCount >> reserved;
        // A record with a nonzero embedded flag is refused, as are negative counts; `reserved` is
        // read only to get past it. The end of the record is read only when these checks pass.
        return embedded == 0 && count >= 0 && saveCount >= 0 && QORMakeUnmarshalEnd(archive) == 0;
    }
};

// Reading the own symbol files it in the table like any other. Its name is copied first, then it
// is removed, so that the first listed symbol can stand at position 1 for ReadSymbols.
bool ReadOwnName(int archive, QORDocumentProperty& table)
{
    const QORRef<QORSymbolProperty> own = ReadReference<QORSymbolProperty>(archive);
    if (!own)
        return false;
    table.SetLastName(own->GetName_B());
    own->remove();
    return true;
}

bool ReadSymbols(int archive, QORDocumentProperty& table, std::int32_t count)
{
    for (int position = 1; position <= count; ++position) {
        const QORRef<QORSymbolProperty> symbol = ReadReference<QORSymbolProperty>(archive);
        // Each symbol must stand in the table where the archive lists it. A third reference that
        // leads back to the first symbol gives an object that is not at position 3, and the table
        // is refused.
        if (!symbol || symbol != table.Get(position))
            return false;
    }
    return true;
}

// The indexes follow all the symbols, so the symbols must be in the table by now. Each index is
// checked against the one before it, starting from 0; on a refusal the symbols already passed keep
// theirs.
bool ReadIndexes(QORMarshal& stream, QORDocumentProperty& table)
{
    std::int32_t previous = 0;
    for (QORSymbolProperty* symbol : table.GetSymbols()) {
        std::int32_t index = 0;
        stream >> index;
        if (!IsIndexAfter(index, previous))
            return false;
        symbol->SetIndex(index);
        previous = index;
    }
    return true;
}

bool ReadTable(int archive, QORDocumentProperty& table)
{
    // It has to live until the last reference is read: a symbol's reader finds its table through
    // GiveOpeningDocProp and gives no object without one.
    const OpeningLinkTable opening(table);
    QORMarshal stream(QORMarshalMode::Read, archive);
    std::int32_t version = 0;
    std::int32_t count = 0;
    stream >> version >> count;
    table.SetVersion(version);
    if (stream.Failed() || count < 0)
        return false;
    // Without an own symbol before them, the first of the symbols would be taken for it.
    if (version < kFirstVersionWithIndexes)
        return count == 0;
    // The order of the calls is that of the archive, and the first that fails stops the reading.
    return ReadOwnName(archive, table) && ReadSymbols(archive, table, count) && ReadIndexes(stream, table);
}

}  // namespace

// Any archive may name these two classes, that of a property set too: out of place, their readers give no object.

class QORDocPropertyExt : public QORMarshallableCorba {
    QOR_CLASS(QORDocPropertyExt, QORMarshallableCorba);

public:
    [[nodiscard]] HRESULT Marshal(int archive) override
    {
        QORDocumentProperty* table = QORSysDynamicCast<QORDocumentProperty>(this);
        if (!QORMakeMarshalIdent(archive, QORDocumentProperty::ClassName(), table))
            return S_OK;
        const QORDocPropPhaseOneStreamData& data = PhaseOneDataOf(table);
        // The reader cannot do without an own symbol, so a table that lacks one is not written.
        if (!data.GetOwnSymbol())
            return E_FAIL;

        QORMarshal stream(QORMarshalMode::Write, archive);
        // The count leaves out the own symbol. With entries A and B of index 3 and 7, the record
        // holds the version, 2, the own symbol, A, B, 3, 7.
        stream << QORDocumentProperty::GetLastVersion() << static_cast<std::int32_t>(data.GetEntries().size());
        QORMarshalReference(data.GetOwnSymbol(), archive);
        for (const QORDocPropPhaseOneStreamData::Entry& entry : data.GetEntries())
            QORMarshalReference(entry.symbol.Get(), archive);
        for (const QORDocPropPhaseOneStreamData::Entry& entry : data.GetEntries())
            stream << entry.index;
        QORMakeMarshalEnd(archive);
        return S_OK;
    }

    QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown* object) override
    {
        if (!QORSession::GetPtrSession())
            QORSession::Create_Session("DefaultSession");
        int identity = 0;
        // An object that the archive has already given is returned as it is, without reading a
        // record again.
        if (QORRef<QORBaseUnknown> known = QORCreateBegin(archive, identity, object))
            return known;
        // The record fills the object passed in; this reader makes no table itself, and answers
        // null when the object is not one.
        QORDocumentProperty* table = QORSysDynamicCast<QORDocumentProperty>(object);
        return table && ReadTable(archive, *table) && QORMakeUnmarshalEnd(archive) == 0 ? table : nullptr;
    }
};

class QORSymbPropertyExt : public QORMarshallableCorba {
    QOR_CLASS(QORSymbPropertyExt, QORMarshallableCorba);

public:
    [[nodiscard]] HRESULT Marshal(int archive) override
    {
        QORSymbolProperty* symbol = QORSysDynamicCast<QORSymbolProperty>(this);
        if (!QORMakeMarshalIdent(archive, QORSymbolProperty::ClassName(), symbol))
            return S_OK;
        QORDocumentEntity* pointed = symbol->GiveDocumentEntity();
        // This only marks the session: the symbol is still written in full.
        if (pointed && pointed->GetCatalogStatus() == QORDocumentEntity::TypeKind::SpecClipType)
            QORSession::GetPtrSession()->SetDataTransferAborted(true);

        constexpr std::int32_t kNotEmbedded = 0;
        constexpr std::int16_t kReserved = 0;
        QORMarshal stream(QORMarshalMode::Write, archive);
        stream << QORSymbolProperty::GetLastVersion();
        // The name comes from the phase-one data of the symbol's table, not from the symbol
        // itself.
        QORMarshalReference(&PhaseOneDataOf(symbol->GetDocProp()).TakeNextName(*symbol), archive);
        stream << std::int32_t{symbol->GetPointedToSave()} << kNotEmbedded;
        // The widths must match SymbolRecord: 32 bits for the count, 16 for the save count and 16
        // reserved.
        stream << symbol->GetCount(QORLinkCountKind::Persistent) << symbol->GetSaveCount(QORLinkCountKind::Persistent)
               << kReserved;
        QORMakeMarshalEnd(archive);
        return S_OK;
    }

    QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown* object) override
    {
        QOR_ASSERT_TEXT(!object, "UnmarshalledObject==NULL");
        int identity = 0;
        if (QORRef<QORBaseUnknown> known = QORCreateBegin(archive, identity, nullptr))
            return known;
        QORDocumentProperty* table = QORDocumentProperty::GiveOpeningDocProp();
        SymbolRecord record;
        // The whole record is read and checked before the injection, so a refused one adds no
        // symbol to the table.
        if (!table || !record.Read(archive))
            return nullptr;

        QORSymbolProperty* symbol = table->InjectSymbolProperty(
            QORLinkSequenceName(record.name->GetOctets()), QORTyxRelationMetaData::GetDefaultRelationMetaData(),
            record.pointedToSave != 0, QORDocumentProperty::GetCurrentInsertMode());
        symbol->SetVersion(record.version);
        // The save count is capped by the count: 2 and 5 are restored as 2 and 2.
        RestoreCounts(*symbol, record.count, std::min<std::int32_t>(record.saveCount, record.count));
        // No object exists when QORCreateBegin is called above, so the symbol is tied to its
        // identity here, once the table has made it.
        CreateUnmarshalIdent(archive, identity, symbol);
        return symbol;
    }
};

// The class named here must be the one to which the extension's Marshal casts `this`.
QOR_DEFINE_EXTENSION(QORDocPropertyExt, "QORDocumentProperty", QORExtensionKind::Code);
QOR_ANSWERS(QORDocPropertyExt, QORMarshallableCorba);
QOR_DEFINE_EXTENSION(QORSymbPropertyExt, "QORSymbolProperty", QORExtensionKind::Code);
QOR_ANSWERS(QORSymbPropertyExt, QORMarshallableCorba);
