#include "varnholt/naming/names/QORRnParser.h"

#include "varnholt/naming/names/LengthPrefixed.h"

#include <algorithm>

namespace {

constexpr std::size_t kLengthWidth = 2;

}  // namespace

QORRnParser::QORRnParser(_SHAREDSEQUENCE_octet relativeName)
    : m_relativeName(relativeName)
{
    QOR_ASSERT_TEXT(!relativeName.empty(), "_Length > 0");
}

void QORRnParser::Init()
{
    if (!m_offsets.empty())
        return;
    for (_SHAREDSEQUENCE_octet rest = m_relativeName; !rest.empty();) {
        m_offsets.push_back(m_relativeName.size() - rest.size());
        const std::size_t length = rest.size() < kLengthWidth ? 0 : varnholt::ReadLittleEndian(rest, kLengthWidth);
        rest = rest.subspan(std::min(kLengthWidth + length, rest.size()));
    }
    m_position = m_offsets.size();
    m_offsets.push_back(m_relativeName.size());
}

void QORRnParser::GoToFirst()
{
    Init();
    m_position = 0;
}

bool QORRnParser::operator++(int)
{
    QOR_ASSERT_TEXT(!IsEnded(), "_IsInit");
    if (IsTheLast())
        return false;
    ++m_position;
    return true;
}

bool QORRnParser::operator--(int)
{
    Init();
    if (m_position > 0)
        --m_position;
    return m_position > 0;
}

void QORRnParser::GetSliceSequence(_SHAREDSEQUENCE_octet& step) const
{
    QOR_ASSERT_TEXT(!IsEnded(), "_IsInit");
    const std::size_t end = m_offsets[m_position + 1];
    step = m_relativeName.first(end).subspan(std::min(m_offsets[m_position] + kLengthWidth, end));
}

void QORRnParser::GetDebSequence(_SHAREDSEQUENCE_octet& prefix) const
{
    prefix = m_relativeName.first(IsEnded() ? m_relativeName.size() : m_offsets[m_position]);
}
