#include "varnholt/exchange/import_export/QORTyxImportExportHTableError.h"

namespace {

bool IsCapaWord(const QORUnicodeString& word)
{
    return word == "Exporter" || word == "Importer";
}

bool IsComplete(const QORTyxImportExportHTableError::Declaration& declaration)
{
    return !declaration.className.IsEmpty() && !declaration.firstKey.IsEmpty() && !declaration.secondKey.IsEmpty();
}

}  // namespace

QORTyxImportExportHTableError::QORTyxImportExportHTableError(QORUnicodeString word, QORUnicodeString file,
                                                             QORUnicodeString keyword, bool unrecognisedCell)
    : m_diagnostic(unrecognisedCell ? Diagnostic::UnrecognisedCell : Diagnostic::InvalidDefinition)
    , m_word(std::move(word))
    , m_file(std::move(file))
    , m_keyword(std::move(keyword))
{
}

QORTyxImportExportHTableError::QORTyxImportExportHTableError(QORUnicodeString word, Declaration existing,
                                                             Declaration refused)
    : m_diagnostic(Diagnostic::DuplicatedDeclaration)
    , m_word(std::move(word))
    , m_existing(std::move(existing))
    , m_refused(std::move(refused))
{
}

HRESULT QORTyxImportExportHTableError::GetDiagnostic(Diagnostic& diagnostic) const
{
    diagnostic = m_diagnostic;
    return S_OK;
}

HRESULT QORTyxImportExportHTableError::GetInvalidCapaDefinition(QORUnicodeString& word, QORUnicodeString& file,
                                                                QORUnicodeString& keyword) const
{
    word = m_word;
    file = m_file;
    keyword = m_keyword;
    return S_OK;
}

HRESULT QORTyxImportExportHTableError::GetDuplicatedCapa(QORUnicodeString& word, Declaration& existing,
                                                         Declaration& refused) const
{
    word = m_word;
    existing = m_existing;
    refused = m_refused;
    return S_OK;
}

HRESULT QORTyxImportExportHTableError::SetInvalidCapaDefinition(const QORUnicodeString& word,
                                                                const QORUnicodeString& file,
                                                                const QORUnicodeString& keyword)
{
    if (!IsCapaWord(word) || file.IsEmpty() || keyword.IsEmpty())
        return E_INVALIDARG;
    *this = {word, file, keyword, false};
    return S_OK;
}

HRESULT QORTyxImportExportHTableError::SetDuplicatedCapa(const QORUnicodeString& word, const Declaration& existing,
                                                         const Declaration& refused)
{
    if (!IsCapaWord(word) || !IsComplete(existing) || !IsComplete(refused))
        return E_INVALIDARG;
    *this = {word, existing, refused};
    return S_OK;
}
