#include "varnholt/clipboard/transfer/QORBaseUnknown_Associations.h"

#include "varnholt/platform/system/Switches.h"

#include <algorithm>

namespace {

// The pairs grow by a tenth, and by a few at least.
constexpr std::size_t kGrowthNumerator = 11;
constexpr std::size_t kGrowthDenominator = 10;
constexpr std::size_t kGrowthStep = 8;

}  // namespace

QORBaseUnknown_Associations::QORBaseUnknown_Associations(int capacity)
{
    m_pairs.reserve(std::max(capacity, 0));
}

QORBaseUnknown_Associations::QORBaseUnknown_Associations(const QORListValQORBaseUnknown_var& copied)
    : QORBaseUnknown_Associations(copied.Size())
{
    for (const QORBaseUnknown_var& object : copied)
        AddAssociation(object, nullptr);
}

void QORBaseUnknown_Associations::AddAssociation(const QORBaseUnknown_var& was, const QORBaseUnknown_var& is)
{
    if (!was)
        return;
    const auto [entry, isNew] = m_byWas.emplace(was->GetImpl(), Size() + 1);
    const int position = entry->second;
    if (isNew && m_pairs.size() == m_pairs.capacity())
        m_pairs.reserve(m_pairs.capacity() * kGrowthNumerator / kGrowthDenominator + kGrowthStep);
    Pair& pair = isNew ? m_pairs.emplace_back(Pair{was->GetImpl(), nullptr}) : m_pairs[position - 1];
    QORBaseUnknown* const newIs = QORImplOf(is.Get());

    if (!isNew && varnholt::IsDefined<"TYX_OLD_CCP_ASSOCIATION">()) {
        // The pair keeps its former object, which it no longer tells; the new one still finds the copied object.
        pair.ambiguous = true;
    } else if (pair.is.Get() != newIs) {
        if (LocateIndexFromIs(pair.is) == position)
            m_byIs.erase(pair.is.Get());
        pair.is = newIs;
    }
    if (newIs)
        m_byIs.emplace(newIs, position);
}

int QORBaseUnknown_Associations::Locate(const Index& index, const QORBaseUnknown_var& object)
{
    const auto found = index.find(QORImplOf(object.Get()));
    return found == index.end() ? 0 : found->second;
}

QORBaseUnknown_var QORBaseUnknown_Associations::IsAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair && !pair->ambiguous ? pair->is : nullptr;
}

QORBaseUnknown_var QORBaseUnknown_Associations::WasAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair ? pair->was : nullptr;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetWasAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    for (const Pair& pair : m_pairs)
        objects.Append(pair.was);
    return objects;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetIsAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    for (const Pair& pair : m_pairs) {
        if (pair.is && !pair.ambiguous)
            objects.Append(pair.is);
    }
    return objects;
}

int QORBaseUnknown_Locate(const QORListValQORBaseUnknown_var& list, const QORBaseUnknown_var& object)
{
    int position = object ? list.Size() : 0;
    while (position > 0 && list[position] != object)
        --position;
    return position;
}
