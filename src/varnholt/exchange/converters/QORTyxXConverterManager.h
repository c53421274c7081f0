#pragma once

#include "varnholt/exchange/converters/QORTyxConverterManager.h"
#include "varnholt/exchange/converters/QORTyxXConverterInfo.h"

#include <string>
#include <unordered_set>

class QORToken;

/// The converter manager that also uses the converters of the ".xdefinition" files, which the first one reads.
class QORTyxXConverterManager : public QORTyxConverterManager {
public:
    using Infos = std::vector<QORRef<QORTyxXConverterInfo>>;

    QORTyxXConverterManager();

    /// Both append declared conversions: those of a kind of document, or those of an external format. With
    /// `checkCreation`, only those whose class makes a QORITyxConverter2. E_FAIL when the list is empty at the end.
    [[nodiscard]] HRESULT ListAvailableFormats(bool checkCreation, const QORTyxStreamDescriptorProperties& properties,
                                               Infos& infos) const;
    [[nodiscard]] HRESULT ListAvailableStreamDescriptors(bool checkCreation, const QORUnicodeString& persistency,
                                                         Infos& infos) const;

    /// Enters the conversions that have been read in the dictionary. Only the first call of the process does.
    static void FinishInit();

private:
    friend class QORTyxXDefinitionParser;

    [[nodiscard]] static HRESULT ReadCurrentLine(QORToken& cells);
    static std::unordered_set<std::string>& GetTakenDefinitionLines();
};
