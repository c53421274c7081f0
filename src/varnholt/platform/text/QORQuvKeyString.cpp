#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_set>

const std::string* QORQuvKeyString::Intern(std::string_view text)
{
    struct Table {
        std::mutex mutex;
        std::unordered_set<std::string, varnholt::TextHash, std::equal_to<>> texts;
    };
    static Table& table = *varnholt::NeverFreed<Table>();  // static destructors still read their keys

    const std::lock_guard lock(table.mutex);
    const auto known = table.texts.find(text);
    return known != table.texts.end() ? &*known : &*table.texts.emplace(text).first;
}

int QORQuvKeyString::StrCompare(QORQuvKeyString other) const
{
    if (m_text == other.m_text)
        return 0;
    if (IsNull() || other.IsNull())
        return IsNull() ? -1 : 1;
    return std::clamp(m_text->compare(*other.m_text), -1, 1);
}
