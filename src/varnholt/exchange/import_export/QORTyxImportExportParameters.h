#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <map>

/// Named values that a caller hands to an exporter, an importer, a selector or a converter. Names are kept sorted, and
/// an empty one is E_INVALIDARG everywhere.
class QORTyxImportExportParameters : public QORBaseUnknown {
    QOR_CLASS(QORTyxImportExportParameters, QORBaseUnknown);

public:
    /// S_FALSE when the name was there: its value is replaced.
    [[nodiscard]] HRESULT RegisterAnyParameter(const QORUnicodeString& name, QORQuvAny value);
    [[nodiscard]] HRESULT RegisterParameter(const QORUnicodeString& name, const QORUnicodeString& value);

    /// E_FAIL, and the empty text, when the name is absent.
    [[nodiscard]] HRESULT GetAnyParameterValue(const QORUnicodeString& name, QORQuvAny& value) const;
    /// E_FAIL also for a value that is not a text.
    [[nodiscard]] HRESULT GetParameterValue(const QORUnicodeString& name, QORUnicodeString& value) const;

    QORQuvArray<QORUnicodeString> ListParameterKeys() const;
    /// Appends.
    [[nodiscard]] HRESULT ListParametersName(QORListValQORUnicodeString& names) const;
    int GetParameterListSize() const { return static_cast<int>(m_values.size()); }

    bool operator==(const QORTyxImportExportParameters& other) const { return m_values == other.m_values; }

private:
    std::map<QORUnicodeString, QORQuvAny> m_values;
};

namespace varnholt {

/// The parameters as error messages show them. The set may be null.
QORUnicodeString DumpParameters(const QORTyxImportExportParameters* parameters);

}  // namespace varnholt
