#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

/// One rule about the elements of a pointed path. Both components must outlive it.
///
/// An element that complies through a subtype validates the scope of that type in the check in progress.
class QORTyxIgrPatternCondition {
public:
    QORTyxIgrPatternCondition(const QORComponentId& pointed, const QORComponentId& pointing)
        : m_pointed(pointed)
        , m_pointing(pointing)
    {
    }
    virtual ~QORTyxIgrPatternCondition() = default;

    /// A refusal is the code of a `QORTyxIgrError`; E_UNEXPECTED when nothing is pointed at.
    [[nodiscard]] virtual HRESULT IsValid() = 0;

protected:
    const QORComponentId& m_pointed;
    const QORComponentId& m_pointing;
};

/// Every instance is of a type.
class QORTyxIgrAllInstancesValidator : public QORTyxIgrPatternCondition {
public:
    static constexpr const char* IgrAllInstancesValidatorErr_001 = "IgrAllInstancesValidatorErr_001";

    QORTyxIgrAllInstancesValidator(const QORComponentId& pointed, const QORComponentId& pointing,
                                   QORUnicodeString type);
    [[nodiscard]] HRESULT IsValid() override;

private:
    QORUnicodeString m_type;
};

/// The path begins with that of the support relation which a path expression finds.
class QORTyxIgrPathBeginsWithValidator : public QORTyxIgrPatternCondition {
public:
    static constexpr const char* IgrPathBeginsWithValidatorErr_001 = "IgrPathBeginsWithValidatorErr_001";

    QORTyxIgrPathBeginsWithValidator(const QORComponentId& pointed, const QORComponentId& pointing,
                                     QORUnicodeString path);

    /// Tells the check in progress of the support. S_FALSE when the proposed targets disagree, and the second time.
    [[nodiscard]] HRESULT IsValid() override;
    /// How many instances the support has. Answers as `IsValid` did, and E_FAIL before it.
    [[nodiscard]] HRESULT GetNumberOfInstancesTreated(int& count) const;

private:
    [[nodiscard]] HRESULT Evaluate();

    QORUnicodeString m_path;
    bool m_evaluated = false;
    HRESULT m_result = E_FAIL;
    int m_instancesTreated = 0;
};

/// Every instance behind those of the support is of a type.
class QORTyxIgrAllRemainingInstancesValidator : public QORTyxIgrPatternCondition {
public:
    static constexpr const char* IgrAllRemainingInstancesValidatorErr_001 = "IgrAllRemainingInstancesValidatorErr_001";

    QORTyxIgrAllRemainingInstancesValidator(const QORComponentId& pointed, const QORComponentId& pointing,
                                            QORUnicodeString type, const QORTyxIgrPathBeginsWithValidator& beginning);
    [[nodiscard]] HRESULT IsValid() override;

private:
    QORUnicodeString m_type;
    const QORTyxIgrPathBeginsWithValidator& m_beginning;
};

/// There is an instance at a position, counted from 1, and it is of a type.
class QORTyxIgrInstanceValidator : public QORTyxIgrPatternCondition {
public:
    static constexpr const char* IgrInstanceValidatorErr_001 = "IgrInstanceValidatorErr_001";
    static constexpr const char* IgrInstanceValidatorErr_002 = "IgrInstanceValidatorErr_002";

    QORTyxIgrInstanceValidator(const QORComponentId& pointed, const QORComponentId& pointing, int position,
                               QORUnicodeString type);
    [[nodiscard]] HRESULT IsValid() override;

private:
    int m_position;
    QORUnicodeString m_type;
};

/// The last element is of a type.
class QORTyxIgrLastComponentValidator : public QORTyxIgrPatternCondition {
public:
    static constexpr const char* IgrLastComponentValidatorErr_001 = "IgrLastComponentValidatorErr_001";

    QORTyxIgrLastComponentValidator(const QORComponentId& pointed, const QORComponentId& pointing,
                                    QORUnicodeString type);
    [[nodiscard]] HRESULT IsValid() override;

private:
    QORUnicodeString m_type;
};

namespace varnholt {
/// All the elements of a pointed path but the last.
std::vector<QORComponentId> InstancesOf(const QORComponentId& pointed);
}  // namespace varnholt
