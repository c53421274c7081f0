#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

#include <memory>

class QORILinkableObject;

/// The virtual objects that pointed at an object when they were asked for. None is kept alive.
struct QORTyxInverseLinksOnVOIteratorImpl {
    QORListPtrQORBaseUnknown objects;
};

/// Walks the virtual objects whose path goes through an object.
class QORTyxInverseLinksOnVOIterator {
public:
    explicit QORTyxInverseLinksOnVOIterator(QORILinkableObject& object);

    /// Null at the end.
    QORBaseUnknown* operator()() const;
    void operator++() { ++m_position; }
    void operator++(int) { ++m_position; }

private:
    std::unique_ptr<QORTyxInverseLinksOnVOIteratorImpl> m_impl;
    int m_position = 1;
};
