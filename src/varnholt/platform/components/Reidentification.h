#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

#include <string>

/// The master stamp of a component in its repository.
using QORPLMCEStamp = std::uint32_t;
using QORListValQORPLMCEStamp = QORListVal<QORPLMCEStamp>;

class QORIxoReidentificationRestrictedUsed {
public:
    /// Gives components new identifiers, and new stamps if there are any: their ids stay, and their documents follow.
    /// E_INVALIDARG, and no change, when the lists differ in size, an old identifier is unknown or a new one is taken.
    [[nodiscard]] static HRESULT Reidentify(const QORProxySpace& space, const QORListValQORPLMID& oldIdentifiers,
                                            const QORListValQORPLMID& newIdentifiers,
                                            const QORListValQORPLMCEStamp* stamps);
};

class QORUFOVersioningProtectedAccess {
public:
    /// Enters in the log of user actions that the new components take the place of the old.
    [[nodiscard]] static HRESULT RegisterVersioning(const QORListValQORPLMID& oldIdentifiers,
                                                    const QORListValQORPLMID& newIdentifiers,
                                                    const QORProxySpace& space);
};

/// Receives what a checker finds, until it is committed to the log.
class QORPLMComponentCheckerDefaultListener {
public:
    void Report(const QORUnicodeString& finding);
    [[nodiscard]] HRESULT Commit();

private:
    std::vector<std::string> m_findings;
};

/// Checks components that have just got their identifiers.
class QORPLMComponentChecker {
public:
    virtual ~QORPLMComponentChecker() = default;
    [[nodiscard]] virtual HRESULT Check(const QORListValQORPLMID& identifiers,
                                        QORPLMComponentCheckerDefaultListener& listener) = 0;
};

class QORPLMComponentCheckerAccess {
public:
    enum class Kind { Versioning = 4, Cloning = 8 };

    /// Null unless an application has set one.
    static QORPLMComponentChecker* GetChecker(Kind kind);
    /// Not owned.
    static void SetChecker(Kind kind, QORPLMComponentChecker* checker);
};
