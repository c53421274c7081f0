#include "varnholt/clipboard/transfer/QORBaseUnknown_Associations.h"

#include "varnholt/platform/system/Switches.h"

#include <algorithm>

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
    Pair& pair = isNew ? m_pairs.emplace_back(Pair{was->GetImpl(), nullptr}) : m_pairs[position - 1];
    if (!isNew && varnholt::IsDefined<"TYX_OLD_CCP_ASSOCIATION">()) {
        pair.ambiguous = true;
        return;
    }

    if (LocateIndexFromIs(pair.is) == position)
        m_byIs.erase(pair.is.Get());
    pair.is = QORImplOf(is.Get());
    if (pair.is)
        m_byIs.emplace(pair.is.Get(), position);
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
