/*
 * Reads declaration lines into importer entries keyed by extension and usage, and turns an entry
 * into a live importer object on request. ReadCurrentLine fills an entry cell by cell and hands it
 * to Add. The public queries call BuildHT before they search or walk the declarations, so the
 * table is filled first. Single lookups go through FindImporter, and objects come from
 * GetImporterObject, which accepts either of two importer interfaces. Recognising a URL's content
 * walks the matching declarations and lets their importers judge it.
 */
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/LocalFile.h"
#include "varnholt/exchange/import_export/QORITyxImporter.h"
#include "varnholt/exchange/import_export/QORITyxXImportExportDefinition.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

using namespace varnholt;

namespace {

// Only a cell of exactly two items sets the usage. With one item, or with three, key.usage stays
// empty and ReadCurrentLine refuses the line for "From" afterwards.
void ReadFrom(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key)
{
    const std::vector<QORUnicodeString> items = cell.GetItems();
    if (items.empty())
        return line.Refuse("From");
    key.extension = items[0];
    if (items.size() == 2)
        key.usage = items[1];
}

/// The library's own document types are not any importer's to claim.
bool IsReservedExtension(const QORUnicodeString& extension, const QORUnicodeString& className)
{
    // Two cases escape the reservation: the class QORTyxImporterMgr01 may claim any extension, and
    // the model extension is open to every class. Any other extension is refused once the
    // dictionary knows it as a declared late type.
    return className != "QORTyxImporterMgr01" && extension != tyx_cst().model
           && QORTyxSLDictionary::Get().IsDeclaredLateType(extension);
}

// A template because the two importer interfaces are separate types that offer the same pair of
// calls. The extension and usage go in as hints and come back as whatever the importer has made of
// them.
template <class Importer>
[[nodiscard]] HRESULT AskCanImport(Importer& importer, StreamLocation location, const QORHovUrl& url,
                                   QORUnicodeString& extension, QORUnicodeString& usage)
{
    if (location == StreamLocation::File) {
        // The LocalFile has to outlive the CanImportFile call, which works on its path, so it is a
        // local of this branch and the call is made inside it.
        LocalFile file;
        QOR_RETURN_IF_FAILED(file.OpenForReading(url));
        return importer.CanImportFile(file.GetPath(), extension, usage);
    }
    QORRef<QORILockBytes2> source;
    QOR_RETURN_IF_FAILED(GetLockBytesOfUrl(url, source));
    return importer.CanImportLockBytes(source.Get(), extension, usage);
}

}  // namespace

HRESULT QORTyxImporterTable::ReadCurrentLine(const QORUnicodeString& text, const QORUnicodeString& name,
                                             QORListPtrQORTyxImportExportHTableError& errors)
{
    DeclarationLine line(GetDeclarationWord(), name, text);
    auto declaration = std::make_unique<QORTyxImporterData>();
    DeclarationKey& key = declaration->key;
    for (const DeclarationCell& cell : line.GetCells()) {
        if (cell.Is("From")) {
            ReadFrom(line, cell, key);
        } else if (cell.Is("GenerateFileInCache")) {
            // Only the exact value "no" gives 0. A cell without a value compares unequal to "no"
            // and so gives 1, as does any other text.
            declaration->generatesFileInCache = cell.GetValue() != "no" ? 1 : 0;
        } else if (cell.Is("WithPreview")) {
            // A missing value becomes the empty name, which is then refused, so a cell that is
            // present must name a class.
            declaration->previewClassName = cell.GetValue().value_or("");
            if (declaration->previewClassName.IsEmpty())
                line.Refuse("WithPreview");
        } else {
            line.ReadOtherCell(cell);
        }
    }

    // These checks need the whole line, since the cells may come in any order. They stop at the
    // first failure: a line that lacks both a usage and an "On" cell is refused here for "From"
    // alone.
    if (key.extension.IsEmpty() || key.usage.IsEmpty() || IsReservedExtension(key.extension, name))
        line.Refuse("From");
    else if (!line.hasOn)
        line.Refuse("On");
    // A refused line goes to Add as well, which receives the error list together with the line.
    QOR_RETURN_IF_FAILED(Add(line, std::move(declaration), errors));
    return S_OK;
}

// On E_INVALIDARG, or when the table cannot be built, the output pointer is left untouched, so
// callers start it at null. On E_FAIL it is null.
HRESULT QORTyxImporterTable::FindImporter(const QORUnicodeString& extension, const QORUnicodeString& usage,
                                          Declaration*& declaration)
{
    if (extension.IsEmpty() || usage.IsEmpty())
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(BuildHT());
    declaration = Find({extension, usage});
    return declaration ? S_OK : E_FAIL;
}

// QORITyxImporter is tried first and QORITyxImporter2 only when that fails, so a failure returned
// from here is the one met with the second interface.
HRESULT QORTyxImporterTable::GetImporterObject(Declaration& declaration, QORBaseUnknown_var& importer)
{
    if (SUCCEEDED(GetCreatedObject(declaration, QORITyxImporter::ClassId(), importer)))
        return S_OK;
    return GetCreatedObject(declaration, QORITyxImporter2::ClassId(), importer);
}

HRESULT QORTyxImporterTable::GetImporter(const QORUnicodeString& extension, const QORUnicodeString& usage,
                                         const QORTyxImportExportParameters*, StreamLocation& location,
                                         unsigned char& generatesFileInCache, QORBaseUnknown_var& importer)
{
    importer.Reset();
    Declaration* declaration = nullptr;
    QOR_RETURN_IF_FAILED(FindImporter(extension, usage, declaration));
    // The location and the cache flag are written before the object is created, so they hold the
    // declaration's values even when the creation fails. The cast relies on ReadCurrentLine
    // putting nothing but QORTyxImporterData into this table.
    location = declaration->location;
    generatesFileInCache = static_cast<QORTyxImporterData*>(declaration)->generatesFileInCache;
    return GetImporterObject(*declaration, importer);
}

HRESULT QORTyxImporterTable::ImportFormatIsAvailable(const QORUnicodeString& extension, const QORUnicodeString& usage)
{
    Declaration* declaration = nullptr;
    return FindImporter(extension, usage, declaration);
}

std::uint8_t QORTyxImporterTable::IsVisible(const Declaration& declaration)
{
    if (declaration.visibility != VisibilityStatus::Custom)
        return declaration.visibility == VisibilityStatus::Visible ? 1 : 0;
    // Custom visibility needs an object to answer for it; when none can be had, the format counts
    // as hidden.
    const QORITyxXImportExportDefinition_var judge = GetVisibilityObject(declaration);
    return judge ? judge->ReturnAvailabilityForImportUrl() : 0;
}

HRESULT QORTyxImporterTable::ListAllAvailableFormatsToImport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
{
    QOR_RETURN_IF_FAILED(BuildHT());
    // Hidden formats are listed too, with visibility 0, so the caller has to look at the flag
    // before offering them.
    for (const auto& declaration : GetDeclarations()) {
        const auto& importer = static_cast<const QORTyxImporterData&>(*declaration);
        formats.push_back(std::make_unique<QORTyxUsageAndExtensionDescriptor>(
            importer.key.extension, importer.key.usage, importer.previewClassName, "", IsVisible(importer)));
    }
    return S_OK;
}

HRESULT QORTyxImporterTable::RetrieveListOfImportFormatsFromURL(const QORHovUrl& url, const QORUnicodeString& extension,
                                                                const QORUnicodeString& usage,
                                                                QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
{
    QOR_RETURN_IF_FAILED(BuildHT());
    // Each importer sees these two as the one before it has left them.
    QORUnicodeString foundExtension = extension;
    // The filter in the loop compares with the caller's own extension and usage, not with these
    // working copies, so an importer that changes the copies does not change which declarations
    // are visited.
    QORUnicodeString foundUsage = usage;
    HRESULT result = S_OK;
    for (const auto& declaration : GetDeclarations()) {
        const DeclarationKey& key = declaration->key;
        if ((!extension.IsEmpty() && key.extension != extension) || (!usage.IsEmpty() && key.usage != usage))
            continue;
        QORBaseUnknown_var object;
        // When no object can be had, neither interface test below succeeds and this failure stays
        // in result, which keeps the format off the list.
        result = GetImporterObject(*declaration, object);
        if (const QORITyxImporter_var importer = object)
            result = AskCanImport(*importer, declaration->location, url, foundExtension, foundUsage);
        else if (const QORITyxImporter2_var importer2 = object)
            result = AskCanImport(*importer2, declaration->location, url, foundExtension, foundUsage);
        // Success alone is not enough: the importer must also have named its own declared format.
        // For a key of extension "a" and usage "b", an importer that answers S_OK but leaves "a"
        // and "c" adds nothing. S_FALSE does not count as recognition.
        if (result == S_OK && key.extension == foundExtension && key.usage == foundUsage)
            formats.push_back(std::make_unique<QORTyxUsageAndExtensionDescriptor>(foundExtension, foundUsage));
    }
    return result;
}
