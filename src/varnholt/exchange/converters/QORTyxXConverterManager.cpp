#include "varnholt/exchange/converters/QORTyxXConverterManager.h"

#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/text/QORToken.h"

#include <utility>

namespace {

using Capability = QORTyxConverterCapability;
using Definition = QORTyxXConverterInfo::Definition;

constexpr const char* kRuntimeDefined = "RuntimeDefined";
constexpr std::size_t kNowhere = std::string_view::npos;

struct DeclaredConverters {
    QORTyxXConverterManager::Infos infos;
    std::unordered_set<std::string> takenLines;
    bool registered = false;
    /// Kept only while the files are read.
    std::unordered_map<QORUnicodeString, QORITyxConverterDefinitions_var> definitionsByClass;
};

DeclaredConverters& Declared()
{
    static DeclaredConverters declared;
    return declared;
}

QORITyxConverterDefinitions_var DefinitionsOf(const QORUnicodeString& className)
{
    QORITyxConverterDefinitions_var& definitions = Declared().definitionsByClass[className];
    if (!definitions)
        // A class that is not registered leaves the handle null, which callers check.
        static_cast<void>(QORInstantiateComponent(className, definitions));
    return definitions;
}

/// A converter line while it is read.
class ConverterLine {
public:
    /// False for a malformed cell.
    bool ManageCell(std::string_view cell)
    {
        const std::size_t open = cell.find('[');
        if (open == kNowhere)
            return false;
        const std::string_view keyword = cell.substr(0, open);
        const std::string_view value = cell.substr(open + 1, cell.find(']', open) - open - 1);

        if (keyword == "Converter")
            return Set(m_definition.className, value);
        if (keyword == "Persistency")
            return Set(m_definition.persistency, value);
        if (keyword == "From")
            return Set(m_definition.sourceFormat, value);
        if (keyword == "Session")
            return ReadSession(value);
        if (keyword == "Capability")
            return ReadCapability(value);
        if (keyword != "ReadParameters" && keyword != "WriteParameters")
            varnholt::LogExchangeError({}, "WAR_TYX_1204", QORErrorType::Warning, {cell});
        return true;
    }

    [[nodiscard]] HRESULT Declare() const
    {
        if (const char* fault = FindFault()) {
            QORSysLogAbend(QORUnicodeString(fault) + " See " + m_definition.className + " declaration");
            return E_FAIL;
        }
        if (m_runtimePersistencies.IsEmpty())
            Declared().infos.push_back(QORMakeRef<QORTyxXConverterInfo>(m_definition));
        for (const QORUnicodeString& persistency : m_runtimePersistencies) {
            Definition copy = m_definition;
            copy.persistency = persistency;
            Declared().infos.push_back(QORMakeRef<QORTyxXConverterInfo>(std::move(copy)));
        }
        return S_OK;
    }

private:
    static bool Set(QORUnicodeString& field, std::string_view value)
    {
        field = value;
        return !value.empty();
    }

    bool ReadSession(std::string_view value)
    {
        const std::size_t first = value.find(',');
        const std::size_t second = first == kNowhere ? kNowhere : value.find(',', first + 1);
        const std::string_view formatName = value.substr(0, first);
        if (second == kNowhere || (formatName != "Authoring" && formatName != "AuthoringVisu"))
            return false;
        QORTyxStreamDescriptorFormat format;
        static_cast<void>(QORTyxGetFormatFromString(formatName, format));  // always S_OK
        const std::string_view lateType = value.substr(second + 1);
        m_definition.properties = {format, value.substr(first + 1, second - first - 1), lateType, lateType};
        return true;
    }

    bool ReadCapability(std::string_view value)
    {
        if (value == "Read")
            m_definition.capability = Capability::Read;
        else if (value == "Write")
            m_definition.capability = Capability::Write;
        else if (value == "Read,Write" || value == "Write,Read")
            m_definition.capability = Capability::ReadWrite;
        else
            return false;

        if (m_definition.persistency != kRuntimeDefined)
            return true;
        if (const QORITyxConverterDefinitions_var definitions = DefinitionsOf(m_definition.className)) {
            m_runtimePersistencies =
                definitions->GetRuntimeDefinedPersistencies(m_definition.properties, m_definition.capability);
        }
        return true;
    }

    const char* FindFault() const
    {
        // A first cell such as "Converters[X]" reaches this reader by its prefix, but names no class.
        if (m_definition.className.IsEmpty())
            return "A converter definition must begin with a Converter[class] cell.";
        if (m_definition.sourceFormat.IsEmpty())
            return nullptr;
        if (m_definition.properties.IsSet())
            return "A converter definition cannot contains 'Session' and 'From' declaration at same line.";
        if (m_definition.capability != Capability::Write) {
            return "A converter definition cannot have Read Capability when From keyword is declared (and Session is "
                   "not defined).";
        }
        return nullptr;
    }

    Definition m_definition;
    QORListValQORUnicodeString m_runtimePersistencies;
};

void Register(QORTyxXConverterInfo& info)
{
    const Definition& definition = info.GetDefinition();
    if (const QORITyxConverterDefinitions_var definitions = DefinitionsOf(definition.className))
        definitions->FillApplicativeInfos(info);
    if (definition.persistency == kRuntimeDefined)
        return;
    const std::string_view format = definition.properties.IsSet() ? info.GetFormat().GetName() : "";
    const QORUnicodeString key = QORTyxConverterDictionary::MakeKey(
        {format, info.GetRole(), info.GetLateType(), definition.persistency, definition.sourceFormat});
    QORTyxConverterDictionary::Get().Insert(key, definition.className, QORTyxConverterKind::Declared, &info);
}

bool CanCreate(const QORTyxXConverterInfo& info)
{
    QORITyxConverter2_var converter;
    return SUCCEEDED(QORInstantiateComponent(info.GetDefinition().className, converter));
}

template <class Predicate>
[[nodiscard]] HRESULT AppendDeclared(bool checkCreation, QORTyxXConverterManager::Infos& infos, Predicate isWanted)
{
    for (const QORRef<QORTyxXConverterInfo>& info : Declared().infos) {
        if (isWanted(*info) && (!checkCreation || CanCreate(*info)))
            infos.push_back(info);
    }
    return infos.empty() ? E_FAIL : S_OK;
}

}  // namespace

QORTyxXConverterManager::QORTyxXConverterManager()
    : QORTyxConverterManager(QORTyxConverterKind::Declared)
{
    if (!Declared().registered) {
        // A malformed definition is logged where it is read.
        static_cast<void>(QORTyxXDefinitionParser::ParseXDefinitionRTV());
    }
}

HRESULT QORTyxXConverterManager::ReadCurrentLine(QORToken& cells)
{
    ConverterLine line;
    for (QORUnicodeString cell = cells.GetNextToken(); !cell.IsEmpty(); cell = cells.GetNextToken()) {
        if (!line.ManageCell(cell)) {
            QORSysLogAbend("A converter definition has the malformed cell " + cell);
            return E_FAIL;
        }
    }
    return line.Declare();
}

std::unordered_set<std::string>& QORTyxXConverterManager::GetTakenDefinitionLines()
{
    return Declared().takenLines;
}

void QORTyxXConverterManager::FinishInit()
{
    if (!std::exchange(Declared().registered, true)) {
        FillBuiltInConverters();  // they keep their keys, whether a table or a manager is the first to read the files
        for (const QORRef<QORTyxXConverterInfo>& info : Infos(Declared().infos))
            Register(*info);
    }
    Declared().definitionsByClass.clear();
}

HRESULT QORTyxXConverterManager::ListAvailableFormats(bool checkCreation,
                                                      const QORTyxStreamDescriptorProperties& properties,
                                                      Infos& infos) const
{
    return AppendDeclared(checkCreation, infos, [&](const QORTyxXConverterInfo& info) {
        return info.GetFormat() == properties.GetFormat() && info.GetRole() == properties.GetRole()
               && info.GetLateType() == properties.GetLateType();
    });
}

HRESULT QORTyxXConverterManager::ListAvailableStreamDescriptors(bool checkCreation, const QORUnicodeString& persistency,
                                                                Infos& infos) const
{
    return AppendDeclared(checkCreation, infos,
                          [&](const QORTyxXConverterInfo& info) { return info.GetPersistency() == persistency; });
}
