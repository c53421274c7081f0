/*
 * Holds one planned change as a value: a target identifier together with either the relation or
 * the context that is to go there. Which constructor runs decides which of the two references is
 * filled, and the type is read back from that, so a caller asks for the type first and then takes
 * the matching pointer.
 */
#pragma once

#include "varnholt/relations/access/QORTyxRelationContext.h"

/// Says that one relation, or one context, goes to a target.
class QORTyxRelationRerouteTransaction final : public QORTyxUnknown {
public:
    enum Type { RELATION = 0, CONTEXT = 1 };

    QORTyxRelationRerouteTransaction(QORTyxOutputRelation& relation, QORComponentId target)
        : m_relation(&relation)
        , m_target(std::move(target))
    {
    }

    QORTyxRelationRerouteTransaction(QORTyxRelationContext& context, QORComponentId target)
        : m_context(&context)
        , m_target(std::move(target))
    {
    }

    // Derived and not stored: a filled relation reference gives RELATION, and a null one gives
    // CONTEXT.
    Type GetType() const { return m_relation ? RELATION : CONTEXT; }
    const QORComponentId& GetTarget() const { return m_target; }

    /// Lent, and each only for its own type.
    QORTyxOutputRelation* GetRelation() const
    {
        QOR_ASSERT_TEXT(m_relation, "_pRelation && _Type == QORTyxRelationRerouteTransaction::RELATION");
        return m_relation.Get();
    }

    QORTyxRelationContext* GetContext() const
    {
        QOR_ASSERT_TEXT(m_context, "_pContext && _Type == QORTyxRelationRerouteTransaction::CONTEXT");
        return m_context.Get();
    }

    const char* GetNameClass() const override { return "QORTyxRelationRerouteTransaction"; }

private:
    // The constructors fill one of these two and leave the other null.
    QORRef<QORTyxOutputRelation> m_relation;
    QORRef<QORTyxRelationContext> m_context;
    QORComponentId m_target;
};

using QORListPtrQORTyxRelationRerouteTransaction = QORListPtr<QORTyxRelationRerouteTransaction>;
