#pragma once

// The names inside a document file, which docs/formats.md lays out.

namespace varnholt {

/// The one storage under the root, which holds the document.
inline constexpr char kDocumentStorageName[] = "ZYREX1";
/// A storage of this name, at any level, is no part of the document.
inline constexpr char kRepresentationsStorageName[] = "Representations";
inline constexpr char kStoragePropertyStreamName[] = "\003QORStorageProperty";
inline constexpr char kPropertySetsStreamName[] = "\003QORPropertySets";
inline constexpr char kPreviewStreamName[] = "\005QORPreview";

/// Stands between the file path and the storage names of a storage path.
inline constexpr char kStoragePathSeparator = '|';
/// Anywhere in a storage name, marks a file that is held in memory. It is plain text, not a control character.
inline constexpr char kInMemoryMark[] = "/003Buffer";
/// Anywhere in a storage name, marks a storage inside another file.
inline constexpr char kEmbeddedMark[] = "ISTO:";

}  // namespace varnholt

/// The product that writes document files: the object type of every root storage.
inline constexpr char QORTyxContainerApplicationName[] = "ZYREX";
