#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <vector>

class QORTyxLoadingModeRuleSet;
class QORTyxSwitchWizard;

/// A rule that gives objects their loading mode. Copies share one body, which only the library can look into.
class QORZogLoadingModeRule {
public:
    explicit QORZogLoadingModeRule(QORRef<QORQuvSharable> body)
        : rule(std::move(body))
    {
    }
    virtual ~QORZogLoadingModeRule() = default;

    QORRef<QORQuvSharable> rule;
};

enum class QORZogSwitchOperationStatus { Refused = 0, Accepted = 1, Switched = 2, Failed = 3 };

/// The switch of one representation from one loading mode to another.
class QORZogSwitchOperation {
public:
    QORZogSwitchOperation(QORBaseUnknown* component, QORUnicodeString sourceMode, QORUnicodeString targetMode)
        : m_component(component)
        , m_sourceMode(std::move(sourceMode))
        , m_targetMode(std::move(targetMode))
    {
    }
    virtual ~QORZogSwitchOperation() = default;

    /// The object of the representation, lent.
    QORBaseUnknown* GetComponent() const { return m_component.Get(); }
    const QORUnicodeString& GetSourceLoadingMode() const { return m_sourceMode; }
    const QORUnicodeString& GetTargetLoadingMode() const { return m_targetMode; }

    QORZogSwitchOperationStatus GetStatus() const { return m_status; }
    void SetStatus(QORZogSwitchOperationStatus status) { m_status = status; }

    /// Lent; null when there is none.
    QORError* GetAssociatedError() const { return m_error.Get(); }
    /// Takes a reference of its own. Null drops the error.
    void SetAssociatedError(QORError* error) { m_error = QORRef<QORError>(error); }

private:
    QORRef<QORBaseUnknown> m_component;
    QORUnicodeString m_sourceMode;
    QORUnicodeString m_targetMode;
    QORRef<QORError> m_error;
    QORZogSwitchOperationStatus m_status = QORZogSwitchOperationStatus::Refused;
};

using QORListPtrQORZogSwitchOperation = QORListPtr<QORZogSwitchOperation>;

/// The bits that choose operations by their associated error. No bit at all chooses every operation.
namespace QORZogSwitchFilter {
inline constexpr std::uint8_t kWithoutError = 1;
inline constexpr std::uint8_t kWithWarning = 2;
inline constexpr std::uint8_t kWithError = 4;
inline constexpr std::uint8_t kAll = 7;
}  // namespace QORZogSwitchFilter

/// Switches the loading modes of many representations at once. It owns the operations that it lists.
class QORIZogSwitchEngine : public QORBaseUnknown {
    QOR_INTERFACE(QORIZogSwitchEngine, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT AddLoadingModeRule(const QORZogLoadingModeRule& rule) = 0;
    [[nodiscard]] virtual HRESULT AddLoadingModeRuleSet(const QORTyxLoadingModeRuleSet& rules) = 0;
    /// S_FALSE when it is there already.
    [[nodiscard]] virtual HRESULT AddObjectToSwitch(QORBaseUnknown* object) = 0;
    [[nodiscard]] virtual HRESULT ValidateWithWizard(QORTyxSwitchWizard& wizard) = 0;
    /// S_FALSE when an operation is refused. It ends the life of the operations of the validation before.
    [[nodiscard]] virtual HRESULT Validate(QORListPtrQORZogSwitchOperation& refused) = 0;
    /// Only after a validation. S_FALSE when an operation has failed; it is then back in its mode, if that can be done.
    [[nodiscard]] virtual HRESULT Execute(QORListPtrQORZogSwitchOperation& failed) = 0;
    /// The refused ones first.
    virtual std::vector<QORZogSwitchOperation*> IterateOperations(std::uint8_t filter) = 0;
    virtual std::vector<QORZogSwitchOperation*> IterateAcceptedOperations(std::uint8_t filter) = 0;
};

QOR_HANDLE(QORIZogSwitchEngine);
