#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"

#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/platform/text/QORToken.h"

namespace {

QORTyxImportExportBaseTable* TableFor(const QORUnicodeString& firstCell)
{
    QORTyxSessionPrivateData& session = QORTyxSessionPrivateData::GetRef();
    if (firstCell.StartsWith("Importer"))
        return &session.GetImporterTable();
    if (firstCell.StartsWith("Exporter"))
        return &session.GetExporterTable();
    if (firstCell.StartsWith("Outliner"))
        return &session.GetOutlinerTable();
    if (firstCell.StartsWith("Selector"))
        return &session.GetSelectorTable();
    if (firstCell.StartsWith("Updater"))
        return &session.GetUpdaterTable();
    return nullptr;
}

template <class Read>
[[nodiscard]] HRESULT ReadOnce(std::unordered_set<std::string>& taken, const std::string& place, Read read)
{
    if (taken.contains(place))
        return S_OK;
    QOR_RETURN_IF_FAILED(read());
    if (!place.empty())
        taken.insert(place);
    return S_OK;
}

}  // namespace

HRESULT QORTyxXDefinitionParser::ParseXDefinitionRTV()
{
    QORTyxImportExportBaseTable::ResetTableDump();
    HRESULT result = S_OK;
    for (const auto& file :
         QORQuvConcatenationWalker("QORInstallPath", "code/XDefinitionRegistery", "[.]xdefinition$")) {
        if (result = ReadXDefinitionFile(file.GetPath()); FAILED(result))
            break;
    }
    QORTyxImportExportBaseTable::FlushTableDump("ImportExportDeclarationsFromXDef.txt");
    QORTyxXConverterManager::FinishInit();
    return result;
}

HRESULT QORTyxXDefinitionParser::ReadXDefinitionFile(const QORUnicodeString& path)
{
    int number = 0;
    for (const QORUnicodeString& line : QORQuvTextFileReader(path, QORQuvTextFileReader::SkipBlankLines).ReadLines()) {
        QORListPtrQORTyxImportExportHTableError errors;
        QOR_RETURN_IF_FAILED(Dispatch(line, std::to_string(++number) + ":" + path.ToStdString(), errors));
    }
    return S_OK;
}

HRESULT QORTyxXDefinitionParser::ReadCurrentLine(const QORUnicodeString& line,
                                                 QORListPtrQORTyxImportExportHTableError& errors)
{
    return Dispatch(line, {}, errors);
}

HRESULT QORTyxXDefinitionParser::Dispatch(const QORUnicodeString& line, const std::string& place,
                                          QORListPtrQORTyxImportExportHTableError& errors)
{
    const QORUnicodeString firstCell = QORToken(line).GetNextToken();
    const QORUnicodeString name = varnholt::ValueOfToken(firstCell);
    if (name.IsEmpty())
        return E_FAIL;

    if (firstCell.StartsWith("Converter")) {
        QORToken cells(line);
        return ReadOnce(QORTyxXConverterManager::GetTakenDefinitionLines(), place,
                        [&] { return QORTyxXConverterManager::ReadCurrentLine(cells); });
    }
    QORTyxImportExportBaseTable* table = TableFor(firstCell);
    if (!table)
        return E_FAIL;
    return ReadOnce(table->GetTakenDefinitionLines(), place,
                    [&] { return table->ReadCurrentLine(line, name, errors); });
}
