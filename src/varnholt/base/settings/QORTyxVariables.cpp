#include "varnholt/base/settings/QORTyxVariables.h"

#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/system/QORRecord.h"
#include "varnholt/platform/vault/QORHovEnv.h"

#include <string>

using varnholt::IsDefined;

namespace {

constexpr int kNotRead = -1;

bool ReadInto(int& answer, const char* variable, int byDefault)
{
    if (answer == kNotRead)
        answer = QORQuvGetIntEnvValue(variable, byDefault) != 0;
    return answer != 0;
}

bool IsReplayingAnOlderLevel()
{
    const QORRecord* recorder = QORRecord::GetMain();
    return recorder && recorder->GetSoftwareRecordLevel("PLMRecordLevel") < 1 && recorder->IsReplay();
}

}  // namespace

int TYX_DerivedFromCollaborativeModificationError = kNotRead;
int TYX_GubINZilAttributeSave = kNotRead;
int TYX_GubINZilFullAccess = kNotRead;
int TYX_GubINZilModificationError = kNotRead;

int ActivePartialLoad = !IsDefined<"QORGlobalLoad">();
int ActivePreview = !IsDefined<"DESACTIVE_PREVIEW">();
int IsPDMXMLDebugMode = IsDefined<"QORXMLRootCont">();
int QORGlobalUndo = IsDefined<"QORGlobalUndo">();
int UpgradeVersion = IsDefined<"QORUpgradeVersion">();

unsigned char QORTyxVariables::CollaborativeUVRVisu()
{
    return CollaborativeAccess() && IsDefined<"TYX_COLLABORATIVE_UVR_VISU">();
}

unsigned char QORTyxVariables::ForceLoadWithNativeAccess()
{
    return CollaborativeAccess() && IsDefined<"TYX_FORCE_LOAD_WITH_NATIVE_ACCESS">();
}

unsigned char QORTyxVariables::DerivedFromCollaborativeModificationError()
{
    return ReadInto(TYX_DerivedFromCollaborativeModificationError, "TYX_DerivedFromCollaborativeModificationError", 1);
}

unsigned char QORTyxVariables::GubINZilAttributeSave()
{
    return ReadInto(TYX_GubINZilAttributeSave, "TYX_GubINZilAttributeSave", 0);
}

unsigned char QORTyxVariables::GubINZilFullAccess()
{
    return ReadInto(TYX_GubINZilFullAccess, "TYX_GubINZilFullAccess", 1);
}

unsigned char QORTyxVariables::GubINZilModificationError()
{
    return ReadInto(TYX_GubINZilModificationError, "TYX_GubINZilModificationError", 1);
}

unsigned char QORTyxVariables::GubINZilReadOnly()
{
    static const bool on = GubINZilFullAccess() && QORQuvGetBoolEnvValue("TYX_GubINZilReadOnly", false);
    return on;
}

unsigned char QORTyxVariables::PLMSelectiveLoading()
{
    static const bool on = !IsReplayingAnOlderLevel() && !QORGetEnv("TeskLevel") && !QORGetEnv("NOPLMSelectiveLoading");
    return on;
}

const char* QORTyxVariables::pCacheExtensionName()
{
    static const std::string name = [] {
        const char* value = QORGetEnv("PCACHE_EXTENSIONNAME");
        return value ? value : "PCacheExtension";
    }();
    return name.c_str();
}

unsigned char QORTyxVariables::ManageLocalStorageLock()
{
    return QORHovEnv::env.manageLocalStorageLock;
}

unsigned char QORTyxVariables::SetLocalStorageOwner()
{
    return QORHovEnv::env.setLocalStorageOwner;
}

unsigned char QORTyxVariables::StreamsOnEntities()
{
    return QORPLMSDProperties::IsStreamsOnEntityActivated();
}
