#pragma once

#include "varnholt/exchange/converters/QORTyxConverterManager.h"
#include "varnholt/exchange/converters/QORTyxXConverterInfo.h"

#include <unordered_map>

struct QORTyxConverterDictionaryEntry {
    QORUnicodeString className;
    QORTyxConverterKind kind;
    QORRef<QORTyxXConverterInfo> info;  ///< Without one, neither capability nor vendor is checked.
};

/// Which class carries out which conversion, for the whole process.
class QORTyxConverterDictionary {
public:
    /// What a converter is asked for. Between two external formats the first three are empty; otherwise the last is.
    struct Conversion {
        QORUnicodeString format{};
        QORUnicodeString role{};
        QORUnicodeString lateType{};
        QORUnicodeString persistency{};
        QORUnicodeString sourceFormat{};
    };

    enum class Direction { Reading = 0, Writing = 1 };

    static QORTyxConverterDictionary& Get();

    /// "(format,role,lateType)_sourceFormat>persistency".
    static QORUnicodeString MakeKey(const Conversion& conversion);

    /// 1 when the entry is added; 0, and nothing changed, when the key is taken.
    int Insert(const QORUnicodeString& key, const QORUnicodeString& className, QORTyxConverterKind kind,
               QORRef<QORTyxXConverterInfo> info);

    /// Makes a new converter. The reason for a failure goes to the process's incident collector.
    [[nodiscard]] HRESULT FindConverter(const Conversion& conversion, QORTyxConverterKind kind,
                                        const QORUnicodeString& vendor, Direction direction,
                                        QORBaseUnknown_var& converter) const;

private:
    std::unordered_map<QORUnicodeString, QORTyxConverterDictionaryEntry> m_entries;
};

namespace varnholt {

/// Gives the collector, unless it is empty, an internal error of the catalog "QORTyxConverterError".
void AddConverterError(const QORIRuzIncidentCollector_var& collector, const char* key,
                       QORMessageParameters parameters = {});

}  // namespace varnholt
