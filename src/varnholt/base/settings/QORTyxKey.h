#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <string_view>

/// The well-known words of document environments, locators, properties and types, and the octets by which they stand in
/// link names. Stored files hold them. Read them from `theQORTyxKey`.
class QORTyxKey {
public:
    static const QORTyxKey& Instance();

    QORUnicodeString _FileEnv = "File";
    QORUnicodeString _KestrupEnv = "Kestrup";
    QORUnicodeString _Author = "Author";
    QORUnicodeString _BackPath = "QorBackPath";
    QORUnicodeString _BackVersion = "QorBackVersion";
    QORUnicodeString _BackLevel = "QorBackLevel";
    QORUnicodeString _BuildLevel = "QORBuildLevel";
    QORUnicodeString _ProductName = "ZYREX";
    QORUnicodeString _Informations = "QORInformations";
    QORUnicodeString _PDMPersistence = "QORPDMPersistence";
    QORUnicodeString _Preview = "QORPreview";
    QORUnicodeString _ProjectFlagsSet = "QORProjectFlags";
    QORUnicodeString _PropertySet = "QORPropertySet";
    QORUnicodeString _SummaryInformation = "QORSummaryInformation";
    QORUnicodeString _UserProperties = "QORUserProperties";
    QORUnicodeString _Day = "Day";
    QORUnicodeString _DocProperty = "DocProperty";
    QORUnicodeString _Hour = "Hour";
    QORUnicodeString _LastSaveVersion = "LastSaveVersion";
    QORUnicodeString _MinimalVersionToRead = "MinimalVersionToRead";
    QORUnicodeString _Minute = "Minute";
    QORUnicodeString _Month = "Month";
    QORUnicodeString _ProjectFlags = "ProjectFlags";
    QORUnicodeString _Second = "Second";
    QORUnicodeString _Thumbnail = "Thumbnail";
    QORUnicodeString _ThumbnailFormat = "ThumbnailFormat";
    QORUnicodeString _Year = "Year";
    QORUnicodeString _DocumentStamp = "TYXDocument_0001";
    QORUnicodeString _SelectiveLoadingCache = "SelectiveLoadingCache";
    QORUnicodeString _TemporaryCache = "TemporaryCache";
    QORUnicodeString _FileCache = "TYXFileCache";
    QORUnicodeString _GenericLocate = "GenericLocate";
    QORUnicodeString _Unloadable = "QORUnloadable";
    QORUnicodeString _LinkNotChecked = "QORLinkNotChecked";
    QORUnicodeString _PlurnModel = "Plurnmodel";
    QORUnicodeString _Model = "model";
    QORUnicodeString _Vmz = "vmz";
    QORUnicodeString _SpecClip = "QORSpecClip";
    QORUnicodeString _EmptyText;
    QORUnicodeString _VOLocator = "VOLocator";
    QORUnicodeString _PLMIDLocator = "QORPLMIDLocator";
    QORUnicodeString _Unknown = "Unknown";
    QORUnicodeString _Reference = "Reference";
    QORUnicodeString _Default = "Default";
    QORUnicodeString _Veldra5 = "VELDRA5";
    QORUnicodeString _TestDocEnv = "YelderDocEnv";

    _SEQUENCE_octet _EmptySeq;
    _SEQUENCE_octet _OSeq = Octets("o");
    _SEQUENCE_octet _RSeq = Octets("r");
    _SEQUENCE_octet _DSeq = Octets("d");
    _SEQUENCE_octet _GenericLocateSeq = Octets("GenericLocate");
    _SEQUENCE_octet _DocIdSeq = Octets("DocId");
    _SEQUENCE_octet _FileSeq = Octets("File");
    _SEQUENCE_octet _WinSeq = Octets("QORWin");
    _SEQUENCE_octet _UndefSeq = Octets("Undef");
    _SEQUENCE_octet _UnloadableSeq = Octets("QORUnloadable");
    _SEQUENCE_octet _ProductSeq = Octets("ZYREX");
    _SEQUENCE_octet _LinkNotCheckedSeq = Octets("QORLinkNotChecked");
    _SEQUENCE_octet _SpecClipSeq = Octets("QORSpecClip");
    _SEQUENCE_octet _PlurnModelSeq = Octets("Plurnmodel");
    _SEQUENCE_octet _ModelSeq = Octets("model");
    _SEQUENCE_octet _DataSeq = Octets("QORData");
    _SEQUENCE_octet _VOLocatorSeq = Octets("VOLocator");
    _SEQUENCE_octet _PLMIDLocatorSeq = Octets("QORPLMIDLocator");
    _SEQUENCE_octet _TestBedRelLocatorSeq = Octets("TestBedRelLocator");
    _SEQUENCE_octet _XMLGeometryLocatorSeq = Octets("QORClovXMLGeometryLocator");
    _SEQUENCE_octet _SDMSeq = Octets("QORSDM");
    _SEQUENCE_octet _SDMNSeq = Octets("QORSDMN");
    _SEQUENCE_octet _DocIdFormatSeq = Octets("\x01");  ///< The first octet of every document-identifier sequence.

    QORUnicodeString _ProductStorage = "ZYREX1";

private:
    static _SEQUENCE_octet Octets(std::string_view word);
};

/// Ready before any static of a source that includes this header, and never destroyed.
inline const QORTyxKey& theQORTyxKey = QORTyxKey::Instance();
