#pragma once

#include "varnholt/platform/components/QORComponentId.h"

class QORTyxComponentLinkTable;
class QORTyxVirtualStorage;

/// A component's relations are stored apart from its streams, and the two can disagree after a failed save or a
/// migration. These checks find that while it is opened, and repair what they can. A repaired view cannot be exported.
class QORTyxComponentRecovery {
public:
    /// Whether the variable ComponentRecovery asks for the checks.
    static bool _Activated();

    /// Reads the relations again from the component's relational stream if they differ from it. Call it before the
    /// links are read. When the stream cannot be read, the relations stay as they are.
    static void CheckRelationalViewAgainstStream(const QORComponentId& component, QORTyxVirtualStorage& storage);
    /// Reports and garbages the valid relations that have no valid link. Call it after the links are read.
    static void CheckRelationsHaveValidLinks(QORTyxComponentLinkTable* table);
};

class QORTyxComponentRelationMigrationAssistant {
public:
    explicit QORTyxComponentRelationMigrationAssistant(QORComponentId component)
        : m_component(std::move(component))
    {
    }

    /// Gives each link a relation of its own, if light mode is mandatory for the component.
    [[nodiscard]] HRESULT MigrateRelations() const;

private:
    QORComponentId m_component;
};
