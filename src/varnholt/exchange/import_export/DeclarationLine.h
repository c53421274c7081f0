#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseData.h"

#include <optional>
#include <vector>

namespace varnholt {

/// "Keyword" or "Keyword[value]".
class DeclarationCell {
public:
    explicit DeclarationCell(std::string_view text);

    std::string_view GetText() const { return m_text; }
    bool Is(std::string_view keyword) const { return m_text.starts_with(keyword); }
    /// What stands between the first "[" and the last "]".
    const std::optional<std::string_view>& GetValue() const { return m_value; }
    /// The value cut at its commas, without blanks. Only the last item is left out when it is empty.
    std::vector<QORUnicodeString> GetItems() const;

private:
    std::string_view m_text;
    std::optional<std::string_view> m_value;
};

/// One line of a declaration table while it is read: its cells, what the keywords of all kinds have said, and what is
/// wrong with it. The text must outlive it.
class DeclarationLine {
public:
    DeclarationLine(const char* word, const QORUnicodeString& name, std::string_view text);

    const std::vector<DeclarationCell>& GetCells() const { return m_cells; }

    /// Reads a cell that is none of the kind's own.
    void ReadOtherCell(const DeclarationCell& cell);
    /// The same for a kind that takes no "On".
    void ReadOtherCellRefusingOn(const DeclarationCell& cell);

    /// Makes the line invalid. The last keyword is the one that is reported.
    void Refuse(std::string_view keyword) { errorKeyword = keyword; }
    bool IsRefused() const { return !errorKeyword.IsEmpty(); }

    QORUnicodeString className;
    StreamLocation location = StreamLocation::LockBytes;
    bool hasOn = false;
    VisibilityStatus visibility = VisibilityStatus::Visible;
    QORUnicodeString visibilityClassName;
    bool allowsMasking = false;
    QORUnicodeString errorKeyword;
    QORUnicodeString unrecognisedCell;

private:
    [[nodiscard]] bool ParseCommonKeywords(const DeclarationCell& cell);
    void ReadLocation(const DeclarationCell& cell);
    void NoteUnlessOwnName(const DeclarationCell& cell);

    const char* m_word;
    std::vector<DeclarationCell> m_cells;
};

/// The value of a token in the files that are cut at every blank: from after the first "[", if there is one, to before
/// the last character, whatever that is.
QORUnicodeString ValueOfToken(const QORUnicodeString& token);

}  // namespace varnholt
