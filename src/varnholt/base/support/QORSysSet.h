#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <memory>
#include <span>

using QORListPtrIUnknown = QORListPtr<QORBaseUnknown>;

/// Visits the members of a set. `Visit` answers 0 to stop, any other integer to go on.
template <class Member>
class QORVisiter {
public:
    virtual ~QORVisiter() = default;
    virtual int Visit(Member* member) = 0;
};

using QORVVisiter = QORVisiter<void>;
using QORCBUVisiter = QORVisiter<QORBaseUnknown>;
using QORIBUVisiter = QORVisiter<QORBaseUnknown>;

/// A set of pointers that is cheap while it is small: one member needs no allocation, a few are searched in order, more
/// are hashed. Members are walked in insertion order, except that beyond six the last takes a removed one's place.
///
/// To change the set during an in-place visit or while an iterator lives is a fatal broken contract.
class QORSysSetB {
public:
    QORSysSetB();
    QORSysSetB(const QORSysSetB&) = delete;
    QORSysSetB& operator=(const QORSysSetB&) = delete;
    ~QORSysSetB() { CheckNotLocked(); }

    // Most sets have one member at most: their changes are made in line, apart from the work of the others.

    /// 1 when inserted; 0 for null and for a member.
    int Insert(void* pointer)
    {
        CheckNotLocked();
        if (!pointer)
            return 0;
        if (m_several)
            return InsertAmongSeveral(pointer);
        if (pointer == m_single)
            return 0;
        if (m_single)
            return InsertSecond(pointer);
        m_single = pointer;
        return 1;
    }
    /// 1 when removed; 0 for what is no member.
    int Remove(const void* pointer)
    {
        CheckNotLocked();
        if (m_several)
            return RemoveAmongSeveral(pointer);
        if (!pointer || pointer != m_single)
            return 0;
        m_single = nullptr;
        return 1;
    }
    [[nodiscard]] HRESULT RemoveAll()
    {
        CheckNotLocked();
        m_single = nullptr;
        m_several.reset();
        return S_OK;
    }
    /// Exchanges the members of the two sets, neither of which may be walked in place meanwhile.
    void Swap(QORSysSetB& other);

    /// 1 for a member, else 0.
    int Locate(const void* pointer) const;
    /// In line for a set of one member or none, as most are.
    int Size() const { return m_several ? SizeOfSeveral() : m_single ? 1 : 0; }
    /// The member of a set that has only one, or null: the set itself, without a copy.
    void* Single() const { return m_several ? nullptr : m_single; }

    /// Appends the members.
    void GetList(QORRawCollPV& list) const;
    /// A copy of the members, which were inserted as `T*`: the way to walk a set that may change meanwhile.
    template <class T>
    std::vector<T*> ToVector() const
    {
        std::vector<T*> members;
        for (void* member : Members())
            members.push_back(static_cast<T*>(member));
        return members;
    }

    void InternalVisit(QORVVisiter* visitor) const;
    /// Visits a copy of the members, so the visitor may change the set.
    void Visit(QORVVisiter* visitor) const;

private:
    friend class QORSysSetBIterator;
    struct Several;
    /// Defined beside Several, so that a set is emptied and destroyed in line.
    struct DeleteSeveral {
        void operator()(Several* several) const;
    };

    std::span<void* const> Members() const;
    int SizeOfSeveral() const;
    [[gnu::noinline]] int InsertAmongSeveral(void* pointer);
    [[gnu::noinline]] int InsertSecond(void* pointer);
    [[gnu::noinline]] int RemoveAmongSeveral(const void* pointer);
    /// In line: every change asks.
    void CheckNotLocked() const
    {
        if (_Lock != 0) [[unlikely]]
            ReportChangeWhileVisited();
    }
    [[gnu::cold]] static void ReportChangeWhileVisited();

    void* m_single = nullptr;
    std::unique_ptr<Several, DeleteSeveral> m_several;
    mutable unsigned _Lock = 0;
};

/// Walks a set in place, and locks it for as long as it lives.
class QORSysSetBIterator {
public:
    explicit QORSysSetBIterator(const QORSysSetB& set);
    QORSysSetBIterator(const QORSysSetBIterator&) = delete;
    QORSysSetBIterator& operator=(const QORSysSetBIterator&) = delete;
    ~QORSysSetBIterator();

    /// Null at the end.
    void* Next();

private:
    const QORSysSetB& m_set;
    std::size_t m_position = 0;
};

/// The same set for components. It holds a reference on each member.
class QORSysSet {
public:
    QORSysSet() = default;
    ~QORSysSet() { static_cast<void>(RemoveAll()); }  // emptying cannot fail

    /// 1 when inserted, and then the set holds a reference on it; 0 for a member.
    int Insert(QORBaseUnknown* member);
    /// 1 when removed, and then the set's reference is released; 0 for what is no member.
    int Remove(QORBaseUnknown* member);
    [[nodiscard]] HRESULT RemoveAll();

    int Locate(const QORBaseUnknown* member) const { return m_members.Locate(member); }
    int Size() const { return m_members.Size(); }

    /// Appends the members, without references.
    void GetList(QORListPtrIUnknown& list) const { list.AppendAll(ToVector()); }
    std::vector<QORBaseUnknown*> ToVector() const { return m_members.ToVector<QORBaseUnknown>(); }

    void InternalVisit(QORIBUVisiter* visitor) const;
    /// Visits a copy of the members, each kept alive until the end.
    void Visit(QORIBUVisiter* visitor) const;
    void InternalVisit(QORVVisiter* visitor) const { m_members.InternalVisit(visitor); }
    void Visit(QORVVisiter* visitor) const { m_members.Visit(visitor); }

private:
    QORSysSetB m_members;
};
