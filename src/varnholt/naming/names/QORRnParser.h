#pragma once

#include "varnholt/platform/collections/QORSequence.h"

#include <cstddef>
#include <vector>

/// Walks the steps of a relative name, which must not be empty and must outlive it. Start with `GoToFirst`, or with
/// `--` for the last step. A step that announces more octets than remain ends with the name.
class QORRnParser {
public:
    explicit QORRnParser(_SHAREDSEQUENCE_octet relativeName);

    void GoToFirst();
    /// False, without moving, on the last step.
    bool operator++(int);
    /// False once it stands on the first step.
    bool operator--(int);

    bool IsTheLast() const { return m_position + 2 == m_offsets.size(); }
    /// True until the parser is first moved: no step is left over, and `GetDebSequence` is the whole name.
    bool IsEnded() const { return m_offsets.empty(); }

    /// The content of the current step.
    void GetSliceSequence(_SHAREDSEQUENCE_octet& step) const;
    /// The steps before the current one, as a relative name.
    void GetDebSequence(_SHAREDSEQUENCE_octet& prefix) const;

private:
    void Init();

    _SHAREDSEQUENCE_octet m_relativeName;
    std::vector<std::size_t> m_offsets;  // where each step starts, then where the last one ends
    std::size_t m_position = 0;
};
