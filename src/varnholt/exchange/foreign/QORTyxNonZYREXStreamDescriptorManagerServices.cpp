/*
 * Reads the foreign extension declarations and keeps one record for each accepted or refused
 * extension, reachable by extension, by persistency type and in order of declaration. The first
 * query on an empty table starts the reading: all files are parsed into pending lines, and only
 * then is each line checked and declared. The two indexes and the list share their records, so a
 * later conflicting line can change the status of an earlier one wherever it is found. Persistency
 * types go into the type registry outside the table, and those made here are taken out again after
 * the session.
 */
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorManagerServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

using namespace varnholt;
using Table = QORTyxNonZYREXStreamDescriptorManagerServices;

namespace {

constexpr const char* kRootType = "QORNonZYREXDocument";
// These names serve twice: they are registered as late types at load, and the constructor enters
// them among the known late types. A declaration may therefore inherit one, but gets
// InvalidLateType if it uses one as its persistency type or as an extension.
constexpr const char* kFamilyTypes[] = {"NonZYREXDocument",       "DefaultNonZYREXLateType", "QORDocumentImage",
                                        "QORMLCNonZYREXDocument", kDynamicForeignType,       kDynamicLargeFileType,
                                        "LargeFileDoc",           "ArchiveDocument"};
// Compared as whole words without regard to case: "TRIXEL" is refused, "Trixel2" is not.
constexpr const char* kReservedNames[] = {"ExtDefinition", "Trixel",           "capa",    "zerk",
                                          "xdefinition",   "NonZYREXDocument", "QORShape"};
// Matched against the end of a file's base name, so a file with a prefix before one of these is
// read early too.
constexpr const char* kFilesReadFirst[] = {"NonZYREXApplication", "NonZYREXImage", "NonZYREXOffice",
                                           "NonZYREXTharn",       "Varnholt",      "Varnholt_Image"};

void RegisterForeignLateTypes()
{
    // The root goes first because the family types name it as their parent.
    QORFillDictionary::RegisterLateType(kRootType, "QORDocument");
    for (const char* type : kFamilyTypes)
        QORFillDictionary::RegisterLateType(type, kRootType);
}
QOR_AT_LOAD(RegisterForeignLateTypes());

bool IsReadFirst(const QORQuvFilePath& file)
{
    const QORUnicodeString name = file.GetBaseName();
    return std::ranges::any_of(kFilesReadFirst, [&](const char* first) { return name.EndsWith(first); });
}

/// What the library's own files declare may be declared again.
bool IsOwnFile(const QORUnicodeString& filePath)
{
    return filePath == "Varnholt" || filePath == "Varnholt_Image";
}

// Covers the names that a declaration introduces. The late type it inherits is left out, as that
// one has to exist already.
template <class Predicate>
bool AnyName(const Table::Declaration& declaration, Predicate predicate)
{
    return predicate(declaration.persistencyType) || std::ranges::any_of(declaration.extensions, predicate);
}

bool UsesReservedName(const Table::Declaration& declaration)
{
    // While streams on entities are activated, a declaration that inherits the archive type skips
    // the reserved words altogether; the other checks in `AddDeclaration` still apply to it.
    if (declaration.lateType == tyx_cst().ArchiveDocument && QORPLMSDProperties::IsStreamsOnEntityActivated())
        return false;
    return AnyName(declaration, [](const QORUnicodeString& name) {
        return std::ranges::any_of(kReservedNames, [&](const char* word) { return name.EqualsIgnoringCase(word); });
    });
}

/// Reads as far as the tokens are in their places.
void ReadTokens(std::span<const QORUnicodeString> tokens, Table::Declaration& declaration)
{
    const auto has = [&](std::size_t i, const char* keyword) {
        return i < tokens.size() && tokens[i].Contains(keyword);
    };
    // The first three tokens are bound to their positions. "Extensions[xls;XLS] RegisteredAs[xls]
    // Inherits[NonZYREXDocument]" gives two extensions, the persistency type "xls" and its parent.
    // At the first keyword out of place the reading stops, and the fields left empty let
    // `MissingKeyword` refuse the line.
    if (!has(0, "Extensions"))
        return;
    declaration.extensions = QORToken::Split(ValueOfToken(tokens[0]), ";");
    if (!has(1, "RegisteredAs"))
        return;
    declaration.persistencyType = ValueOfToken(tokens[1]);
    if (!has(2, "Inherits"))
        return;
    declaration.lateType = ValueOfToken(tokens[2]);

    // At least three tokens exist here, as the third was just read. The rest are optional: the
    // last comment key wins, and a token without a value ends the reading but does not make the
    // line invalid.
    for (const QORUnicodeString& token : tokens.subspan(3)) {
        if (token.Contains("NoVisibility"))
            declaration.visible = false;
        else if (const QORUnicodeString key = ValueOfToken(token); !key.IsEmpty())
            declaration.commentKey = key;
        else
            return;
    }
}

// Null means that the line is complete. Otherwise the first empty field in this order is reported.
const char* MissingKeyword(const Table::Declaration& declaration)
{
    if (declaration.persistencyType.IsEmpty())
        return "RegisteredAs";
    if (declaration.lateType.IsEmpty())
        return "Inherits";
    return declaration.extensions.empty() ? "Extension" : nullptr;
}

QORRef<QORError> MakeError(const char* key)
{
    return QORMakeRef<QORInternalError>(key, "QORNonZYREXExtensionDefinition");
}

/// The late types that the declarations of the session have made. The declarations go with their session, and so do
/// these types: the next session reads the files again and must find the type registry as a new process does, where a
/// type may have another parent or none. Only the session's table fills it, on the caller's thread.
std::vector<QORUnicodeString>& TypesMadeByDeclarations()
{
    static auto* const types =
        varnholt::NeverFreed<std::vector<QORUnicodeString>>();  // the registry's types outlive static objects
    return *types;
}

/// Runs once the session is gone and has removed its documents. Registered when the library is loaded, it is outside
/// any running of the calls on session destruction, as a session may first read its declarations in one of them, and it
/// runs after every call registered later, so none of those finds a type missing.
void ForgetTypesMadeByDeclarations()
{
    // The list is emptied before the types are forgotten, so the next session starts with a list
    // of its own.
    for (const QORUnicodeString& type : std::exchange(TypesMadeByDeclarations(), {}))
        QORObjectMetaType::Forget(type.View());
}
QOR_AT_LOAD(QORTyxCallOnSessionDestruction(ForgetTypesMadeByDeclarations, TYX_CALL_EACH_TIME | TYX_CALL_AFTER));

// Only types made here are noted. One that was in the registry already, and was accepted with its
// parent, must survive the session.
void MakeLateType(const QORUnicodeString& type, const QORUnicodeString& parent)
{
    QORObject::DefType(type, parent);
    TypesMadeByDeclarations().push_back(type);
}

}  // namespace

// The size is only the initial number of buckets in the two indexes. Known names are stored in
// upper case, and each lookup has to convert its name likewise.
Table::QORTyxNonZYREXStreamDescriptorManagerServices(int size)
    : m_byExtension(size)
    , m_byPersistencyType(size)
{
    m_knownLateTypes.insert(QORUnicodeString(kRootType).Uppered());
    for (const char* type : kFamilyTypes)
        m_knownLateTypes.insert(QORUnicodeString(type).Uppered());
}

HRESULT Table::LoadIfEmpty()
{
    // Emptiness is the only sign of a table not loaded, so the files are read again at the next
    // query if they gave no record.
    return m_definitions.empty() ? ReadDefinitionFiles() : S_OK;
}

HRESULT Table::ReadDefinitionFiles()
{
    // Parsing must finish for all files before the first line is declared, because it collects
    // every inherited late type. If one file registers "abc" and a file read later inherits "abc",
    // the first line is refused, which it could not be if lines were declared as they are read.
    const HRESULT result = ParseDefinitionFiles();
    // Taking the lines out of the member keeps a second reading from declaring them again. The
    // loop runs after a failed parse as well.
    for (const Declaration& declaration : std::exchange(m_parsedLines, {})) {
        // A declaration in error is kept with its status, answered at lookup.
        static_cast<void>(AddDeclaration(declaration, false));
    }
    return result;
}

HRESULT Table::ParseDefinitionFiles()
{
    const QORQuvConcatenationWalker walker("QORInstallPath", "code/NonZYREXStreamDescriptor", "[.]ExtDefinition$");
    std::vector<QORQuvFilePath> files(walker.begin(), walker.end());
    // Stable, so that the walker's order holds within both groups. Order has an effect: the first
    // record of an extension is the one `FindByExtension` answers with.
    std::ranges::stable_partition(files, IsReadFirst);
    for (const QORQuvFilePath& file : files)
        QOR_RETURN_IF_FAILED(ReadDefinitionFile(file.GetPath()));
    return S_OK;
}

HRESULT Table::ReadDefinitionFile(const QORUnicodeString& path)
{
    const QORUnicodeString filePath = QORQuvFilePath(path).GetBaseName();
    for (const QORUnicodeString& line : QORQuvTextFileReader(path).ReadLines())
        QOR_RETURN_IF_FAILED(ParseDefinitionLine(line, filePath));
    return S_OK;
}

HRESULT Table::ParseDefinitionLine(const QORUnicodeString& line, const QORUnicodeString& filePath)
{
    const std::vector<QORUnicodeString> tokens = QORToken::Split(line);
    if (tokens.empty())
        return S_OK;
    Declaration declaration{.filePath = filePath};
    ReadTokens(tokens, declaration);
    if (const char* keyword = MissingKeyword(declaration)) {
        ReportInvalidDefinition(filePath, keyword);
        return E_FAIL;
    }
    // Noted only for a complete line, and in time for the checks in `AddDeclaration`.
    m_knownLateTypes.insert(declaration.lateType.Uppered());
    m_parsedLines.push_back(std::move(declaration));
    return S_OK;
}

void Table::ReportInvalidDefinition(const QORUnicodeString& filePath, const char* keyword)
{
    // Outside the development stage nothing is printed, and the E_FAIL from `ParseDefinitionLine`
    // is the only sign.
    if (!QORDevelopmentStage())
        return;
    const std::string path = filePath.ToStdString();
    QORSysLogError("## ------------------------------------------------------------------##\n"
                   "##    ***********    Invalid "
                   + path
                   + " Definition     ***************** ## \n"
                     "##                                                                     ## \n"
                     "##    The "
                   + path
                   + ".ExtDefinition file has wrong definition  \n"
                     "##    it should be defined like:                                       ## \n"
                     "##                                                                     ## \n"
                     "##   Ex: Extensions[xls;XLS] RegisteredAs[xls] Inherits[NonZYREXDocument]  ## \n"
                     "******* Keyword "
                   + keyword + " is missing or invalid   ***********");
}

HRESULT Table::AddDeclaration(const Declaration& declaration, bool addLateType)
{
    // Lines that came through `ParseDefinitionLine` have their late type noted already, so the
    // reading passes false.
    if (addLateType)
        m_knownLateTypes.insert(declaration.lateType.Uppered());
    const bool isValid =
        IsForeignLateType(declaration.lateType) && !UsesReservedName(declaration) && !UsesTypeName(declaration);
    // A line that fails the checks never reaches the type registry, but its extensions are still
    // recorded below, so that lookups can tell an erroneous declaration from a missing one.
    const Status typeStatus = isValid ? ClaimPersistencyType(declaration) : Status::InvalidLateType;

    bool accepted = typeStatus != Status::InvalidLateType;
    for (const QORUnicodeString& extension : declaration.extensions) {
        // Must run before `Insert`; otherwise the new record would be found among the earlier ones
        // and conflict with itself.
        const Status status = ClaimExtension(extension, declaration.filePath, typeStatus);
        accepted = accepted && status == typeStatus;
        Insert(declaration, extension, status);
    }
    return YesOrNo(accepted);
}

bool Table::UsesTypeName(const Declaration& declaration) const
{
    return AnyName(declaration,
                   [&](const QORUnicodeString& name) { return m_knownLateTypes.contains(name.Uppered()); });
}

// The first claim of a type makes it in the registry, or accepts an existing one whose parent is
// the declared late type. Later claims are compared with the records of the earlier ones instead.
Table::Status Table::ClaimPersistencyType(const Declaration& declaration)
{
    const auto earlier = m_byPersistencyType.find(declaration.persistencyType);
    if (earlier == m_byPersistencyType.end()) {
        const QORMetaClass* existing = fct_FindMetaObject(declaration.persistencyType);
        if (!existing) {
            MakeLateType(declaration.persistencyType, declaration.lateType);
            return Status::Valid;
        }
        const QORMetaClass* parent = existing->GetParent();
        return parent && declaration.lateType == parent->IsA() ? Status::ValidOnExistingType : Status::InvalidLateType;
    }

    Status status = Status::Valid;
    // All declarations of a type must agree on its parent. If "xls" is first declared under
    // NonZYREXDocument and then under LargeFileDoc, the second gets InvalidLateType and the first
    // is changed to it as well. An earlier record that is already invalid also spoils a newcomer
    // with the same parent. One marked MultiplePersistencyType keeps its status and error.
    for (const Definition& definition : earlier->second) {
        Definition::Record& record = *definition.m_record;
        if (record.status != Status::InvalidLateType && record.lateType == declaration.lateType)
            continue;
        status = Status::InvalidLateType;
        if (record.status != Status::MultiplePersistencyType) {
            record.status = Status::InvalidLateType;
            record.error = MakeError("InvalidLateType");
        }
    }
    return status;
}

Table::Status Table::ClaimExtension(const QORUnicodeString& extension, const QORUnicodeString& filePath, Status status)
{
    const auto earlier = m_byExtension.find(extension);
    // An invalid line does not disturb earlier records, and neither does one from the library's
    // own files.
    if (status == Status::InvalidLateType || IsOwnFile(filePath) || earlier == m_byExtension.end())
        return status;

    // If "Varnholt" declares "xls" and a file "Extra" does so next, both stay valid and lookups
    // answer with the first. A third file "Other" then puts "Extra" and itself in error, while the
    // record of "Varnholt" is passed over.
    for (const Definition& definition : earlier->second) {
        Definition::Record& record = *definition.m_record;
        if (IsOwnFile(record.filePath))
            continue;
        status = Status::MultiplePersistencyType;
        // The key depends on the old status, so it has to be chosen before the status is
        // overwritten.
        record.error =
            MakeError(record.status == Status::InvalidLateType ? "InvalidLateType" : "MultiplePersistencyType");
        record.status = Status::MultiplePersistencyType;
    }
    return status;
}

void Table::Insert(const Declaration& declaration, const QORUnicodeString& extension, Status status)
{
    std::vector<Definition>& ofExtension = m_byExtension[extension];
    // A repeat with the same type, parent and file adds no second record for the extension.
    const auto isSame = [&](const Definition& other) {
        return other.GetPersistencyType() == declaration.persistencyType && other.GetLateType() == declaration.lateType
               && other.GetFilePath() == declaration.filePath;
    };
    if (std::ranges::any_of(ofExtension, isSame))
        return;

    QORUnicodeString comments;
    if (!declaration.commentKey.IsEmpty())
        comments =
            QORMsgCatalog::BuildMessage(declaration.filePath, declaration.commentKey, {}, "No QORNLs File Found");
    Definition definition;
    // The values follow the order of the fields in `Record`. The error, its last field, is left
    // null until a later declaration conflicts with this one.
    definition.m_record = std::make_shared<Definition::Record>(
        Definition::Record{declaration.filePath, declaration.persistencyType, declaration.lateType, extension, comments,
                           declaration.visible, status});
    ofExtension.push_back(definition);
    m_byPersistencyType[declaration.persistencyType].push_back(definition);
    // The handle is moved only here, after both indexes have their copies; all three point to the
    // same record.
    m_definitions.push_back(std::move(definition));
}

HRESULT Table::FindByExtension(const QORUnicodeString& extension, Definition& definition)
{
    QOR_RETURN_IF_FAILED(LoadIfEmpty());
    const auto found = m_byExtension.find(extension);
    if (found == m_byExtension.end())
        return E_TYX_ExtensionNotDeclared;
    // The first record speaks for the extension, and the caller's definition is untouched unless
    // the answer is S_OK.
    if (!found->second.front().IsValid())
        return E_TYX_ExtensionDeclarationInError;
    definition = found->second.front();
    return S_OK;
}

HRESULT Table::GetValidDeclarations(QORListValQORTyxNonZYREXSDExtensionDefinition& definitions)
{
    QOR_RETURN_IF_FAILED(LoadIfEmpty());
    for (const Definition& definition : m_definitions) {
        if (definition.IsValid())
            definitions.Append(definition);
    }
    // Asked of the whole table and not of the caller's list, which may have held entries before.
    // An empty table counts as free of errors.
    return YesOrNo(std::ranges::all_of(m_definitions, &Definition::IsValid));
}

HRESULT Table::GetDeclarationErrors(QORListValQORTyxNonZYREXSDExtensionDefinition& definitions)
{
    QOR_RETURN_IF_FAILED(LoadIfEmpty());
    // An entry that was in error from the start has no associated error, since only a later
    // declaration sets one.
    for (const Definition& definition : m_definitions) {
        if (!definition.IsValid())
            definitions.Append(definition);
    }
    return S_OK;
}
