#pragma once

#include <string>
#include <vector>

/// The calls that led to one place, innermost first.
class QORBasicStackTrace {
public:
    /// A line for each of the frames `first` to `last`, counted from 0.
    std::string ToText(int first = 0, int last = 99) const;
    /// Writes `ToText` on the standard output.
    void Print(int first = 0, int last = 99) const;

protected:
    std::vector<void*> m_frames;
};

class QORStackTrace : public QORBasicStackTrace {
public:
    /// The stack of the caller.
    static QORStackTrace GetTrace();
};
