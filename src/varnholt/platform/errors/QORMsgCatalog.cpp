/*
 * Looks a key up in a named catalog and fills the parameters into its text. Named gives an empty
 * catalog for an unknown name, so a missing catalog and a missing key both show as a null from
 * Find.
 */
#include "varnholt/platform/errors/QORMsgCatalog.h"

#include "varnholt/platform/errors/MessageCatalog.h"

using varnholt::MessageCatalog;

QORUnicodeString QORMsgCatalog::BuildMessage(std::string_view catalog, std::string_view key,
                                             const QORMessageParameters& parameters,
                                             const QORUnicodeString& defaultText)
{
    const std::string* text = MessageCatalog::Named(catalog).Find(key);
    if (!text)
        return defaultText;

    // The order is kept, since values[0] replaces {1}.
    std::vector<std::string> values;
    for (const QORUnicodeString& parameter : parameters)
        values.push_back(parameter.ToStdString());
    return QORUnicodeString(MessageCatalog::Expand(*text, values));
}

bool QORMsgCatalog::HasMessage(std::string_view catalog, std::string_view key)
{
    return MessageCatalog::Named(catalog).Find(key) != nullptr;
}
