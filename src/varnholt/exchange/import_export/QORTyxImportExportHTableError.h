#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <vector>

/// Why a declaration line was refused, or what was overlooked in it.
class QORTyxImportExportHTableError {
public:
    enum class Diagnostic { InvalidDefinition = 1, DuplicatedDeclaration = 2, UnrecognisedCell = 3 };

    /// One of the two declarations of a duplicate. Only an exporter has a type and a data type.
    struct Declaration {
        QORUnicodeString className{};
        QORUnicodeString firstKey{};
        QORUnicodeString secondKey{};
        QORUnicodeString type{};
        QORUnicodeString dataType{};
    };

    /// `word` is the declaration word, such as "Exporter"; `file` the name of the declaration.
    QORTyxImportExportHTableError(QORUnicodeString word, QORUnicodeString file, QORUnicodeString keyword,
                                  bool unrecognisedCell);
    QORTyxImportExportHTableError(QORUnicodeString word, Declaration existing, Declaration refused);

    [[nodiscard]] HRESULT GetDiagnostic(Diagnostic& diagnostic) const;
    [[nodiscard]] HRESULT GetInvalidCapaDefinition(QORUnicodeString& word, QORUnicodeString& file,
                                                   QORUnicodeString& keyword) const;
    [[nodiscard]] HRESULT GetDuplicatedCapa(QORUnicodeString& word, Declaration& existing, Declaration& refused) const;

    /// Both give E_INVALIDARG for an empty text, or a word other than "Exporter" and "Importer".
    [[nodiscard]] HRESULT SetInvalidCapaDefinition(const QORUnicodeString& word, const QORUnicodeString& file,
                                                   const QORUnicodeString& keyword);
    [[nodiscard]] HRESULT SetDuplicatedCapa(const QORUnicodeString& word, const Declaration& existing,
                                            const Declaration& refused);

private:
    Diagnostic m_diagnostic;
    QORUnicodeString m_word;
    QORUnicodeString m_file;
    QORUnicodeString m_keyword;
    Declaration m_existing;
    Declaration m_refused;
};

using QORListPtrQORTyxImportExportHTableError = std::vector<std::unique_ptr<QORTyxImportExportHTableError>>;
