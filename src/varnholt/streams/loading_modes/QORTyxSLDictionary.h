#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class QORComponentId;
class QORTyxImportExportParameters;
QOR_HANDLE(QORITyxStreamDescriptorDefineContext);

/// The vocabulary of selective loading in one session: the kinds of stream that exist, the loading modes, and how the
/// modes follow and include each other. What it gives is lent, for the length of the session.
class QORTyxSLDictionary : public QORQuvSharable {
public:
    using Definition = QORTyxStreamDescriptorDefinition;
    using Qualifiers = QORTyxStreamDescriptorDefinitionQualifiers;

    struct FormatRoleType {
        QORTyxStreamDescriptorFormat format;
        QORUnicodeString role;
        QORUnicodeString lateType;

        bool operator==(const FormatRoleType&) const = default;
    };

    /// Built at its first use in each session, under the switches of that moment.
    static QORTyxSLDictionary& Get();

    QORTyxSLDictionary();
    ~QORTyxSLDictionary() override;

    /// Declares the library's definitions and modes into an empty dictionary.
    void Build();
    /// An abstract definition has no late type and is partially loaded.
    [[nodiscard]] HRESULT DeclareSDDefinition(bool isAbstract, const QORUnicodeString& lateType,
                                              const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role,
                                              QORTyxSupportedLoadingType loading, QORRef<Definition>& definition);
    QORTyxLoadingMode& DeclareLoadingMode(const QORUnicodeString& name, bool reachesAnyOtherMode,
                                          QORRef<QORTyxLoadingModeAction> enteringAction);

    QORTyxLoadingMode* FindLoadingMode(const QORUnicodeString& name) const;
    /// In the order of their declaration.
    const std::vector<QORRef<QORTyxLoadingMode>>& GetLoadingModes() const { return m_modes; }
    /// Whether the first is declared to load at least what the second does. The relation is not transitive.
    bool IsIncludedMode(const QORUnicodeString& first, const QORUnicodeString& second) const;
    /// S_OK when the first loads at least what the second does, S_FALSE for the reverse, E_FAIL when neither.
    [[nodiscard]] HRESULT CompareModes(const QORUnicodeString& first, const QORUnicodeString& second) const;

    Definition* FindSDDefinitionExact(const FormatRoleType& key) const;
    /// A late type without a definition of its own takes that of its nearest ancestor.
    Definition* FindSDDefinition(const Qualifiers& qualifiers) const;
    /// Looks at the format and the role only.
    bool IsDeclaredKey(const QORTyxLoadableDataUniqueKey& key) const;
    bool IsDeclaredLateType(const QORUnicodeString& lateType) const { return m_lateTypes.contains(lateType); }

    /// Equal values share one record, unless the key has a persistency name.
    QORRef<QORTyxInternedDefinition> InternDefinitionQualifiers(const Qualifiers& qualifiers, Definition& definition,
                                                                const QORUnicodeString& persistencyType);

    /// S_OK and the context when the document type's define context declares an external synchro; else S_FALSE.
    [[nodiscard]] HRESULT ApplyDefineContext(const Definition& definition, QORTyxImportExportParameters* parameters,
                                             QORITyxStreamDescriptorDefineContext_var& context) const;
    /// Lets the document type say which secondary streams follow this authoring definition. S_FALSE when it says
    /// nothing. `context` counts only under QORTyxVariables::ManageUDLFormat.
    [[nodiscard]] HRESULT DeclareSynchronizedDefinitions(Definition& definition,
                                                         QORTyxImportExportParameters* parameters,
                                                         const QORITyxStreamDescriptorDefineContext_var& context);

    [[nodiscard]] static HRESULT GetPLMTypeNames(const QORComponentId& component, QORUnicodeString& modelerType,
                                                 QORUnicodeString& coreType);

private:
    struct KeyHash {
        std::size_t operator()(const FormatRoleType& key) const;
    };

    /// The format "*", under which one definition serves the archives of every format.
    static QORTyxStreamDescriptorFormat AnyFormat();
    static QORUnicodeString InclusionText(const QORUnicodeString& first, const QORUnicodeString& second);

    void DeclareDefinitions();
    void DeclareModes();
    [[nodiscard]] HRESULT DeclareBuiltInSynchro(Definition& definition, const char* contextName);
    [[nodiscard]] HRESULT DeclareExternalSynchro(Definition& definition, QORTyxImportExportParameters& parameters,
                                                 QORITyxStreamDescriptorDefineContext& context);

    std::unordered_map<FormatRoleType, QORRef<Definition>, KeyHash> m_definitions;
    std::unordered_set<FormatRoleType, KeyHash> m_formatsAndRoles;  ///< Without late types.
    std::unordered_set<QORUnicodeString> m_lateTypes;
    std::unordered_set<FormatRoleType, KeyHash> m_processed;  ///< A built-in define context has been asked.
    std::unordered_map<FormatRoleType, std::vector<QORRef<QORTyxInternedDefinition>>, KeyHash> m_interned;
    std::unordered_map<QORUnicodeString, QORRef<QORTyxLoadingMode>> m_modesByName;
    std::vector<QORRef<QORTyxLoadingMode>> m_modes;
    std::unordered_set<QORUnicodeString> m_inclusions;
};
