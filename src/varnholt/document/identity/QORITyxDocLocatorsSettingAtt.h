#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORString;
struct QORSettingInfo;

/// The order of the document locators as a setting. Instantiate the component "QORTyxDocLocatorsSettingCtrl" for it.
class QORITyxDocLocatorsSettingAtt : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxDocLocatorsSettingAtt, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetDocLocators(QORString& order) = 0;
    [[nodiscard]] virtual HRESULT SetDocLocators(const QORString& order) = 0;
    [[nodiscard]] virtual HRESULT GetDocLocatorsInfo(QORSettingInfo* info) = 0;
    [[nodiscard]] virtual HRESULT SetDocLocatorsLock(bool lock) = 0;
    [[nodiscard]] virtual HRESULT ResetToAdminValues(const char* const* names, int count) = 0;
    /// With `save`, the repository is also written to its file.
    [[nodiscard]] virtual HRESULT Commit(bool save) = 0;
};
QOR_TIE(QORITyxDocLocatorsSettingAtt, GetDocLocators, SetDocLocators, GetDocLocatorsInfo, SetDocLocatorsLock,
        ResetToAdminValues, Commit);

namespace varnholt {

/// The repository that holds the settings of link resolution, and the attributes that several services share.
inline constexpr const char* kLinkSettings = "SymbolicLinks";
inline constexpr const char* kDocLocatorsSetting = "DocLocators";
inline constexpr const char* kPathsSetting = "Paths";
inline constexpr const char* kOlderPathsSetting = "FileLinkPath";

}  // namespace varnholt
