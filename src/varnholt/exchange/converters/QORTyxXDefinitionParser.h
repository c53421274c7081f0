#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportHTableError.h"

#include <string>

/// Reads the ".xdefinition" files of the installation, and hands each line to the session's table of its kind or to the
/// declared converters. A line that one of these has taken from a file is skipped when the file is read again.
class QORTyxXDefinitionParser {
public:
    QORTyxXDefinitionParser() = delete;

    /// The first line that fails ends the reading; the converters before it are registered all the same.
    [[nodiscard]] static HRESULT ParseXDefinitionRTV();
    /// A file that cannot be read has no lines.
    [[nodiscard]] static HRESULT ReadXDefinitionFile(const QORUnicodeString& path);
    [[nodiscard]] static HRESULT ReadCurrentLine(const QORUnicodeString& line,
                                                 QORListPtrQORTyxImportExportHTableError& errors);

private:
    /// `place` says where in which file the line stands; it is empty for a line that comes from none.
    [[nodiscard]] static HRESULT Dispatch(const QORUnicodeString& line, const std::string& place,
                                          QORListPtrQORTyxImportExportHTableError& errors);
};
