#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <optional>

class QORTyxRelationSnapshot;
struct TrelmIDicSRContextConstraint;

/// Checks that a pointed path begins in an allowed context. While normalisation is supported the context may also lie
/// further down; the check in progress is then told of the path from there on.
class QORTyxIgrContextValidator {
public:
    static constexpr const char* IgrContextValidatorErr_001 = "IgrContextValidatorErr_001";
    static constexpr const char* IgrContextValidatorErr_002 = "IgrContextValidatorErr_002";

    QORTyxIgrContextValidator(QORComponentId pointed, QORComponentId pointing);
    virtual ~QORTyxIgrContextValidator() = default;

    /// A refusal is the code of a `QORTyxIgrError`; E_UNEXPECTED when nothing is pointed at.
    [[nodiscard]] virtual HRESULT IsValid() = 0;

protected:
    QORComponentId m_pointed;
    QORComponentId m_pointing;
};

/// The contexts are the components that a path expression reaches, or their owners. An empty one allows any.
class QORTyxIgrExplicitContextValidator : public QORTyxIgrContextValidator {
public:
    QORTyxIgrExplicitContextValidator(QORUnicodeString path, QORComponentId pointed, QORComponentId pointing);
    [[nodiscard]] HRESULT IsValid() override;

private:
    /// Empty when they cannot be computed.
    QORListValQORComponentId ComputeContexts() const;

    QORUnicodeString m_path;
};

/// The context is the component in which the pointing component lies.
class QORTyxIgrImplicitContextValidator : public QORTyxIgrContextValidator {
public:
    using QORTyxIgrContextValidator::QORTyxIgrContextValidator;
    [[nodiscard]] HRESULT IsValid() override;
};

namespace varnholt {

/// Runs the validator of the constraint's kind. Its validity condition is not read.
[[nodiscard]] HRESULT ValidateContext(const TrelmIDicSRContextConstraint& constraint, const QORComponentId& pointed,
                                      const QORComponentId& pointing);

/// The owner of a component or, for one that is only once instantiable, of its instance (E_UNEXPECTED without exactly
/// one). S_FALSE for any other.
[[nodiscard]] HRESULT FindOwningContext(const QORComponentId& component, QORComponentId& context);

/// E_FAIL when one of the components lies, at any depth, inside another.
[[nodiscard]] HRESULT CheckContextListConsistency(const QORListValQORComponentId& contexts);

/// The kind of the target of a relation whose path has one element.
std::optional<QORIAdpPLMIdentificator::Kind> KindOfSoleTarget(const QORTyxRelationSnapshot& relation);

}  // namespace varnholt
