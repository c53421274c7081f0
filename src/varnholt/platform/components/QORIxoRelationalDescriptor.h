#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"

enum class QORIxoRelationDirection { Outgoing = 1, Inverse = 2 };

/// A view of the relations from or to one component. It is valid until they change, and lives for as long as it is
/// held.
class QORIxoRelationalDescriptor : public QORQuvSharable {
public:
    const QORComponentId& GetId() const { return m_component; }
    virtual bool IsValid() const { return m_valid; }

    virtual QORIxoRelationDirection GetDirection() const = 0;
    [[nodiscard]] virtual HRESULT Init(const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT LoadGlobally() = 0;

private:
    friend class QORIxoRelationalDescriptorManagement;

    QORComponentId m_component;
    bool m_valid = false;
};

class QORIxoRelationalDescriptorManagement {
public:
    /// The component's one valid descriptor of that direction, with a reference; the link services provider makes it
    /// when there is none. For a path, that of its last element.
    [[nodiscard]] static HRESULT GetAppropriateDescriptor(const QORComponentId& component,
                                                          QORIxoRelationDirection direction,
                                                          QORIxoRelationalDescriptor*& descriptor);
    static void Invalidate(const QORComponentId& component, QORIxoRelationDirection direction);
};
