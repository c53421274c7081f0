/*
 * Decides whether a component's type satisfies an expression such as "[P/T],[U]". QORTyxIgrType
 * cuts the text into alternatives, each parsed by a QORTyxIgrSingleType, and keeps them in a
 * QORTyxIgrComplexType. That one asks the alternatives in turn until one accepts, first for the
 * component's own type, then for its alternate type. Parsing happens at first use or through
 * CheckSyntax(true). Return codes report errors; the answer itself is in the two flags, compliant
 * and throughSubtype.
 */
#include "varnholt/integrity/expressions/QORTyxIgrType.h"

#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/expressions/Syntax.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/text/QORToken.h"

using namespace varnholt::syntax;

namespace {

bool IsKindOf(const QORUnicodeString& typeName, const QORUnicodeString& ancestor)
{
    // S_FALSE and errors both count as no.
    return QORPLMTypeDescriptor::IsKindOf(typeName, ancestor) == S_OK;
}

[[nodiscard]] HRESULT ReadNames(const QORPLMTypeH& type, QORUnicodeString& name, QORUnicodeString& package)
{
    QOR_RETURN_IF_FAILED(QORPLMTypeDescriptor::GetTypeName(type, name));
    return QORPLMTypeProtectedDescriptor::GetPackageName(type, package);
}

}  // namespace

QORPLMTypeH varnholt::AlternateTypeOf(const QORPLMTypeH& type)
{
    QORIVrimPLMServices* const services = IxoHandlerQORIVrimPLMServices::Get();
    QORPLMTypeH alternate;
    // A missing service and a failed call alike give an empty type.
    return services && SUCCEEDED(services->GetAlternateType(type, alternate)) ? alternate : QORPLMTypeH();
}

HRESULT QORTyxIgrSingleType::Init(const QORUnicodeString& text)
{
    // The text can be set only once, so a form already parsed cannot go stale.
    if (m_text)
        return E_FAIL;
    m_text = text;
    return S_OK;
}

auto QORTyxIgrSingleType::Parse(std::string_view text) -> std::optional<Form>
{
    // "NOT#P/T,V" gives a negated form with package "P", type "T" and attribute value "V"; without
    // a slash the whole remaining text is the type name.
    Form form{.negated = Consume(text, "NOT#")};
    const std::size_t slash = text.find('/');
    if (slash == kNowhere) {
        form.simpleName = true;
        form.typeName = text;
        return IsName(text) ? std::optional(form) : std::nullopt;
    }

    form.package = text.substr(0, slash);
    text.remove_prefix(slash + 1);
    const std::size_t comma = text.find(',');
    if (comma != kNowhere)
        form.attributeValue = text.substr(comma + 1);

    const std::optional<Call> type = ReadCall(text.substr(0, comma));
    // The only argument that a type name may carry is the mono-instantiation mark.
    if (!type || (type->argument && *type->argument != kMonoInstantiated))
        return std::nullopt;
    form.typeName = type->name;
    form.onlyMonoInstantiated = type->argument.has_value();

    const bool named = IsName(form.package) && IsName(form.typeName) && IsName(form.attributeValue.value_or(""));
    return named ? std::optional(form) : std::nullopt;
}

HRESULT QORTyxIgrSingleType::CheckSyntax(bool evaluate)
{
    std::optional<Form> form = m_text ? Parse(*m_text) : std::nullopt;
    if (!form)
        return E_FAIL;
    if (evaluate)
        m_form = std::move(form);
    return S_OK;
}

bool QORTyxIgrSingleType::AcceptsValue(const Form& form, const QORUnicodeString* value, bool attributeSupported)
{
    const std::optional<QORUnicodeString>& wanted = form.attributeValue;
    if (!wanted)
        return true;
    // A subtype of the wanted value will do. A null value passes only where the attribute is not
    // supported.
    return value ? *value == *wanted || IsKindOf(*value, *wanted) : !attributeSupported;
}

HRESULT QORTyxIgrSingleType::IsCompliant(const QORUnicodeString& package, const QORUnicodeString& typeName,
                                         const QORUnicodeString* value, bool onceInstantiable, bool attributeSupported,
                                         bool& compliant, bool& throughSubtype)
{
    compliant = throughSubtype = false;
    if (!m_form)
        QOR_RETURN_IF_FAILED(CheckSyntax(true));
    QOR_ASSERT(m_form);  // an evaluation that succeeds keeps it
    const Form& form = *m_form;
    if (typeName.IsEmpty() || (!form.simpleName && package.IsEmpty()))
        return E_INVALIDARG;

    const bool kindOf = IsKindOf(typeName, form.typeName);
    // The mono-instantiation mark is enforced only where the attribute is supported.
    const bool instantiatedTooOften = form.onlyMonoInstantiated && attributeSupported && !onceInstantiable;
    // Negation inverts the whole test, not just the type match: "NOT#P/T,V" refuses a T with the
    // value V but accepts a T whose value is neither V nor a subtype of it.
    compliant = (kindOf && !instantiatedTooOften && AcceptsValue(form, value, attributeSupported)) != form.negated;
    // With a package the flag depends on the type match alone and may be set although the type is
    // not compliant.
    throughSubtype = (form.simpleName ? compliant : kindOf) && typeName != form.typeName;

    varnholt::TraceIntegrity("TypeCompliance", QORComponentId_Null, form.typeName, form.package, typeName,
                             varnholt::Verdict(compliant ? S_OK : E_FAIL));
    return S_OK;
}

HRESULT QORTyxIgrComplexType::IsCompliant(const QORComponentId& component, bool& compliant, bool& throughSubtype)
{
    compliant = throughSubtype = false;
    const QORPLMTypeH type(component);
    QORUnicodeString name;
    QORUnicodeString package;
    QOR_RETURN_IF_FAILED(ReadNames(type, name, package));
    QOR_RETURN_IF_FAILED(CheckComplianceFromClassDomain(component, name, package, compliant, throughSubtype));

    // The alternate type is a second chance; if its names cannot be read, the first answer stands
    // and no error is reported.
    if (compliant || FAILED(ReadNames(varnholt::AlternateTypeOf(type), name, package)))
        return S_OK;
    return CheckComplianceFromClassDomain(component, name, package, compliant, throughSubtype);
}

HRESULT QORTyxIgrComplexType::CheckComplianceFromClassDomain(const QORComponentId& component,
                                                             const QORUnicodeString& typeName,
                                                             const QORUnicodeString& package, bool& compliant,
                                                             bool& throughSubtype)
{
    const bool onceInstantiable = QORPLMAttributeAccess::IsOnceInstantiable(component) == S_OK;
    QORQuvAny attribute;
    const HRESULT read =
        QORPLMAttributeAccess::GetAttributeValue(component, {}, QORIxoKey::Get().TypeNameAttribute, attribute);
    const bool supported = read != E_NOTIMPL;
    const QORUnicodeString text = attribute.GetString();
    // Null only when the attribute is supported but cannot be read; an alternative that asks for a
    // value then fails its value test.
    const QORUnicodeString* const value = SUCCEEDED(read) || !supported ? &text : nullptr;

    for (QORTyxIgrSingleType& type : m_types) {
        QOR_RETURN_IF_FAILED(
            type.IsCompliant(package, typeName, value, onceInstantiable, supported, compliant, throughSubtype));
        // Each call overwrites both results, so without this stop a later alternative would erase
        // the match.
        if (compliant)
            break;
    }
    return S_OK;
}

HRESULT QORTyxIgrType::Init(const QORUnicodeString& expression)
{
    m_expression = expression;
    m_complexType.reset();
    return S_OK;
}

HRESULT QORTyxIgrType::CheckSyntax(bool evaluate)
{
    // A second evaluation is refused until Init has dropped the result of the first; IsCompliant
    // therefore looks for kept alternatives before it calls this.
    if (m_expression.IsEmpty() || (evaluate && m_complexType))
        return E_FAIL;

    const auto malformed = [] {
        return QORTyxIgrError::Refuse(IgrTypeErr_001, QORTyxIgrError::IncorrectConditionSyntax);
    };
    const std::vector<QORUnicodeString> pieces = QORToken::Split(m_expression, "]");
    if (pieces.empty())
        return malformed();

    QORTyxIgrComplexType alternatives;
    for (const QORUnicodeString& piece : pieces) {
        std::string_view text = piece;
        QORTyxIgrSingleType type;
        // "[A],[B]" is cut into "[A" and ",[B", so only the first piece starts without a comma.
        if (!Consume(text, &piece == &pieces.front() ? "[" : ",[") || FAILED(type.Init(text))
            || FAILED(type.CheckSyntax(evaluate)))
            return malformed();
        alternatives.Append(std::move(type));
    }
    // Stored only when all pieces have parsed, so a malformed expression leaves nothing half
    // built.
    if (evaluate)
        m_complexType = std::move(alternatives);
    return S_OK;
}

HRESULT QORTyxIgrType::IsCompliant(const QORComponentId& component, bool& compliant, bool& throughSubtype)
{
    compliant = throughSubtype = false;
    if (!m_complexType && FAILED(CheckSyntax(true)))
        return E_FAIL;
    QOR_ASSERT(m_complexType);  // an evaluation that succeeds keeps it
    return m_complexType->IsCompliant(component, compliant, throughSubtype);
}

HRESULT QORTyxIgrType::GetTypeExpression(QORUnicodeString& expression) const
{
    // Before an evaluation the output is left untouched.
    if (!m_complexType)
        return E_FAIL;
    expression = m_expression;
    return S_OK;
}
