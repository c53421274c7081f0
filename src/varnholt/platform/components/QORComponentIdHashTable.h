#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/QORRef.h"

#include <unordered_set>
#include <vector>

/// A set of ids that is walked in the order of insertion. It only grows, so it may be filled while it is visited.
class QORComponentIdHashTable {
public:
    /// S_FALSE when it is there already, E_INVALIDARG for the null id.
    [[nodiscard]] HRESULT Insert(const QORComponentId& component);
    bool Locate(const QORComponentId& component) const { return m_members.contains(component); }
    int Size() const { return static_cast<int>(m_order.size()); }
    /// Also gives those that the visitor inserts.
    void Visit(QORComponentIdVisitor& visitor) const;
    void RemoveAll();

    auto begin() const { return m_order.begin(); }
    auto end() const { return m_order.end(); }

private:
    std::vector<QORComponentId> m_order;
    std::unordered_set<QORComponentId> m_members;
};

using QORComponentIdAssociationSet = QORComponentIdHashTable;

/// The same set, counted.
class QORIComponentIdSimpleHashTable : public QORQuvSharable, public QORComponentIdHashTable {};

[[nodiscard]] inline QORRef<QORIComponentIdSimpleHashTable> QORPLMCreateComponentIdHashTable()
{
    return QORMakeRef<QORIComponentIdSimpleHashTable>();
}

/// One way from a root of the product down to a component.
class QORPLMPath {
public:
    QORPLMID identifier;

    bool operator==(const QORPLMPath&) const = default;
};
