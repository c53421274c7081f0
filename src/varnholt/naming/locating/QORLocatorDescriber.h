#pragma once

#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/names/QORLocatorType.h"

#include <optional>

/// One locator key, with its type and the locator that serves it. There is one for each key: compare them by address.
class QORLocatorDescriber {
public:
    using LocatorType = QORLocatorType;

    QORLocatorDescriber(_SHAREDSEQUENCE_octet key, LocatorType type);
    QORLocatorDescriber(const QORLocatorDescriber&) = delete;
    QORLocatorDescriber& operator=(const QORLocatorDescriber&) = delete;

    const _SEQUENCE_octet& GetLocatorName() const { return m_key; }
    LocatorType GetType() const { return m_type; }
    /// Whether the key is a built-in one and has a locator.
    bool IsValid();

    /// Asks the locator; a null interface name means "QORILinkableObject". "No associated locator" when there is none,
    /// E_FAIL when it throws a QORError.
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint, QORDocument* document,
                               QORIBindParameters* parameters, const char* interfaceName, QORBaseUnknown** object);

private:
    friend class QORLocatorManager;

    QORILocate* GetLocator();

    _SEQUENCE_octet m_key;
    LocatorType m_type;
    std::optional<QORILocate_var> m_locator;  ///< Asked for once in a session, whatever the answer.
};

/// The describers of the locator keys met so far.
class QORLocatorManager {
public:
    /// Never null. A describer of a built-in key lives as long as the process, any other until RemoveAllLocators.
    static QORLocatorDescriber* GetLocatorDescriber(_SHAREDSEQUENCE_octet key);
    static QORLocatorDescriber* GetZYREXLocatorDescriber();
    static QORLocatorDescriber* GetGenericLocatorDescriber();
    static QORLocatorDescriber* GetPLMIDLocatorDescriber();

    /// Releases every locator and forgets the keys that are not built in.
    static void RemoveAllLocators();
};
