#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// A type for which a validity condition held. A pattern must then be found that accepts the relation for that type.
class QORTyxIgrScope : public QORQuvSharable {
public:
    QORTyxIgrScope() = default;
    QORTyxIgrScope(QORUnicodeString type, QORUnicodeString package, QORUnicodeString validityExpression);
    QORTyxIgrScope(QORUnicodeString type, QORUnicodeString validityExpression);

    const QORUnicodeString& GetType() const { return m_type; }
    const QORUnicodeString& GetPackage() const { return m_package; }
    const QORUnicodeString& GetValidityExpression() const { return m_validityExpression; }

    bool IsContextChecking() const { return m_contextChecking; }
    void SetContextChecking() { m_contextChecking = true; }
    bool IsPatternValid() const { return m_patternValid; }
    const QORString& GetValidPattern() const { return m_validPattern; }
    void SetValidPattern(const QORString& name);
    /// The type was matched through a subtype.
    bool IsInheritanceScope() const { return m_inheritance; }
    void SetInheritanceScope() { m_inheritance = true; }

    /// Takes the place of the other. S_FALSE, and no change, when this one is validated or the other is empty; an error
    /// when only one of them is an inheritance scope.
    [[nodiscard]] HRESULT Merge(const QORRef<QORTyxIgrScope>& other);

private:
    QORUnicodeString m_type;
    QORUnicodeString m_package;
    QORUnicodeString m_validityExpression;
    QORString m_validPattern;
    bool m_contextChecking = false;
    bool m_patternValid = false;
    bool m_mergeable = false;
    bool m_inheritance = false;
};
