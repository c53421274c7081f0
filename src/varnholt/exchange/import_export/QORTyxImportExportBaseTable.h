#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseData.h"
#include "varnholt/exchange/import_export/QORTyxImportExportHTableError.h"
#include "varnholt/platform/object/Guid.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace varnholt {
class DeclarationLine;
}

/// The session's declarations of one kind. The first lookup fills the table; a failure to do so is that lookup's
/// result. An object that a lookup gives is made once, and shared by all callers.
class QORTyxImportExportBaseTable {
public:
    enum class Kind { Importer = 1, Exporter = 2, Outliner = 3, Selector = 4, Updater = 5 };

    static constexpr int kInitialSize = 11;

    explicit QORTyxImportExportBaseTable(Kind kind, int size = kInitialSize);
    QORTyxImportExportBaseTable(const QORTyxImportExportBaseTable&) = delete;
    virtual ~QORTyxImportExportBaseTable() = default;

    /// Reads the definition files while the table is empty, then, once, the ".capa" files of its kind.
    [[nodiscard]] HRESULT BuildHT(QORListPtrQORTyxImportExportHTableError& errors);
    [[nodiscard]] HRESULT BuildHT();

    /// Adds the declaration of the class `name`. E_FAIL for an invalid line or a refused duplicate.
    [[nodiscard]] virtual HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                                  QORListPtrQORTyxImportExportHTableError& errors);
    /// The same, into the table's own list of errors.
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name);
    const QORListPtrQORTyxImportExportHTableError& GetErrors() const { return m_errors; }

    /// The places of the lines that the reader of definition files has handed over, so that it hands none over twice.
    std::unordered_set<std::string>& GetTakenDefinitionLines() { return m_takenDefinitionLines; }

    /// The trace of the declarations that the running reading has added.
    static QORUnicodeString TableDump();
    static void ResetTableDump();
    /// Moves that text to a file of the trace directory.
    static void FlushTableDump(const char* fileName);

protected:
    using Declaration = QORTyxImportExportBaseData;

    /// Completes the record from the line and inserts it. S_FALSE when an earlier declaration masks it.
    [[nodiscard]] HRESULT Add(const varnholt::DeclarationLine& line, std::unique_ptr<Declaration> declaration,
                              QORListPtrQORTyxImportExportHTableError& errors);
    Declaration* Find(const varnholt::DeclarationKey& key) const;
    const std::vector<std::unique_ptr<Declaration>>& GetDeclarations() const { return m_declarations; }
    const char* GetDeclarationWord() const;

    [[nodiscard]] static HRESULT GetCreatedObject(Declaration& declaration, const IID& interfaceId,
                                                  QORBaseUnknown_var& object);
    /// What decides on a custom visibility; empty when it cannot be made.
    static QORBaseUnknown_var GetVisibilityObject(const Declaration& declaration);

    static QORUnicodeString _RegisteredInTable;

private:
    [[nodiscard]] HRESULT ScanCapaFiles(QORListPtrQORTyxImportExportHTableError& errors);
    [[nodiscard]] HRESULT ReadCapaFile(const QORUnicodeString& path, QORListPtrQORTyxImportExportHTableError& errors);
    QORTyxImportExportHTableError::Declaration Describe(const Declaration& declaration) const;

    Kind m_kind;
    std::vector<std::unique_ptr<Declaration>> m_declarations;
    std::unordered_map<std::size_t, std::vector<Declaration*>> m_byHash;
    std::unordered_set<std::string> m_takenDefinitionLines;
    QORListPtrQORTyxImportExportHTableError m_errors;
    bool m_scanned = false;
};
