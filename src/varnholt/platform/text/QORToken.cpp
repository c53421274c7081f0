#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <utility>

QORToken::QORToken(QORUnicodeString text)
    : m_text(std::move(text))
{
}

QORUnicodeString QORToken::GetNextToken(std::string_view separators)
{
    const std::string_view text = m_text;
    const std::size_t start = std::min(text.find_first_not_of(separators, m_position), text.size());
    m_position = std::min(text.find_first_of(separators, start), text.size());
    return text.substr(start, m_position - start);
}

std::vector<QORUnicodeString> QORToken::Split(std::string_view text, std::string_view separators)
{
    std::vector<QORUnicodeString> tokens;
    QORToken cutter(text);
    for (auto token = cutter.GetNextToken(separators); !token.IsNull(); token = cutter.GetNextToken(separators))
        tokens.push_back(std::move(token));
    return tokens;
}
