// A ".xdefinition" file, read as the installation's only one: its converter lines and the lines that it hands to the
// tables of the session. Then the declared converters are listed and looked up.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/errors/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

/// The installation folder of this process, deleted when it ends.
class Installation {
public:
    Installation()
        : m_folder(std::filesystem::temp_directory_path() / ("converter_definitions." + std::to_string(getpid())))
    {
    }
    Installation(const Installation&) = delete;
    ~Installation()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    /// Each input gets a file of its own, since a line that was taken is never read again.
    std::string Write(const std::uint8_t* data, std::size_t size)
    {
        const std::filesystem::path folder = m_folder / "code/XDefinitionRegistery";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / ("input" + std::to_string(++m_inputs) + ".xdefinition"), std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return m_folder.string();
    }

private:
    std::filesystem::path m_folder;
    int m_inputs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    static Installation installation;
    setenv("QORInstallPath", installation.Write(data, size).c_str(), 1);

    const QORTyxXConverterManager manager;  // the first one reads the files
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxXDefinitionParser::ParseXDefinitionRTV());

    QORTyxXConverterManager::Infos infos;
    for (const QORUnicodeString persistency : {"FmtA", "RuntimeDefined", ""})
        // Any answer will do: only a crash is a finding.
        static_cast<void>(manager.ListAvailableStreamDescriptors(false, persistency, infos));
    for (const QORRef<QORTyxXConverterInfo>& info : infos) {
        const QORTyxXConverterInfo::Definition& definition = info->GetDefinition();
        QORBaseUnknown_var converter;
        static_cast<void>(QORTyxConverterDictionary::Get().FindConverter(
            {QORUnicodeString(info->GetFormat().GetName()), info->GetRole(), info->GetLateType(),
             definition.persistency, definition.sourceFormat},
            QORTyxConverterKind::Declared, "VendorA", QORTyxConverterDictionary::Direction::Writing, converter));
    }
    QORSession::Delete_Session("fuzz");
    return 0;
}
