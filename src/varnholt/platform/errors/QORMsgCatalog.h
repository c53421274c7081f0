#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <string_view>
#include <vector>

/// The parameters of a message: the first stands for {1}, and so on.
using QORMessageParameters = std::vector<QORUnicodeString>;

/// Turns a key of a catalog (resources/messages/CATALOG.txt) into its sentence.
class QORMsgCatalog {
public:
    /// Gives `defaultText`, as it stands, when the catalog or the key is missing.
    static QORUnicodeString BuildMessage(std::string_view catalog, std::string_view key,
                                         const QORMessageParameters& parameters = {},
                                         const QORUnicodeString& defaultText = {});
    static bool HasMessage(std::string_view catalog, std::string_view key);
};
