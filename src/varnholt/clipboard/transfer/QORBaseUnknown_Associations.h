#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/platform/collections/QORCommonLists.h"

#include <vector>

/// The pairs that a paste builds: which new object ("is") stands for which copied one ("was").
///
/// Objects count by their component, so any interface finds the same pair. Positions start at 1 and never change. What
/// is not found is an empty handle, or the position 0.
class QORBaseUnknown_Associations {
public:
    explicit QORBaseUnknown_Associations(int capacity = 0);
    /// A pair without a new object for each copied one.
    explicit QORBaseUnknown_Associations(const QORListValQORBaseUnknown_var& copied);
    /// A copy is empty.
    QORBaseUnknown_Associations(const QORBaseUnknown_Associations&) {}
    QORBaseUnknown_Associations& operator=(const QORBaseUnknown_Associations&) = delete;

    /// A copied object that has a pair already gets the new object in place of its former one. With
    /// TYX_OLD_CCP_ASSOCIATION defined, its pair becomes ambiguous instead, and no longer tells its new object.
    void AddAssociation(const QORBaseUnknown_var& was, const QORBaseUnknown_var& is);

    int Size() const { return static_cast<int>(m_pairs.size()); }

    QORBaseUnknown_var IsAssociatedTo(int position) const;
    QORBaseUnknown_var IsAssociatedTo(const QORBaseUnknown_var& was) const
    {
        return IsAssociatedTo(LocateIndexFromWas(was));
    }
    QORBaseUnknown_var WasAssociatedTo(int position) const;
    /// Of several pairs with that new object, the one that got it first.
    QORBaseUnknown_var WasAssociatedTo(const QORBaseUnknown_var& is) const
    {
        return WasAssociatedTo(LocateIndexFromIs(is));
    }

    int LocateIndexFromWas(const QORBaseUnknown_var& was) const { return m_byWas.Find(QORImplOf(was.Get())); }
    int LocateIndexFromIs(const QORBaseUnknown_var& is) const { return m_byIs.Find(QORImplOf(is.Get())); }

    QORListValQORBaseUnknown_var GetWasAssociatedTo() const;
    /// Leaves out the pairs that tell no new object.
    QORListValQORBaseUnknown_var GetIsAssociatedTo() const;

private:
    /// Plain counted pointers, which the array moves without a call when it grows.
    struct Pair {
        QORRef<QORBaseUnknown> was;
        QORRef<QORBaseUnknown> is;
        bool ambiguous = false;
    };
    /// The positions of the pairs by object, in one array probed in order: a lookup reads one or two cache lines, and
    /// an entry costs no allocation of its own.
    class Index {
    public:
        /// 0 when absent.
        int Find(const QORBaseUnknown* object) const
        {
            const Slot* const found = m_slots.Find(object);
            return found ? found->position : 0;
        }
        /// Gives the position that the object had already, which it keeps, or 0 when it takes this one.
        int Insert(const QORBaseUnknown* object, int position);
        void Erase(const QORBaseUnknown* object) { m_slots.Erase(object); }

    private:
        struct Slot {
            const QORBaseUnknown* object = nullptr;
            int position = 0;

            bool operator==(const Slot&) const = default;
        };
        struct ObjectOf {
            const void* operator()(const Slot& slot) const { return slot.object; }
        };

        varnholt::PointerIndex<Slot, Slot{nullptr, 0}, ObjectOf> m_slots;
    };

    const Pair* At(int position) const
    {
        return position >= 1 && position <= Size() ? &m_pairs[position - 1] : nullptr;
    }

    std::vector<Pair> m_pairs;
    Index m_byWas;
    Index m_byIs;
};

/// The last position in the list of the object's component; 0 when it is absent or null.
int QORBaseUnknown_Locate(const QORListValQORBaseUnknown_var& list, const QORBaseUnknown_var& object);
