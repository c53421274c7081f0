#pragma once

class QORBaseUnknown;

namespace varnholt {

/// Which of the faces that make a link's target more than a plain object of a document the objects of its class may
/// show. Each is false only when no object of that C++ class and late type can show it, as the dictionary stands.
///
/// Most targets show none of them, and asking each one costs a failing query. The answer is kept for each class and
/// late type, and given up when the dictionary changes, since a type may gain extensions after its first objects
/// were linked.
struct TargetFaces {
    bool voLifeCycle = true;     ///< QORITyxVOLifeCycle
    bool virtualObject = true;   ///< QORITyxVirtualObject
    bool contextualLink = true;  ///< PLMIContextualLink
    bool snapshot = true;        ///< a QORTyxVOSnapshot or a QORTyxCtxSnapshot

    /// Only such an object has a descriptor when the objects that merely lie in a component are left out.
    bool MayHaveDescriptor() const { return virtualObject || contextualLink || snapshot; }

    /// An object that is the face of another component (a tie, an extension) answers through that component, and is
    /// given every face, to be asked as before.
    static TargetFaces Of(const QORBaseUnknown& object);
};

}  // namespace varnholt
