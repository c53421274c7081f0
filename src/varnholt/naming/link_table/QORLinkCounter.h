#pragma once

#include <cstdint>
#include <limits>

/// Which links are counted.
enum class QORLinkCountKind {
    /// Every link, bound or not: the count that is stored.
    Persistent = 0,
    /// The links that need their target in session.
    Session = 1,
};

/// Which counts a reference changes.
enum class QORLinkRefMode { Persistent = 1, Session = 2, Both = 3 };

/// Which links a question about the targets of a link table takes: a save of all writes the links that the document
/// holds now; what the file names takes also those that it holds though a command took them out since; and a table
/// may keep a symbol that no link counts, as one whose link an undo took back, which a redo may give back.
enum class QORLinksTaken : std::uint8_t { InDocument, InDocumentOrFile, EverySymbol };

/// Counts the links that point through an object. Each kind has a count and a 16-bit save count, of the links whose
/// target is saved with them. Changes are made between `StartTransaction` and `Commit`, which tells when the session
/// count left 0 or came back to it.
class QORLinkCounter {
public:
    virtual ~QORLinkCounter() = default;

    std::int32_t GetCount(QORLinkCountKind kind) const { return m_counts[static_cast<int>(kind)]; }
    std::int16_t GetSaveCount(QORLinkCountKind kind) const { return m_saveCounts[static_cast<int>(kind)]; }
    std::int32_t GetCounter(QORLinkCountKind kind, bool save) const
    {
        return save ? GetSaveCount(kind) : GetCount(kind);
    }
    /// Whether a link among those taken goes through the object. Every link of the document counts in the persistent
    /// count, bound or not, and a bound one in the session count as well; one that an undo took back, or that a refused
    /// change made and dropped, counts in neither. The file holds those that went through it when it was last read or
    /// written.
    bool HasLink(QORLinksTaken taken) const
    {
        const bool now = GetCount(QORLinkCountKind::Persistent) > 0;
        switch (taken) {
        case QORLinksTaken::InDocument:
            return now;
        case QORLinksTaken::InDocumentOrFile:
            return now || m_linkInFile;
        case QORLinksTaken::EverySymbol:
            break;
        }
        return true;
    }
    /// Takes note of whether the file of the link table, just read or written, holds a link through the object: it
    /// names the target so until it is saved again, whatever a command does to the links meanwhile.
    void NoteStoredLinks() { m_linkInFile = HasLink(QORLinksTaken::InDocument); }

    /// A result that is negative or does not fit is not stored: false, and the transaction is cancelled. A save count
    /// that would pass the largest 16-bit value goes to the integer-overflow handler, the first time only: past it,
    /// the count stays at that value while the links themselves are kept whole.
    bool IncCount(QORLinkCountKind kind, bool save, std::int32_t delta)
    {
        const std::int64_t value = std::int64_t{GetCounter(kind, save)} + delta;
        if (value < 0 || value > Largest(save))
            return RefuseCount(value, save);
        Store(static_cast<std::int32_t>(value), kind, save);
        return true;
    }
    virtual void SetCount(std::int32_t value, QORLinkCountKind kind, bool save);

    void StartTransaction()
    {
        m_start = GetCount(QORLinkCountKind::Session) > 0 ? Start::InUse : Start::Unused;
        OStartTransaction();
    }
    /// Whether the commit will tell that the session count left 0 or came back to it.
    bool TellsOnCommit() const
    {
        const bool isInUse = GetCount(QORLinkCountKind::Session) > 0;
        return (m_start == Start::Unused && isInUse) || (m_start == Start::InUse && !isInUse);
    }
    void Commit()
    {
        if (m_start == Start::Cancelled)
            return;
        if (TellsOnCommit())
            TellSessionChange();
        OCommit();
    }
    /// The commit will tell nothing. The counts stay as they are.
    void Cancel() { m_start = Start::Cancelled; }

protected:
    static constexpr std::int64_t Largest(bool save)
    {
        return save ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    }
    /// A value in range.
    void Store(std::int32_t value, QORLinkCountKind kind, bool save)
    {
        if (save)
            m_saveCounts[static_cast<int>(kind)] = static_cast<std::int16_t>(value);
        else
            m_counts[static_cast<int>(kind)] = value;
    }
    virtual void OnSessionValuate() = 0;
    virtual void OnSessionRelease() = 0;
    virtual void OStartTransaction() {}
    virtual void OCommit() {}

private:
    enum class Start : std::uint8_t { None, Unused, InUse, Cancelled };

    bool FitsSaveCount(std::int64_t value);
    /// A value out of range: cancels, and reports a save count that overflows.
    bool RefuseCount(std::int64_t value, bool save);
    void TellSessionChange();

    std::int32_t m_counts[2] = {};
    std::int16_t m_saveCounts[2] = {};
    Start m_start = Start::None;
    bool m_overflowReported = false;
    bool m_linkInFile = false;
};
