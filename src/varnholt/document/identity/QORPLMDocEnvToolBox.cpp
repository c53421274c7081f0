#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"

#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/base/support/StreamFormatNames.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/text/Hex.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <source_location>

namespace {

struct Provider {
    std::string_view name;
    std::string_view environment;
};

constexpr std::string_view kOlderIntegration = "Veldra5";
constexpr std::string_view kOlderProduct = "VELDRA4";
constexpr std::string_view kSecondWembProvider = "WembServer";

// clang-format off
constexpr Provider kProviders[] = {
    {"Dovrin", "DovrinDocEnv"},
    {"TST", "TstGubDocEnv"},
    {"Drisk", "DriskDocEnv"},
    {"Harlo", "HarloDocEnv"},
    {"Orrin", "OrrinDocEnv"},
    {"Plivet", "PlivetDocEnv"},
    {"QuillonXML", "QuillonXMLDocEnv"},
    {"Skarn", "SkarnDocEnv"},
    {"Trelm", "TrelmDocEnv"},
    {"Wemb", "WembDocEnv"},
    {kSecondWembProvider, "WembDocEnv"},
    {"Yelder", "YelderDocEnv"},
    {kOlderIntegration, "VELDRA5"},
};
// clang-format on

constexpr std::string_view kSpacePrefix = "[VRIM:";
constexpr std::string_view kUndefinedFormat = "0";
constexpr std::string_view kAuthoringFormat = "1";
constexpr std::string_view kAuthoringVisuFormat = "2";
constexpr std::size_t kLongestIdentifier = 1023;

/// An identifier's text after its space prefix.
struct StreamText {
    std::string_view digits;
    std::string_view formatName = varnholt::StreamFormatName(kAuthoringFormat);
    std::string_view role;
};

[[nodiscard]] HRESULT Refuse(const char* message, HRESULT result = E_FAIL,
                             std::source_location place = std::source_location::current())
{
    const std::string_view file = varnholt::SourcePlace(place.file_name());  // the end of a C string
    char text[256];
    std::snprintf(text, sizeof text, ">> ASSERTION FAILED %.32s: %.60s [File: %.128s:%4d].<<", "", message, file.data(),
                  static_cast<int>(place.line()));
    varnholt::WriteLog({.kind = varnholt::LogKind::Warning, .text = text});
    return result;
}

[[nodiscard]] HRESULT RefuseAndLog(const char* message, std::source_location place = std::source_location::current())
{
    QORSysLogAbend(message);
    return Refuse(message, E_FAIL, place);
}

/// The roles under which older-generation data is its component's authoring stream.
bool IsOlderAuthoringRole(std::string_view role)
{
    return role == "ZYREXGub" || (role == "ZYREXGubINZil" && QORTyxVariables::GubINZilFullAccess());
}

std::string_view RoleToWrite(std::string_view format, std::string_view role)
{
    const bool isAuthoring = format == kAuthoringFormat || format == kAuthoringVisuFormat;
    return isAuthoring && IsOlderAuthoringRole(role) && !varnholt::IsDefined<"TYX_NO_BYPASS_FOR_ZUDU">() ? "" : role;
}

/// Nothing when a length has more digits than its field.
std::optional<std::string> WriteTail(const StreamText& text)
{
    char lengths[80];
    const int written = std::snprintf(lengths, sizeof lengths, "%03zu%02zu%03zu0", text.role.size(),
                                      text.formatName.size(), text.digits.size());
    if (written != 9)
        return std::nullopt;
    return (QORUnicodeString("_") + text.formatName + "_" + text.role + "_" + lengths).ToStdString();
}

StreamText ReadTail(std::string_view text)
{
    constexpr std::size_t kLengthsSize = 9;
    constexpr std::size_t kFixedSize = kLengthsSize + 3;

    if (text.size() <= kFixedSize)
        return {text};
    const std::string_view lengths = text.substr(text.size() - kLengthsSize);
    if (lengths.find_first_not_of("0123456789") != std::string_view::npos || lengths.back() != '0')
        return {text};
    const auto number = [&](std::size_t start, std::size_t count) -> std::size_t {
        return *QORUnicodeString(lengths.substr(start, count)).ToInt();
    };
    const std::size_t role = number(0, 3), format = number(3, 2), digits = number(5, 3);
    if (digits + format + role + kFixedSize != text.size())
        return {text};
    if (text[digits] != '_' || text[digits + 1 + format] != '_' || text[digits + 2 + format + role] != '_')
        return {text};
    return {text.substr(0, digits), text.substr(digits + 1, format), text.substr(digits + 2 + format, role)};
}

/// Takes the prefix off the text, and gives the name of its space.
std::optional<std::string_view> TakeSpaceName(std::string_view& text)
{
    const std::size_t end = text.find(']');
    if (!text.starts_with(kSpacePrefix) || end == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = text.substr(kSpacePrefix.size(), end - kSpacePrefix.size());
    text.remove_prefix(end + 1);
    return name;
}

QORProxySpace FindSpace(std::string_view name)
{
    QORProxySpace space;
    for (QORProxySpace each = QORProxySpace::NextSpace(); each; each = QORProxySpace::NextSpace(each)) {
        if (each.GetIdentifier() == name && QOR_CHECK(!space))
            space = each;
    }
    return space;
}

_SEQUENCE_octet OctetsOf(const QORPLMID_Simple& id)
{
    _SEQUENCE_octet octets = {static_cast<std::uint8_t>(QORUuid::kSize)};
    octets.Append(id.GetPhysicalId().GetQORUuid().get());
    if (id.GetRepositoryLocation().format == QORPLMRepositoryLocation::kBinaryFormat)
        octets.Append(id.GetRepositoryLocation().octets);
    return octets;
}

[[nodiscard]] HRESULT WriteIdentifier(const QORProxySpace& space, const QORPLMID_Simple& id, std::string_view format,
                                      std::string_view role, QORUnicodeString& identifier)
{
    const QORUnicodeString digits = QORPLMDocEnvToolBox::GetHexaName(OctetsOf(id));
    identifier = digits;
    role = RoleToWrite(format, role);
    if (QORTyxVariables::PLMMultiRep() && (format != kAuthoringFormat || !role.empty())) {
        const std::optional<std::string> tail = WriteTail({digits, varnholt::StreamFormatName(format), role});
        if (!tail)
            return Refuse("Impossible to concaten input data into Doc Identifier", E_INVALIDARG);
        identifier += *tail;
    }
    if (space && space.GetCategory() == QORPLMSpaceCategory::Remote) {
        const QORUnicodeString name = space.GetIdentifier();
        QOR_ASSERT_TEXT(!name.Contains("]"), "-1 == spaceName.FindPosition(RightBracket)");
        identifier = kSpacePrefix + name + "]" + identifier;
    }
    if (identifier.View().size() > kLongestIdentifier)
        return Refuse("Impossible to concaten input data into Doc Identifier", E_INVALIDARG);
    return S_OK;
}

QORComponentId SearchEverySpace(const QORPLMID& id, QORProxySpace& space)
{
    QORComponentId component;
    for (QORProxySpace each = QORProxySpace::NextSpace(); each && !component; each = QORProxySpace::NextSpace(each)) {
        static_cast<void>(each.Search_ByPhysicalIdentity(id, component));  // null for none
        if (component)
            space = each;
    }
    return component;
}

}  // namespace

HRESULT QORPLMDocEnvToolBox::GetDocIdFromProxySpaceAndPLMId(const QORProxySpace& space, const QORPLMID& id,
                                                            QORQuvKeyString format, const QORUnicodeString& role,
                                                            const QORUnicodeString& extension, QORIDocId** docId)
{
    *docId = nullptr;
    if (QORTyxVariables::PLMMultiRep() && (format.IsEmpty() || format.View() == kUndefinedFormat))
        return Refuse("Format must be set to a defined value", E_INVALIDARG);
    if (QORTyxVariables::PLMMultiRep() && extension.IsNull())
        return Refuse("Extension must NOT be empty", E_INVALIDARG);
    if (!id.IsSimple())
        return Refuse("Invalid PLMID data structure");

    const QORPLMID_Simple simple = id.GetLastElement();
    if (simple.GetRepositoryName().IsNull())
        return Refuse("No provider datum on current PLMID");
    QORRef<QORIDocEnvironment> environment;
    if (FAILED(GetDocEnvFromProvider(simple.GetRepositoryName(), &environment.Out())))
        return Refuse("Invalid provider name");
    if (simple.GetPhysicalId().IsNull())
        return Refuse("Impossible to convert PLMID to UUID sequence");

    QORUnicodeString identifier;
    QOR_RETURN_IF_FAILED(WriteIdentifier(space, simple, format.View(), role, identifier));
    return environment ? environment->RecoverDocId(identifier, extension, docId)
                       : Refuse("No doc environment for current provider");
}

HRESULT QORPLMDocEnvToolBox::GetDocIdFromComponentId(const QORComponentId& component, QORQuvKeyString format,
                                                     const QORUnicodeString& role, const QORUnicodeString& extension,
                                                     QORIDocId** docId)
{
    return GetDocIdFromProxySpaceAndPLMId(component.GetProxySpace(), component.GetPLMID(), format, role, extension,
                                          docId);
}

HRESULT QORPLMDocEnvToolBox::GetDocIdFromPLMId(const QORPLMID& id, QORQuvKeyString format, const QORUnicodeString& role,
                                               const QORUnicodeString& extension, QORIDocId** docId)
{
    return GetDocIdFromProxySpaceAndPLMId(QORProxySpace(), id, format, role, extension, docId);
}

HRESULT QORPLMDocEnvToolBox::GetDocIdFromPLMId(const QORPLMID& id, const QORUnicodeString& extension, QORIDocId** docId)
{
    return GetDocIdFromPLMId(id, kAuthoringFormat, {}, extension, docId);
}

HRESULT QORPLMDocEnvToolBox::GetComponentIdAndPLMIDFromProxySpaceAndDocId(QORProxySpace& ioSpace, QORIDocId* docId,
                                                                          QORPLMID& id, QORComponentId& component)
{
    if (!docId)
        return RefuseAndLog("No Input DocID");
    const QORRef<QORIDocEnvironment> environment = varnholt::EnvironmentOf(*docId);
    if (!environment)
        return RefuseAndLog("Invalid Environment datum on current DocID");
    QORUnicodeString provider, identifier;
    if (const HRESULT result = GetProviderFromDocEnv(environment.Get(), provider); result != S_OK)
        return FAILED(result) ? RefuseAndLog("Environment name cannot be read on DocId") : result;
    if (FAILED(docId->GetIdentifier(identifier)))
        return RefuseAndLog("Invalid identifier datum on current DocID");
    if (identifier.IsNull())
        return kEmptyIdentifier;

    std::string_view text = identifier;
    const std::optional<std::string_view> spaceName = TakeSpaceName(text);
    if (spaceName) {
        const QORProxySpace space = FindSpace(*spaceName);
        if (!QOR_CHECK(!!space))
            return E_FAIL;
        QOR_CHECK_TEXT(!ioSpace || ioSpace == space, "ioSpace == space");
        ioSpace = space;
    }

    const QORUnicodeString digits = ReadTail(text).digits;
    QORPLMID sought;
    if (FAILED(
            GenerateInvalidPLMIDForSearchFromUUID(GetSeqFromHexa(digits, digits.GetLengthInByte()), provider, sought)))
        return kNotAPlmIdentifier;
    if (spaceName)
        static_cast<void>(ioSpace.Search_ByPhysicalIdentity(sought, component));  // null for none
    else
        component = SearchEverySpace(sought, ioSpace);

    id = component ? component.GetPLMID() : sought;
    QOR_ASSERT_TEXT(id, "!!SessionPLMId");
    return component ? S_OK : kComponentNotInSession;
}

HRESULT QORPLMDocEnvToolBox::GetComponentIdFromDocId(QORIDocId* docId, QORComponentId& component)
{
    QORProxySpace space;
    QORPLMID id;
    return GetComponentIdAndPLMIDFromProxySpaceAndDocId(space, docId, id, component);
}

HRESULT QORPLMDocEnvToolBox::GetPLMIdFromDocId(QORIDocId* docId, QORPLMID& id)
{
    QORProxySpace space;
    QORComponentId component;
    return GetComponentIdAndPLMIDFromProxySpaceAndDocId(space, docId, id, component);
}

HRESULT QORPLMDocEnvToolBox::IsAssociatedToAuthoringStreamDescriptor(const QORUnicodeString& identifier)
{
    if (identifier.IsNull())
        return E_FAIL;
    std::string_view text = identifier;
    TakeSpaceName(text);
    const StreamText stream = ReadTail(text);
    return YesOrNo(stream.formatName == varnholt::StreamFormatName(kAuthoringFormat)
                   && (stream.role.empty() || IsOlderAuthoringRole(stream.role)));
}

HRESULT QORPLMDocEnvToolBox::ProviderToDocEnvName(const QORUnicodeString& provider, QORUnicodeString& environmentName)
{
    const Provider* row = std::ranges::find(kProviders, provider.View(), &Provider::name);
    if (row == std::end(kProviders))
        return E_FAIL;
    environmentName = row->environment;
    return S_OK;
}

HRESULT QORPLMDocEnvToolBox::GetDocEnvFromProvider(const QORUnicodeString& provider, QORIDocEnvironment** environment)
{
    QORUnicodeString name;
    QOR_RETURN_IF_FAILED(ProviderToDocEnvName(provider, name));
    *environment = QORDocEnvManager::GetEnvironment(name);
    return S_OK;
}

HRESULT QORPLMDocEnvToolBox::GetProviderFromDocEnv(QORIDocEnvironment* environment, QORUnicodeString& provider)
{
    provider.Clear();
    if (!environment)
        return E_FAIL;
    QORUnicodeString name;
    if (const HRESULT result = environment->GetName(name); FAILED(result) || name.IsNull())
        return result;

    const Provider* row = std::ranges::find(kProviders, name.View(), &Provider::environment);
    if (row == std::end(kProviders)) {
        if (name == kOlderIntegration || name == kOlderProduct)
            provider = kOlderIntegration;
        return S_FALSE;
    }
    const bool isSecondWemb = row->name == "Wemb" && varnholt::IsDefined<"QORPLMWembProvider">();
    provider = isSecondWemb ? kSecondWembProvider : row->name;
    return YesOrNo(row->name != kOlderIntegration || varnholt::IsDefined<"ImportVELDRA5Links">());
}

HRESULT QORPLMDocEnvToolBox::GetPLMID(QORBaseUnknown* object, QORPLMID& id)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(object, component));
    return component.GetPLMID(id);
}

QORUnicodeString QORPLMDocEnvToolBox::GetHexaName(_SHAREDSEQUENCE_octet octets)
{
    return QORQuv::BytesToHex(octets);
}

_SEQUENCE_octet QORPLMDocEnvToolBox::GetSeqFromHexa(const QORUnicodeString& text, int length)
{
    if (length < 0 || length > text.GetLengthInByte())
        return {};
    return QORQuv::HexToBytes(text.View().substr(0, length)).value_or(std::vector<std::uint8_t>());
}

HRESULT QORPLMDocEnvToolBox::GenerateInvalidPLMIDForSearchFromUUID(_SHAREDSEQUENCE_octet octets,
                                                                   const QORUnicodeString& provider, QORPLMID& id)
{
    if (octets.size() <= QORUuid::kSize || octets[0] != QORUuid::kSize)
        return E_FAIL;
    const _SHAREDSEQUENCE_octet rest = octets.subspan(1 + QORUuid::kSize);
    QORPLMRepositoryLocation location;
    if (!rest.empty())
        location = {QORPLMRepositoryLocation::kBinaryFormat, {rest.begin(), rest.end()}};

    QORPLMID_Simple simple;
    QOR_RETURN_IF_FAILED(GenerateInvalidPLMIDWithParameters(
        provider, location, QORPLMID_Any(QORUuid(octets.subspan<1, QORUuid::kSize>())), simple));
    return id.Append(simple);
}

HRESULT QORPLMDocEnvToolBox::GenerateInvalidPLMIDWithParameters(const QORUnicodeString& provider,
                                                                const QORPLMRepositoryLocation& location,
                                                                const QORPLMID_Any& physical, QORPLMID_Simple& id)
{
    QORUnicodeString environmentName;
    QOR_RETURN_IF_FAILED(ProviderToDocEnvName(provider, environmentName));
    return QORPLMID_Simple::PrivateBuilder::GenerateForRestrictedPhysicalSearchUsage(provider, location, physical, id);
}
