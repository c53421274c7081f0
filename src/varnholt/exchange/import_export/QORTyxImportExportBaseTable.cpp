#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"

#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/QORITyxXImportExportDefinition.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"

using namespace varnholt;
using Error = QORTyxImportExportHTableError;

QORUnicodeString QORTyxImportExportBaseTable::_RegisteredInTable;

QORTyxImportExportBaseTable::QORTyxImportExportBaseTable(Kind kind, int size)
    : m_kind(kind)
    , m_byHash(size)
{
}

const char* QORTyxImportExportBaseTable::GetDeclarationWord() const
{
    constexpr const char* kWords[] = {"Importer", "Exporter", "Outliner", "Selector", "Updater"};
    return kWords[static_cast<int>(m_kind) - static_cast<int>(Kind::Importer)];
}

HRESULT QORTyxImportExportBaseTable::BuildHT()
{
    QORListPtrQORTyxImportExportHTableError errors;
    return BuildHT(errors);
}

HRESULT QORTyxImportExportBaseTable::BuildHT(QORListPtrQORTyxImportExportHTableError& errors)
{
    const HRESULT definitions = m_declarations.empty() ? QORTyxXDefinitionParser::ParseXDefinitionRTV() : S_OK;
    const bool hasCapaFiles = m_kind == Kind::Importer || m_kind == Kind::Exporter;
    const HRESULT scan = hasCapaFiles && !std::exchange(m_scanned, true) ? ScanCapaFiles(errors) : S_OK;
    return FAILED(definitions) ? definitions : scan;
}

HRESULT QORTyxImportExportBaseTable::ScanCapaFiles(QORListPtrQORTyxImportExportHTableError& errors)
{
    const char* folder = m_kind == Kind::Importer ? "code/ImportRegistry" : "code/ExportRegistry";
    ResetTableDump();
    HRESULT result = S_OK;
    for (const QORQuvFilePath& file : QORQuvConcatenationWalker("QORInstallPath", folder, "[.]capa$")) {
        if (result = ReadCapaFile(file.GetPath(), errors); FAILED(result))
            break;
    }
    FlushTableDump("ImportExportDeclarationsFromCapa.txt");
    return result;
}

HRESULT QORTyxImportExportBaseTable::ReadCapaFile(const QORUnicodeString& path,
                                                  QORListPtrQORTyxImportExportHTableError& errors)
{
    const QORUnicodeString name = QORQuvFilePath(path).GetBaseName();
    for (const QORUnicodeString& line : QORQuvTextFileReader(path, QORQuvTextFileReader::SkipBlankLines).ReadLines()) {
        if (const HRESULT result = ReadCurrentLine(line, name, errors); FAILED(result)) {
            LogExchangeError({}, "ERR_TYX_0400", QORErrorType::Critical, {path, name, line});
            return result;
        }
    }
    return S_OK;
}

HRESULT QORTyxImportExportBaseTable::ReadCurrentLine(const QORUnicodeString&, const QORUnicodeString&,
                                                     QORListPtrQORTyxImportExportHTableError&)
{
    return E_FAIL;
}

HRESULT QORTyxImportExportBaseTable::ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name)
{
    return ReadCurrentLine(line, name, m_errors);
}

HRESULT QORTyxImportExportBaseTable::Add(const DeclarationLine& line, std::unique_ptr<Declaration> declaration,
                                         QORListPtrQORTyxImportExportHTableError& errors)
{
    if (line.IsRefused()) {
        errors.push_back(std::make_unique<Error>(GetDeclarationWord(), line.className, line.errorKeyword, false));
        return E_FAIL;
    }
    if (!line.unrecognisedCell.IsEmpty())
        errors.push_back(std::make_unique<Error>(GetDeclarationWord(), line.className, line.unrecognisedCell, true));

    declaration->className = line.className;
    declaration->location = line.location;
    declaration->visibility = line.visibility;
    declaration->visibilityClassName = line.visibilityClassName;

    if (const Declaration* existing = Find(declaration->key)) {
        if (line.allowsMasking)
            return S_FALSE;
        const char* label = m_kind == Kind::Exporter ? "Exporter" : "Importer";
        errors.push_back(std::make_unique<Error>(label, Describe(*existing), Describe(*declaration)));
        return E_FAIL;
    }
    m_byHash[declaration->key.ComputeHashKey()].push_back(declaration.get());
    m_declarations.push_back(std::move(declaration));
    return S_OK;
}

Error::Declaration QORTyxImportExportBaseTable::Describe(const Declaration& declaration) const
{
    const DeclarationKey& key = declaration.key;
    switch (m_kind) {
    case Kind::Outliner:
        return {declaration.className, key.type, key.usage};
    case Kind::Selector:
        return {declaration.className, key.type, key.source};
    case Kind::Updater:
        return {declaration.className, key.source, key.extension};
    default:
        return {declaration.className, key.extension, key.usage, key.type, key.dataType};
    }
}

QORTyxImportExportBaseData* QORTyxImportExportBaseTable::Find(const DeclarationKey& key) const
{
    if (const auto candidates = m_byHash.find(key.ComputeHashKey()); candidates != m_byHash.end()) {
        for (Declaration* declaration : candidates->second) {
            if (declaration->key.Matches(key))
                return declaration;
        }
    }
    return nullptr;
}

HRESULT QORTyxImportExportBaseTable::GetCreatedObject(Declaration& declaration, const IID& interfaceId,
                                                      QORBaseUnknown_var& object)
{
    if (!declaration.object) {
        if (declaration.className.IsEmpty())
            return E_FAIL;
        void* created = nullptr;
        QOR_RETURN_IF_FAILED(QORCreateClassInstance(declaration.className, interfaceId, &created));
        declaration.object = QORBaseUnknown_var::Adopt(static_cast<QORBaseUnknown*>(created));
    }
    object = declaration.object;
    return S_OK;
}

QORBaseUnknown_var QORTyxImportExportBaseTable::GetVisibilityObject(const Declaration& declaration)
{
    QORITyxXImportExportDefinition_var definition;
    if (declaration.object && declaration.visibilityClassName == declaration.object->GetImpl()->IsA())
        definition = declaration.object;
    if (!definition)
        // A class that is not registered leaves the handle null, which callers check.
        static_cast<void>(QORInstantiateComponent(declaration.visibilityClassName, definition));
    return definition;
}

QORUnicodeString QORTyxImportExportBaseTable::TableDump()
{
    return _RegisteredInTable;
}

void QORTyxImportExportBaseTable::ResetTableDump()
{
    _RegisteredInTable.Clear();
}

void QORTyxImportExportBaseTable::FlushTableDump(const char* fileName)
{
    // An empty table reads the definition files again, and must not wipe out the trace of the first reading.
    if (QORFepXmlTraces::IsActive() && !_RegisteredInTable.IsEmpty())
        // Traces are best effort and never stop the work they describe.
        static_cast<void>(QORFepXmlTraces::DumpToTyxFile(fileName, _RegisteredInTable));
    ResetTableDump();
}
