#include "varnholt/exchange/import_export/QORTyxExporterTable.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/ExchangeComponentTypes.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORITyxXImportExportDefinition.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"

using namespace varnholt;

namespace {

constexpr std::string_view kSynchronousMode = "GenSyncSD";

bool IsSDMode(const QORUnicodeString& item)
{
    return item == kSynchronousMode || item == "GenAsyncSD";
}

void ReadFrom(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key)
{
    const std::vector<QORUnicodeString> items = cell.GetItems();
    if (items.empty())
        return line.Refuse("From");
    key.type = items[0];
    if (items.size() == 2)
        key.dataType = items[1];
}

void ReadGenerates(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key, QORUnicodeString& sdMode)
{
    const std::vector<QORUnicodeString> items = cell.GetItems();
    if (items.empty())
        return line.Refuse("Generates");
    key.extension = items[0];
    if (items.size() >= 2)
        key.usage = items[1];
    if (items.size() == 3 && IsSDMode(items[2]))
        sdMode = items[2];
    else if (items.size() >= 3)
        key.role = items[2] == "''" ? QORUnicodeString() : items[2];
    if (items.size() >= 4)
        sdMode = items[3];

    const bool hasWrongMode = items.size() >= 4 && !IsSDMode(sdMode);
    const bool lacksMode = key.dataType == tyx_cst().QORData && sdMode.IsEmpty() && !line.IsRefused();
    if (key.extension.IsEmpty() || hasWrongMode || lacksMode)
        line.Refuse("Generates");
}

void CheckComplete(DeclarationLine& line, const DeclarationKey& key)
{
    if (key.extension.IsEmpty() || (key.usage.IsEmpty() && line.location == StreamLocation::LockBytes))
        line.Refuse("Generates");
    else if (key.type.IsEmpty())
        line.Refuse("From");
    else if (!line.hasOn)
        line.Refuse("On");
}

/// An export status is only understood by the exporters of alternative visualisations.
bool IsExportStatusAccepted(const QORTyxImportExportParameters* parameters)
{
    QORQuvAny value;
    if (!parameters || FAILED(parameters->GetAnyParameterValue(tyx_cst().EXPORT_STATUS, value)))
        return true;
    const QORUnicodeString status = value.GetText().value_or("");
    return status.Contains(tyx_cst().SynchronizeAlternativeVisu) || status.Contains(tyx_cst().DeclareAlternativeVisu);
}

std::unique_ptr<QORTyxUsageAndExtensionDescriptor> FormatOf(const DeclarationKey& key, std::uint8_t visible)
{
    return std::make_unique<QORTyxUsageAndExtensionDescriptor>(key.extension, key.usage, "", key.role, visible);
}

}  // namespace

HRESULT QORTyxExporterTable::ReadCurrentLine(const QORUnicodeString& text, const QORUnicodeString& name,
                                             QORListPtrQORTyxImportExportHTableError& errors)
{
    DeclarationLine line(GetDeclarationWord(), name, text);
    DeclarationKey key;
    QORUnicodeString sdMode;
    for (const DeclarationCell& cell : line.GetCells()) {
        if (cell.Is("From"))
            ReadFrom(line, cell, key);
        else if (cell.Is("Generates"))
            ReadGenerates(line, cell, key, sdMode);
        else
            line.ReadOtherCell(cell);
    }
    CheckComplete(line, key);
    if (key.type == PLMType_CoreRepReference && line.visibility == VisibilityStatus::Custom)
        line.visibility = VisibilityStatus::Visible;

    auto declaration = std::make_unique<QORTyxExporterData>();
    declaration->key = key;
    declaration->generatesSynchronousSD = sdMode == kSynchronousMode ? 1 : 0;
    const HRESULT result = Add(line, std::move(declaration), errors);
    if (result == S_OK && QORFepXmlTraces::IsActive()) {
        if (!_RegisteredInTable.IsEmpty())
            _RegisteredInTable += "\n";
        _RegisteredInTable += "Exporter declaration( From [" + key.type + key.dataType + "] generates [" + key.extension
                              + key.usage + key.role + sdMode + "] )added to exporter table.";
    }
    return FAILED(result) ? result : S_OK;
}

HRESULT QORTyxExporterTable::GetExporter(const QORComponentId& component, const QORUnicodeString& extension,
                                         const QORUnicodeString& usage, const QORUnicodeString& role,
                                         const QORTyxImportExportParameters* parameters, StreamLocation& location,
                                         QORBaseUnknown_var& exporter)
{
    exporter.Reset();
    if (extension.IsEmpty())
        return E_INVALIDARG;
    ExchangeComponentTypes types;
    QOR_RETURN_IF_FAILED(GetComponentTypes(component, types));
    QOR_RETURN_IF_FAILED(BuildHT());

    DeclarationKey keys[] = {{extension, usage, types.typeName, types.dataType, role},
                             {extension, usage, types.coreType, types.qualifiedDataType, role}};
    HRESULT result = E_FAIL;
    for (DeclarationKey& key : keys) {
        result = TryKey(key, parameters, location, exporter);
        if (FAILED(result) && !QORTyxVariables::NoExporterDeclarationCatchUp()) {
            key.role.Clear();
            result = TryKey(key, parameters, location, exporter);
        }
        if (SUCCEEDED(result))
            return result;
    }

    for (const DeclarationKey& key : keys) {
        LogExchangeError(QORTyxErrorContext(component), result == E_NOINTERFACE ? "ERR_TYX_0207" : "ERR_TYX_0201",
                         QORErrorType::Critical,
                         {extension, usage + "," + key.role, key.type, key.dataType, DumpParameters(parameters)});
    }
    return result;
}

HRESULT QORTyxExporterTable::TryKey(const DeclarationKey& key, const QORTyxImportExportParameters* parameters,
                                    StreamLocation& location, QORBaseUnknown_var& exporter)
{
    Declaration* declaration = Find(key);
    if (!declaration || !IsExportStatusAccepted(parameters))
        return E_FAIL;
    location = declaration->location;
    return GetCreatedObject(*declaration, QORITyxExporter::ClassId(), exporter);
}

HRESULT QORTyxExporterTable::GetSDGenerationStatusForQORData(const QORComponentId& component, unsigned char& generates)
{
    generates = 0;
    QORUnicodeString typeName;
    QOR_RETURN_IF_FAILED(GetModelerTypeName(component, typeName));
    QOR_RETURN_IF_FAILED(BuildHT());

    bool isDeclared = false;
    for (const auto& declaration : GetDeclarations()) {
        const DeclarationKey& key = declaration->key;
        if (key.type != typeName || key.dataType != tyx_cst().QORData || key.role == tyx_cst().WebFormat
            || key.role == tyx_cst().ZYREXGubINZil)
            continue;
        isDeclared = true;
        if (static_cast<const QORTyxExporterData&>(*declaration).generatesSynchronousSD)
            generates = 1;
    }
    return YesOrNo(isDeclared);
}

HRESULT QORTyxExporterTable::ListAllAvailableFormatsAtExport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
{
    QOR_RETURN_IF_FAILED(BuildHT());
    for (const auto& declaration : GetDeclarations())
        formats.push_back(FormatOf(declaration->key, declaration->visibility == VisibilityStatus::Visible ? 1 : 0));
    return S_OK;
}

HRESULT
QORTyxExporterTable::ListAllAvailableFormatsAtExportFromComponent(const QORComponentId& component,
                                                                  QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
{
    ExchangeComponentTypes types;
    QOR_RETURN_IF_FAILED(GetComponentTypes(component, types));
    QOR_RETURN_IF_FAILED(BuildHT());

    std::vector<const Declaration*> ofType;
    std::vector<const Declaration*> ofCoreType;
    for (const auto& declaration : GetDeclarations()) {
        if (declaration->key.ServesType(types.typeName, types.dataType))
            ofType.push_back(declaration.get());
        if (declaration->key.ServesType(types.coreType, types.qualifiedDataType))
            ofCoreType.push_back(declaration.get());
    }
    for (const Declaration* declaration : ofType.empty() ? ofCoreType : ofType)
        formats.push_back(FormatOf(declaration->key, IsVisibleFor(*declaration, component)));
    return S_OK;
}

HRESULT
QORTyxExporterTable::ListAllAvailableFormatsAtExportFromComponent(QORIComponent* component,
                                                                  QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
{
    QORComponentId id;
    if (!component || FAILED(QORComponentId::Get(component, id)))
        return E_INVALIDARG;
    return ListAllAvailableFormatsAtExportFromComponent(id, formats);
}

std::uint8_t QORTyxExporterTable::IsVisibleFor(const Declaration& declaration, const QORComponentId& component)
{
    if (declaration.visibility != VisibilityStatus::Custom)
        return declaration.visibility == VisibilityStatus::Visible ? 1 : 0;
    const QORITyxXImportExportDefinition_var judge = GetVisibilityObject(declaration);
    const QORBaseUnknown* object = component.GetObjectInSession();
    return judge && object ? judge->ReturnAvailabilityForExportComponent(object) : 1;
}
