#pragma once

#include "varnholt/platform/object/Result.h"

#include <memory>
#include <string>
#include <string_view>

class QORHovUrl;

/// The files behind the vault and the stream cache.
namespace varnholt::vault {

/// The folder of that name inside one that only this user can enter, and that goes with the process.
[[nodiscard]] HRESULT GetPrivateFolder(std::string_view name, std::string& folder);
/// A new, empty folder inside that private folder.
[[nodiscard]] HRESULT MakeFreshFolder(std::string_view privateFolderName, std::string& folder);
/// Deletes a file that lies in a private folder, and its fresh folder once that is empty. S_FALSE for any other path.
[[nodiscard]] HRESULT RemovePrivateFile(const std::string& path);

/// The folder given by the setting, else by the variable, else a private one of that name. It is made when missing.
[[nodiscard]] HRESULT GetChosenFolder(const std::string& setting, const char* variable, std::string_view privateName,
                                      std::string& folder);

/// 32 digits that stand for the address in a file name.
std::string DigestOf(const QORHovUrl& url);
/// The end of a text, reduced to what is harmless after a prefix in a file name.
std::string FileNameEnding(std::string_view text);
/// Whether the text names a file and no folder.
bool IsPlainFileName(std::string_view text);

/// The file that holds, or would hold, the content of an address. E_INVALIDARG for an unset one.
[[nodiscard]] HRESULT GetFileOf(const QORHovUrl& url, std::string& path);
QORHovUrl NativeUrl(const std::string& path);

/// The file counts as in use while a copy of the result, which is its path, is alive.
std::shared_ptr<const std::string> MarkInUse(const std::string& path);
bool IsInUse(const std::string& path);

/// Makes `target` another name of the file `source`, or a copy where that cannot be done. An old target is replaced.
[[nodiscard]] HRESULT LinkFile(const std::string& source, const std::string& target);
/// S_OK also when there is no such file.
[[nodiscard]] HRESULT RemoveFile(const std::string& path);

}  // namespace varnholt::vault
