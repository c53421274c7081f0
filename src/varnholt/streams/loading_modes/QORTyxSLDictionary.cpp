/*
 * Holds one dictionary per session and answers lookups of stream definitions and loading modes in
 * it. Get creates the dictionary on demand and has Build fill it through DeclareSDDefinition and
 * DeclareLoadingMode; a callback at the end of the session drops it. Definitions are found by
 * format, role and late type, with fallbacks along the class hierarchy, while modes are compared
 * by declared inclusion first and by their transitions second.
 */
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/Assertions.h"

namespace {

using Dictionary = QORTyxSLDictionary;

QORRef<Dictionary>& SessionDictionary()
{
    static QORRef<Dictionary> dictionary;
    return dictionary;
}

// A late type that is not itself a registered class may be a declared extension, whose persistency
// type then names the class. Null when neither way leads to one.
const QORMetaClass* MetaTypeOf(const QORUnicodeString& lateType)
{
    if (const QORMetaClass* const type = QORObjectMetaType::find(lateType))
        return type;
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT declared =
        QORTyxNonZYREXStreamDescriptorPrivateServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(
            lateType, declaration);
    return SUCCEEDED(declared) ? QORObjectMetaType::find(declaration.GetPersistencyType()) : nullptr;
}

// Ends the walk of FindSDDefinition: QORDocument is the last ancestor it can give, and QORObject
// is never given. Null in gives null out, so an unknown late type simply has no ancestors.
const QORMetaClass* ParentTypeOf(const QORMetaClass* type)
{
    if (!type || type == QORDocument::MetaObject() || type->GetParent() == QORObject::MetaObject())
        return nullptr;
    return type->GetParent();
}

}  // namespace

Dictionary& Dictionary::Get()
{
    QORRef<Dictionary>& dictionary = SessionDictionary();
    if (dictionary && QORTyxTestHooksStruct::Asks(&QORTyxTestHooksStruct::ResetDictionary))
        dictionary.Reset();
    if (!dictionary) {
        // The static makes the registration happen once per process, however often the dictionary
        // is rebuilt. The callback empties the shared reference, so the next Get builds afresh.
        [[maybe_unused]] static const int registered =
            QORTyxCallOnSessionDestruction([] { SessionDictionary().Reset(); }, TYX_CALL_EACH_TIME | TYX_CALL_AFTER);
        dictionary = QORMakeRef<Dictionary>();
        // The reference is set before the build, so a nested call of Get would receive the
        // dictionary under construction instead of starting a second one.
        dictionary->Build();
    }
    return *dictionary;
}

Dictionary::QORTyxSLDictionary() = default;

Dictionary::~QORTyxSLDictionary()
{
    // Cuts the links between modes while m_modes still keeps them all alive.
    for (const QORRef<QORTyxLoadingMode>& mode : m_modes)
        mode->ClearTransitions();
}

std::size_t Dictionary::KeyHash::operator()(const FormatRoleType& key) const
{
    // Format and role weigh the same, so swapping them gives the same hash and equality must tell
    // the keys apart. Hashes 2, 3 and 5 give 2 + 3 + 155 = 160.
    return key.format.ComputeHashKey() + key.role.ComputeHashKey() + 31 * key.lateType.ComputeHashKey();
}

QORTyxStreamDescriptorFormat Dictionary::AnyFormat()
{
    return QORQuvKeyString("*");
}

QORUnicodeString Dictionary::InclusionText(const QORUnicodeString& first, const QORUnicodeString& second)
{
    // The order carries the meaning: "Authoring_Mode,PLM_Mode" says that the first includes the
    // second, not the reverse.
    return first + "," + second;
}

HRESULT Dictionary::DeclareSDDefinition(bool isAbstract, const QORUnicodeString& lateType,
                                        const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role,
                                        QORTyxSupportedLoadingType loading, QORRef<Definition>& definition)
{
    // The declarer's contract.
    QOR_ASSERT_TEXT(!isAbstract || (lateType.IsEmpty() && loading == QORPartialLoad),
                    "iType.IsNull() && iSupportedLoadingType == QORPartialLoad");
    definition = QORMakeRef<Definition>(Qualifiers({format, role}, lateType), isAbstract, loading);
    const bool isNew = m_definitions.emplace(FormatRoleType{format, role, lateType}, definition).second;
    QOR_ASSERT_TEXT(isNew, "RC");
    // The late type is left empty so that IsDeclaredKey can ask for format and role alone.
    m_formatsAndRoles.insert({format, role, {}});
    m_lateTypes.insert(lateType);
    return S_OK;
}

QORTyxLoadingMode& Dictionary::DeclareLoadingMode(const QORUnicodeString& name, bool reachesAnyOtherMode,
                                                  QORRef<QORTyxLoadingModeAction> enteringAction)
{
    const auto mode = QORMakeRef<QORTyxLoadingMode>(name, reachesAnyOtherMode, std::move(enteringAction));
    const bool isNew = m_modesByName.emplace(name, mode).second;
    QOR_ASSERT_TEXT(isNew, "RC");
    m_modes.push_back(mode);
    return *mode;
}

QORTyxLoadingMode* Dictionary::FindLoadingMode(const QORUnicodeString& name) const
{
    const auto found = m_modesByName.find(name);
    return found == m_modesByName.end() ? nullptr : found->second.Get();
}

bool Dictionary::IsIncludedMode(const QORUnicodeString& first, const QORUnicodeString& second) const
{
    return m_inclusions.contains(InclusionText(first, second));
}

HRESULT Dictionary::CompareModes(const QORUnicodeString& first, const QORUnicodeString& second) const
{
    // Equal names give S_OK even when no such mode is declared.
    if (first == second || IsIncludedMode(first, second))
        return S_OK;
    if (IsIncludedMode(second, first))
        return S_FALSE;

    const QORTyxLoadingMode* const firstMode = FindLoadingMode(first);
    const QORTyxLoadingMode* const secondMode = FindLoadingMode(second);
    if (!firstMode || !secondMode)
        return E_FAIL;
    const bool leadsThere = firstMode->FindNextMode(second);
    const bool leadsBack = secondMode->FindNextMode(first);
    // Without a declared inclusion, a one-way transition decides: the mode that can be reached but
    // does not lead back counts as the larger. Index_Mode may go to Authoring_Mode, which forbids
    // the return, so comparing Authoring_Mode with Index_Mode gives S_OK. Transitions both ways,
    // or neither way, settle nothing.
    if (leadsThere == leadsBack)
        return E_FAIL;
    return leadsBack ? S_OK : S_FALSE;
}

Dictionary::Definition* Dictionary::FindSDDefinitionExact(const FormatRoleType& key) const
{
    const auto found = m_definitions.find(key);
    return found == m_definitions.end() ? nullptr : found->second.Get();
}

Dictionary::Definition* Dictionary::FindSDDefinition(const Qualifiers& qualifiers) const
{
    FormatRoleType key{qualifiers.GetFormat(), qualifiers.GetRole(), qualifiers.GetLateType()};
    if (Definition* const own = FindSDDefinitionExact(key))
        return own;

    for (const QORMetaClass* type = ParentTypeOf(MetaTypeOf(key.lateType)); type; type = ParentTypeOf(type)) {
        if (Definition* const inherited = FindSDDefinitionExact({key.format, key.role, type->IsA()}))
            return inherited;
    }
    // The last resort keeps the role and the original late type and replaces only the format;
    // ancestors are not tried again under "*".
    key.format = AnyFormat();
    return QORTyxVariables::StreamsOnEntities() ? FindSDDefinitionExact(key) : nullptr;
}

bool Dictionary::IsDeclaredKey(const QORTyxLoadableDataUniqueKey& key) const
{
    return m_formatsAndRoles.contains({key.GetFormat(), key.GetRole(), {}});
}

QORRef<QORTyxInternedDefinition> Dictionary::InternDefinitionQualifiers(const Qualifiers& qualifiers,
                                                                        Definition& definition,
                                                                        const QORUnicodeString& persistencyType)
{
    const auto make = [&] { return QORMakeRef<QORTyxInternedDefinition>(qualifiers, definition, persistencyType); };
    // A record for a named persistency is made anew at each call and never stored.
    if (!qualifiers.GetKey().GetPersistencyName().IsEmpty())
        return make();

    auto& records = m_interned[{qualifiers.GetFormat(), qualifiers.GetRole(), qualifiers.GetLateType()}];
    // The private definition of a clipboard document dies with its descriptor, but for the record kept here.
    std::erase_if(records, [&](const auto& record) {
        return record->definition != &definition && record->persistencyType == persistencyType;
    });
    // After the erasure, a record with this persistency type can only belong to this definition,
    // so comparing the type is enough. With records (D1, A) and (D1, B), a call for (D2, A) drops
    // the first, keeps the second and appends a new one.
    for (const auto& record : records) {
        if (record->persistencyType == persistencyType)
            return record;
    }
    return records.emplace_back(make());
}
