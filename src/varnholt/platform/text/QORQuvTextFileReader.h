#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORQuvUTF8String;

/// Reads a text file, by lines or whole. A UTF-8 byte-order mark is never part of the text.
class QORQuvTextFileReader {
public:
    enum Flags : unsigned {
        /// What callers of `ReadAll` ask for, and what it always does: line ends and blanks stay as they are.
        Verbatim = 3,
        /// `ReadLines` leaves out the lines that hold nothing but blanks.
        SkipBlankLines = 4,
    };

    explicit QORQuvTextFileReader(QORUnicodeString path, unsigned flags = 0);

    void SetFlags(unsigned flags) { m_flags = flags; }

    /// The lines without their LF or CR LF; none when the file cannot be read.
    std::vector<QORUnicodeString> ReadLines() const;

    /// The whole file. On failure (0x80070002 missing, 0x80070005 denied, else E_FAIL) `text` is as it was.
    [[nodiscard]] HRESULT ReadAll(QORQuvUTF8String& text) const;

private:
    QORUnicodeString m_path;
    unsigned m_flags;
};
