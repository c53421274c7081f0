#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/text/QORString.h"

class QORFactoryToken;
using QORListPtrQORFactoryToken = QORListPtr<QORFactoryToken>;

/// Names a factory of the objects of one name. Tokens are declared in the ".fact" files along QORDictionaryPath, which
/// a query reads whenever the registry is empty.
///
/// A token is made with `new` and then belongs to the registry, where it replaces one of the same two names.
class QORFactoryToken {
public:
    QORFactoryToken(const QORString& factoryName, const QORString& objectName);
    QORFactoryToken(const QORFactoryToken&) = delete;
    QORFactoryToken& operator=(const QORFactoryToken&) = delete;
    virtual ~QORFactoryToken();

    QORString GetFactory() const { return m_factoryName; }
    QORString GetObjectW() const { return m_objectName; }

    /// The tokens of an object name, the latest declared last. They stay the registry's.
    static QORListPtrQORFactoryToken GetTokensFromObject2(const QORString& objectName);
    /// The same in a list that the caller deletes.
    static QORListPtrQORFactoryToken* GetTokensFromObject(const QORString& objectName);

    static bool IsEmpty();
    /// Null exactly when the registry is empty; any other value is only for comparing with null.
    static const void* GetHead();
    static void RemoveAll();

private:
    QORString m_factoryName;
    QORString m_objectName;
};

namespace varnholt {

/// Makes the tokens that the content of a ".fact" file declares, up to its first malformed line.
void DeclareFactoryTokens(std::string_view declarations);

}  // namespace varnholt
