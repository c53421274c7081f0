// The declarations of foreign extensions and of importers and exporters, read as files of the installation; each line
// also given to the five tables of declarations and read as a local-storage mark, as the name of a working file and as
// that of a large file.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamAccess.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// An installation of its own, made once for the process.
const fs::path& Installation()
{
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / ("exchange_declarations." + std::to_string(getpid()));
        for (const char* sub : {"code/NonZYREXStreamDescriptor", "code/ExportRegistry", "code/ImportRegistry"})
            fs::create_directories(path / sub);
        setenv("QORInstallPath", path.c_str(), 1);
        std::atexit([] { fs::remove_all(Installation()); });
        return path;
    }();
    return folder;
}

void Install(const char* relative, const std::string& bytes)
{
    std::ofstream(Installation() / relative, std::ios::binary | std::ios::trunc) << bytes;
}

void ReadEachLine(const std::string& bytes)
{
    QORTyxSessionPrivateData& session = QORTyxSessionPrivateData::GetRef();
    QORTyxImportExportBaseTable* const tables[] = {&session.GetImporterTable(), &session.GetExporterTable(),
                                                   &session.GetOutlinerTable(), &session.GetSelectorTable(),
                                                   &session.GetUpdaterTable()};
    QORDocument* foreign = nullptr;
    static_cast<void>(QORDocumentServices::New("fuzzed", foreign));  // any answer will do: only a crash is a finding

    std::istringstream text(bytes);
    for (std::string line; std::getline(text, line);) {
        for (QORTyxImportExportBaseTable* table : tables) {
            // Any answer will do: only a crash is a finding.
            static_cast<void>(table->ReadCurrentLine(line, "Fuzzed"));
        }
        FD::FileDescriptionBehavior behavior{};
        QORUnicodeString type;
        QORTyxNonZYREXStreamDescriptorServices::IsALocalStorageType(line, behavior, type);
        static_cast<void>(QORTyxNonZYREXStreamDescriptorServices::RetrieveNonZYREXLateTypeFromExtension(line, type));
        static_cast<void>(QORTyxNonZYREXStreamAccess::IsTypeLargeFileCompliant(line, {}));
        if (const auto document = QORTyxNonZYREXDocumentExt::Get(foreign)) {
            QORHovUrl url;
            QORUnicodeString path;
            if (SUCCEEDED(document->ComputeProjectionUrl(line, url, path)))
                static_cast<void>(
                    QORHovUrlAndStreamManager::ReleaseURL(url));  // only what the projection computed is looked at
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const std::string bytes(data, data + size);
    Install("code/NonZYREXStreamDescriptor/Fuzzed.ExtDefinition", bytes);
    Install("code/ExportRegistry/Fuzzed.capa", bytes);
    Install("code/ImportRegistry/Fuzzed.capa", bytes);
    Install("code/NonZYREXStreamDescriptor/Varnholt.ExtDefinition",
            "Extensions[fuzzed] RegisteredAs[fuzzed] Inherits[NonZYREXDocument]\n");

    QORSession::Create_Session("fuzz");
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    QORListPtrQORTyxUsageAndExtensionDescriptor formats;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxImportExportManager::ListAllAvailableFormatsAtExport(formats));
    static_cast<void>(QORTyxImportExportManager::ListAllAvailableFormatsToImport(formats));
    QORListValQORTyxNonZYREXSDExtensionDefinition declared;
    static_cast<void>(QORTyxNonZYREXStreamDescriptorServices::RetrieveAllNonZyrexSDExtensionDefinitions(declared));
    static_cast<void>(QORTyxNonZYREXStreamDescriptorServices::RetrieveDeclarationErrors(declared));
    ReadEachLine(bytes);
    QORSession::Delete_Session("fuzz");
    return 0;
}
