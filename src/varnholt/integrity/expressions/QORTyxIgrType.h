#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <optional>
#include <vector>

class QORComponentId;
class QORPLMTypeH;

// In all the expression languages a check without `evaluate` only tells whether the text is well formed; with it, the
// object keeps what it has read.

/// "Name" or "Package/Name(ONLY_MONO_INSTANTIATED),Value", where the option and the value may be left out; "NOT#" in
/// front turns the answer round.
class QORTyxIgrSingleType {
public:
    /// E_FAIL the second time.
    [[nodiscard]] HRESULT Init(const QORUnicodeString& text);
    [[nodiscard]] HRESULT CheckSyntax(bool evaluate);

    /// Whether a component of that type complies. `value` is that of its type-name attribute, or null. The package must
    /// be named, but is not compared.
    [[nodiscard]] HRESULT IsCompliant(const QORUnicodeString& package, const QORUnicodeString& typeName,
                                      const QORUnicodeString* value, bool onceInstantiable, bool attributeSupported,
                                      bool& compliant, bool& throughSubtype);

private:
    struct Form {
        bool negated = false;
        bool simpleName = false;
        bool onlyMonoInstantiated = false;
        QORUnicodeString package{};
        QORUnicodeString typeName{};
        std::optional<QORUnicodeString> attributeValue;
    };

    static std::optional<Form> Parse(std::string_view text);
    static bool AcceptsValue(const Form& form, const QORUnicodeString* value, bool attributeSupported);

    std::optional<QORUnicodeString> m_text;
    std::optional<Form> m_form;
};

/// Alternatives: a component complies when it complies with one.
class QORTyxIgrComplexType {
public:
    void Append(QORTyxIgrSingleType type) { m_types.push_back(std::move(type)); }
    /// Tries the component's type, then the alternate type that the repository gives for it.
    [[nodiscard]] HRESULT IsCompliant(const QORComponentId& component, bool& compliant, bool& throughSubtype);

private:
    [[nodiscard]] HRESULT CheckComplianceFromClassDomain(const QORComponentId& component,
                                                         const QORUnicodeString& typeName,
                                                         const QORUnicodeString& package, bool& compliant,
                                                         bool& throughSubtype);

    std::vector<QORTyxIgrSingleType> m_types;
};

/// A type expression: single types in brackets, with commas between, as in "[Part],[NOT#Tool]".
class QORTyxIgrType {
public:
    static constexpr const char* IgrTypeErr_001 = "IgrTypeErr_001";

    QORTyxIgrType() = default;
    explicit QORTyxIgrType(const QORUnicodeString& expression) { static_cast<void>(Init(expression)); }  // always S_OK

    [[nodiscard]] HRESULT Init(const QORUnicodeString& expression);
    /// An error for a malformed text; E_FAIL for an empty one, and for a second evaluation.
    [[nodiscard]] HRESULT CheckSyntax(bool evaluate);
    /// E_FAIL when the text is malformed.
    [[nodiscard]] HRESULT IsCompliant(const QORComponentId& component, bool& compliant, bool& throughSubtype);
    /// E_FAIL until it has been evaluated.
    [[nodiscard]] HRESULT GetTypeExpression(QORUnicodeString& expression) const;

private:
    QORUnicodeString m_expression;
    std::optional<QORTyxIgrComplexType> m_complexType;
};

namespace varnholt {
/// The type whose constraints the repository applies to `type` too. Null without a repository.
QORPLMTypeH AlternateTypeOf(const QORPLMTypeH& type);
}  // namespace varnholt
