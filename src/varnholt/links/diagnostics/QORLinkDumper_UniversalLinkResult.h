#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

#include <array>

class QORLinkSolver;

/// The applicative side of a solver as texts for a report, taken when the dumper is made. "-" stands for what does not
/// apply, "N.A." for what an unbound solver cannot have, and "ERROR!" for what a bound one should.
class QORLinkDumper_UniversalLinkResult {
public:
    enum Field {
        Function,
        FunctionCall,
        Target,
        ProxySpecifications,
        HasProxy,
        Proxy,
        ProxyValidity,
        Reserved,
        FIELDS_SIZE
    };

    /// Binds a result that has a function call, in session.
    explicit QORLinkDumper_UniversalLinkResult(QORLinkSolver& solver);

    const QORUnicodeString& operator[](Field field) const;
    /// Appends the fields, a line each.
    void Dump(QORListValQORUnicodeString& lines) const { lines.AppendAll(m_fields); }

private:
    std::array<QORUnicodeString, FIELDS_SIZE> m_fields;
};
