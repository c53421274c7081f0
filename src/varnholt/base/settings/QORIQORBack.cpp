#include "varnholt/base/settings/QORIQORBack.h"

#include "varnholt/platform/object/Instantiation.h"

#include <cstdio>

HRESULT QORTyxDefaultDwcProperty::IsSavedBack(QORIDocId*, bool& savedBack)
{
    savedBack = false;
    return E_NOTIMPL;
}

HRESULT QORTyxDefaultDwcProperty::IsActive(bool& active)
{
    active = false;
    return S_OK;
}

QORIQORBack* QORTyxGetDwcProperty()
{
    static QORIQORBack* const service = [] {
        QORIQORBack_var found;
        if (FAILED(QORInstantiateComponent("QORDwcProperty", found)))
            found = QORMakeRef<QORTyxDefaultDwcProperty>();
        return found.Detach();
    }();
    return service;
}

bool QORTyxIsDwcActive()
{
    bool active = false;
    return SUCCEEDED(QORTyxGetDwcProperty()->IsActive(active)) && active;
}

QORSaveBack QORTyxIsQORBack(int& version, int& release)
{
    constexpr int kOlderGeneration = 5;
    version = release = 0;
    if (!QORTyxIsDwcActive())
        return QORSaveBack::Off;

    const QORUnicodeString target = QORTyxGetDwcProperty()->GetTargetRelease();
    std::sscanf(target.ConvertToChar(), "ZYREXV%9dR%9d", &version, &release);  // each number fits an int
    return target.IsEmpty() || version == kOlderGeneration ? QORSaveBack::OlderGeneration : QORSaveBack::OtherRelease;
}

QORSaveBack QORTyxIsQORBack(QORUnicodeString& target)
{
    int version = 0;
    int release = 0;
    const QORSaveBack answer = QORTyxIsQORBack(version, release);
    target = answer == QORSaveBack::Off ? QORUnicodeString() : QORTyxGetDwcProperty()->GetTargetRelease();
    return answer;
}
