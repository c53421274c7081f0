#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"

HRESULT QORTyxImportExportParameters::RegisterAnyParameter(const QORUnicodeString& name, QORQuvAny value)
{
    if (name.IsEmpty())
        return E_INVALIDARG;
    return YesOrNo(m_values.insert_or_assign(name, std::move(value)).second);
}

HRESULT QORTyxImportExportParameters::RegisterParameter(const QORUnicodeString& name, const QORUnicodeString& value)
{
    return RegisterAnyParameter(name, value);
}

HRESULT QORTyxImportExportParameters::GetAnyParameterValue(const QORUnicodeString& name, QORQuvAny& value) const
{
    value = QORUnicodeString();
    if (name.IsEmpty())
        return E_INVALIDARG;
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return E_FAIL;
    value = found->second;
    return S_OK;
}

HRESULT QORTyxImportExportParameters::GetParameterValue(const QORUnicodeString& name, QORUnicodeString& value) const
{
    QORQuvAny any;
    QOR_RETURN_IF_FAILED(GetAnyParameterValue(name, any));
    const std::optional<QORUnicodeString> text = any.GetText();
    if (any.IsList() || any.GetType() != QORQuvAny::Type::Text || !text)
        return E_FAIL;
    value = *text;
    return S_OK;
}

QORQuvArray<QORUnicodeString> QORTyxImportExportParameters::ListParameterKeys() const
{
    QORQuvArray<QORUnicodeString> names;
    for (const auto& [name, value] : m_values)
        names.Append(name);
    return names;
}

HRESULT QORTyxImportExportParameters::ListParametersName(QORListValQORUnicodeString& names) const
{
    names.AppendAll(ListParameterKeys());
    return S_OK;
}

QORUnicodeString varnholt::DumpParameters(const QORTyxImportExportParameters* parameters)
{
    if (!parameters || parameters->GetParameterListSize() == 0)
        return "-";

    QORUnicodeString dump;
    for (const QORUnicodeString& name : parameters->ListParameterKeys()) {
        dump += "\n    [" + name + "] = <";
        QORUnicodeString value;
        if (FAILED(parameters->GetParameterValue(name, value)))
            return dump + "(FAILED READING VALUE)>";
        dump += value + ">";
    }
    return dump;
}
