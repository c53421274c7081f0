/*
 * Cuts one line of a declaration table into cells and reads the keywords that all kinds of
 * declaration share. The constructor does the cutting; a caller then walks the cells and hands
 * those it does not know to one of the ReadOtherCell methods, which record what they find in the
 * line's public fields. Cells are views into the text, so that text has to stay alive.
 */
#include "varnholt/exchange/import_export/DeclarationLine.h"

#include <utility>

namespace varnholt {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

// Blanks separate cells only outside brackets: "On[File]  WithParameters[a, b]" gives two cells,
// the second with its inner blank. Brackets do not nest, as the latest one seen decides. After an
// unclosed "[" the rest of the line is one cell.
std::vector<DeclarationCell> SplitIntoCells(std::string_view line)
{
    std::vector<DeclarationCell> cells;
    std::size_t start = 0;
    bool inBrackets = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '[' || line[i] == ']') {
            inBrackets = line[i] == '[';
        } else if (IsBlank(line[i]) && !inBrackets) {
            // Drops the empty pieces between consecutive blanks, and pieces made of brackets
            // alone.
            if (const std::string_view cell = line.substr(start, i - start); cell.find_first_not_of("[]") != kNowhere)
                cells.emplace_back(cell);
            start = i + 1;
        }
    }
    if (start < line.size())
        cells.emplace_back(line.substr(start));
    return cells;
}

}  // namespace

DeclarationCell::DeclarationCell(std::string_view text)
    : m_text(text)
{
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    // "Name[a[b]c]" has the value "a[b]c". "Name[]" has an empty value, which differs from "Name",
    // which has none.
    if (open != kNowhere && close != kNowhere && open < close)
        m_value = text.substr(open + 1, close - open - 1);
}

// The value "a, b,,c," gives "a", "b", an empty item and "c". Blanks inside an item go too, so "x
// y" becomes "xy".
std::vector<QORUnicodeString> DeclarationCell::GetItems() const
{
    std::vector<QORUnicodeString> items;
    QORUnicodeString item;
    for (const char character : m_value.value_or("")) {
        if (character == ',')
            items.push_back(std::exchange(item, {}));
        else if (!IsBlank(character))
            item += character;
    }
    if (!item.IsEmpty())
        items.push_back(std::move(item));
    return items;
}

DeclarationLine::DeclarationLine(const char* word, const QORUnicodeString& name, std::string_view text)
    : className(name)
    , m_word(word)
    , m_cells(SplitIntoCells(text))
{
}

void DeclarationLine::ReadOtherCell(const DeclarationCell& cell)
{
    if (!ParseCommonKeywords(cell))
        NoteUnlessOwnName(cell);
}

void DeclarationLine::ReadOtherCellRefusingOn(const DeclarationCell& cell)
{
    if (!ParseCommonKeywords(cell))
        NoteUnlessOwnName(cell);
    else if (hasOn)
        Refuse(cell.GetText());
}

// True means that the cell was consumed, even if it made the line invalid. Keywords match by
// prefix, so a cell that merely begins with "On" is read as a location.
bool DeclarationLine::ParseCommonKeywords(const DeclarationCell& cell)
{
    if (cell.Is("On")) {
        ReadLocation(cell);
    } else if (cell.Is("WithParameters")) {
        if (!cell.GetValue())
            unrecognisedCell = "WithParameters";
    } else if (cell.Is("CustomVisibility")) {
        visibility = VisibilityStatus::Custom;
        visibilityClassName = cell.GetValue().value_or("");
        if (visibilityClassName.IsEmpty())
            Refuse("CustomVisibility");
    } else if (cell.Is("NoVisibility")) {
        visibility = VisibilityStatus::Hidden;
    } else if (cell.Is("AllowMasking")) {
        allowsMasking = true;
    } else {
        return false;
    }
    return true;
}

void DeclarationLine::ReadLocation(const DeclarationCell& cell)
{
    // Set for any value, even an unknown one. A missing or unknown value refuses the line and
    // leaves the location unchanged.
    hasOn = hasOn || cell.GetValue();
    if (cell.GetValue() == "File")
        location = StreamLocation::File;
    else if (cell.GetValue() == "ILB")
        location = StreamLocation::LockBytes;
    else
        Refuse("On");
}

void DeclarationLine::NoteUnlessOwnName(const DeclarationCell& cell)
{
    if (QORUnicodeString(m_word) + "[" + className + "]" != cell.GetText())
        unrecognisedCell = cell.GetText();
}

QORUnicodeString ValueOfToken(const QORUnicodeString& token)
{
    // For "Type[abc]" the start is 5 and the length 9 - 1 - 5 = 3, giving "abc". "Type[]" has
    // length 0 and an empty token -1; both give an empty string.
    const int start = token.SearchSubString("[") + 1;
    const int length = token.GetLengthInChar() - 1 - start;
    return length > 0 ? token.SubString(start, length) : QORUnicodeString();
}

}  // namespace varnholt
