#pragma once

#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

/// The session's table of foreign file extensions, filled from the ".ExtDefinition" files of the installation.
class QORTyxNonZYREXStreamDescriptorManagerServices {
public:
    static constexpr int kInitialSize = 50;

    /// One line of a declaration file.
    struct Declaration {
        QORUnicodeString filePath{};
        QORUnicodeString persistencyType{};
        QORUnicodeString lateType{};
        std::vector<QORUnicodeString> extensions;
        QORUnicodeString commentKey{};
        bool visible = true;
    };

    explicit QORTyxNonZYREXStreamDescriptorManagerServices(int size = kInitialSize);

    [[nodiscard]] HRESULT LoadIfEmpty();
    [[nodiscard]] HRESULT EnsureLoaded() { return LoadIfEmpty(); }
    /// The first invalid line ends the reading with E_FAIL; the lines before it are declared all the same.
    [[nodiscard]] HRESULT ReadDefinitionFiles();

    /// These two only note the lines, for the next `ReadDefinitionFiles` to declare.
    [[nodiscard]] HRESULT ReadDefinitionFile(const QORUnicodeString& path);
    [[nodiscard]] HRESULT ParseDefinitionLine(const QORUnicodeString& line, const QORUnicodeString& filePath);
    /// Prints, in the development stage, what a line should look like.
    static void ReportInvalidDefinition(const QORUnicodeString& filePath, const char* keyword);

    /// Defines the persistency type as a late type. S_FALSE when an extension is recorded with an error status.
    [[nodiscard]] HRESULT AddDeclaration(const Declaration& declaration, bool addLateType);

    /// E_TYX_ExtensionNotDeclared, E_TYX_ExtensionDeclarationInError, or E_FAIL when the files cannot be read.
    [[nodiscard]] HRESULT FindByExtension(const QORUnicodeString& extension,
                                          QORTyxNonZYREXSDExtensionDefinition& definition);
    /// Both append. The first answers S_FALSE when there are declarations in error too.
    [[nodiscard]] HRESULT GetValidDeclarations(QORListValQORTyxNonZYREXSDExtensionDefinition& definitions);
    [[nodiscard]] HRESULT GetDeclarationErrors(QORListValQORTyxNonZYREXSDExtensionDefinition& definitions);

private:
    using Definition = QORTyxNonZYREXSDExtensionDefinition;
    using Status = Definition::Status;
    using Index = std::unordered_map<QORUnicodeString, std::vector<Definition>>;

    [[nodiscard]] HRESULT ParseDefinitionFiles();
    bool UsesTypeName(const Declaration& declaration) const;
    [[nodiscard]] Status ClaimPersistencyType(const Declaration& declaration);
    [[nodiscard]] Status ClaimExtension(const QORUnicodeString& extension, const QORUnicodeString& filePath,
                                        Status status);
    void Insert(const Declaration& declaration, const QORUnicodeString& extension, Status status);

    std::vector<Definition> m_definitions;
    Index m_byExtension;
    Index m_byPersistencyType;
    std::unordered_set<QORUnicodeString> m_knownLateTypes;  ///< In upper case.
    std::vector<Declaration> m_parsedLines;
};
