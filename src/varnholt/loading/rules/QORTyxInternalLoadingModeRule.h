#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeComputation.h"

/// The body that the copies of a rule share.
class QORTyxInternalLoadingModeRule : public QORQuvSharable {
public:
    explicit QORTyxInternalLoadingModeRule(const QORUnicodeString& mode)
        : modes{mode}
    {
    }

    /// Null for a rule without body.
    static QORTyxInternalLoadingModeRule* Of(const QORZogLoadingModeRule& rule);

    [[nodiscard]] virtual HRESULT RegisterInComputation(QORTyxLoadingModeComputation& computation) const = 0;

    /// Never empty.
    QORTyxLoadingModeComputation::Modes modes;
};

class QORTyxInternalLoadingModeByPLMIdRule : public QORTyxInternalLoadingModeRule {
public:
    /// What becomes of an earlier rule for the same identifier.
    enum class Earlier { Holds, IsReplaced };

    QORTyxInternalLoadingModeByPLMIdRule(QORPLMID identifier, const QORUnicodeString& mode, Earlier earlier);

    [[nodiscard]] HRESULT RegisterInComputation(QORTyxLoadingModeComputation& computation) const override;

private:
    QORPLMID m_identifier;
    Earlier m_earlier;
};

/// For the components of one PLM type among those of a late type. Only a rules file makes one.
class QORTyxInternalLoadingModeByTypeAndPLMTypeRule : public QORTyxInternalLoadingModeRule {
public:
    QORTyxInternalLoadingModeByTypeAndPLMTypeRule(QORPLMTypeH type, QORUnicodeString lateType,
                                                  const QORUnicodeString& mode);

    [[nodiscard]] HRESULT RegisterInComputation(QORTyxLoadingModeComputation& computation) const override;

private:
    QORPLMTypeH m_type;
    QORUnicodeString m_lateType;
};
