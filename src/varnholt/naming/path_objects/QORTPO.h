#pragma once

#include "varnholt/naming/solvers/QORLinkSolverTable.h"
#include "varnholt/platform/collections/QORSequence.h"

#include <cstdint>
#include <vector>

class QORBaseUnknown_var;
class QORIBindParameters;

/// The table of path objects of a resolution space: gives the solver of each object of a virtual object's path a key,
/// from 1, by which an identifier names it. A key is handled as its four octets.
class QORTPO {
public:
    QORTPO();

    /// That of the session's resolution space.
    static QORTPO& OfSession();

    static std::uint32_t GetKeyFromSequence(_SHAREDSEQUENCE_octet octets);
    static _SEQUENCE_octet GetSequenceFromKey(std::uint32_t key);

    /// The key of a path object, which is entered when it is new.
    _SEQUENCE_octet GetKey(QORBaseUnknown* pathObject);
    /// The key of the table's solver of that name; `solver` itself is entered when the name is new.
    _SEQUENCE_octet GetSequence(QORLinkSolver& solver);

    bool HasKey(_SHAREDSEQUENCE_octet key) const;
    /// The key must be one of the table's.
    QORLinkSolver& GetCouple(_SHAREDSEQUENCE_octet key) const;
    /// The path object of a key.
    [[nodiscard]] HRESULT Bind(_SHAREDSEQUENCE_octet key, QORIBindParameters* parameters, QORBaseUnknown_var& object);

    int GetCoupleCount() const { return static_cast<int>(m_couples.size()); }
    /// The next key is 1 again.
    void RemoveAll();

private:
    /// Gives one of the table's own solvers its key, unless it has one, and returns the key.
    const _SEQUENCE_octet& Register(QORLinkSolver* solver);
    void CheckCoherence() const;

    QORLinkSolverTable m_solvers;
    std::vector<QORLinkSolver*> m_couples;
};
