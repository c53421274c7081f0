#pragma once

#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"

#include <string>
#include <vector>

namespace varnholt::test {

/// "extension:persistency type:late type:file:status" of each foreign file type that the session knows, ":hidden"
/// added to those that are not shown; valid ones first, each in the table's order.
inline std::vector<std::string> ForeignDeclarations()
{
    QORListValQORTyxNonZYREXSDExtensionDefinition definitions;
    // Each list shows what it has.
    static_cast<void>(QORTyxNonZYREXStreamDescriptorServices::RetrieveAllNonZyrexSDExtensionDefinitions(definitions));
    // Each list shows what it has.
    static_cast<void>(QORTyxNonZYREXStreamDescriptorServices::RetrieveDeclarationErrors(definitions));
    std::vector<std::string> texts;
    for (const QORTyxNonZYREXSDExtensionDefinition& definition : definitions) {
        texts.push_back((definition.GetExtension() + ":" + definition.GetPersistencyType() + ":"
                         + definition.GetLateType() + ":" + definition.GetFilePath() + ":"
                         + QORUnicodeString::FromNumber(static_cast<int>(definition.GetStatus()))
                         + (definition.GetVisibility() ? "" : ":hidden"))
                            .ToStdString());
    }
    return texts;
}

}  // namespace varnholt::test
