#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/settings/QORSysSettingController.h"
#include "varnholt/platform/text/QORString.h"

using varnholt::kDocLocatorsSetting;

/// The one controller of the locators' setting.
class QORTyxDocLocatorsSettingCtrl : public QORSysSettingController {
    QOR_CLASS(QORTyxDocLocatorsSettingCtrl, QORSysSettingController);

public:
    QORTyxDocLocatorsSettingCtrl()
        : QORSysSettingController(varnholt::kLinkSettings, {kDocLocatorsSetting})
    {
    }

    [[nodiscard]] HRESULT GetDocLocators(QORString& order) { return ReadAttr(kDocLocatorsSetting, order); }
    [[nodiscard]] HRESULT SetDocLocators(const QORString& order) { return WriteAttr(kDocLocatorsSetting, order); }
    [[nodiscard]] HRESULT SetDocLocatorsLock(bool lock) { return SetLock(kDocLocatorsSetting, lock); }

    [[nodiscard]] HRESULT GetDocLocatorsInfo(QORSettingInfo* info)
    {
        QOR_RETURN_IF_FAILED(GetInfo(kDocLocatorsSetting, info));
        info->lockFunction = [this](bool lock) { return SetDocLocatorsLock(lock); };
        info->infoFunction = [this](QORSettingInfo* other) { return GetDocLocatorsInfo(other); };
        return S_OK;
    }
};

/// Hands that controller to whoever instantiates it by name.
class QORTyxDocLocatorsSettingCtrlExt : public QORBaseUnknown {
    QOR_CLASS(QORTyxDocLocatorsSettingCtrlExt, QORBaseUnknown);

public:
    [[nodiscard]] HRESULT CreateInstance(void** instance)
    {
        static QORTyxDocLocatorsSettingCtrl* controller = nullptr;  // lives as long as the process
        *instance = nullptr;
        if (!controller) {
            auto made = QORMakeRef<QORTyxDocLocatorsSettingCtrl>();
            if (FAILED(made->Initialize()) || FAILED(made->Commit(false)))
                return E_FAIL;
            controller = made.Detach();
        }
        return controller->QueryInterface(QORISysSettingController::ClassId(), instance);
    }
};

QOR_ANSWERS(QORTyxDocLocatorsSettingCtrl, QORITyxDocLocatorsSettingAtt);
QOR_ANSWERS(QORTyxDocLocatorsSettingCtrl, QORISysSettingController);
QOR_DEFINE_EXTENSION(QORTyxDocLocatorsSettingCtrlExt, "QORTyxDocLocatorsSettingCtrl", QORExtensionKind::Code);
QOR_ANSWERS(QORTyxDocLocatorsSettingCtrlExt, QORICreateInstance);
