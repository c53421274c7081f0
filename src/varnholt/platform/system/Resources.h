#pragma once

#include <string>

namespace varnholt {

/// The folder of the message catalogs and default declaration files. It is found from where the library was loaded, so
/// an installation can be moved.
const std::string& ResourceFolder();

}  // namespace varnholt
