#pragma once

// The identifier of a virtual object within the running session: a version octet, the update flavour, the level
// sensitivity (16 bits) and, for each object of the path, its 32-bit key in the table of path objects.

#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/platform/collections/QORSequence.h"

/// Call `SetUpdateFlavour`, then `AppendSequence` for each path object.
class QORTyxPOEncoder {
public:
    QORTyxPOEncoder(_SEQUENCE_octet& identifier, int count);

    /// The flavour must be set.
    void SetUpdateFlavour(const QORTyxVOUpdateFlavour& flavour);
    void AppendSequence(_SHAREDSEQUENCE_octet key);

private:
    _SEQUENCE_octet& m_identifier;
};

class QORTyxPODecoder {
public:
    /// Whether the constructor and `GetUpdateFlavour` accept these octets. Ask it of whatever may come from a file.
    static bool IsWellFormed(_SHAREDSEQUENCE_octet identifier);

    /// Keeps the view. Stands on the first element.
    explicit QORTyxPODecoder(_SHAREDSEQUENCE_octet identifier);

    std::uint8_t GetVersion() const { return m_identifier[0]; }
    QORTyxVOUpdateFlavour GetUpdateFlavour() const;
    int Size() const;

    /// The key of the current element.
    _SHAREDSEQUENCE_octet GetSequence() const;
    /// False once past the last element.
    bool operator++(int) { return ++m_current < Size(); }
    void GoToLast();
    bool IsTheLast() const { return m_current == Size() - 1; }

private:
    _SHAREDSEQUENCE_octet m_identifier;
    int m_current = 0;
};
