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
    QORBaseUnknown* const copied = was->GetImpl();
    const int former = m_byWas.Insert(copied, Size() + 1);
    const bool isNew = former == 0;
    const int position = isNew ? Size() + 1 : former;
    Pair& pair = isNew ? m_pairs.emplace_back(Pair{copied, nullptr}) : m_pairs[position - 1];
    QORBaseUnknown* const newIs = QORImplOf(is.Get());

    if (!isNew && varnholt::IsDefined<"TYX_OLD_CCP_ASSOCIATION">()) {
        // The pair keeps its former object, which it no longer tells; the new one still finds the copied object.
        pair.ambiguous = true;
    } else if (pair.is.Get() != newIs) {
        if (pair.is && m_byIs.Find(pair.is.Get()) == position)
            m_byIs.Erase(pair.is.Get());
        pair.is = newIs;
    }
    if (newIs)
        m_byIs.Insert(newIs, position);
}

int QORBaseUnknown_Associations::Index::Insert(const QORBaseUnknown* object, int position)
{
    if (const Slot* const found = m_slots.Find(object))
        return found->position;
    m_slots.Insert({object, position});
    return 0;
}

QORBaseUnknown_var QORBaseUnknown_Associations::IsAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair && !pair->ambiguous ? pair->is.Get() : nullptr;
}

QORBaseUnknown_var QORBaseUnknown_Associations::WasAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair ? pair->was.Get() : nullptr;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetWasAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    objects.Items().reserve(m_pairs.size());
    for (const Pair& pair : m_pairs)
        objects.Append(pair.was.Get());
    return objects;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetIsAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    for (const Pair& pair : m_pairs) {
        if (pair.is && !pair.ambiguous)
            objects.Append(pair.is.Get());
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
