#pragma once

#include "varnholt/naming/locating/QORIBindParameters.h"

#include <array>

/// Bind parameters, and the two objects that the session shares. The defaults are read once, from the settings
/// "SOActivity" and "LoadLinkStatus".
class QORBindParameters : public QORIBindParameters {
    QOR_CLASS(QORBindParameters, QORIBindParameters);

public:
    /// Every kind 0: loading is allowed and the written path comes first.
    QORBindParameters() = default;
    explicit QORBindParameters(QORIBindParameters& other);

    /// The shared default object. Changing it makes it the caller's own, and the next call gives a fresh one.
    static QORIBindParameters_var Default();
    static int GetDefaultParams(QORParameterKind kind);
    /// The defaults with loading prohibited. Lent until the session ends, and never to be changed.
    static QORIBindParameters* GetInSessionBindParameters();

    /// Prohibits loading by default, and goes back to what the settings said.
    static void ProhibitLoad();
    static void ResetDefault();

    int Get(QORParameterKind kind) override;
    void Set(QORParameterKind kind, int value) override;

private:
    friend class QORLinkPrivateServices;
    struct Shared;

    static Shared& GetShared();
    static void SetDefaultLoadProhibited(int value);
    static void RemoveAll();

    std::array<int, 3> m_values = {};
};

/// A new object with every kind 0.
QORIBindParameters_var QORBindParams();
